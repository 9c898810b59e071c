/*
 * Does the thumbnail view's window-free work. ComputeGrid turns widths and heights into a grid,
 * which CellPlace, PlanScrollBar and PageStart then read. FindLabelSize cuts captions against a
 * width function that the caller supplies. AncestorFolders and SubfolderNames list the folders a
 * cell's menu offers. TransferFile checks, asks and then copies or moves a file, reporting through
 * the optional TransferUi callbacks.
 */
#include "thumbnail_rules.h"

#include "studio/common/window_layout.h"
#include "suite/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace pixmoor {

ThumbnailGrid ComputeGrid(int cellAreaWidth, int viewportHeight, int entries, int tabWidth,
                          int tabHeight)
{
    ThumbnailGrid g;
    g.NumberOfImages = std::max(0, entries);
    // Only whole cells count. The leftover width is shared among TabsPerR+1 gaps, then rounded by
    // RoundTwips: a width of 3500 with 1000-wide cells gives 3 a row and 500/4 = 125 a gap. With
    // zero cells the divisor is 1, so it never divides by zero.
    g.TabsPerR = std::max(0, cellAreaWidth / tabWidth);
    g.TabSpaceingH = RoundTwips(double(cellAreaWidth - g.TabsPerR * tabWidth) / (g.TabsPerR + 1));
    g.TabsPerC = std::max(0, viewportHeight / tabHeight);
    g.TabSpaceingV = RoundTwips(double(viewportHeight - g.TabsPerC * tabHeight) / (g.TabsPerC + 1));
    // A window narrower than one cell still counts one cell a row for the row arithmetic.
    const int perRow = std::max(1, g.TabsPerR);
    // When one page holds every entry, the holder is exactly the viewport. Otherwise its height
    // counts only full rows, at the row pitch.
    if (g.TabsPerC * g.TabsPerR >= g.NumberOfImages)
        g.TabHoldHeight = viewportHeight;
    else
        g.TabHoldHeight = (g.NumberOfImages / perRow) * (g.TabSpaceingV + tabHeight);
    if (g.NumberOfImages > 0)
        g.NumberOfTabRows = g.NumberOfImages / perRow + 1;
    return g;
}

QPoint CellPlace(const ThumbnailGrid& grid, int n, int tabWidth, int tabHeight)
{
    const int perRow = std::max(1, grid.TabsPerR);
    // With 3 cells a row, entry 4 lands in column 1 of row 1.
    const int column = n % perRow;
    const int row = n / perRow;
    return {grid.TabSpaceingH + column * (tabWidth + grid.TabSpaceingH),
            grid.TabSpaceingV + row * (tabHeight + grid.TabSpaceingV)};
}

ThumbnailScrollBar PlanScrollBar(const ThumbnailGrid& grid)
{
    ThumbnailScrollBar bar;
    // The bar's max is the rows beyond one page. For 10 images on a 3x2 page there are 4 rows, so
    // max is 2.
    bar.visible = grid.NumberOfImages > 0 && grid.pageSize() <= grid.NumberOfImages;
    if (bar.visible)
        bar.max = std::max(0, grid.NumberOfTabRows - grid.TabsPerC);
    return bar;
}

int PageStart(int barValue, const ThumbnailGrid& grid)
{
    // The bar counts rows, so its value is multiplied by the cells per row; a negative value reads
    // as 0.
    return std::max(0, barValue) * grid.TabsPerR;
}

QString FindLabelSize(const QString& name, int cellWidth,
                      const std::function<int(const QString&)>& width)
{
    if (width(name) <= cellWidth)
        return name;
    QString cut = name;
    // Chopping stops once the text is narrower than the cell, or when it is empty.
    while (!cut.isEmpty() && width(cut) >= cellWidth)
        cut.chop(1);
    // Four more characters go to make room for the dots. When fewer than four are left, chop
    // empties the text and the caption is just "...".
    cut.chop(4);
    return cut + QStringLiteral("...");
}

QStringList AncestorFolders(const QString& filePath)
{
    QStringList ancestors;
    const QString folder = ks::FolderPart(filePath);
    QString at = ks::ParentFolder(folder);
    // A file directly in a top folder has no ancestors, so the list stays empty. A folder counts
    // as top when ParentFolder returns it unchanged.
    if (at == folder)
        return ancestors;
    ancestors << at;
    while (ancestors.size() < kMaxAncestors) {
        const QString up = ks::ParentFolder(at);
        if (up == at)
            break;
        ancestors << up;
        at = up;
    }
    return ancestors;
}

QStringList SubfolderNames(const QString& filePath)
{
    const QDir folder(ks::FolderPart(filePath));
    // Hidden folders are included, and the names are sorted by name regardless of case before the
    // list is cut.
    QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                         QDir::Name | QDir::IgnoreCase);
    if (names.size() > kMaxSubfolders)
        names.resize(kMaxSubfolders);
    return names;
}

QString TransferTarget(const QString& folder, const QString& source)
{
    QString base = folder;
    // Trailing slashes are stripped, but a lone "/" is kept, so AddSeparator leaves exactly one
    // separator: "/pics//" and "a.jpg" give "/pics/a.jpg".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return ks::AddSeparator(base) + ks::FileNamePart(source);
}

namespace {

// Guesses the cause in a fixed order: an unreadable source, then an unwritable folder, otherwise a
// full disk.
QString whyNot(Transfer kind, const QString& source, const QString& folder)
{
    const QString verb =
        kind == Transfer::Copy ? QStringLiteral("copied") : QStringLiteral("moved");
    const QString name = ks::FileNamePart(source);
    if (!QFileInfo(source).isReadable())
        return QStringLiteral("\"%1\" could not be %2: it cannot be read.").arg(name, verb);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("\"%1\" could not be %2: the folder %3 cannot be written to.")
            .arg(name, verb, folder);
    return QStringLiteral("\"%1\" could not be %2 to %3: the disk may be full.")
        .arg(name, verb, folder);
}

} // namespace

bool TransferFile(Transfer kind, const QString& source, const QString& folder, const TransferUi& ui)
{
    auto tell = [&ui](const QString& text) {
        if (ui.tell)
            ui.tell(text);
    };
    const QString name = ks::FileNamePart(source);
    if (!ks::FileExists(source)) {
        tell(QStringLiteral("\"%1\" is no longer there.").arg(name));
        return false;
    }
    if (!ks::FolderExists(folder)) {
        tell(QStringLiteral("The folder %1 does not exist.").arg(folder));
        return false;
    }
    const QString target = TransferTarget(folder, source);
    // A path that does not exist has an empty canonical form, so these match only when the target
    // exists and is the source file itself.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        tell(QStringLiteral("\"%1\" is already in %2.").arg(name, folder));
        return false;
    }
    const bool replacing = QFileInfo::exists(target);
    if (replacing) {
        if (!QFileInfo(target).isFile()) {
            tell(QStringLiteral("%1 holds a folder named \"%2\".").arg(folder, name));
            return false;
        }
        // Only button 0 ("Replace") goes ahead. Without an ask callback the answer is -1, so an
        // existing file is left in place.
        const int answer =
            ui.ask ? ui.ask(QStringLiteral("%1 already holds a file named \"%2\". Replace it?")
                                .arg(folder, name),
                            QStringLiteral("Replace, Cancel"))
                   : -1;
        if (answer != 0)
            return false;
    }
    bool done = false;
    if (kind == Transfer::Copy) {
        done = ks::CopyFileTo(source, target);
    } else if (!replacing) {
        done = ks::MoveFileTo(source, target);
    } else {
        // A rename never replaces: the copy is put in place whole, then the source goes.
        done = ks::CopyFileTo(source, target) && QFile::remove(source);
        ks::FileHelpers().lastMoveFolder = ks::FolderPart(target);
    }
    // Every failure of the copy or move itself is explained through tell; the earlier returns have
    // already explained theirs.
    if (!done)
        tell(whyNot(kind, source, folder));
    return done;
}

} // namespace pixmoor
