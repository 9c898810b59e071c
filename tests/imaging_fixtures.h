#pragma once
// Small images the imaging tests make for themselves: Qt writes what it can, ImageMagick's
// convert the formats only it writes, and a few broken files are written byte by byte.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <bit>

namespace fixtures {

// 64 x 40: left half red, right half blue, a green band across the top eighth, so size,
// turns and flips all show.
inline QImage TwoTone(int width = 64, int height = 40)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    painter.fillRect(0, 0, width, height / 8, Qt::green);
    return image;
}

inline bool WriteWithQt(const QImage& image, const QString& path, const QByteArray& format,
                        QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    QImageWriter writer(path, format);
    writer.setTransformation(turn);
    return writer.write(image);
}

// Converts a PNG made by Qt with ImageMagick; extra arguments go before the output.
inline bool WriteWithConvert(const QImage& image, const QString& path,
                             const QStringList& extra = {}, const QString& outputPrefix = QString())
{
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        return false;
    const QString source = path + QStringLiteral(".source.png");
    if (!image.save(source, "PNG"))
        return false;
    QProcess convert;
    convert.start(QStringLiteral("convert"),
                  QStringList{source} + extra + QStringList{outputPrefix + path});
    const bool ok = convert.waitForFinished(60000) &&
                    convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0 &&
                    QFile::exists(path) && QFile(path).size() > 0;
    QFile::remove(source);
    return ok;
}

// An animation of solid 64 x 48 frames, one per colour, 10/100 s each and looping for ever,
// written by ImageMagick (GIF, and WebP kept lossless so the colours stay exact).
inline bool WriteAnimation(const QString& path, const QList<QColor>& colours)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        return false;
    QStringList arguments{QStringLiteral("-delay"), QStringLiteral("10")};
    for (int i = 0; i < colours.size(); ++i) {
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(colours[i]);
        const QString name = path + QStringLiteral(".%1.png").arg(i);
        if (!frame.save(name, "PNG"))
            return false;
        arguments << name;
    }
    arguments << QStringLiteral("-loop") << QStringLiteral("0") << QStringLiteral("-define")
              << QStringLiteral("webp:lossless=true") << path;
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    const bool ok = convert.waitForFinished(60000) &&
                    convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0 &&
                    QFile(path).size() > 0;
    for (int i = 0; i < colours.size(); ++i)
        QFile::remove(path + QStringLiteral(".%1.png").arg(i));
    return ok;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void AppendBigEndian(QByteArray& bytes, quint32 value)
{
    bytes.append(char(value >> 24))
        .append(char(value >> 16))
        .append(char(value >> 8))
        .append(char(value));
}

// A PNG whose header claims width x height and which then ends.
inline QByteArray PngClaiming(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    AppendBigEndian(chunk, width);
    AppendBigEndian(chunk, height);
    chunk.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    AppendBigEndian(png, 13);
    png.append(chunk);
    AppendBigEndian(png, Crc32(chunk));
    // A scrap of pixel data and the end chunk: readers parse the header, then run dry.
    const QByteArray data = QByteArray("IDAT") + QByteArray::fromHex("789c636000000002000001");
    AppendBigEndian(png, quint32(data.size() - 4));
    png.append(data);
    AppendBigEndian(png, Crc32(data));
    const QByteArray end("IEND");
    AppendBigEndian(png, 0);
    png.append(end);
    AppendBigEndian(png, Crc32(end));
    return png;
}

// A 24-bit BMP header claiming width x height, with a few bytes of pixels.
inline QByteArray BmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp;
    auto le32 = [&bmp](quint32 v) {
        bmp.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
    };
    auto le16 = [&bmp](quint16 v) { bmp.append(char(v)).append(char(v >> 8)); };
    bmp.append("BM");
    le32(54 + 16);
    le32(0);
    le32(54);
    le32(40);
    le32(quint32(width));
    le32(quint32(height));
    le16(1);
    le16(24);
    le32(0);
    le32(0);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    bmp.append(QByteArray(16, '\x7f'));
    return bmp;
}

// A GIF whose screen and only image claim width x height, with one scrap of pixel data.
inline QByteArray GifClaiming(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    auto le16 = [&gif](quint16 v) { gif.append(char(v)).append(char(v >> 8)); };
    le16(width);
    le16(height);
    gif.append("\x80\x00\x00", 3);             // a two-colour table follows
    gif.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
    gif.append(',');
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    gif.append('\0');
    gif.append("\x02\x02\x44\x01\x00;", 6); // a few codes, the end of data, the trailer
    return gif;
}

// A little-endian TIFF whose one grey strip claims width x height and holds 16 bytes.
inline QByteArray TiffClaiming(quint16 width, quint16 height)
{
    QByteArray tiff("II*\0", 4);
    auto le16 = [&tiff](quint16 v) { tiff.append(char(v)).append(char(v >> 8)); };
    auto le32 = [&le16](quint32 v) {
        le16(quint16(v));
        le16(quint16(v >> 16));
    };
    const QList<QPair<quint16, quint32>> entries{{256, width}, {257, height}, {258, 8},
                                                 {259, 1},     {262, 1},      {273, 0},
                                                 {277, 1},     {278, height}, {279, 16}};
    const quint32 dataAt = 8 + 2 + 12 * entries.size() + 4;
    le32(8);
    le16(quint16(entries.size()));
    for (const auto& [tag, value] : entries) {
        const bool isLong = tag == 273 || tag == 279;
        le16(tag);
        le16(isLong ? 4 : 3);
        le32(1);
        if (isLong) {
            le32(tag == 273 ? dataAt : value);
        } else {
            le16(quint16(value));
            le16(0);
        }
    }
    le32(0);
    tiff.append(QByteArray(16, '\x80'));
    return tiff;
}

// A 32-bit bottom-up BMP whose pixels are packed in the given red, green and blue bit fields.
inline QByteArray BmpWithBitFields(const QImage& source, quint32 red, quint32 green, quint32 blue)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QByteArray bmp;
    auto le16 = [&bmp](quint16 v) { bmp.append(char(v)).append(char(v >> 8)); };
    auto le32 = [&le16](quint32 v) {
        le16(quint16(v));
        le16(quint16(v >> 16));
    };
    auto field = [](int value, quint32 mask) {
        const int shift = std::countr_zero(mask);
        const quint32 top = mask >> shift;
        return (quint32(value * top + 127) / 255) << shift;
    };
    const quint32 dataSize = quint32(image.width() * image.height() * 4);
    bmp.append("BM");
    le32(14 + 40 + 12 + dataSize);
    le32(0);
    le32(14 + 40 + 12);
    le32(40);
    le32(quint32(image.width()));
    le32(quint32(image.height()));
    le16(1);
    le16(32);
    le32(3); // bit fields
    le32(dataSize);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    le32(red);
    le32(green);
    le32(blue);
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            le32(field(qRed(pixel), red) | field(qGreen(pixel), green) | field(qBlue(pixel), blue));
        }
    }
    return bmp;
}

// A placeable Windows metafile drawing one filled rectangle over a 64 x 40 frame.
inline QByteArray TinyWmf()
{
    QByteArray wmf;
    auto le16 = [&wmf](quint16 v) { wmf.append(char(v)).append(char(v >> 8)); };
    auto le32 = [&le16](quint32 v) {
        le16(quint16(v));
        le16(quint16(v >> 16));
    };
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    const int start = wmf.size();
    le32(0x9AC6CDD7);
    le16(0);
    le16(0);
    le16(0);
    le16(64);
    le16(40);
    le16(96);
    le32(0);
    quint16 sum = 0;
    for (int i = start; i < wmf.size(); i += 2)
        sum ^= quint16(quint8(wmf[i]) | quint8(wmf[i + 1]) << 8);
    le16(sum);
    // Metafile header: type, header size, version, size in words, objects, max record, params.
    QByteArray records;
    auto record = [&records](quint16 function, const QList<quint16>& params) {
        const quint32 words = 3 + params.size();
        records.append(char(words))
            .append(char(words >> 8))
            .append(char(words >> 16))
            .append(char(words >> 24));
        records.append(char(function)).append(char(function >> 8));
        for (quint16 p : params)
            records.append(char(p)).append(char(p >> 8));
    };
    record(0x020B, {0, 0});                 // SetWindowOrg
    record(0x020C, {40, 64});               // SetWindowExt (y, x)
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect: solid red
    record(0x012D, {0});                    // SelectObject
    record(0x041B, {30, 50, 10, 10});       // Rectangle (bottom, right, top, left)
    record(0x0000, {});                     // end
    le16(1);
    le16(9);
    le16(0x0300);
    le32(quint32((18 + records.size()) / 2));
    le16(1);
    le32(7);
    le16(0);
    wmf.append(records);
    return wmf;
}

// A WordPerfect graphic holding one 8 x 4 run-length packed bitmap at 1 bit a pixel.
inline QByteArray TinyWpg()
{
    QByteArray wpg("\xFF"
                   "WPC",
                   4);
    wpg.append("\x10\x00\x00\x00", 4);                 // data offset 16
    wpg.append("\x01\x16", 2);                         // product type, file type WPG
    wpg.append("\x01\x00", 2);                         // level 1
    wpg.append("\x01\x00", 2);                         // version
    wpg.append("\x00\x00\x00\x00", 4);                 // not encrypted, reserved
    wpg.append("\x0F\x06\x01\x00\x00\x00\x00\x00", 8); // start of data
    QByteArray bitmap("\x08\x00\x04\x00\x01\x00\x48\x00\x48\x00", 10);
    for (int row = 0; row < 4; ++row)
        bitmap.append(char(0x81)).append(char(0xF0)); // left half white, right half black
    wpg.append(char(0x0B)).append(char(bitmap.size())).append(bitmap);
    wpg.append("\x10\x00", 2); // end of data
    return wpg;
}

} // namespace fixtures
