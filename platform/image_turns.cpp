#include "image_pixel_moves.h"
#include "image_pixel_work.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ks::platform::moves {

namespace {

// Pixels x0 to x1 of the result's row y. Result (x, y) is source (y, height - 1 - x) turned
// clockwise, else (width - 1 - y, x).
void TurnPiece(const quint32* in, qsizetype stride, int width, int height, quint32* out, int y,
               int x0, int x1, bool clockwise)
{
    if (clockwise) {
        const quint32* column = in + stride * (height - 1) + y;
        for (int x = x0; x < x1; ++x)
            out[x] = column[-stride * x];
    } else {
        const quint32* column = in + (width - 1 - y);
        for (int x = x0; x < x1; ++x)
            out[x] = column[stride * x];
    }
}

#if defined(__SSE2__)
// Four rows of four pixels turned at once: read as four vectors, transposed in registers and
// written as four.
void TurnBlock(const quint32* in, qsizetype stride, int width, int height, quint32* const rows[4],
               int x, int y, bool clockwise)
{
    __m128i r[4];
    for (int i = 0; i < 4; ++i) {
        // Row i of the block: result (x + i, y ... y + 3).
        if (clockwise) {
            r[i] = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(in + stride * (height - 1 - x - i) + y));
        } else {
            const __m128i backwards = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(in + stride * (x + i) + (width - 4 - y)));
            r[i] = _mm_shuffle_epi32(backwards, _MM_SHUFFLE(0, 1, 2, 3));
        }
    }
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
    const __m128i t1 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
    const __m128i columns[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
    // Written past the cache where aligned: the blocks along a row fill its lines in turn.
    for (int j = 0; j < 4; ++j) {
        auto* out = reinterpret_cast<__m128i*>(rows[j] + x);
        if ((reinterpret_cast<quintptr>(out) & 15) == 0)
            _mm_stream_si128(out, columns[j]);
        else
            _mm_storeu_si128(out, columns[j]);
    }
}
#endif

} // namespace

QImage QuarterTurn(const QImage& source, bool clockwise)
{
    const int width = source.width();
    const int height = source.height();
    const auto* in = reinterpret_cast<const quint32*>(source.constBits());
    const qsizetype stride = source.bytesPerLine() / 4;
    // A piece is a row of tiles of the result; a tile keeps the rows read in the cache while
    // the rows written fill their lines in turn.
    return NewByRows(source, height, width, [&](int y0, int y1, const auto& out) {
        for (int x0 = 0; x0 < height; x0 += Tile) {
            const int x1 = std::min(height, x0 + Tile);
            int y = y0;
#if defined(__SSE2__)
            const int blockEnd = x0 + (x1 - x0) / 4 * 4;
            for (; y + 4 <= y1; y += 4) {
                quint32* const rows[4] = {out(y), out(y + 1), out(y + 2), out(y + 3)};
                for (int x = x0; x < blockEnd; x += 4)
                    TurnBlock(in, stride, width, height, rows, x, y, clockwise);
                for (int row = y; row < y + 4; ++row)
                    TurnPiece(in, stride, width, height, out(row), row, blockEnd, x1, clockwise);
            }
#endif
            for (; y < y1; ++y)
                TurnPiece(in, stride, width, height, out(y), y, x0, x1, clockwise);
        }
#if defined(__SSE2__)
        _mm_sfence();
#endif
        return true;
    });
}

QImage UpsideDown(const QImage& source)
{
    const int width = source.width();
    const int height = source.height();
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        for (int y = first; y < end; ++y)
            CopyRow(Row(source, height - 1 - y), out(y), width);
        return true;
    });
}

QImage Mirrored(const QImage& source, bool upsideDown)
{
    const int width = source.width();
    const int height = source.height();
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        for (int y = first; y < end; ++y) {
            const quint32* in = Row(source, upsideDown ? height - 1 - y : y);
#if defined(__SSE2__)
            // Four pixels at a time, their order reversed in a register.
            const auto four = [in, width](int x) {
                return _mm_shuffle_epi32(LoadFour(in + width - 4 - x), _MM_SHUFFLE(0, 1, 2, 3));
            };
#else
            const auto four = [](int) { return 0; };
#endif
            StreamRow(out(y), width, four, [in, width](int x) { return in[width - 1 - x]; });
        }
        return true;
    });
}

} // namespace ks::platform::moves
