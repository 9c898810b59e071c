#pragma once
// What the direct pixel loops share: dealing rows out to every core, new pictures like their
// source, row addresses. Only the pixel loops' own sources include this.

#include "image_new_picture.h"
#include "imaging_vips.h"

#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

namespace ks::platform::moves {

constexpr int Tile = 64;

// The cores the loops use, at most eight.
int Cores();

// work(begin, end, share) over [0, count) in pieces of grain, taken in turn by one share per
// core (the first on the calling thread): on a loaded machine a core that falls behind takes
// fewer pieces instead of holding up the end.
template <typename Work> void OnEveryCore(int count, const Work& work, int grain = Tile)
{
    grain = std::max(1, grain);
    const int pieces = (count + grain - 1) / grain;
    const int shares = std::clamp(pieces, 1, Cores());
    std::atomic<int> next{0};
    // Threads started from this one inherit its vector registers' state.
    vipsbridge::CleanVectorState();
    auto run = [&](int share) {
        vipsbridge::CleanVectorState();
        for (int piece = next++; piece < pieces; piece = next++)
            work(piece * grain, std::min(count, (piece + 1) * grain), share);
    };
    // The shared pool's threads stay for the next effect instead of being made each time.
    QSemaphore done;
    for (int share = 1; share < shares; ++share)
        QThreadPool::globalInstance()->start([&, share] {
            run(share);
            done.release();
        });
    run(0);
    done.acquire(shares - 1);
}

// A new picture (NewPicture) of the source's pixel format, resolution and colour space.
QImage Like(const QImage& source, int width, int height);

inline const quint32* Row(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

inline quint32* Row(uchar* bits, qsizetype bytesPerLine, int y)
{
    return reinterpret_cast<quint32*>(bits + bytesPerLine * y);
}

// out = map(in) for every 32-bit pixel of `source` into `result` (a picture of its size), on
// every core, the alphas checked in the same pass: a read of the whole picture saved. False,
// and the work stopped, once a row holds a pixel that is not opaque.
template <typename Map> bool MapOpaquePixels(const QImage& source, QImage& result, const Map& map)
{
    uchar* bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    const int width = source.width();
    std::atomic<bool> opaque{true};
    OnEveryCore(source.height(), [&](int first, int end, int) {
        for (int y = first; y < end && opaque; ++y) {
            const quint32* in = Row(source, y);
            quint32* out = Row(bits, bytesPerLine, y);
            quint32 all = 0xFFFFFFFFu;
            for (int x = 0; x < width; ++x) {
                out[x] = map(in[x]);
                all &= in[x];
            }
            if ((all >> 24) != 0xFF)
                opaque = false;
        }
    });
    return opaque;
}

// Whether every pixel of a row of 32-bit pixels has alpha 255: the alphas together, without a
// branch per pixel, so the compiler does several to an instruction.
inline bool RowOpaque(const quint32* row, int width)
{
    quint32 all = 0xFFFFFFFFu;
    for (int x = 0; x < width; ++x)
        all &= row[x];
    return (all >> 24) == 0xFF;
}

} // namespace ks::platform::moves
