#include "text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ink {
namespace {

// Larger files would not be edited with any comfort and could exhaust memory.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

struct Mark {
    QByteArray bytes;
    const char* encoding;
};

// Longest first: the UTF-32 LE mark begins with the UTF-16 LE one.
const Mark kMarks[] = {
    {QByteArray("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {QByteArray("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {QByteArray("\xEF\xBB\xBF", 3), "UTF-8"},
    {QByteArray("\xFF\xFE", 2), "UTF-16LE"},
    {QByteArray("\xFE\xFF", 2), "UTF-16BE"},
};

QByteArray markFor(const QByteArray& encoding)
{
    for (const Mark& mark : kMarks) {
        if (encoding == mark.encoding)
            return mark.bytes;
    }
    return {};
}

bool decodeStrictly(const QByteArray& bytes, const QByteArray& encoding, QString* out)
{
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

// The charset the locale names ("de_DE.ISO-8859-1@euro" -> "ISO-8859-1"), or empty.
QByteArray localeCharset()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (value.isEmpty())
            continue;
        const qsizetype dot = value.indexOf('.');
        if (dot < 0)
            return {};
        QByteArray charset = value.mid(dot + 1);
        const qsizetype at = charset.indexOf('@');
        if (at >= 0)
            charset.truncate(at);
        return charset;
    }
    return {};
}

// The encoding for bytes that are not UTF-8: the locale's, unless that is UTF-8 too; then
// the commonest single-byte one, which decodes every byte.
QByteArray legacyEncoding()
{
    const QByteArray name = localeCharset();
    const QByteArray plain = name.toUpper().replace('-', "");
    if (!name.isEmpty() && plain != "UTF8" && QStringDecoder(name.constData()).isValid())
        return name;
    if (QStringDecoder("windows-1252").isValid())
        return "windows-1252";
    return "ISO-8859-1";
}

LineEnding detectLineEnding(const QString& text)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0)
        return LineEnding::Lf;
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    if (lf >= 0 && lf < cr)
        return LineEnding::Lf;
    return cr + 1 < text.size() && text.at(cr + 1) == QLatin1Char('\n') ? LineEnding::CrLf
                                                                        : LineEnding::Cr;
}

QString normalised(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

DecodedText DecodeText(const QByteArray& bytes)
{
    DecodedText result;
    QString text;
    bool decoded = false;
    for (const Mark& mark : kMarks) {
        if (bytes.startsWith(mark.bytes)) {
            result.format.encoding = mark.encoding;
            result.format.byteOrderMark = true;
            QStringDecoder decoder(mark.encoding);
            text = decoder.decode(bytes.mid(mark.bytes.size()));
            decoded = true;
            break;
        }
    }
    if (!decoded && !decodeStrictly(bytes, "UTF-8", &text)) {
        result.format.encoding = legacyEncoding();
        if (!decodeStrictly(bytes, result.format.encoding, &text)) {
            result.format.encoding = "ISO-8859-1";
            text = QString::fromLatin1(bytes);
        }
    }
    result.format.lineEnding = detectLineEnding(text);
    result.text = normalised(text);
    return result;
}

EncodedText EncodeText(const QString& text, const TextFormat& format)
{
    QString out = text;
    if (format.lineEnding == LineEnding::CrLf)
        out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    else if (format.lineEnding == LineEnding::Cr)
        out.replace(QLatin1Char('\n'), QLatin1Char('\r'));

    EncodedText result;
    QStringEncoder encoder(format.encoding.constData(), QStringConverter::Flag::Stateless);
    if (encoder.isValid()) {
        result.bytes = encoder.encode(out);
        // Some encoders put '?' for what they cannot hold without reporting it: check both.
        QString back;
        if (!encoder.hasError() && decodeStrictly(result.bytes, format.encoding, &back) &&
            back == out) {
            if (format.byteOrderMark)
                result.bytes.prepend(markFor(format.encoding));
            return result;
        }
    }
    result.keptEncoding = false;
    result.bytes = out.toUtf8();
    if (format.byteOrderMark)
        result.bytes.prepend(markFor("UTF-8"));
    return result;
}

ReadResult ReadTextFile(const QString& path)
{
    ReadResult result;
    // Only plain files: a device such as /dev/zero never ends and a pipe without a writer
    // blocks the open for good.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        result.error = QStringLiteral("This is not a plain file.");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > kMaxFileBytes) {
        result.error = QStringLiteral("The file is too large to edit.");
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.decoded = DecodeText(bytes);
    result.ok = true;
    return result;
}

WriteResult WriteTextFile(const QString& path, const QString& text, const TextFormat& format)
{
    WriteResult result;
    const EncodedText encoded = EncodeText(text, format);
    result.keptEncoding = encoded.keptEncoding;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded.bytes) != encoded.bytes.size() ||
        !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

QString EncodingLabel(const TextFormat& format)
{
    return QString::fromLatin1(format.encoding);
}

} // namespace ink
