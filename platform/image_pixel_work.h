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
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ks::platform::moves {

constexpr int Tile = 64;

// The cores the loops use, at most eight.
int Cores();

// The pool the loops' helpers run on. Not Qt's global pool: Qt's own smooth scaling waits for
// that one on the window thread.
QThreadPool& PixelPool();

// work(begin, end, share) over [0, count) in pieces of grain, taken in turn by one share per
// core (the first on the calling thread): on a loaded machine a core that falls behind takes
// fewer pieces instead of holding up the end. The caller takes every piece no helper has
// begun and then waits only for pieces being worked on, so it never waits for a helper stuck
// in a pool's queue behind busy workers (its own effect, or another's, on a small machine).
template <typename Work> void OnEveryCore(int count, const Work& work, int grain = Tile)
{
    grain = std::max(1, grain);
    const int pieces = (count + grain - 1) / grain;
    if (pieces <= 0)
        return;
    const int shares = std::min(pieces, Cores());
    // Shared with the helpers: one that starts after the caller has returned finds no piece
    // left and touches nothing else.
    struct Progress {
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        QSemaphore allDone; // released by whoever ends the last piece
    };
    const auto progress = std::make_shared<Progress>();
    // Threads started from this one inherit its vector registers' state.
    vipsbridge::CleanVectorState();
    const auto run = [&work, progress, pieces, grain, count](int share) {
        vipsbridge::CleanVectorState();
        for (int piece = progress->next++; piece < pieces; piece = progress->next++) {
            work(piece * grain, std::min(count, (piece + 1) * grain), share);
            if (++progress->done == pieces)
                progress->allDone.release();
        }
    };
    for (int share = 1; share < shares; ++share)
        PixelPool().start([run, share] { run(share); });
    run(0);
    progress->allDone.acquire();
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

// The rows of a 32-bit picture written piece by piece on every core: write(first, end, out)
// fills rows [first, end), out(y) being row y's pixels, and returns false to give the picture
// up (on a pixel that is not opaque); the pieces not yet begun are then skipped. False when a
// piece gave up.
template <typename Write> bool WriteRows(QImage& picture, const Write& write)
{
    uchar* bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const auto out = [bits, bytesPerLine](int y) { return Row(bits, bytesPerLine, y); };
    std::atomic<bool> whole{true};
    OnEveryCore(picture.height(), [&](int first, int end, int) {
        if (whole && !write(first, end, out))
            whole = false;
    });
    return whole;
}

// A new picture like a Stored32 source (Like), of the given size, its rows written as
// WriteRows writes them. Null when the source is not Stored32, there is no memory for it, or
// a piece gave up.
template <typename Write>
QImage NewByRows(const QImage& source, int width, int height, const Write& write)
{
    if (!Stored32(source))
        return {};
    QImage result = Like(source, width, height);
    if (result.isNull() || !WriteRows(result, write))
        return {};
    return result;
}

// out[0 .. width) written past the cache: a new picture is too large to stay there, and
// the processor then need not read each line in before overwriting it (a third of the memory
// traffic of a one-pass effect). four(x) gives pixels x .. x + 3 as one vector, one(x) pixel
// x alone, for the ends that do not fill a whole aligned vector.
template <typename Four, typename One>
void StreamRow(quint32* out, int width, const Four& four, const One& one)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x < width && (reinterpret_cast<quintptr>(out + x) & 15) != 0; ++x)
        out[x] = one(x);
    for (; x + 4 <= width; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), four(x));
    _mm_sfence(); // ordered before whatever reads the row next
#endif
    for (; x < width; ++x)
        out[x] = one(x);
}

#if defined(__SSE2__)
inline __m128i LoadFour(const quint32* pixels)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}
#endif

// A row of pixels copied, written past the cache.
inline void CopyRow(const quint32* in, quint32* out, int width)
{
#if defined(__SSE2__)
    StreamRow(
        out, width, [in](int x) { return LoadFour(in + x); }, [in](int x) { return in[x]; });
#else
    std::copy(in, in + width, out);
#endif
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
