// "Export Playlist": the image list written into a template and opened in the browser or the
// text pad.
#include "frm_file_view.h"
#include "list_export.h"
#include "suite/app_paths.h"

namespace pixmoor {
namespace {

constexpr int kPathColumn = 8;

} // namespace

void frmFileView::ExportList(int style)
{
    const auto busy = [this](const QString& hint) { m_host->busy(hint); };
    const auto say = [this](const QString& text) { m_host->showMessage(text, QString()); };
    busy(QStringLiteral("Exporting File List"));
    const int rows = m_list->rowCount();
    if (rows == 0) {
        say(QStringLiteral(
            "There is not active list to export, or there are no files in the active list."));
        busy(QString());
        return;
    }
    // The full path is in every row whether or not the file information is shown, so the
    // switch is left as the user set it; a row whose information could not be read is empty.
    QStringList paths;
    paths.reserve(rows);
    for (int row = 1; row <= rows; ++row)
        paths << m_list->cellText(row, kPathColumn);
    busy(QString::fromLatin1(ExportStyleFor(style).hint));
    const ExportResult result =
        WriteListExport(style, paths, ks::ProgramFile(QStringLiteral("Plug-ins/Export Templates")),
                        ks::TempFolder());
    if (result.outputPath.isEmpty()) {
        say(result.message);
    } else if (IsHtmlOutput(result.outputPath)) {
        m_host->openWithPlatform(result.outputPath);
    } else {
        m_host->openInTextPad(result.outputPath);
    }
    busy(QString());
}

} // namespace pixmoor
