#include "loops.h"
#include "row_driver.h"

#include <QPoint>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace ks::platform::kernels {

namespace {

// Each byte loop below is written once (a ...Body function) and compiled twice: in 256-bit
// registers for processors with AVX2, twice the lanes of the plain form, and plain.
// VectorLoops() picks one per call, so KELBRIN_NO_VECTOR=1 runs, and tests, the plain form.
#define KS_TWO_FORMS(Name, Params, Args)                                                           \
    __attribute__((target("avx2"))) void Name##Wide Params                                         \
    {                                                                                              \
        Name##Body Args;                                                                           \
    }                                                                                              \
    void Name##Plain Params                                                                        \
    {                                                                                              \
        Name##Body Args;                                                                           \
    }                                                                                              \
    void Name Params                                                                               \
    {                                                                                              \
        if (VectorLoops() && Avx2())                                                               \
            Name##Wide Args;                                                                       \
        else                                                                                       \
            Name##Plain Args;                                                                      \
    }

#define KS_BODY [[gnu::always_inline]] inline

bool Avx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// n / scale as (n * multiplier) >> shift, checked exact for every sum that can occur.
struct Divider {
    uint32_t multiplier = 0;
    int shift = 0;
};

bool FindDivider(int scale, int largest, Divider& divider)
{
    for (int shift = 16; shift < 32; ++shift) {
        const uint64_t multiplier = (uint64_t(1) << shift) / uint64_t(scale) + 1;
        if (multiplier > 0xFFFF)
            break;
        bool exact = true;
        for (int n = 0; n <= largest && exact; ++n)
            exact = ((uint32_t(n) * uint32_t(multiplier)) >> shift) == uint32_t(n / scale);
        if (exact) {
            divider = {uint32_t(multiplier), shift};
            return true;
        }
    }
    return false;
}

struct Blur {
    std::vector<uint16_t> weights;
    int reach = 0;
    uint16_t half = 0; // rounds halves up
    Divider divider;
};

// The sums rounded and divided, as bytes. Plain loops over 16-bit lanes, so that the compiler
// works eight or more at a time.
KS_BODY void DivideBody(const Blur& blur, const uint16_t* total, int count, uchar* out)
{
    // The high half of a 16-bit product, then the rest of the shift: one instruction each.
    const uint32_t multiplier = blur.divider.multiplier;
    const int shift = blur.divider.shift - 16;
    for (int i = 0; i < count; ++i) {
        const uint16_t high =
            uint16_t((uint32_t(uint16_t(total[i] + blur.half)) * multiplier) >> 16);
        out[i] = uchar(high >> shift);
    }
}
KS_TWO_FORMS(Divide, (const Blur& blur, const uint16_t* total, int count, uchar* out),
             (blur, total, count, out))

// Adds the row shifted by dx pixels (the byte of pixel x + dx to that of pixel x), the end
// pixels repeated beyond the ends.
KS_BODY void AddShiftedBody(const uchar* in, int width, int dx, uint16_t* total)
{
    const int first = std::clamp(-dx, 0, width);
    const int last = std::clamp(width - dx, first, width);
    const uchar* shifted = in + dx * 4;
    for (int i = first * 4; i < last * 4; ++i)
        total[i] = uint16_t(total[i] + shifted[i]);
    for (int i = 0; i < first * 4; ++i)
        total[i] = uint16_t(total[i] + in[i % 4]);
    for (int i = last * 4; i < width * 4; ++i)
        total[i] = uint16_t(total[i] + in[(width - 1) * 4 + i % 4]);
}
KS_TWO_FORMS(AddShifted, (const uchar* in, int width, int dx, uint16_t* total),
             (in, width, dx, total))

// One row blurred along: each byte the weighted sum of the same colour byte of its
// neighbours, the end pixels repeated beyond the ends.
KS_BODY void AlongRowBody(const Blur& blur, const uchar* in, int width, uint16_t* total, uchar* out)
{
    const int count = width * 4;
    const int taps = int(blur.weights.size());
    std::fill(total, total + count, uint16_t(0));
    // The middle, where every neighbour is in the row.
    const int first = std::min(blur.reach, width) * 4;
    const int last = std::max(first, (width - blur.reach) * 4);
    for (int k = 0; k < taps; ++k) {
        const uint16_t weight = blur.weights[size_t(k)];
        const uchar* shifted = in + (k - blur.reach) * 4;
        for (int i = first; i < last; ++i)
            total[i] = uint16_t(total[i] + weight * shifted[i]);
    }
    // The ends.
    for (int x = 0; x < width; ++x) {
        if (x * 4 == first && last > first)
            x = last / 4;
        for (int k = 0; k < taps; ++k) {
            const uchar* pixel = in + std::clamp(x + k - blur.reach, 0, width - 1) * 4;
            for (int c = 0; c < 4; ++c)
                total[x * 4 + c] = uint16_t(total[x * 4 + c] + blur.weights[size_t(k)] * pixel[c]);
        }
    }
    DivideBody(blur, total, count, out);
}
KS_TWO_FORMS(AlongRow, (const Blur& blur, const uchar* in, int width, uint16_t* total, uchar* out),
             (blur, in, width, total, out))

// One row of the result: the rows blurred along, weighted down the columns.
KS_BODY void DownColumnsBody(const Blur& blur, const uchar* const* rows, int count, uint16_t* total,
                             uchar* out)
{
    const uint16_t firstWeight = blur.weights[0];
    for (int i = 0; i < count; ++i)
        total[i] = uint16_t(firstWeight * rows[0][i]);
    for (size_t k = 1; k < blur.weights.size(); ++k) {
        const uint16_t weight = blur.weights[k];
        const uchar* row = rows[k];
        for (int i = 0; i < count; ++i)
            total[i] = uint16_t(total[i] + weight * row[i]);
    }
    DivideBody(blur, total, count, out);
}
KS_TWO_FORMS(DownColumns,
             (const Blur& blur, const uchar* const* rows, int count, uint16_t* total, uchar* out),
             (blur, rows, count, total, out))

// Puts the smaller of a and b in a, the larger in b.
KS_BODY void Order(uchar& a, uchar& b)
{
    const uchar low = std::min(a, b);
    b = std::max(a, b);
    a = low;
}

// The middle of nine levels by a fixed network of 19 exchanges (Paeth's), the same steps for
// every byte, so that the compiler works many bytes at once.
KS_BODY uchar MiddleOfNine(uchar p0, uchar p1, uchar p2, uchar p3, uchar p4, uchar p5, uchar p6,
                           uchar p7, uchar p8)
{
    Order(p1, p2), Order(p4, p5), Order(p7, p8);
    Order(p0, p1), Order(p3, p4), Order(p6, p7);
    Order(p1, p2), Order(p4, p5), Order(p7, p8);
    Order(p0, p3), Order(p5, p8), Order(p4, p7);
    Order(p3, p6), Order(p1, p4), Order(p2, p5);
    Order(p4, p7), Order(p4, p2), Order(p6, p4);
    Order(p4, p2);
    return p4;
}

// One row of the median: above, here and below are the rows around it (the edge rows
// repeated), pixels past the ends repeat the end pixels.
KS_BODY void MedianRowBody(const uchar* above, const uchar* here, const uchar* below, int width,
                           uchar* out)
{
    const int count = width * 4;
    for (int i = 4; i < count - 4; ++i)
        out[i] = MiddleOfNine(above[i - 4], above[i], above[i + 4], here[i - 4], here[i],
                              here[i + 4], below[i - 4], below[i], below[i + 4]);
    for (int x : {0, width - 1}) {
        const int left = std::max(x - 1, 0) * 4, middle = x * 4,
                  right = std::min(x + 1, width - 1) * 4;
        for (int c = 0; c < 4; ++c)
            out[middle + c] = MiddleOfNine(above[left + c], above[middle + c], above[right + c],
                                           here[left + c], here[middle + c], here[right + c],
                                           below[left + c], below[middle + c], below[right + c]);
    }
}
KS_TWO_FORMS(MedianRow,
             (const uchar* above, const uchar* here, const uchar* below, int width, uchar* out),
             (above, here, below, width, out))

// One row of a 3 x 3 filter with whole weights (row by row, nine of them) and offset, each
// byte's sum in a signed 16-bit lane (the caller has checked that it fits), clamped.
KS_BODY void FilterRowBody(const std::array<int16_t, 9>& w, int16_t offset, const uchar* above,
                           const uchar* here, const uchar* below, int width, uchar* out)
{
    const auto clamped = [](int sum) { return uchar(std::clamp(sum, 0, 255)); };
    const int count = width * 4;
    for (int i = 4; i < count - 4; ++i) {
        const int16_t sum =
            int16_t(offset + w[0] * above[i - 4] + w[1] * above[i] + w[2] * above[i + 4] +
                    w[3] * here[i - 4] + w[4] * here[i] + w[5] * here[i + 4] + w[6] * below[i - 4] +
                    w[7] * below[i] + w[8] * below[i + 4]);
        out[i] = clamped(sum);
    }
    for (int x : {0, width - 1}) {
        const int left = std::max(x - 1, 0) * 4, middle = x * 4,
                  right = std::min(x + 1, width - 1) * 4;
        for (int c = 0; c < 4; ++c) {
            const int sum = offset + w[0] * above[left + c] + w[1] * above[middle + c] +
                            w[2] * above[right + c] + w[3] * here[left + c] +
                            w[4] * here[middle + c] + w[5] * here[right + c] +
                            w[6] * below[left + c] + w[7] * below[middle + c] +
                            w[8] * below[right + c];
            out[middle + c] = clamped(sum);
        }
    }
    for (int i = 3; i < count; i += 4)
        out[i] = 255;
}
KS_TWO_FORMS(FilterRow,
             (const std::array<int16_t, 9>& w, int16_t offset, const uchar* above,
              const uchar* here, const uchar* below, int width, uchar* out),
             (w, offset, above, here, below, width, out))

// work(above, here, below, width, out) for each row of the picture, with the rows around it
// (the first and last rows repeated beyond the edges), into a new picture like it, on every
// core.
template <typename RowWork> QImage EachRowWithNeighbours(const QImage& source, const RowWork& work)
{
    const int width = source.width();
    const int height = source.height();
    const auto row = [&](int r) {
        return reinterpret_cast<const uchar*>(Row(source, std::clamp(r, 0, height - 1)));
    };
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        for (int y = first; y < end; ++y)
            work(row(y - 1), row(y), row(y + 1), width, reinterpret_cast<uchar*>(out(y)));
    });
}

} // namespace

QImage Soften(const QImage& source, const std::vector<int>& weights, int scale)
{
    const int largest = 255 * scale + scale / 2;
    if (weights.size() % 2 == 0 || scale <= 0 || largest > 0xFFFF ||
        std::any_of(weights.cbegin(), weights.cend(), [](int w) { return w < 0; }))
        return {};
    Blur blur;
    for (int weight : weights)
        blur.weights.push_back(uint16_t(weight));
    blur.reach = int(weights.size()) / 2;
    blur.half = uint16_t(scale / 2);
    if (!FindDivider(scale, largest, blur.divider))
        return {};
    const int width = source.width();
    const int height = source.height();
    const int count = width * 4;
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        // The rows of the piece and reach rows above and below it (the picture's first and
        // last rows repeated beyond its edges) blurred along, then down the columns.
        const int top = first - blur.reach;
        const int rows = end - first + 2 * blur.reach;
        std::vector<uchar> along(size_t(rows) * size_t(count));
        std::vector<uint16_t> total(static_cast<size_t>(count));
        for (int r = 0; r < rows; ++r) {
            const quint32* in = Row(source, std::clamp(top + r, 0, height - 1));
            AlongRow(blur, reinterpret_cast<const uchar*>(in), width, total.data(),
                     along.data() + size_t(r) * size_t(count));
        }
        std::vector<const uchar*> window(blur.weights.size());
        for (int y = first; y < end; ++y) {
            for (size_t k = 0; k < window.size(); ++k)
                window[k] = along.data() + (size_t(y - first) + k) * size_t(count);
            DownColumns(blur, window.data(), count, total.data(), reinterpret_cast<uchar*>(out(y)));
        }
    });
}

QImage Filter3x3(const QImage& source, const std::array<int, 9>& weights, int offset)
{
    int reach = std::abs(offset);
    for (int weight : weights)
        reach += 255 * std::abs(weight);
    if (reach > 0x7FFF)
        return {};
    std::array<int16_t, 9> w{};
    std::transform(weights.cbegin(), weights.cend(), w.begin(),
                   [](int weight) { return int16_t(weight); });
    return EachRowWithNeighbours(
        source, [&](const uchar* above, const uchar* here, const uchar* below, int width,
                    uchar* out) { FilterRow(w, int16_t(offset), above, here, below, width, out); });
}

QImage Median(const QImage& source)
{
    return EachRowWithNeighbours(source, MedianRow);
}

QImage MotionBlur(const QImage& source, const std::vector<QPoint>& offsets)
{
    const int count = int(offsets.size());
    const int largest = 255 * count + count / 2;
    if (count == 0 || largest > 0xFFFF)
        return {};
    Blur blur; // for its divider
    blur.half = uint16_t(count / 2);
    if (!FindDivider(count, largest, blur.divider))
        return {};
    const int width = source.width();
    const int height = source.height();
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        std::vector<uint16_t> total(static_cast<size_t>(width) * 4);
        for (int y = first; y < end; ++y) {
            std::fill(total.begin(), total.end(), uint16_t(0));
            for (const QPoint& offset : offsets) {
                const auto* in = reinterpret_cast<const uchar*>(
                    Row(source, std::clamp(y + offset.y(), 0, height - 1)));
                AddShifted(in, width, offset.x(), total.data());
            }
            Divide(blur, total.data(), width * 4, reinterpret_cast<uchar*>(out(y)));
        }
    });
}

} // namespace ks::platform::kernels
