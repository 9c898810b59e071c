// Writes the fuzzers' seed inputs into <folder>/<harness>/: small pictures in every format
// our writers (Qt, libvips and its ImageMagick saver) can make, a few byte layouts only
// some decoders take, PIC containers from our own writer, relay packets and a settings
// file saved by the settings store. Each picture is decoded once here, to see that it reaches
// a decoder. Profiles are left out, so that every seed stays small.
#include "harnesses.h"
#include "platform/image/codec.h"
#include "platform/image/pic_container.h"
#include "platform/image/vips_bridge.h"
#include "suite/settings_store.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

using namespace ks;

namespace {

// Root of the seed tree, set once by main before any seed is written; each harness gets a
// subfolder named after it.
QString outFolder;
// Counts seeds that could not be written and a missing settings file; any count above zero makes
// main exit with 1.
int failures = 0;

void put(const QString& harness, const QString& name, const QByteArray& bytes)
{
    const QString folder = outFolder + QLatin1Char('/') + harness;
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    // A folder that could not be made shows up here as a failed open; a short write also counts,
    // and the next seed is still written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        ++failures;
    }
}

// A decode seed: the extension's index and the flags byte come first.
void putPicture(const QString& name, const QString& extension, const QByteArray& bytes,
                quint8 flags = 0, const QString& password = QString())
{
    // An empty result means the format's writer is absent or refused; the seed is skipped with a
    // note and not counted as a failure.
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "note: no %s seed (no writer here)\n", qPrintable(name));
        return;
    }
    // DecodeOne takes the first byte modulo the list's size, so this index stored as that byte
    // picks the same extension back.
    const qsizetype index = fuzz::DecodeExtensions().indexOf(extension);
    if (index < 0) {
        std::fprintf(stderr, "note: .%s is not read here\n", qPrintable(extension));
        return;
    }
    // The seed is kept even when this decode fails; the note only tells that it may not reach a
    // decoder.
    if (!platform::DecodeImageBytes(bytes, extension, QSize(), password).ok())
        std::fprintf(stderr, "note: the %s seed does not decode\n", qPrintable(name));
    // The layout matches DecodeOne: index byte, flags byte (1 box, 2 seed password, 4 probe), then
    // the file.
    put(QStringLiteral("decode"), name, QByteArray(1, char(index)) + char(flags) + bytes);
}

// Seven by five: colours across, alpha down, so that every channel varies.
QImage sample(bool alpha)
{
    // At the far corner x = 6, y = 4 the pixel is red 216, green 55, blue 288 % 256 = 32 and alpha
    // 95; without alpha every pixel is opaque.
    QImage image(7, 5, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgba(x * 36, 255 - y * 50, (x * y * 12) % 256, alpha ? 255 - y * 40 : 255));
    }
    return image;
}

QByteArray viaQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Empty when Qt has no writer for the format or the write fails, which putPicture reports as
    // no writer.
    return writer.write(image) ? bytes : QByteArray();
}

// Copies the blob's bytes, then drops the reference it was handed, so the caller holds only the
// returned array.
QByteArray blobBytes(VipsBlob* blob)
{
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

QByteArray viaVips(const vips::VImage& image, const char* suffix)
{
    try {
        void* data = nullptr;
        size_t length = 0;
        // libvips picks the saver from the suffix, with options in brackets, and allocates the
        // buffer; it is copied out and then freed with g_free.
        image.write_to_buffer(suffix, &data, &length);
        QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
        g_free(data);
        return bytes;
    } catch (const vips::VError&) {
        return {};
    }
}

QByteArray viaMagick(const vips::VImage& image, const char* format)
{
    try {
        // The ImageMagick saver hands back a blob rather than a buffer, so blobBytes copies and
        // releases it.
        return blobBytes(image.magicksave_buffer(vips::VImage::option()->set("format", format)));
    } catch (const vips::VError&) {
        return {};
    }
}

// Grey with alpha, 3 x 2, as our own TGA reader takes it: stored plain or run-length packed.
QByteArray greyAlphaTga(bool packed)
{
    QByteArray header(18, '\0');
    header[2] = char(packed ? 11 : 3);
    header[12] = 3;
    header[14] = 2;
    header[16] = 16;
    header[17] = char(0x20 | 8); // top row first, 8 alpha bits
    // Two bytes per pixel for six pixels: the stored form is 12 bytes and the packed one 10.
    QByteArray pixels;
    if (packed)
        pixels = QByteArray::fromHex("8240ff"
                                     "0220801080a0c0"); // a run of 3, then 3 as stored
    else
        pixels = QByteArray::fromHex("40ff40ff40ff"
                                     "2080"
                                     "1080"
                                     "a0c0");
    return header + pixels;
}

// A 2 x 2 BMP of 16-bit pixels (5-6-5 in bit fields), which goes to ImageMagick.
QByteArray bmp565()
{
    // The header bytes start zeroed, so only the fields set below are non-zero.
    QByteArray bytes(66, '\0');
    auto* raw = reinterpret_cast<uchar*>(bytes.data());
    raw[0] = 'B';
    raw[1] = 'M';
    // The file size is the 66-byte header plus eight pixel bytes: two rows of two 16-bit pixels,
    // four bytes a row.
    qToLittleEndian<quint32>(66 + 8, raw + 2);
    qToLittleEndian<quint32>(66, raw + 10);
    qToLittleEndian<quint32>(40, raw + 14);
    qToLittleEndian<qint32>(2, raw + 18);
    qToLittleEndian<qint32>(2, raw + 22);
    qToLittleEndian<quint16>(1, raw + 26);
    qToLittleEndian<quint16>(16, raw + 28);
    qToLittleEndian<quint32>(3, raw + 30);
    qToLittleEndian<quint32>(8, raw + 34);
    qToLittleEndian<quint32>(0xF800, raw + 54);
    qToLittleEndian<quint32>(0x07E0, raw + 58);
    qToLittleEndian<quint32>(0x001F, raw + 62);
    return bytes + QByteArray::fromHex("00f8e007"
                                       "1f00ffff");
}

void pictureSeeds()
{
    const QImage alpha = sample(true);
    const QImage opaque = sample(false);
    // rgb keeps only the first three bands of the libvips picture.
    const vips::VImage picture = platform::vipsbridge::FromQImage(alpha);
    const vips::VImage rgb = picture.extract_band(0, vips::VImage::option()->set("n", 3));

    putPicture(QStringLiteral("png"), QStringLiteral("png"), viaQt(alpha, "png"));
    // The same PNG as the first, with flags 1 | 4 = 5: boxed and probed.
    putPicture(QStringLiteral("png-boxed-probed"), QStringLiteral("png"), viaQt(alpha, "png"),
               1 | 4);
    putPicture(QStringLiteral("png-16bit"), QStringLiteral("png"),
               viaQt(opaque.convertToFormat(QImage::Format_RGBX64), "png"));
    putPicture(QStringLiteral("jpeg"), QStringLiteral("jpg"), viaQt(opaque, "jpg"));
    // Flag 1 makes DecodeOne decode this one with its 97 x 61 box.
    putPicture(QStringLiteral("jpeg-progressive"), QStringLiteral("jpeg"),
               viaVips(rgb, ".jpg[interlace]"), 1);
    putPicture(QStringLiteral("jpeg-cmyk"), QStringLiteral("jpg"),
               viaVips(rgb.colourspace(VIPS_INTERPRETATION_CMYK), ".jpg[strip]"));
    // A copy carries the orientation tag, so rgb itself stays untagged for the seeds after it.
    vips::VImage turned = rgb.copy();
    turned.set(VIPS_META_ORIENTATION, 6);
    putPicture(QStringLiteral("jpeg-turned"), QStringLiteral("jpg"), viaVips(turned, ".jpg"));
    putPicture(QStringLiteral("webp-turned"), QStringLiteral("webp"),
               viaVips(turned, ".webp[lossless]"));
    putPicture(QStringLiteral("webp"), QStringLiteral("webp"), viaQt(alpha, "webp"));
    // GIF and the ImageMagick TGA come from picture with its alpha; the other libvips seeds come
    // from rgb.
    putPicture(QStringLiteral("gif"), QStringLiteral("gif"), viaVips(picture, ".gif"));
    putPicture(QStringLiteral("bmp"), QStringLiteral("bmp"), viaQt(opaque, "bmp"));
    putPicture(QStringLiteral("bmp-16bit"), QStringLiteral("bmp"), bmp565());
    putPicture(QStringLiteral("tiff"), QStringLiteral("tif"), viaQt(alpha, "tiff"));
    putPicture(QStringLiteral("tiff-vips"), QStringLiteral("tiff"),
               viaVips(rgb.cast(VIPS_FORMAT_USHORT), ".tif[compression=lzw]"));
    putPicture(QStringLiteral("tiff-cmyk"), QStringLiteral("tif"),
               viaVips(rgb.colourspace(VIPS_INTERPRETATION_CMYK), ".tif[strip]"));
    putPicture(QStringLiteral("ppm"), QStringLiteral("ppm"), viaQt(opaque, "ppm"));
    putPicture(QStringLiteral("pgm"), QStringLiteral("pgm"), viaQt(opaque, "pgm"));
    putPicture(QStringLiteral("pbm"), QStringLiteral("pbm"), viaQt(opaque, "pbm"));
    putPicture(QStringLiteral("ico"), QStringLiteral("ico"), viaQt(alpha, "ico"));
    putPicture(QStringLiteral("tga-magick"), QStringLiteral("tga"), viaMagick(picture, "tga"));
    // Built byte by byte for our own reader; the packed one is decoded with the box.
    putPicture(QStringLiteral("tga-grey-alpha"), QStringLiteral("tga"), greyAlphaTga(false));
    putPicture(QStringLiteral("tga-grey-alpha-packed"), QStringLiteral("tga"), greyAlphaTga(true),
               1);
    putPicture(QStringLiteral("pcx"), QStringLiteral("pcx"), viaMagick(rgb, "pcx"));
    putPicture(QStringLiteral("dcx"), QStringLiteral("dcx"), viaMagick(rgb, "dcx"));
    putPicture(QStringLiteral("heic"), QStringLiteral("heic"), viaVips(rgb, ".heic"));
    putPicture(QStringLiteral("avif"), QStringLiteral("avif"), viaVips(rgb, ".avif"));
    putPicture(QStringLiteral("jxl"), QStringLiteral("jxl"), viaVips(rgb, ".jxl"));

    // Our own container, plain and sealed.
    const QByteArray png = viaQt(alpha, "png");
    QString error;
    // If sealing fails, sealed is empty and the protected decode seed is skipped with a note.
    const QByteArray sealed =
        platform::SealPic(png, QString::fromLatin1(fuzz::kSeedPassword), &error);
    // The plain seed needs no password; the protected one carries flag 2, so DecodeOne passes the
    // seed password, and putPicture checks it with the same one.
    putPicture(QStringLiteral("pic-plain"), QStringLiteral("pic"), platform::WrapPic(png));
    putPicture(QStringLiteral("pic-protected"), QStringLiteral("pic"), sealed, 2,
               QString::fromLatin1(fuzz::kSeedPassword));
    // The leading byte is PicOne's choice modulo 3: 0 gives no password, 1 the seed password and 2
    // a wrong one, so the sealed file is tried all three ways.
    put(QStringLiteral("pic"), QStringLiteral("plain"), QByteArray(1, 0) + platform::WrapPic(png));
    put(QStringLiteral("pic"), QStringLiteral("protected"), QByteArray(1, 1) + sealed);
    put(QStringLiteral("pic"), QStringLiteral("protected-no-password"), QByteArray(1, 0) + sealed);
    put(QStringLiteral("pic"), QStringLiteral("protected-wrong-password"),
        QByteArray(1, 2) + sealed);
}

// Frames a payload as the relay reads it: a four-byte big-endian length, then the bytes.
// "/tmp/b.png" gets the length 10.
QByteArray packet(const QByteArray& payload)
{
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    return QByteArray(length, 4) + payload;
}

void relaySeeds()
{
    // Each text becomes one packet: a plain path, a lone zero byte, a bare command, a command with
    // a path and a path with non-ASCII UTF-8.
    const QList<QPair<const char*, QByteArray>> texts{
        {"path", "/home/someone/Pictures/sea side.jpg"},
        {"empty-start", QByteArray(1, '\0')},
        {"command", "%cmd%exit%cmd%"},
        {"command-with-path", "%cmd%open%cmd%%img%/tmp/a b.png%img%"},
        {"unicode-path", "/tmp/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5.png"},
    };
    // The first byte is step * 3, so these five seeds are read 1, 4, 7, 10 and 13 bytes at a time,
    // since RelayOne adds one.
    quint8 step = 0;
    for (const auto& [name, text] : texts)
        put(QStringLiteral("relay"), QString::fromLatin1(name),
            QByteArray(1, char(step++ * 3)) + packet(text));
    // 0xff asks for reads of 256 bytes, so both packets arrive in the first read, and RelayOne
    // handles only the first.
    put(QStringLiteral("relay"), QStringLiteral("two-packets"),
        QByteArray(1, '\xff') + packet("%cmd%next%cmd%") + packet("/tmp/b.png"));
    // Three bytes short of its announced length and read one byte at a time, so the packet stays
    // incomplete to the end.
    put(QStringLiteral("relay"), QStringLiteral("cut-short"),
        QByteArray(1, '\0') + packet("/tmp/cut.png").chopped(3));
}

// Seeds the settings harness with one file written by the store and one written by hand.
void settingsSeeds()
{
    // Saved by the store itself into a private folder.
    QTemporaryDir home;
    // Pointing XDG_CONFIG_HOME at the temporary folder sends the store's saves there; the folder
    // goes away when this function returns, after the file is read.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const QString application = QStringLiteral("seed");
    // An integer, a decimal kept as text, a truth value and a text full of separators and quotes,
    // so the saved file mixes several kinds of value.
    SettingsSave(application, QStringLiteral("General"), QStringLiteral("Skin"), 2);
    SettingsSave(application, QStringLiteral("Main"), QStringLiteral("Left"),
                 QStringLiteral("120.5"));
    SettingsSave(application, QStringLiteral("Main"), QStringLiteral("Visible"), true);
    SettingsSave(application, QStringLiteral("Recent Files"), QStringLiteral("File1"),
                 QStringLiteral("/tmp/a, b=c;d \"e\".png"));
    // Fuzz/Probe is the key the harness saves at the end, so this seed starts with that key
    // already present.
    SettingsSave(application, QStringLiteral("Fuzz"), QStringLiteral("Probe"), QStringLiteral("x"));
    // A store that wrote nothing counts as a failure and leaves out both settings seeds.
    QFile saved(SettingsFilePath(application));
    if (!saved.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the settings store wrote no file\n");
        ++failures;
        return;
    }
    put(QStringLiteral("settings"), QStringLiteral("saved"), saved.readAll());
    // Holds a comment, lower-case and repeated sections, spaces around '=', a comma decimal, a
    // quoted value, a list and a key differing only in case. It also has a percent-escaped
    // section, backslashes with an @Variant value and a section that is never closed.
    put(QStringLiteral("settings"), QStringLiteral("by-hand"),
        "; written by hand\n[general]\nskin = 3\n[Main]\nleft=1,5\ntop=\"12\"\nlist=a,b,c\n"
        "[Main]\nLEFT=9\n[Other%20Place]\nKey\\With\\Slashes=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        "[unclosed\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 is for wrong usage, and 1 is for a failed start or any failed seed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    // Set before libvips is started, so seeds are written with one worker as in the fuzzers'
    // Start.
    qputenv("VIPS_CONCURRENCY", "1");
    QCoreApplication application(argc, argv);
    outFolder = QString::fromLocal8Bit(argv[1]);
    if (!platform::vipsbridge::Ready()) {
        std::fprintf(stderr, "libvips does not start\n");
        return 1;
    }
    pictureSeeds();
    relaySeeds();
    settingsSeeds();
    // Notes about missing writers or seeds that do not decode leave the exit code at 0.
    return failures == 0 ? 0 : 1;
}
