#pragma once
// File names in the order desktop file managers show them: letter case ignored and runs of
// digits compared by their value, so "img2" comes before "img10" and "IMG3" between them.
// Our own comparator: QCollator's numeric mode does nothing in the C locale.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ks::platform {

// Negative, zero or positive as a comes before, with or after b. Both must be case-folded
// already (QString::toCaseFolded), so a long sort folds each name once.
int NaturalCompareFolded(QStringView a, QStringView b);
// The same on names as they are; equal names in another letter case keep a fixed order.
int NaturalCompare(const QString& a, const QString& b);
// Sorts names in natural order, folding each once.
void SortNaturally(QStringList& names);

} // namespace ks::platform
