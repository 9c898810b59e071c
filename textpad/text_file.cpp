#include "text_file.h"

#include "platform/files/replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <vector>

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

constexpr auto kExact =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Strict: a byte sequence the encoding does not define is an error, and a leading U+FEFF is
// text (the mark, if any, was taken off before).
bool decodeStrictly(QByteArrayView bytes, const QByteArray& encoding, QString* out)
{
    QStringDecoder decoder(encoding.constData(), kExact);
    if (!decoder.isValid())
        return false;
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

qsizetype codeUnitBytes(const QByteArray& encoding)
{
    return encoding.startsWith("UTF-16") ? 2 : encoding.startsWith("UTF-32") ? 4 : 1;
}

// Decoded text that encodes back to the very same bytes. Strict UTF-8 always does, and Qt's
// UTF-16 decoder copies code units as they are (lone surrogates too); other encodings can
// decode two byte sequences alike, or UTF-32 an invalid one without an error, so they are
// encoded back and compared.
bool decodeExactly(QByteArrayView bytes, const QByteArray& encoding, QString* out)
{
    if (!decodeStrictly(bytes, encoding, out))
        return false;
    if (encoding == "UTF-8" || codeUnitBytes(encoding) == 2)
        return true;
    QStringEncoder encoder(encoding.constData(), kExact);
    if (!encoder.isValid())
        return false;
    const QByteArray back = encoder.encode(*out);
    return !encoder.hasError() && QByteArrayView(back) == bytes;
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

// Files at least this large and not marked as another encoding are first read as UTF-8 a part
// at a time, so their bytes and their text are never both held whole.
constexpr qint64 kPartwiseBytes = 8LL * 1024 * 1024;
constexpr qsizetype kPartBytes = 4 * 1024 * 1024;

bool startsWithMark(QByteArrayView start)
{
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](const Mark& mark) { return start.startsWith(mark.bytes); });
}

// Whether UTF-8 bytes may hold a line break other than LF: a CR, or the lead byte of U+2028
// and U+2029 (E2 80 A8/A9) or of U+FDD0 and U+FDD1 (EF B7 90/91). Looked for in the bytes
// while they are at hand, which costs far less than looking through the decoded characters.
bool mayHoldOtherBreaks(QByteArrayView bytes)
{
    const auto holds = [&](char c) {
        return memchr(bytes.data(), c, size_t(bytes.size())) != nullptr;
    };
    return holds('\r') || holds('\xE2') || holds('\xEF');
}

// The rest of `file` read as strict UTF-8 a part at a time, each part cut after a whole
// character. False (and nothing kept) where it is not UTF-8 or holds NUL: the file is then
// read whole, which tells the other encodings and the reasons apart. `otherBreaks` is set
// where a break other than LF may be in it.
bool readUtf8InParts(QFile& file, QString* out, bool* otherBreaks)
{
    QString text;
    text.resize(file.size()); // at most a character a byte; pages not written stay untouched
    qsizetype written = 0;
    // One buffer for every part: the start of a character the last part cut through is
    // moved to its front.
    QByteArray part(kPartBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    QStringDecoder decoder(QStringConverter::Utf8, kExact);
    for (;;) {
        const qint64 got = file.read(part.data() + carried, kPartBytes);
        if (got < 0 || file.error() != QFileDevice::NoError)
            return false;
        const qsizetype size = carried + qsizetype(got);
        if (size == 0)
            break;
        const bool last = file.atEnd();
        qsizetype cut = size;
        if (!last) { // back to the start of the last character (continuation bytes: 10xxxxxx)
            qsizetype lead = cut - 1;
            while (lead > 0 && cut - lead < 4 && (uchar(part[lead]) & 0xC0) == 0x80)
                --lead;
            cut = lead;
        }
        // In UTF-8 a NUL character is the byte 0 and nothing else holds one.
        const QByteArrayView bytes = QByteArrayView(part).first(cut);
        if (memchr(bytes.data(), 0, size_t(bytes.size())) != nullptr)
            return false;
        *otherBreaks = *otherBreaks || mayHoldOtherBreaks(bytes);
        if (text.size() < written + cut)
            text.resize(written + cut);
        QChar* start = text.data() + written;
        QChar* end = decoder.appendToBuffer(start, bytes);
        if (decoder.hasError())
            return false;
        written += end - start;
        if (last)
            break;
        carried = size - cut;
        memmove(part.data(), part.data() + cut, size_t(carried));
    }
    text.truncate(written);
    text.squeeze();
    *out = std::move(text);
    return true;
}

} // namespace

DecodedText DecodeText(const QByteArray& bytes, const QByteArray& preferred)
{
    struct Candidate {
        QByteArray encoding;
        qsizetype markBytes;
    };
    std::vector<Candidate> candidates;
    for (const Mark& mark : kMarks) {
        if (bytes.startsWith(mark.bytes)) {
            candidates.push_back({mark.encoding, mark.bytes.size()});
            break;
        }
    }
    // A mark followed by what its encoding cannot read may begin a file in another one.
    for (const QByteArray& encoding : {preferred, QByteArray("UTF-8"), legacyEncoding()}) {
        const bool listed = std::any_of(candidates.begin(), candidates.end(),
                                        [&](const Candidate& c) { return c.encoding == encoding; });
        if (!encoding.isEmpty() && !listed)
            candidates.push_back({encoding, 0});
    }

    DecodedText result;
    bool holdsNul = false;
    QStringList tried;
    for (const Candidate& candidate : candidates) {
        QByteArrayView body = QByteArrayView(bytes).sliced(candidate.markBytes);
        const qsizetype stray = body.size() % codeUnitBytes(candidate.encoding);
        body.chop(stray);
        QString text;
        tried << QString::fromLatin1(candidate.encoding);
        if (!decodeExactly(body, candidate.encoding, &text))
            continue;
        if (text.contains(QChar(0))) {
            holdsNul = true;
            continue;
        }
        SplitText split = SplitLines(std::move(text));
        result.text = std::move(split.text);
        result.format.encoding = candidate.encoding;
        result.format.byteOrderMark = candidate.markBytes > 0;
        result.format.lineEndings = std::move(split.endings);
        result.format.trailingBytes = bytes.right(stray);
        return result;
    }
    result.notText = holdsNul ? QStringLiteral("This is not a text file: it holds NUL bytes.")
                              : QStringLiteral("This is not a text file: its bytes are not "
                                               "valid in %1.")
                                    .arg(tried.join(QLatin1String(" or ")));
    return result;
}

EncodedText EncodeText(const QString& text, const TextFormat& format)
{
    const QString out = JoinLines(text, format.lineEndings);
    EncodedText result;
    QStringEncoder encoder(format.encoding.constData(), kExact);
    if (encoder.isValid()) {
        result.bytes = encoder.encode(out);
        // Some encoders put '?' for what they cannot hold without reporting it: check both.
        QString back;
        if (!encoder.hasError() && decodeStrictly(result.bytes, format.encoding, &back) &&
            back == out) {
            if (format.byteOrderMark)
                result.bytes.prepend(markFor(format.encoding));
            result.bytes.append(format.trailingBytes);
            return result;
        }
    }
    result.keptEncoding = false;
    result.bytes = out.toUtf8();
    if (format.byteOrderMark)
        result.bytes.prepend(markFor("UTF-8"));
    return result;
}

ReadResult ReadTextFile(const QString& path, const QByteArray& preferred)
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
    if (file.size() >= kPartwiseBytes && (preferred.isEmpty() || preferred == "UTF-8") &&
        !startsWithMark(file.peek(4))) {
        QString text;
        bool otherBreaks = false;
        if (readUtf8InParts(file, &text, &otherBreaks)) {
            SplitText split = SplitLines(std::move(text), !otherBreaks);
            result.decoded.text = std::move(split.text);
            result.decoded.format.encoding = "UTF-8";
            result.decoded.format.lineEndings = std::move(split.endings);
            result.ok = true;
            return result;
        }
        if (!file.seek(0)) {
            result.error = file.errorString();
            return result;
        }
    }
    // One buffer of the file's size: reading to the end would grow one by steps past it.
    // What is there beyond (a file still growing, or one that gives no size) is read after.
    QByteArray bytes = file.read(file.size());
    if (const QByteArray more = file.readAll(); !more.isEmpty())
        bytes += more;
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.decoded = DecodeText(bytes, preferred);
    result.error = result.decoded.notText;
    result.ok = result.decoded.isText();
    return result;
}

WriteResult WriteTextFile(const QString& path, const QString& text, const TextFormat& format)
{
    WriteResult result;
    const EncodedText encoded = EncodeText(text, format);
    result.keptEncoding = encoded.keptEncoding;
    ks::platform::ReplacingFile file(path);
    if (!file.open() || file.device().write(encoded.bytes) != encoded.bytes.size() ||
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
