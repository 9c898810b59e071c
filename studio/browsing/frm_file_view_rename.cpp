// The file viewer's name cell: typing over a name renames the file.
#include "frm_file_view.h"
#include "name_edit_box.h"
#include "platform/grid.h"
#include "rename_rules.h"
#include "suite/file_helpers.h"

#include <QCoreApplication>
#include <QPointer>

namespace pixmoor {

namespace {
constexpr int kFiles = 1; // the "Filename" column
}

void frmFileView::startRename(int row, QChar typed)
{
    if (row < 1 || row > m_list->rowCount())
        return;
    m_editRow = row;
    m_editOldText = m_list->cellText(row, kFiles);
    m_editExtension = ks::ExtensionOf(m_editOldText);
    m_edit->setFont(m_list->cellFont(row, kFiles));
    const QColor back = m_list->cellBackColour(row, kFiles);
    QPalette colours = m_edit->palette();
    colours.setColor(QPalette::Base, back.isValid() ? back : m_list->backColour());
    m_edit->setPalette(colours);
    m_edit->begin(m_list->cellBoundary(row, kFiles), m_editOldText, m_editExtension, typed);
}

void frmFileView::commitRename()
{
    const int row = m_editRow;
    const QString path = FileNameForRow(row);
    const QString typed = m_edit->text();
    m_list->setCellText(row, kFiles, typed);
    RenameUi ui;
    ui.ask = m_hooks.showMessage;
    ui.tell = [this](const QString& text) {
        if (m_hooks.showMessage)
            m_hooks.showMessage(text, QString());
    };
    m_committing = true;
    const QPointer<frmFileView> self(this);
    const RenameOutcome outcome = RenameWithExtensionCheck(path, m_editExtension, typed, ui);
    if (!self)
        return;
    m_committing = false;
    if (outcome.result == RenameResult::Refused) {
        // Convert, Cancel or an impossible name: the box stays open for another try.
        m_list->setCellText(row, kFiles, m_editOldText);
        m_edit->setFocus();
        return;
    }
    m_list->setCellText(row, kFiles,
                        outcome.result == RenameResult::Failed ? m_editOldText : outcome.finalName);
    m_list->endEdit();
    m_list->setFocus();
    QCoreApplication::processEvents();
    if (m_hooks.runWord)
        m_hooks.runWord(QStringLiteral("rfile"));
    else
        RefreshList();
}

void frmFileView::endRename()
{
    m_edit->hide();
    m_editRow = 0;
}

} // namespace pixmoor
