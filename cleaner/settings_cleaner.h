#pragma once
// Which settings branches each box of the cleaner erases.

#include <QStringList>

namespace purgano {

enum class CleanerBox { Pixmoor, Tunmoor, Inkmoor, Hubmoor };

// The association manager keeps its settings as "Setmoor"; older ones may still sit under
// "Hubmoor". Its box clears both, so that it always clears something real.
QStringList ApplicationsOf(CleanerBox box);

// Erases every branch of the checked boxes, in the boxes' order. A program that has no
// stored settings is passed over. Returns the branches that were erased.
QStringList ClearSettings(const QList<CleanerBox>& checked);

} // namespace purgano
