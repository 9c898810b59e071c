#pragma once
// Soften and motion blur of opaque 32-bit pictures written out directly, with the weights the
// libvips forms use. Only the effects' own sources include this.

#include <QImage>
#include <QList>
#include <QPoint>
#include <vector>

namespace ks::platform::blurs {

// The whole-pixel offsets along the motion blur's streak, each once: from (0, 0) to the end
// the effect's arguments give (x and y steps, times the number of steps, at most 50 each).
std::vector<QPoint> StreakOffsets(const QList<double>& args);

// Null when the picture is not an opaque Stored32 one or the weights do not fit the loops.
QImage SoftenStored(const QImage& source, double level);
QImage MotionBlurStored(const QImage& source, const QList<double>& args);

} // namespace ks::platform::blurs
