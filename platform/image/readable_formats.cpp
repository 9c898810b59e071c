/*
 * Builds, once per process, the file patterns the viewer reads: a fixed list, then the newer
 * formats that Qt's image plugins or libvips loaders report. The same collected extensions answer
 * DecodersRead. MatchesImagePattern filters a folder listing against the patterns before the names
 * are sorted naturally.
 */
#include "readable_formats.h"

#include "platform/files/folder_stat.h"
#include "platform/files/natural_order.h"
#include "vips_bridge.h"

#include <QImageReader>

namespace ks::platform {
namespace {

// Suffixes the libvips loaders claim (".heic" ...), lower case.
QStringList vipsLoaderSuffixes()
{
    QStringList suffixes;
    // Without a working libvips the list is empty, so only Qt's plugins decide which newer formats
    // appear.
    if (!vipsbridge::Ready())
        return suffixes;
    vips_foreign_map(
        "VipsForeignLoad",
        [](void* klass, void* list, void*) -> void* {
            const auto* loader = static_cast<VipsForeignClass*>(klass);
            // The suffix array ends with a null pointer; returning nullptr lets the map go on to
            // the next loader.
            if (loader->suffs) {
                for (const char* const* suffix = loader->suffs; *suffix; ++suffix)
                    static_cast<QStringList*>(list)->append(QString::fromUtf8(*suffix).toLower());
            }
            return nullptr;
        },
        &suffixes, nullptr);
    return suffixes;
}

struct Formats {
    QStringList all;
    QStringList modern;
    QStringList readExtensions;
};

const Formats& formats()
{
    // A static local: computed on the first call and shared by every later one.
    static const Formats known = [] {
        Formats f;
        f.all = QStringLiteral("*.jpg;*.jpeg;*.jpe;*.ief;*.dcx;*.dib;*.jif;*.ljp;*.pbm;*.pgm;"
                               "*.pic;*.epic;*.ppm;*.rle;*.wpg;*.gif;*.bmp;*.png;*.tif;*.pcx;"
                               "*.tga;*.wmf;*.ico")
                    .split(QLatin1Char(';'));
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            f.readExtensions << QString::fromLatin1(format).toLower();
        for (const QString& suffix : vipsLoaderSuffixes())
            f.readExtensions << suffix.mid(suffix.startsWith(QLatin1Char('.')) ? 1 : 0);
        // Each newer format is added only when some decoder reads it, in this fixed order.
        for (const char* extension : {"webp", "avif", "heic", "heif", "jxl"}) {
            if (f.readExtensions.contains(QLatin1String(extension)))
                f.modern << QStringLiteral("*.") + QLatin1String(extension);
        }
        f.all += f.modern;
        return f;
    }();
    return known;
}

} // namespace

QStringList ReadableImagePatterns()
{
    return formats().all;
}

QStringList ModernImagePatterns()
{
    return formats().modern;
}

bool DecodersRead(const QString& extension)
{
    return formats().readExtensions.contains(extension.toLower());
}

bool MatchesImagePattern(const QString& name, const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        // Dropping the "*" leaves ".jpg"; the name must be longer than that, so "a.jpg" matches
        // and ".jpg" alone does not.
        const QStringView tail = QStringView(pattern).mid(1);
        if (name.size() > tail.size() && name.endsWith(tail, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList ImageFolderNames(const QString& folder)
{
    QStringList names;
    // An empty folder name gives an empty list without reading anything.
    if (folder.isEmpty())
        return names;
    const QStringList patterns = ReadableImagePatterns();
    for (const QString& name : FolderStat(folder).fileNames()) {
        if (MatchesImagePattern(name, patterns))
            names.append(name);
    }
    SortNaturally(names);
    return names;
}

} // namespace ks::platform
