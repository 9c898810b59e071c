#include "loops.h"
#include "row_driver.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ks::platform::kernels {

namespace {

constexpr int FractionBits = 32; // of the fixed-point source positions
constexpr int WeightBits = 7;    // of the interpolation weights: 16-bit lanes stay signed
constexpr int WeightOne = 1 << WeightBits;
constexpr quint32 White = 0xFFFFFFFFu;

// The pixel between p00, p01 (one row) and p10, p11 (the next), wx and wy of the way across
// and down, in 1/128 steps: in SSE2 registers (Vector) or byte by byte, the same result.
template <bool Vector> inline quint32 Between(quint64 top, quint64 bottom, int wx, int wy)
{
#if defined(__SSE2__)
    if constexpr (Vector) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i across =
            _mm_set_epi64x(qint64(0x0001000100010001ULL * quint64(wx)),
                           qint64(0x0001000100010001ULL * quint64(WeightOne - wx)));
        // Each row's two pixels weighted and added: four 16-bit lanes of at most 255 * 128.
        const __m128i upper =
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(top)), zero), across);
        const __m128i lower =
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(bottom)), zero), across);
        const __m128i rowUpper = _mm_add_epi16(upper, _mm_srli_si128(upper, 8));
        const __m128i rowLower = _mm_add_epi16(lower, _mm_srli_si128(lower, 8));
        // Then the two rows by the downward weights, in 32 bits.
        const __m128i down = _mm_set1_epi32(int(quint32(WeightOne - wy) | (quint32(wy) << 16)));
        __m128i sums = _mm_madd_epi16(_mm_unpacklo_epi16(rowUpper, rowLower), down);
        sums = _mm_srli_epi32(_mm_add_epi32(sums, _mm_set1_epi32(1 << (2 * WeightBits - 1))),
                              2 * WeightBits);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sums, zero), zero);
        return quint32(_mm_cvtsi128_si32(bytes));
    }
#endif
    quint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto level = [shift](quint64 pair, int pixel) {
            return int((pair >> (pixel * 32 + shift)) & 0xFF);
        };
        const int upper = level(top, 0) * (WeightOne - wx) + level(top, 1) * wx;
        const int lower = level(bottom, 0) * (WeightOne - wx) + level(bottom, 1) * wx;
        const int sum = upper * (WeightOne - wy) + lower * wy;
        result |= quint32((sum + (1 << (2 * WeightBits - 1))) >> (2 * WeightBits)) << shift;
    }
    return result;
}

inline quint64 Pair(quint32 left, quint32 right)
{
    return quint64(left) | (quint64(right) << 32);
}

template <bool Vector> QImage Rotated(const QImage& source, double degrees)
{
    if (!Stored32(source) || !std::isfinite(degrees))
        return {};
    const int width = source.width();
    const int height = source.height();
    const double radians = degrees * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double newWidth = std::round(width * std::abs(cosine) + height * std::abs(sine));
    const double newHeight = std::round(width * std::abs(sine) + height * std::abs(cosine));
    if (newWidth < 1 || newHeight < 1 || newWidth * newHeight > double(1 << 30))
        return {};
    const int outWidth = int(newWidth);
    const int outHeight = int(newHeight);
    const double scale = double(quint64(1) << FractionBits);
    // Result pixel (X, Y) shows the source at the centres' offsets turned back: one step right
    // moves (cos, -sin) in the source, one step down (sin, cos).
    const auto fixed = [scale](double value) { return qint64(std::llround(value * scale)); };
    const qint64 stepX = fixed(cosine);
    const qint64 stepY = fixed(-sine);
    // In tiles of the result: a row of the result crosses the source slantwise, touching a
    // source row (and its memory page) at nearly every pixel; a tile's source stays at hand.
    const auto span = [&](quint32* out, int row, int firstColumn, int endColumn) {
        const double u = firstColumn + 0.5 - outWidth / 2.0;
        const double v = row + 0.5 - outHeight / 2.0;
        qint64 x = fixed(u * cosine + v * sine + width / 2.0 - 0.5);
        qint64 y = fixed(-u * sine + v * cosine + height / 2.0 - 0.5);
        for (int column = firstColumn; column < endColumn; ++column, x += stepX, y += stepY) {
            const qint64 left = x >> FractionBits;
            const qint64 top = y >> FractionBits;
            const int wx = int((x >> (FractionBits - WeightBits)) & (WeightOne - 1));
            const int wy = int((y >> (FractionBits - WeightBits)) & (WeightOne - 1));
            if (quint64(left) < quint64(width - 1) && quint64(top) < quint64(height - 1)) {
                const quint32* upper = Row(source, int(top)) + left;
                const quint32* lower = Row(source, int(top) + 1) + left;
                out[column] =
                    Between<Vector>(Pair(upper[0], upper[1]), Pair(lower[0], lower[1]), wx, wy);
                continue;
            }
            // At or beyond the edges: what lies outside the picture is white.
            if (left < -1 || left >= width || top < -1 || top >= height) {
                out[column] = White;
                continue;
            }
            const auto at = [&](qint64 px, qint64 py) {
                return px >= 0 && px < width && py >= 0 && py < height ? Row(source, int(py))[px]
                                                                       : White;
            };
            out[column] = Between<Vector>(Pair(at(left, top), at(left + 1, top)),
                                          Pair(at(left, top + 1), at(left + 1, top + 1)), wx, wy);
        }
    };
    return NewByRows(source, outWidth, outHeight, [&](int first, int end, const auto& out) {
        for (int column = 0; column < outWidth; column += Tile)
            for (int row = first; row < end; ++row)
                span(out(row), row, column, std::min(outWidth, column + Tile));
    });
}

} // namespace

QImage RotateAnyAngle(const QImage& source, double degrees)
{
    return VectorLoops() ? Rotated<true>(source, degrees) : Rotated<false>(source, degrees);
}

} // namespace ks::platform::kernels
