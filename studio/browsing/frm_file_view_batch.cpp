// The file viewer's batch work on the chosen files.
#include "batch_run.h"
#include "frm_batch.h"
#include "frm_file_view.h"
#include "platform/ui/grid.h"

#include <QMenu>

namespace pixmoor {

QStringList frmFileView::selectedFiles() const
{
    QStringList files;
    // Rows run from 1 to rowCount; the files come back in list order, and the list is empty when
    // no row is selected.
    for (int row = 1; row <= m_list->rowCount(); ++row) {
        if (m_list->rowSelected(row))
            files << FileNameForRow(row);
    }
    return files;
}

frmBatch* frmFileView::openBatch()
{
    return frmBatch::openFor(m_batch, selectedFiles(), *m_host, this,
                             QStringLiteral("Choose the files for the batch in the list first "
                                            "(Ctrl or Shift with a click chooses several)."));
}

frmBatch* frmFileView::batchWindow() const
{
    return m_batch;
}

void frmFileView::showListMenu(const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuListContext"));
    // The menu deletes itself when closed, so each right click builds a fresh one without piling
    // up old ones.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* batch = menu->addAction(QStringLiteral("&Batch..."), this, [this] { openBatch(); });
    // Batch is greyed out while no row is selected.
    batch->setEnabled(!selectedFiles().isEmpty());
    menu->popup(m_list->viewport()->mapToGlobal(at));
}

} // namespace pixmoor
