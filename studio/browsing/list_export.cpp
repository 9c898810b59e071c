/*
 * Writes the file viewer's list into an export template. ExportStyleFor picks a template and
 * output name, ExportListText turns the paths into lines, and FillExportTemplate replaces the
 * placeholders in one pass. WriteListExport reads the template, fills it and saves the result
 * through QSaveFile. Each function returns its result and nothing is kept between calls.
 */
#include "list_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace pixmoor {
namespace {

// Indexed by ExportStyleFor: entry 0 is the HTML style and entry 1 the text style. The names are
// used as written, so the template files must carry them exactly.
constexpr ExportStyle kStyles[] = {
    {"Creating HTML Style (Defualt) Report", "Defualt.dot", "Defualt.html"},
    {"Creating Text Style (Defualt) Report", "DefualtPlane.dot", "Defualt.txt"},
};

} // namespace

const ExportStyle& ExportStyleFor(int style)
{
    // Anything at or below 0 picks HTML and anything above picks text, so style 7 gives the text
    // entry and -3 the HTML one.
    return kStyles[style <= 0 ? 0 : 1];
}

bool IsHtmlOutput(const QString& outputPath)
{
    // Only the suffix counts and its case is ignored: "Defualt.HTML" is HTML, "Defualt.txt" is
    // not.
    return QFileInfo(outputPath).suffix().toLower() == QLatin1String("html");
}

QString ExportListText(const QStringList& paths, bool html)
{
    QString text;
    for (const QString& path : paths) {
        if (html) {
            text += path.toHtmlEscaped();
            text += QLatin1String("<br>");
        } else {
            text += path;
        }
        // CR LF follows every entry, the last one included, so two paths give two complete lines.
        text += QLatin1String("\r\n");
    }
    return text;
}

QString FillExportTemplate(QString text, const QString& listText, int count,
                           const QString& outputPath)
{
    // One pass over the template alone: a file name such as "<<%%TotalFiles%%>>.png" in the
    // list, or one in the output path, is put in as it is.
    static const QRegularExpression kPlaceholder(
        QStringLiteral("<<%%(ImageList|TotalFiles|ExportFilePath)%%>>"));
    QString filled;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = kPlaceholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the template text between the previous match's end and this match's start
        // unchanged.
        filled += QStringView(text).mid(done, match.capturedStart() - done);
        const QStringView name = match.capturedView(1);
        if (name == u"ImageList")
            filled += listText;
        else if (name == u"TotalFiles")
            filled += QString::number(count);
        else
            filled += outputPath;
        // Going on from the match's end rather than from the inserted text is what keeps inserted
        // file names from being searched.
        done = match.capturedEnd();
    }
    // The tail after the last placeholder; with no placeholder at all this is the whole template.
    filled += QStringView(text).mid(done);
    return filled;
}

ExportResult WriteListExport(int style, const QStringList& paths, const QString& templatesFolder,
                             const QString& outputFolder)
{
    const ExportStyle& chosen = ExportStyleFor(style);
    const QString templatePath =
        QDir(templatesFolder).filePath(QString::fromLatin1(chosen.templateName));
    const QString outputPath = QDir(outputFolder).filePath(QString::fromLatin1(chosen.outputName));
    ExportResult result;

    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        result.message =
            QStringLiteral("The export template \"%1\" could not be read, so nothing was exported.")
                .arg(QDir::toNativeSeparators(templatePath));
        return result;
    }
    // The template is read as UTF-8 and the output is written back as UTF-8.
    const QString templateText = QString::fromUtf8(templateFile.readAll());
    const bool html = IsHtmlOutput(outputPath);
    // The output path is escaped for an HTML page too, so a folder named with "&" still shows as
    // text. The list's size is narrowed to int for the count.
    const QString filled = FillExportTemplate(templateText, ExportListText(paths, html),
                                              static_cast<int>(paths.size()),
                                              html ? outputPath.toHtmlEscaped() : outputPath);

    // Written aside and moved into place: a failed write never leaves a stale or half file
    // for the browser to show.
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(filled.toUtf8()) < 0 ||
        !output.commit()) {
        // Any earlier export of the same name is removed as well, so no old report is left to open
        // after a failure.
        QFile::remove(outputPath);
        result.message = QStringLiteral("The export could not be written to \"%1\": %2")
                             .arg(QDir::toNativeSeparators(outputPath), output.errorString());
        return result;
    }
    // outputPath stays empty on every failure path, so callers can tell success by its being set.
    result.outputPath = outputPath;
    return result;
}

} // namespace pixmoor
