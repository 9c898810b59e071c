#pragma once
// Answers the next file dialog as a user does: waits for Qt's own dialog to come up, notes the
// folder it opened in and its file types, types the text into its name field (for a full
// path, goes to its folder and types its name) and presses Enter; empty text presses Escape.
// Started before the action that opens the dialog, which runs its own event loop.

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>

namespace testing {

struct FileDialogSeen {
    bool answered = false;
    QString folder;
    QStringList filters;
    QString selectedFilter;
};

inline std::shared_ptr<FileDialogSeen> AnswerFileDialog(const QString& typed)
{
    auto seen = std::make_shared<FileDialogSeen>();
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, typed, tries] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*tries > 3000) { // a minute: the dialog never came
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen->folder = dialog->directory().absolutePath();
        seen->filters = dialog->nameFilters();
        seen->selectedFilter = dialog->selectedNameFilter();
        seen->answered = true;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (typed.isEmpty() || !name) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // The completer's list pops up over the field and would take the keys for itself.
        name->setCompleter(nullptr);
        // A full path: the user goes to its folder first, then types the name there.
        QString text = typed;
        if (QFileInfo(typed).isAbsolute()) {
            dialog->setDirectory(QFileInfo(typed).absolutePath());
            text = QFileInfo(typed).fileName();
        }
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, text);
        QTest::keyClick(name, Qt::Key_Return);
    });
    timer->start();
    return seen;
}

} // namespace testing
