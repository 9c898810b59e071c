#pragma once
// "Export Playlist" without a window: the file viewer's list written into a template as an
// HTML page or a text file. The three placeholders are matched with their letter case.

#include "studio/studio_export.h"

#include <QString>
#include <QStringList>

namespace pixmoor {

struct ExportStyle {
    const char* hint;         // the busy animation's hint
    const char* templateName; // in "Plug-ins/Export Templates/"
    const char* outputName;   // in the temp folder
};

// 0 HTML, 1 text; a negative style counts as 0, a larger one as 1.
PIXMOOR_EXPORT const ExportStyle& ExportStyleFor(int style);
// The output is opened in the browser (true) or in the text pad.
PIXMOOR_EXPORT bool IsHtmlOutput(const QString& outputPath);

// One line per path, each ending in CR LF; for HTML the path is escaped (a file named
// "<script>.jpg" shows as text) and followed by "<br>". An empty path gives an empty line.
PIXMOOR_EXPORT QString ExportListText(const QStringList& paths, bool html);
// Every "<<%%ImageList%%>>", "<<%%TotalFiles%%>>" and "<<%%ExportFilePath%%>>" of the
// template replaced in one pass; what is put in is never searched for placeholders.
PIXMOOR_EXPORT QString FillExportTemplate(QString text, const QString& listText, int count,
                                          const QString& outputPath);

struct ExportResult {
    QString outputPath; // written; empty when something failed
    QString message;    // what went wrong, for the user
};

// Reads the style's template from templatesFolder, fills it with paths and writes it into
// outputFolder, replacing a file of that name. A missing template or a failed write leaves
// no output behind and says why.
PIXMOOR_EXPORT ExportResult WriteListExport(int style, const QStringList& paths,
                                            const QString& templatesFolder,
                                            const QString& outputFolder);

} // namespace pixmoor
