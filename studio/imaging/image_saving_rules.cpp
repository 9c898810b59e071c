/*
 * Pure string and geometry rules for saving and printing. The save filter list is built as one
 * pipe-separated text and turned into Qt's "label (patterns)" entries by QtFilters. The chosen
 * name's extension decides whether a save is protected and which name it writes. PrintRect turns
 * an image size in twips into a centred place on the fixed usable page.
 */
#include "image_saving_rules.h"

#include "image_window_rules.h"
#include "platform/image/readable_formats.h"

#include <cmath>

namespace pixmoor {

QString SaveFilterText()
{
    static const char* const kEntries[] = {
        "JPEG Image <JPG>|*.jpg;*.jpe;*jpeg|",
        "BMP Image <BMP>|*.bmp|",
        "GIF Image <GIF>|*.gif|",
        "DCX Image <DCX>|*.dcx|",
        "DIB Image <DIB>|*.dib|",
        "JIF Image <JIF>|*.jif|",
        "LJP Image <LJP>|*.ljp|",
        "PBM Image <PBM>|*.pbm|",
        "PGM Image <PGM>|*.pgm|",
        "PIC Image <PIC>|*.pic|",
        "ePIC Image <ePIC>|*.epic|",
        "PPM Image <PPM>|*.ppm|",
        "WPG Image <WPG>|*.wpg|",
        "IEF Image <IEF>|*.ief|",
        "PNG Image <PNG>|*.png|",
        "TIFF Image <TIF>|*.tif;*.tiff|",
        "PCX Image <PCX>|*.pcx|",
        "TGA Image <TGA>|*.tga|",
        "WebP Image <WEBP>|*.webp|",
        "HEIC Image <HEIC>|*.heic|",
        "AVIF Image <AVIF>|*.avif|",
        "JPEG XL Image <JXL>|*.jxl|",
        "All Support Formats|*.jpg;*.jpeg;*.jpe;*.ief;*.dcx;*.dib;*.jif;*.ljp;*.pbm;*.pgm;*.pic;"
        "*.ppm;*.rle;*.wpg;*.gif;*.bmp;*.png;*.tif;*.pcx;*.tga;*.webp;*.heic;*.avif;*.jxl;|",
        "All Files...|*.*",
    };
    QString text;
    for (const char* entry : kEntries)
        text += QString::fromLatin1(entry);
    return text;
}

QString OpenFilterText()
{
    return QStringLiteral("All Support Formats|") +
           ks::platform::ReadableImagePatterns().join(QLatin1Char(';')) +
           QStringLiteral("|All Files...|*.*");
}

QStringList QtFilters(const QString& filterText)
{
    const QStringList parts = filterText.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken as label/patterns pairs, and a trailing unpaired part is dropped; "PNG Image
    // <PNG>|*.png|" gives "PNG Image <PNG> (*.png)", and empty patterns left by a trailing ";"
    // vanish.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters.append(QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

QString SaveExtension(const QString& name)
{
    if (name.size() < 6)
        return {};
    // Only the last five characters are searched, so extensions of up to four letters are found:
    // "a.jpeg" gives "jpeg", "photo.tif" gives "tif", and a name with no dot there gives none.
    const QString tail = name.right(5);
    const qsizetype dot = tail.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : tail.mid(dot + 1);
}

bool IsProtectedSaveName(const QString& name)
{
    return SaveExtension(name).compare(QLatin1String("ief"), Qt::CaseInsensitive) == 0;
}

QString ProtectedSaveName(const QString& name)
{
    // Meant for names that IsProtectedSaveName accepts, which end in a dot and three letters;
    // dropping four characters turns "pic.IEF" into "pic.ief".
    return name.left(name.size() - 4) + QStringLiteral(".ief");
}

QRect PrintRect(int width, int height)
{
    int printWidth = width;
    int printHeight = height;
    // The side that overshoots its page size more decides the scale, and an image that overshoots
    // on neither side keeps its size; 23040 by 15120 twips overshoots only in width, so it becomes
    // 11520 by 7560, placed at (0, 3780).
    if (height - kPageHeightTwips < width - kPageWidthTwips) {
        if (width > kPageWidthTwips) {
            printWidth = kPageWidthTwips;
            printHeight = int(std::lround(double(kPageWidthTwips) / width * height));
        }
    } else if (height > kPageHeightTwips) {
        printHeight = kPageHeightTwips;
        printWidth = int(std::lround(double(kPageHeightTwips) / height * width));
    }
    const int left = int(std::lround((kPageWidthTwips - printWidth) / 2.0));
    const int top = int(std::lround((kPageHeightTwips - printHeight) / 2.0));
    return QRect(left, top, printWidth, printHeight);
}

bool SaveRenamesWindow(const QString& caption, const QString& tag)
{
    return caption.startsWith(QLatin1String(kChangedMark)) ||
           tag.startsWith(QLatin1String("Untitled"));
}

} // namespace pixmoor
