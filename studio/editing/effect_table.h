#pragma once
// The effects menu as data: each row is an effect word, its menu caption, the operation of
// the image document it runs and where its arguments come from. The menu, ApplyEffect and the
// "effect:" command word all read this one table.

#include "platform/image/effects/operations.h"

#include <QList>
#include <QString>
#include <span>

namespace pixmoor {

enum class EffectKind {
    Operation, // a pixel operation of the document
    Crop,      // the selection band becomes the image
    Merge,     // opens the merge window
};

enum class EffectArgs {
    Fixed,       // the numbers in the row
    NextSharpen, // one more than the document's sharpen level
    NextSoften,
    NextMosaic,
    CustomValue, // the custom rotation angle
    ClientSize,  // the width and height of the window's client area, in pixels
};

struct EffectRow {
    const char* word;
    const char* caption;
    EffectKind kind;
    ks::platform::ImageOp op;
    EffectArgs source;
    QList<double> fixed;
};

std::span<const EffectRow> EffectTable();
// The row of a word, compared without regard to letter case; null for an unknown word.
const EffectRow* FindEffect(const QString& word);

// What the arguments of a row read at the time it runs.
struct EffectInputs {
    int sharpenLevel = 0;
    int softenLevel = 0;
    int mosaicLevel = 0;
    QString customValue;
    int clientWidth = 0;
    int clientHeight = 0;
};
QList<double> EffectArguments(const EffectRow& row, const EffectInputs& inputs);
// False when the row must not run with these inputs: a custom rotation by 0 degrees or less.
bool EffectRuns(const EffectRow& row, const EffectInputs& inputs);
// The same for the arguments the row would run with.
bool EffectRuns(const EffectRow& row, const QList<double>& args);

// The effect words the "effect:" command accepts: every word but the custom rotation.
bool IsScriptableEffect(const EffectRow& row);

} // namespace pixmoor
