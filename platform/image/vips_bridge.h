#pragma once
// libvips behind the imaging library. Only the imaging sources of this folder include it.

#include <QImage>
#include <QString>
#include <vips/vips8>

namespace ks::platform {
struct EffectProgress;
}

namespace ks::platform::vipsbridge {

// Starts libvips once per process; false when it cannot start. Also leaves the calling
// thread's vector registers clean (see CleanVectorState), as libvips' worker threads started
// from it inherit them: every use of libvips begins here.
bool Ready();

// Marks the upper halves of the calling thread's vector registers unused (vzeroupper), on
// processors that have them. A thread made by one whose upper halves are in use, as they can
// be after starting a process, inherits that state and then runs plain SSE code (libvips'
// loops, the sines of the warps) several times slower until something clears it.
void CleanVectorState();

// Puts back the libtiff message handlers that were in place before ImageMagick's TIFF coder
// replaced them. Its handlers report into the exception of the last TIFF ImageMagick read on
// that thread, long freed by then: a later libtiff warning from Qt's reader or from libvips
// on that thread would abort the process. Called after every libvips or ImageMagick read.
void RestoreTiffHandlers();

// Has libvips report its progress in computing the target (an image it is about to write into)
// to the effect, and stop once the effect is cancelled: the write then throws. Nothing without
// an effect.
void WatchWrite(const vips::VImage& target, EffectProgress* effect);

// A 32-bit QImage (premultiplied ARGB) from any vips image: any interpretation, depth or
// band count, converted to sRGB. Computed for the effect, if any (see WatchWrite).
QImage ToQImage(vips::VImage image, EffectProgress* effect = nullptr);

// A four-band sRGB vips image holding a copy of the QImage's pixels.
vips::VImage FromQImage(const QImage& image);

// The message of the last vips failure, without vips' own prefixes, for logs and tests.
QString LastError(const vips::VError& error);

} // namespace ks::platform::vipsbridge
