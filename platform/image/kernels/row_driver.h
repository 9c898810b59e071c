#pragma once
// What our own pixel loops share: dealing rows out to every core, new pictures like their
// source, row addresses, and which form of a loop runs. Only the loops' own sources include
// this.

#include "platform/image/effect_progress.h"
#include "platform/image/vips_bridge.h"

#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>

namespace ks::platform::kernels {

constexpr int Tile = 64;

// The cores the loops use, at most eight.
int Cores();

// The pool the loops' helpers run on. Not Qt's global pool: Qt's own smooth scaling waits for
// that one on the window thread.
QThreadPool& PixelPool();

// Whether the loops that have a vector form (AVX2, SSE2) run it: true where the processor has
// it, unless KELBRIN_NO_VECTOR=1 (read once) asks for the plain form of every one of them.
bool VectorLoops();

// Whether a picture is stored as 32-bit RGB32, ARGB32 or premultiplied ARGB32.
bool Stored32(const QImage& image);

// The effect the calling thread works for, if any: RunImageOp sets it for the length of a run.
EffectProgress*& RunningEffect();

// Makes the effect the running one for the scope's life.
class RunningEffectScope {
public:
    explicit RunningEffectScope(EffectProgress* effect) : m_outer(RunningEffect())
    {
        RunningEffect() = effect;
    }
    ~RunningEffectScope() { RunningEffect() = m_outer; }
    RunningEffectScope(const RunningEffectScope&) = delete;
    RunningEffectScope& operator=(const RunningEffectScope&) = delete;

private:
    EffectProgress* m_outer;
};

// Thrown on the calling thread by OnEveryCore once the running effect is cancelled, so that no
// later pass works on the rows left undone; RunImageOp catches it.
struct EffectCancelled {};

// work(begin, end, share) over [0, count) in pieces of grain, taken in turn by one share per
// core (the first on the calling thread): on a loaded machine a core that falls behind takes
// fewer pieces instead of holding up the end. The caller takes every piece no helper has
// begun and then waits only for pieces being worked on, so it never waits for a helper stuck
// in a pool's queue behind busy workers (its own effect, or another's, on a small machine).
// For the running effect the pieces done are its progress; once it is cancelled the pieces
// left are passed over and the caller throws EffectCancelled.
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
        std::atomic<int> worked{0};
        std::atomic<int> done{0}; // worked or passed over
        QSemaphore allDone;       // released by whoever ends the last piece
    };
    const auto progress = std::make_shared<Progress>();
    // Touched by the helpers only before they end their piece, while the caller waits.
    EffectProgress* const effect = RunningEffect();
    // Threads started from this one inherit its vector registers' state.
    vipsbridge::CleanVectorState();
    const auto run = [&work, progress, effect, pieces, grain, count](int share) {
        vipsbridge::CleanVectorState();
        for (int piece = progress->next++; piece < pieces; piece = progress->next++) {
            if (!effect || !effect->cancelled) {
                work(piece * grain, std::min(count, (piece + 1) * grain), share);
                if (effect)
                    effect->permille = int(qint64(++progress->worked) * 1000 / pieces);
            }
            if (++progress->done == pieces)
                progress->allDone.release();
        }
    };
    for (int share = 1; share < shares; ++share)
        PixelPool().start([run, share] { run(share); });
    run(0);
    progress->allDone.acquire();
    if (effect && effect->cancelled)
        throw EffectCancelled();
}

// A new picture of the source's pixel format, resolution, colour space and texts.
QImage Like(const QImage& source, int width, int height);

inline const quint32* Row(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

// A new picture like a Stored32 source (Like), of the given size, its rows written piece by
// piece on every core: write(first, end, out) fills rows [first, end), out(y) being row y's
// pixels. Null when there is no memory for it.
template <typename Write>
QImage NewByRows(const QImage& source, int width, int height, const Write& write)
{
    QImage result = Like(source, width, height);
    if (result.isNull())
        return {};
    uchar* bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    const auto out = [bits, bytesPerLine](int y) {
        return reinterpret_cast<quint32*>(bits + bytesPerLine * y);
    };
    OnEveryCore(height, [&](int first, int end, int) { write(first, end, out); });
    return result;
}

} // namespace ks::platform::kernels
