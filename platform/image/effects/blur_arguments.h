#pragma once
// What the soften and the motion blur take from their arguments, shared by their libvips forms
// and our own loops so that both work with the same weights. Only the effects' own sources
// include this.

#include <QList>
#include <QPoint>
#include <vector>

namespace ks::platform::blurs {

// The whole-pixel offsets along the motion blur's streak, each once: from (0, 0) to the end
// the effect's arguments give (x and y steps, times the number of steps, at most 50 each).
std::vector<QPoint> StreakOffsets(const QList<double>& args);

// The sigma of the soften's Gaussian at that level.
double SoftenSigma(double level);

// The integer weights of libvips' Gaussian of that sigma (gaussmat, separable, as gaussblur
// makes it) and their sum; false when they are not whole numbers.
bool GaussianWeights(double sigma, std::vector<int>& weights, int& scale);

} // namespace ks::platform::blurs
