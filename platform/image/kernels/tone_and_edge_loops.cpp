#include "loops.h"
#include "row_driver.h"

#include <QColorSpace>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace ks::platform::kernels {

using vips::VImage;

namespace {

// Whether every pixel of a row of 32-bit pixels has alpha 255: the alphas together, without a
// branch per pixel, so the compiler does several to an instruction.
bool RowOpaque(const quint32* row, int width)
{
    quint32 all = 0xFFFFFFFFu;
    for (int x = 0; x < width; ++x)
        all &= row[x];
    return (all >> 24) == 0xFF;
}

// A grey picture from the grey (the mean of the three colour bytes, as libvips' bandmean
// rounds it) of each pixel's 3 x 3 neighbourhood, one column and row beyond each edge
// repeating it, as the convolution extends a picture. level(above, here, below, x) gives the
// grey level of pixel x - 1 from the three rows' greys.
template <typename Level> QImage GreyOfNeighbourhoods(const QImage& source, const Level& level)
{
    const int width = source.width();
    const int height = source.height();
    auto grey = [&](int y, std::vector<int>& row) {
        const quint32* in = Row(source, std::clamp(y, 0, height - 1));
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = in[x];
            row[size_t(x) + 1] =
                int(((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF) + 1) / 3);
        }
        row[0] = row[1];
        row[size_t(width) + 1] = row[size_t(width)];
    };
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        std::vector<int> above(size_t(width) + 2), here(size_t(width) + 2),
            below(size_t(width) + 2);
        grey(first - 1, above);
        grey(first, here);
        for (int y = first; y < end; ++y) {
            grey(y + 1, below);
            quint32* row = out(y);
            for (int x = 1; x <= width; ++x)
                row[x - 1] = 0xFF000000u |
                             quint32(level(above.data(), here.data(), below.data(), x)) * 0x010101u;
            std::swap(above, here);
            std::swap(here, below);
        }
    });
}

// The standard normal value below which the fraction p of samples lies, by Newton's method
// from a nearby start.
double NormalQuantile(double p, double start)
{
    double z = start;
    for (int step = 0; step < 6; ++step) {
        const double below = 0.5 * std::erfc(-z / std::sqrt(2.0));
        const double density = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
        z -= (below - p) / std::max(density, 1e-12);
    }
    return z;
}

// A fast generator of 64 random bits (xorshift64*), seeded per row so that the picture comes
// out the same whichever core works out which row.
struct RowRandom {
    quint64 state;
    explicit RowRandom(quint64 row)
        : state((row + 1) * 0x9E3779B97F4A7C15ull ^ 0xD1B54A32D192ED03ull)
    {
    }
    quint64 next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
};

} // namespace

bool EveryPixelOpaque(const QImage& source)
{
    if (!source.hasAlphaChannel())
        return true;
    if (!Stored32(source))
        return false;
    const int width = source.width();
    std::atomic<bool> opaque{true};
    OnEveryCore(source.height(), [&](int first, int end, int) {
        for (int y = first; y < end && opaque; ++y) {
            if (!RowOpaque(Row(source, y), width))
                opaque = false;
        }
    });
    return opaque;
}

QImage Equalize(const QImage& source)
{
    const int width = source.width();
    const int height = source.height();
    // The histogram of each colour byte (band), counted per share and added up. Alpha is 255
    // everywhere, so its table keeps 255.
    // Neighbouring pixels of a photo often fall in the same bin: four sets of counts, one for
    // each pixel of a group of four, so that the additions do not wait on one another.
    constexpr int Sets = 4;
    using Counts = std::array<quint32, 256 * 3 * Sets>; // (set * 3 + band) * 256 + value
    std::vector<Counts> shares(size_t(Cores()), Counts{});
    OnEveryCore(height, [&](int first, int end, int share) {
        quint32* counts = shares[size_t(share)].data();
        auto count = [counts](quint32 pixel, int set) {
            quint32* bins = counts + set * 3 * 256;
            ++bins[pixel & 0xFF];
            ++bins[256 + ((pixel >> 8) & 0xFF)];
            ++bins[512 + ((pixel >> 16) & 0xFF)];
        };
        for (int y = first; y < end; ++y) {
            const quint32* in = Row(source, y);
            int x = 0;
            for (; x + Sets <= width; x += Sets)
                for (int set = 0; set < Sets; ++set)
                    count(in[x + set], set);
            for (; x < width; ++x)
                count(in[x], 0);
        }
    });
    std::array<quint32, 256 * 4> total{}; // value * 4 + band, as libvips lays it out
    for (const Counts& counts : shares)
        for (int set = 0; set < Sets; ++set)
            for (int band = 0; band < 3; ++band)
                for (int value = 0; value < 256; ++value)
                    total[size_t(value * 4 + band)] +=
                        counts[size_t((set * 3 + band) * 256 + value)];
    total[255 * 4 + 3] = quint32(qint64(width) * height);
    // The tables exactly as libvips makes them from such a histogram.
    const VImage histogram =
        VImage::new_from_memory(total.data(), sizeof(total), 256, 1, 4, VIPS_FORMAT_UINT);
    const VImage tables = histogram.hist_cum().hist_norm();
    if (tables.format() != VIPS_FORMAT_UCHAR || tables.width() != 256 || tables.bands() != 4)
        return {};
    size_t length = 0;
    auto* table = static_cast<uchar*>(tables.write_to_memory(&length));
    if (!table || length != 256 * 4) {
        g_free(table);
        return {};
    }
    // Each byte's new value already in its place in the pixel word.
    std::array<quint32, 256> blue{}, green{}, red{};
    for (size_t value = 0; value < 256; ++value) {
        blue[value] = table[value * 4];
        green[value] = quint32(table[value * 4 + 1]) << 8;
        red[value] = quint32(table[value * 4 + 2]) << 16;
    }
    g_free(table);
    return NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        for (int y = first; y < end; ++y) {
            const quint32* in = Row(source, y);
            quint32* row = out(y);
            for (int x = 0; x < width; ++x) {
                const quint32 pixel = in[x];
                row[x] = 0xFF000000u | blue[pixel & 0xFF] | green[(pixel >> 8) & 0xFF] |
                         red[(pixel >> 16) & 0xFF];
            }
        }
    });
}

QImage Emboss(const QImage& source)
{
    return GreyOfNeighbourhoods(source,
                                [](const int* above, const int* here, const int* below, int x) {
                                    // -1 -1 0 / -1 0 1 / 0 1 1, plus 128.
                                    const int sum = -above[x - 1] - above[x] - here[x - 1] +
                                                    here[x + 1] + below[x] + below[x + 1] + 128;
                                    return std::clamp(sum, 0, 255);
                                });
}

QImage Outline(const QImage& source)
{
    return GreyOfNeighbourhoods(
        source, [](const int* above, const int* here, const int* below, int x) {
            // The Laplacian: eight times the centre less its eight neighbours.
            const int sum =
                9 * here[x] - (above[x - 1] + above[x] + above[x + 1] + here[x - 1] + here[x] +
                               here[x + 1] + below[x - 1] + below[x] + below[x + 1]);
            return std::max(0, 255 - 2 * std::abs(sum));
        });
}

QImage Noise(const QImage& source, double share, double strength)
{
    // 4096 equally likely normal samples, scaled and rounded to whole levels.
    constexpr int Samples = 4096;
    std::vector<int> offsets(Samples);
    double z = -3.7;
    for (int i = 0; i < Samples; ++i) {
        z = NormalQuantile((i + 0.5) / Samples, z);
        offsets[size_t(i)] = int(std::lround(z * strength));
    }
    const quint64 picked = quint64(std::clamp(share, 0.0, 1.0) * double(1 << 20));
    const int width = source.width();
    return NewByRows(source, width, source.height(), [&](int first, int end, const auto& out) {
        for (int y = first; y < end; ++y) {
            const quint32* in = Row(source, y);
            quint32* row = out(y);
            RowRandom random{quint64(y)};
            for (int x = 0; x < width; ++x) {
                quint32 pixel = in[x];
                const quint64 bitsDrawn = random.next();
                if ((bitsDrawn >> 44) < picked) { // the top 20 bits pick the pixel
                    // Each colour byte its own sample, from 12 other bits of the same draw.
                    for (int band = 0; band < 3; ++band) {
                        const int shift = band * 8;
                        const int level =
                            int((pixel >> shift) & 0xFF) +
                            offsets[size_t((bitsDrawn >> (band * 12)) & (Samples - 1))];
                        pixel = (pixel & ~(0xFFu << shift)) |
                                (quint32(std::clamp(level, 0, 255)) << shift);
                    }
                }
                row[x] = pixel;
            }
        }
    });
}

} // namespace ks::platform::kernels

namespace ks::platform::moves {

using kernels::Row;

QImage OpaqueAsRgb32(const QImage& source)
{
    if (!kernels::Stored32(source) || !kernels::EveryPixelOpaque(source))
        return {};
    // Opaque, every pixel's word is already an RGB32 word. The view keeps a reference to the
    // source's pixels for as long as it lives.
    auto* kept = new QImage(source);
    QImage plain(
        kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(),
        QImage::Format_RGB32, [](void* info) { delete static_cast<QImage*>(info); }, kept);
    if (plain.isNull()) {
        delete kept;
        return {};
    }
    plain.setDotsPerMeterX(source.dotsPerMeterX());
    plain.setDotsPerMeterY(source.dotsPerMeterY());
    plain.setColorSpace(source.colorSpace());
    return plain;
}

QImage RgbaBytesOf(const QImage& source)
{
    if (source.format() != QImage::Format_RGB32)
        return {};
    QImage rgba(source.width(), source.height(), QImage::Format_RGBA8888);
    if (rgba.isNull())
        return {};
    rgba.setDotsPerMeterX(source.dotsPerMeterX());
    rgba.setDotsPerMeterY(source.dotsPerMeterY());
    const int width = source.width();
    // Blue and red trade places; green and alpha stay.
    const auto swapped = [](quint32 pixel) {
        return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    };
    uchar* bits = rgba.bits();
    const qsizetype bytesPerLine = rgba.bytesPerLine();
    kernels::OnEveryCore(source.height(), [&](int first, int end, int) {
        for (int y = first; y < end; ++y) {
            const quint32* in = Row(source, y);
            auto* row = reinterpret_cast<quint32*>(bits + bytesPerLine * y);
            for (int x = 0; x < width; ++x)
                row[x] = swapped(in[x]);
        }
    });
    return rgba;
}

} // namespace ks::platform::moves
