#pragma once
// Plain text files as Inkmoor reads and writes them. The encoding is the first that reads
// the bytes exactly: the one a byte-order mark names, then UTF-8, then the locale's (or
// Windows-1252 where the locale is UTF-8 itself). Bytes that none reads, or that hold NUL
// characters, are not text and are not opened. A file is written back the way it came: same
// encoding and mark, each line with its own ending, and the stray bytes after the last whole
// character of a UTF-16 or UTF-32 file, so a save after no change gives the same bytes.

#include "textpad/line_endings.h"

#include <QByteArray>
#include <QString>

namespace ink {

struct TextFormat {
    QByteArray encoding = "UTF-8"; // a name QStringConverter knows
    bool byteOrderMark = false;
    LineEndings lineEndings;
    QByteArray trailingBytes; // too few for a whole character, written back after the text
    bool operator==(const TextFormat&) const = default;
};

struct DecodedText {
    QString text; // lines separated by "\n"
    TextFormat format;
    QString notText; // why the bytes are not text; empty when they are
    bool isText() const { return notText.isEmpty(); }
};

// `preferred`, when given, is tried first after a mark: a file just written in it is read
// back in it even where its bytes would also read as UTF-8.
DecodedText DecodeText(const QByteArray& bytes, const QByteArray& preferred = {});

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
ReadResult ReadTextFile(const QString& path, const QByteArray& preferred = {});

struct WriteResult {
    bool ok = false;
    bool keptEncoding = true;
    QString error;
};
// Writes through a temporary file, so a failed save leaves the old file whole.
WriteResult WriteTextFile(const QString& path, const QString& text, const TextFormat& format);

QString EncodingLabel(const TextFormat& format);

} // namespace ink
