#pragma once
// Plain text files as Inkmoor reads and writes them. UTF-8 unless a byte-order mark says
// otherwise or the bytes are not UTF-8 (then the locale's encoding, or Windows-1252 where
// the locale is UTF-8 itself); the file is written back the way it came: same encoding,
// same mark, same line endings.

#include <QByteArray>
#include <QString>

namespace ink {

enum class LineEnding { Lf, CrLf, Cr };

struct TextFormat {
    QByteArray encoding = "UTF-8"; // a name QStringConverter knows
    bool byteOrderMark = false;
    LineEnding lineEnding = LineEnding::Lf;
    bool operator==(const TextFormat&) const = default;
};

struct DecodedText {
    QString text; // paragraphs separated by "\n"
    TextFormat format;
};

DecodedText DecodeText(const QByteArray& bytes);

struct EncodedText {
    QByteArray bytes;
    // False when the text holds characters the format's encoding cannot store; the bytes
    // are then UTF-8 (with a mark if the format had one) so nothing is lost.
    bool keptEncoding = true;
};
EncodedText EncodeText(const QString& text, const TextFormat& format);

struct ReadResult {
    bool ok = false;
    DecodedText decoded;
    QString error;
};
ReadResult ReadTextFile(const QString& path);

struct WriteResult {
    bool ok = false;
    bool keptEncoding = true;
    QString error;
};
// Writes through a temporary file, so a failed save leaves the old file whole.
WriteResult WriteTextFile(const QString& path, const QString& text, const TextFormat& format);

QString EncodingLabel(const TextFormat& format);

} // namespace ink
