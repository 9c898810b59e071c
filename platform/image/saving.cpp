#include "saving.h"

#include "jpeg_writer.h"
#include "pic_container.h"
#include "platform/files/replacing_file.h"
#include "vips_bridge.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <cstring>
#include <map>

namespace ks::platform {
namespace {

enum class Writer {
    Jpeg,
    Png,
    Tiff,
    Gif,
    Pbm,
    Pgm,
    Ppm,
    Magick,
    Pic,
    ProtectedPic,
    Webp,
    Heic,
    Avif,
    Jxl,
    None
};

struct WriterRow {
    const char* extension;
    Writer writer;
    const char* magickFormat; // for the ImageMagick saver; the modern formats' names
};

// libvips writes what it can; its ImageMagick saver only the formats vips has no saver for.
constexpr WriterRow kWriters[] = {
    {"jpg", Writer::Jpeg, ""},         {"jpe", Writer::Jpeg, ""},
    {"jpeg", Writer::Jpeg, ""},        {"jif", Writer::Jpeg, ""},
    {"bmp", Writer::Magick, "BMP3"},   {"dib", Writer::Magick, "BMP3"},
    {"gif", Writer::Gif, ""},          {"png", Writer::Png, ""},
    {"tif", Writer::Tiff, ""},         {"tiff", Writer::Tiff, ""},
    {"pbm", Writer::Pbm, ""},          {"pgm", Writer::Pgm, ""},
    {"ppm", Writer::Ppm, ""},          {"pcx", Writer::Magick, "PCX"},
    {"tga", Writer::Magick, "TGA"},    {"dcx", Writer::Magick, "DCX"},
    {"pic", Writer::Pic, ""},          {"epic", Writer::Pic, ""},
    {"ief", Writer::ProtectedPic, ""}, {"webp", Writer::Webp, "WebP"},
    {"heic", Writer::Heic, "HEIC"},    {"avif", Writer::Avif, "AVIF"},
    {"jxl", Writer::Jxl, "JPEG XL"},
};

const WriterRow* rowFor(const QString& extension)
{
    const QString lower = extension.toLower();
    for (const WriterRow& row : kWriters) {
        if (lower == QLatin1String(row.extension))
            return &row;
    }
    return nullptr;
}

bool keepsAlpha(Writer writer)
{
    return writer == Writer::Png || writer == Writer::Tiff || writer == Writer::Gif ||
           writer == Writer::Webp || writer == Writer::Heic || writer == Writer::Avif ||
           writer == Writer::Jxl;
}

// Formats libvips writes the metadata into itself, from the image's fields.
bool vipsWritesMetadata(Writer writer)
{
    return writer == Writer::Webp || writer == Writer::Heic || writer == Writer::Avif ||
           writer == Writer::Jxl;
}

// Formats exiv2 writes the metadata into once encoded; a PIC container holds a PNG.
bool exiv2WritesMetadata(Writer writer)
{
    return writer == Writer::Jpeg || writer == Writer::Png || writer == Writer::Tiff ||
           writer == Writer::Pic || writer == Writer::ProtectedPic;
}

QMutex encoderMutex;
QStringList missingForTests;

// heifsave is there but may have no encoder for the compression: one tiny picture tells.
bool heifEncodes(VipsForeignHeifCompression compression)
{
    static std::map<int, bool> known;
    const QMutexLocker lock(&encoderMutex);
    const auto found = known.find(int(compression));
    if (found != known.end())
        return found->second;
    bool works = false;
    VipsImage* probe = nullptr;
    if (vips_black(&probe, 16, 16, "bands", 3, nullptr) == 0) {
        VipsImage* bytes = nullptr;
        if (vips_cast_uchar(probe, &bytes, nullptr) == 0) {
            void* buffer = nullptr;
            size_t length = 0;
            works = vips_heifsave_buffer(bytes, &buffer, &length, "compression", compression,
                                         nullptr) == 0 &&
                    length > 0;
            g_free(buffer);
            g_object_unref(bytes);
        }
        g_object_unref(probe);
    }
    vips_error_clear();
    known[int(compression)] = works;
    return works;
}

bool opaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    for (int row = 0; row < argb.height(); ++row) {
        // The alphas of a row together, without a branch per pixel.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(row));
        quint32 all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if ((all >> 24) != 0xFF)
            return false;
    }
    return true;
}

// 8-bit sRGB pixels with or without alpha as vips wants them: lines packed without padding.
// Transparent pixels are laid on white for formats that hold no alpha.
struct PackedPixels {
    QImage image;     // owns the pixels when its lines are already packed
    QByteArray bytes; // otherwise a packed copy
    int bands = 3;
    const void* data() const
    {
        return bytes.isEmpty() ? static_cast<const void*>(image.constBits())
                               : static_cast<const void*>(bytes.constData());
    }
    size_t size() const
    {
        return bytes.isEmpty() ? size_t(image.width()) * image.height() * bands
                               : size_t(bytes.size());
    }
};

// Transparent pixels laid on white, for formats that hold no alpha.
QImage onWhite(const QImage& image)
{
    QImage white(image.size(), QImage::Format_RGB888);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, image);
    painter.end();
    return white;
}

bool storedIn32Bits(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// What the JPEG writer reads: an opaque 32-bit picture as it is stored, anything else as
// 8-bit RGB.
QImage jpegReady(const QImage& image)
{
    const bool isOpaque = opaque(image);
    if (storedIn32Bits(image) && isOpaque)
        return image;
    return isOpaque ? image.convertToFormat(QImage::Format_RGB888) : onWhite(image);
}

PackedPixels packedPixels(const QImage& image, bool withAlpha)
{
    PackedPixels out;
    out.bands = withAlpha ? 4 : 3;
    if (withAlpha) {
        out.image = image.convertToFormat(QImage::Format_RGBA8888);
    } else if (image.hasAlphaChannel() && !opaque(image)) {
        out.image = onWhite(image);
    } else if (image.format() == QImage::Format_ARGB32_Premultiplied ||
               image.format() == QImage::Format_ARGB32) {
        // Opaque: the same bits read as RGB32 need no unpremultiplying on the way to RGB888.
        const QImage same(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                          QImage::Format_RGB32);
        out.image = same.convertToFormat(QImage::Format_RGB888);
    } else {
        out.image = image.convertToFormat(QImage::Format_RGB888);
    }
    const qsizetype lineBytes = qsizetype(out.image.width()) * out.bands;
    if (out.image.bytesPerLine() != lineBytes) {
        out.bytes = QByteArray(lineBytes * out.image.height(), Qt::Uninitialized);
        for (int y = 0; y < out.image.height(); ++y)
            std::memcpy(out.bytes.data() + y * lineBytes, out.image.constScanLine(y),
                        size_t(lineBytes));
    }
    return out;
}

QByteArray takeBuffer(void* buffer, size_t length)
{
    QByteArray bytes(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);
    return bytes;
}

QByteArray encodePpm(VipsImage* image, Writer writer)
{
    VipsImage* grey = nullptr;
    VipsImage* ready = image;
    VipsForeignPpmFormat format = VIPS_FOREIGN_PPM_FORMAT_PPM;
    if (writer != Writer::Ppm) {
        if (vips_colourspace(image, &grey, VIPS_INTERPRETATION_B_W, nullptr) != 0)
            return {};
        ready = grey;
        format = writer == Writer::Pbm ? VIPS_FOREIGN_PPM_FORMAT_PBM : VIPS_FOREIGN_PPM_FORMAT_PGM;
    }
    VipsImage* bilevel = nullptr;
    if (writer == Writer::Pbm) {
        if (vips_moreeq_const1(grey, &bilevel, 128, nullptr) != 0) {
            g_object_unref(grey);
            return {};
        }
        ready = bilevel;
    }
    VipsTarget* target = vips_target_new_to_memory();
    QByteArray bytes;
    if (vips_ppmsave_target(ready, target, "format", format, "bitdepth",
                            writer == Writer::Pbm ? 1 : 0, nullptr) == 0) {
        VipsBlob* blob = nullptr;
        g_object_get(target, "blob", &blob, nullptr);
        if (blob) {
            size_t length = 0;
            const void* data = vips_blob_get(blob, &length);
            bytes = QByteArray(static_cast<const char*>(data), qsizetype(length));
            vips_area_unref(VIPS_AREA(blob));
        }
    }
    g_object_unref(target);
    if (bilevel)
        g_object_unref(bilevel);
    if (grey)
        g_object_unref(grey);
    return bytes;
}

// An image reduced to a palette keeps it: Qt's PNG writer stores the colour table as it is,
// where vips would write every pixel in full colour.
QByteArray encodePalettePng(const QImage& image, const QByteArray& icc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage profiled = image;
    if (!icc.isEmpty())
        profiled.setColorSpace(QColorSpace::fromIccProfile(icc));
    if (!profiled.save(&buffer, "PNG"))
        return {};
    return bytes;
}

bool isPngWriter(Writer writer)
{
    return writer == Writer::Png || writer == Writer::Pic || writer == Writer::ProtectedPic;
}

// The metadata as libvips writes it into WebP, HEIF and JPEG XL: the EXIF of a JPEG segment,
// the resolution it names, and orientation 1, as the pixels are upright.
void attachMetadata(VipsImage* image, const ImageMetadata& metadata, const QSize& size)
{
    if (metadata.isEmpty())
        return;
    vips_image_set_int(image, VIPS_META_ORIENTATION, 1);
    const QByteArray exif = UpdatedExif(metadata.exif, size);
    if (!exif.isEmpty()) {
        const QByteArray segment = QByteArray("Exif\0\0", 6) + exif;
        vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, segment.constData(),
                                 size_t(segment.size()));
        const double perMm = ExifPixelsPerMm(exif);
        if (perMm > 0) {
            image->Xres = perMm;
            image->Yres = perMm;
        }
    }
    const QByteArray xmp = UpdatedXmp(metadata.xmp, size);
    if (!xmp.isEmpty())
        vips_image_set_blob_copy(image, VIPS_META_XMP_NAME, xmp.constData(), size_t(xmp.size()));
    if (!metadata.icc.isEmpty())
        vips_image_set_blob_copy(image, VIPS_META_ICC_NAME, metadata.icc.constData(),
                                 size_t(metadata.icc.size()));
}

QByteArray encodeWithVips(const QImage& image, const WriterRow& row, const SaveOptions& options,
                          const ImageMetadata& metadata)
{
    if (isPngWriter(row.writer) &&
        (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
         image.format() == QImage::Format_MonoLSB))
        return encodePalettePng(image, metadata.icc);
    // An opaque picture needs no alpha band: a quarter less for the compressor to read.
    const PackedPixels pixels = packedPixels(image, keepsAlpha(row.writer) && !opaque(image));
    VipsImage* wrapped =
        vips_image_new_from_memory(pixels.data(), pixels.size(), image.width(), image.height(),
                                   pixels.bands, VIPS_FORMAT_UCHAR);
    if (!wrapped)
        return {};
    wrapped->Type = VIPS_INTERPRETATION_sRGB;
    if (vipsWritesMetadata(row.writer))
        attachMetadata(wrapped, metadata, image.size());
    else if (!metadata.icc.isEmpty() && exiv2WritesMetadata(row.writer))
        // libvips names the PNG profile as readers want it (exiv2 0.27 leaves its name
        // empty); exiv2 keeps it when it adds the rest.
        vips_image_set_blob_copy(wrapped, VIPS_META_ICC_NAME, metadata.icc.constData(),
                                 size_t(metadata.icc.size()));
    void* buffer = nullptr;
    size_t length = 0;
    int failed = -1;
    switch (row.writer) {
    case Writer::Png:
    case Writer::Pic:
    case Writer::ProtectedPic:
        failed = vips_pngsave_buffer(wrapped, &buffer, &length, "compression", 6, nullptr);
        break;
    case Writer::Tiff:
        failed = vips_tiffsave_buffer(wrapped, &buffer, &length, "compression",
                                      VIPS_FOREIGN_TIFF_COMPRESSION_LZW, nullptr);
        break;
    case Writer::Gif:
        failed = vips_gifsave_buffer(wrapped, &buffer, &length, nullptr);
        break;
    case Writer::Webp:
        failed = vips_webpsave_buffer(wrapped, &buffer, &length, "Q",
                                      qBound(1, options.webpQuality, 100), "lossless",
                                      options.webpLossless, nullptr);
        break;
    case Writer::Heic:
    case Writer::Avif:
        failed = vips_heifsave_buffer(
            wrapped, &buffer, &length, "Q",
            qBound(1, row.writer == Writer::Heic ? options.heicQuality : options.avifQuality, 100),
            "compression",
            row.writer == Writer::Heic ? VIPS_FOREIGN_HEIF_COMPRESSION_HEVC
                                       : VIPS_FOREIGN_HEIF_COMPRESSION_AV1,
            nullptr);
        break;
    case Writer::Jxl:
        failed =
            vips_jxlsave_buffer(wrapped, &buffer, &length, "Q", qBound(1, options.jxlQuality, 100),
                                "lossless", options.jxlLossless, nullptr);
        break;
    case Writer::Magick: {
        // ImageMagick stores TGA rows top first yet marks them as bottom-up, so other readers
        // show its files upside down: hand it the rows flipped and the file is right.
        VipsImage* flipped = nullptr;
        const bool tga = std::strcmp(row.magickFormat, "TGA") == 0;
        if (tga && vips_flip(wrapped, &flipped, VIPS_DIRECTION_VERTICAL, nullptr) != 0)
            break;
        failed = vips_magicksave_buffer(tga ? flipped : wrapped, &buffer, &length, "format",
                                        row.magickFormat, nullptr);
        if (flipped)
            g_object_unref(flipped);
        break;
    }
    case Writer::Pbm:
    case Writer::Pgm:
    case Writer::Ppm: {
        QByteArray bytes = encodePpm(wrapped, row.writer);
        g_object_unref(wrapped);
        return bytes;
    }
    case Writer::Jpeg: // the JPEG writer's own
    case Writer::None:
        break;
    }
    g_object_unref(wrapped);
    vipsbridge::RestoreTiffHandlers();
    return failed == 0 && buffer ? takeBuffer(buffer, length) : QByteArray();
}

} // namespace

QStringList WritableImageExtensions()
{
    QStringList extensions;
    for (const WriterRow& row : kWriters)
        extensions.append(QString::fromLatin1(row.extension));
    return extensions;
}

bool IsWritableExtension(const QString& extension)
{
    return rowFor(extension) != nullptr;
}

bool EncoderInstalled(const QString& extension)
{
    const WriterRow* row = rowFor(extension);
    if (!row)
        return false;
    {
        const QMutexLocker lock(&encoderMutex);
        if (missingForTests.contains(extension.toLower()))
            return false;
    }
    if (!vipsWritesMetadata(row->writer))
        return true;
    if (!vipsbridge::Ready())
        return false;
    switch (row->writer) {
    case Writer::Webp:
        return vips_type_find("VipsOperation", "webpsave_buffer") != 0;
    case Writer::Jxl:
        return vips_type_find("VipsOperation", "jxlsave_buffer") != 0;
    case Writer::Heic:
    case Writer::Avif:
        return vips_type_find("VipsOperation", "heifsave_buffer") != 0 &&
               heifEncodes(row->writer == Writer::Heic ? VIPS_FOREIGN_HEIF_COMPRESSION_HEVC
                                                       : VIPS_FOREIGN_HEIF_COMPRESSION_AV1);
    default:
        return true;
    }
}

void SetMissingEncodersForTests(const QStringList& extensions)
{
    const QMutexLocker lock(&encoderMutex);
    missingForTests.clear();
    for (const QString& extension : extensions)
        missingForTests << extension.toLower();
}

QString RefusedFormatMessage(const QString& path)
{
    const QString extension = QFileInfo(path).suffix();
    if (const WriterRow* row = rowFor(extension)) {
        if (EncoderInstalled(extension))
            return {};
        return QStringLiteral("Images cannot be saved as %1: no %2 encoder is installed. Nothing "
                              "was saved; choose PNG or JPEG instead.")
            .arg(extension.toUpper(), QString::fromLatin1(row->magickFormat));
    }
    if (extension.isEmpty())
        return QStringLiteral("%1 has no extension to choose an image format by. Nothing was "
                              "saved; add one such as .png or .jpg.")
            .arg(QFileInfo(path).fileName());
    // These have readers but no writer that keeps the picture (ImageMagick would quietly
    // write PNG under the name); anything else is simply not among the formats we write.
    static const QStringList kUnfaithful{QStringLiteral("wpg"), QStringLiteral("wmf"),
                                         QStringLiteral("rle"), QStringLiteral("ljp")};
    const QString why = kUnfaithful.contains(extension.toLower())
                            ? QStringLiteral("no encoder writes that format faithfully")
                            : QStringLiteral("it is not one of the formats Pixmoor writes");
    return QStringLiteral("Images cannot be saved as %1: %2. Nothing was saved; choose PNG or "
                          "JPEG instead.")
        .arg(extension.toUpper(), why);
}

QByteArray EncodeImage(const QImage& image, const QString& extension, const SaveOptions& options,
                       QString* error)
{
    const WriterRow* row = rowFor(extension);
    if (!row) {
        *error = RefusedFormatMessage(QStringLiteral("image.") + extension);
        return {};
    }
    if (image.isNull()) {
        *error = QStringLiteral("There is no image to save.");
        return {};
    }
    if (row->writer == Writer::ProtectedPic && options.password.isEmpty()) {
        *error = QStringLiteral("A protected image needs a password. Nothing was saved.");
        return {};
    }
    if (!vipsbridge::Ready()) {
        *error = QStringLiteral("The image library could not start.");
        return {};
    }
    if (!EncoderInstalled(extension)) {
        *error = RefusedFormatMessage(QStringLiteral("image.") + extension);
        return {};
    }
    const ImageMetadata metadata = options.stripMetadata ? ImageMetadata() : options.metadata;
    QByteArray bytes;
    if (row->writer == Writer::Jpeg) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!WriteJpeg(jpegReady(image), options.jpegQuality, buffer, error))
            return {};
    } else {
        bytes = encodeWithVips(image, *row, options, metadata);
        if (bytes.isEmpty()) {
            *error =
                QStringLiteral("The image could not be encoded as %1: %2")
                    .arg(extension.toUpper(), QString::fromUtf8(vips_error_buffer()).trimmed());
            vips_error_clear();
            return {};
        }
    }
    // Inside a PIC container the metadata goes into the PNG, so a protected file holds it
    // only under its seal.
    QString why;
    if (exiv2WritesMetadata(row->writer) && !EmbedMetadata(bytes, metadata, image.size(), &why)) {
        *error = QStringLiteral("The picture's metadata could not be written as %1: %2. Nothing "
                                "was saved; with \"Strip metadata on save\" on it saves "
                                "without it.")
                     .arg(extension.toUpper(), why);
        return {};
    }
    if (row->writer == Writer::Pic)
        return WrapPic(bytes);
    if (row->writer == Writer::ProtectedPic)
        return SealPic(bytes, options.password, error);
    return bytes;
}

bool SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options,
                   QString* error)
{
    QString problem = RefusedFormatMessage(path);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    const QString extension = QFileInfo(path).suffix();
    // A JPEG streams into the file as it is encoded, unless metadata goes in once it is.
    const bool jpeg = rowFor(extension)->writer == Writer::Jpeg &&
                      (options.stripMetadata || options.metadata.isEmpty());
    QByteArray bytes;
    if (!jpeg) {
        bytes = EncodeImage(image, extension, options, &problem);
        if (bytes.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
    } else if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no image to save.");
        return false;
    }
    // Written beside the target, synced and renamed over it: never written in place.
    ReplacingFile file(path);
    bool written = file.open();
    bool encoderFailed = false;
    if (written && jpeg) {
        // Streamed into the file as it is encoded: no whole copy of the file in memory.
        bool deviceFailed = false;
        written = WriteJpeg(jpegReady(image), options.jpegQuality, file.device(), &problem,
                            &deviceFailed);
        encoderFailed = !written && !deviceFailed;
    } else if (written) {
        written = file.device().write(bytes) == bytes.size();
    }
    // A failed write is named with its errno (a file size limit, a full disk).
    if (!written || !file.commit()) {
        const QString reason = encoderFailed
                                   ? QStringLiteral("The JPEG encoder refused it: %1").arg(problem)
                                   : file.errorString();
        if (error)
            *error = QStringLiteral("The image could not be saved as %1.\n%2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace ks::platform
