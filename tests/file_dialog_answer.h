#pragma once
// Answers the next file dialog as a user does: waits for Qt's own dialog to come up and take
// the focus, notes the folder it opened in and its file types, types the text into its name
// field (for a full path, goes to its folder first and types the name there) and presses
// Enter; empty text presses Escape. Started before the action that opens the dialog, which
// runs its own event loop. A dialog that stays up after the answer, or a message it shows, is
// noted in `problem` and the dialog is cancelled, so the test fails instead of hanging.

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace testing {

struct FileDialogSeen {
    bool answered = false; // the dialog has gone
    QString folder;
    QStringList filters;
    QString selectedFilter;
    QString problem;
};

inline std::shared_ptr<FileDialogSeen> AnswerFileDialog(const QString& typed)
{
    auto seen = std::make_shared<FileDialogSeen>();
    auto* timer = new QTimer;
    timer->setInterval(20);
    struct Progress {
        int tries = 0;
        int afterEnter = 0;
        QPointer<QFileDialog> dialog;
    };
    auto progress = std::make_shared<Progress>();
    QObject::connect(timer, &QTimer::timeout, [timer, seen, typed, progress] {
        const auto finish = [&] {
            timer->stop();
            timer->deleteLater();
            seen->answered = true;
        };
        if (progress->dialog.isNull() && progress->afterEnter > 0) {
            finish(); // answered and gone
            return;
        }
        if (progress->afterEnter > 0) {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen->problem = QStringLiteral("the dialog said: ") + box->text();
                box->reject();
                return;
            }
            if (!progress->dialog->isVisible()) {
                finish();
                return;
            }
            if (++progress->afterEnter > 1500 || !seen->problem.isEmpty()) {
                if (seen->problem.isEmpty())
                    seen->problem =
                        QStringLiteral("the dialog stayed, its name field: ") +
                        progress->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                            ->text();
                progress->dialog->reject();
            }
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Typed only once the dialog has the focus, as a user's keys would be.
        if (!dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog) {
            if (++progress->tries > 3000) { // a minute
                seen->problem = dialog ? QStringLiteral("the dialog never took the focus")
                                       : QStringLiteral("no dialog came");
                if (dialog)
                    dialog->reject();
                finish();
            }
            return;
        }
        progress->dialog = dialog;
        progress->afterEnter = 1;
        seen->folder = dialog->directory().absolutePath();
        seen->filters = dialog->nameFilters();
        seen->selectedFilter = dialog->selectedNameFilter();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The keys that end the dialog are posted: what they bring up (a message) runs its own
        // loop, in which this check goes on.
        if (typed.isEmpty() || !name) {
            QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
            return;
        }
        QString text = typed;
        if (QFileInfo(typed).isAbsolute()) {
            dialog->setDirectory(QFileInfo(typed).absolutePath());
            text = QFileInfo(typed).fileName();
        }
        // The completer's list pops up over the field and would take the keys for itself.
        name->setCompleter(nullptr);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, text);
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    });
    timer->start();
    return seen;
}

} // namespace testing
