// The file viewer's name cell: typing over a name renames the file.
#include "frm_file_view.h"
#include "name_edit_box.h"
#include "platform/ui/grid.h"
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
    // The file, not the row: a refill while the name is typed may move it to another row.
    m_editPath = FileNameForRow(row);
    m_editOldText = m_list->cellText(row, kFiles);
    m_editExtension = ks::ExtensionOf(m_editOldText);
    m_edit->setFont(m_list->cellFont(row, kFiles));
    const QColor back = m_list->cellBackColour(row, kFiles);
    QPalette colours = m_edit->palette();
    colours.setColor(QPalette::Base, back.isValid() ? back : m_list->backColour());
    m_edit->setPalette(colours);
    m_edit->begin(m_list->cellBoundary(row, kFiles), m_editOldText, m_editExtension, typed);
}

int frmFileView::rowOfPath(const QString& path) const
{
    for (int row = 1; !path.isEmpty() && row <= m_list->rowCount(); ++row) {
        if (FileNameForRow(row) == path)
            return row;
    }
    return 0;
}

void frmFileView::followEditedFile()
{
    if (!m_edit->isVisible())
        return;
    const int row = rowOfPath(m_editPath);
    if (row == 0) {
        // The file went away (another program renamed or deleted it): nothing to rename.
        m_list->endEdit();
        return;
    }
    m_edit->setGeometry(m_list->cellBoundary(row, kFiles));
}

void frmFileView::commitRename()
{
    const QString path = m_editPath;
    const QString typed = m_edit->text();
    // The cells shown change only while the file still has its row.
    const auto showName = [this, path](const QString& text) {
        if (const int row = rowOfPath(path); row > 0)
            m_list->setCellText(row, kFiles, text);
    };
    showName(typed);
    RenameUi ui;
    ui.ask = [this](const QString& text, const QString& buttons) {
        return m_host->showMessage(text, buttons);
    };
    ui.tell = [this](const QString& text) { m_host->showMessage(text, QString()); };
    m_committing = true;
    const QPointer<frmFileView> self(this);
    const RenameOutcome outcome = RenameWithExtensionCheck(path, m_editExtension, typed, ui);
    if (!self)
        return;
    m_committing = false;
    if (outcome.result == RenameResult::Refused) {
        // Convert, Cancel or an impossible name: the box stays open for another try.
        showName(m_editOldText);
        m_edit->setFocus();
        return;
    }
    showName(outcome.result == RenameResult::Failed ? m_editOldText : outcome.finalName);
    m_list->endEdit();
    m_list->setFocus();
    QCoreApplication::processEvents();
    m_host->filesChanged();
}

void frmFileView::endRename()
{
    m_edit->hide();
    m_editPath.clear();
}

} // namespace pixmoor
