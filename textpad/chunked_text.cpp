/*
 * Keeps a text as a list of compressed pieces of at most kChunk characters, each recording its
 * character count and whether it was stored one byte or two bytes a character. split cuts a text
 * into pieces through pack, and find walks the piece sizes to locate the piece holding a position.
 * mid and replace unpack only the pieces between the two ends they touch, and replace packs the
 * changed span again in place of those pieces. Every edit keeps m_size equal to the sum of the
 * piece sizes.
 */
#include "chunked_text.h"

#include <algorithm>
#include <iterator>

namespace ink {
namespace {

// Small enough that a change touches little, large enough that the compressor finds its
// repeats and the list of pieces stays short.
constexpr qsizetype kChunk = 32 * 1024;

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
}

} // namespace

ChunkedText::Chunk ChunkedText::pack(QStringView text)
{
    Chunk chunk;
    chunk.size = text.size();
    chunk.latin1 = fitsLatin1(text);
    // Raw UTF-16 units otherwise, so a piece that cuts a surrogate pair comes back intact.
    const QByteArray raw =
        chunk.latin1 ? text.toLatin1()
                     : QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Level 1 trades ratio for speed, since replace packs pieces again on every change.
    chunk.packed = qCompress(raw, 1);
    chunk.packed.squeeze(); // the compressor's buffer is sized for the worst case
    return chunk;
}

QString ChunkedText::Chunk::text() const
{
    const QByteArray raw = qUncompress(packed);
    if (latin1)
        return QString::fromLatin1(raw);
    // The byte count is halved because the non-Latin-1 branch of pack wrote each UTF-16 unit as
    // two bytes.
    return QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
}

std::vector<ChunkedText::Chunk> ChunkedText::split(QStringView text)
{
    std::vector<Chunk> chunks;
    // Example: 70,000 characters reserve 70000 / 32768 + 1 = 3 slots and give pieces of 32768,
    // 32768 and 2464. An empty text gives no pieces.
    chunks.reserve(size_t(text.size() / kChunk + 1));
    for (qsizetype from = 0; from < text.size(); from += kChunk)
        chunks.push_back(pack(text.mid(from, kChunk)));
    return chunks;
}

ChunkedText::ChunkedText(QStringView text) : m_chunks(split(text)), m_size(text.size())
{
}

QString ChunkedText::toString() const
{
    QString text;
    text.reserve(m_size);
    for (const Chunk& chunk : m_chunks)
        text += chunk.text();
    return text;
}

size_t ChunkedText::find(qsizetype pos, qsizetype* start) const
{
    qsizetype at = 0;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        // The last piece also catches pos == size and beyond. Example with pieces 32768, 32768,
        // 2464: for pos 32768, piece 0 fails (32768 < 32768 is false), then piece 1 matches with
        // start 32768.
        if (pos < at + m_chunks[i].size || i + 1 == m_chunks.size()) {
            *start = at;
            return i;
        }
        at += m_chunks[i].size;
    }
    *start = 0;
    return 0;
}

QString ChunkedText::mid(qsizetype pos, qsizetype length) const
{
    pos = std::clamp<qsizetype>(pos, 0, m_size);
    length = std::clamp<qsizetype>(length, 0, m_size - pos);
    QString out;
    if (length == 0)
        return out;
    out.reserve(length);
    qsizetype start = 0;
    for (size_t i = find(pos, &start); i < m_chunks.size() && out.size() < length; ++i) {
        const QString text = m_chunks[i].text();
        // Only the first piece can start before pos; every later piece is copied from its
        // beginning.
        const qsizetype from = std::max<qsizetype>(0, pos - start);
        out += QStringView(text).mid(from, length - out.size());
        start += m_chunks[i].size;
    }
    return out;
}

void ChunkedText::replace(qsizetype pos, qsizetype removed, QStringView inserted)
{
    pos = std::clamp<qsizetype>(pos, 0, m_size);
    removed = std::clamp<qsizetype>(removed, 0, m_size - pos);
    // With no pieces, find would hand back index 0 of an empty list.
    if (m_chunks.empty()) {
        append(inserted);
        return;
    }
    // The pieces the change touches are unpacked, changed and packed again.
    qsizetype start = 0;
    const size_t first = find(pos, &start);
    qsizetype endStart = 0;
    // An end that falls exactly on a piece's start finds that later piece, so it is unpacked too.
    // Example: pos 100, removed 32668 gives end 32768, which unpacks pieces 0 and 1.
    const size_t last = find(pos + removed, &endStart);
    QString text;
    for (size_t i = first; i <= last; ++i)
        text += m_chunks[i].text();
    // pos - start is the change's offset inside the joined span, which begins at piece first.
    text.replace(pos - start, removed, inserted.toString());
    // The span is cut again from its own start, so pieces after a change may be shorter than
    // kChunk. find and mid work with any sizes.
    std::vector<Chunk> packed = split(text);
    m_chunks.erase(m_chunks.begin() + qsizetype(first), m_chunks.begin() + qsizetype(last) + 1);
    m_chunks.insert(m_chunks.begin() + qsizetype(first), std::make_move_iterator(packed.begin()),
                    std::make_move_iterator(packed.end()));
    m_size += inserted.size() - removed;
}

void ChunkedText::append(QStringView text)
{
    std::vector<Chunk> packed = split(text);
    m_chunks.insert(m_chunks.end(), std::make_move_iterator(packed.begin()),
                    std::make_move_iterator(packed.end()));
    m_size += text.size();
}

void ChunkedText::append(ChunkedText&& more)
{
    m_chunks.insert(m_chunks.end(), std::make_move_iterator(more.m_chunks.begin()),
                    std::make_move_iterator(more.m_chunks.end()));
    m_size += more.m_size;
    more.clear();
}

void ChunkedText::prepend(QStringView text)
{
    std::vector<Chunk> packed = split(text);
    m_chunks.insert(m_chunks.begin(), std::make_move_iterator(packed.begin()),
                    std::make_move_iterator(packed.end()));
    m_size += text.size();
}

void ChunkedText::clear()
{
    m_chunks.clear();
    m_size = 0;
}

qint64 ChunkedText::bytes() const
{
    // The vector's reserved slots are counted too, plus each piece's compressed bytes; the text is
    // never unpacked to measure it.
    qint64 total = qint64(m_chunks.capacity() * sizeof(Chunk));
    for (const Chunk& chunk : m_chunks)
        total += chunk.packed.size();
    return total;
}

} // namespace ink
