#pragma once
// The effects that open with their strength on sliders: which ones, what each slider sets and
// how its values become the effect's arguments. The first values are the ones the menu item
// would run with now (a level one above the document's, the custom angle, the fixed numbers
// of the effect table). The dialog, the menu and the command words read this one table.

#include "effect_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace pixmoor {

struct AdjustSlider {
    const char* caption;
    int minimum;
    int maximum;
    // A length in picture pixels: the preview of a reduced copy shrinks it alike.
    bool length = false;
    // Words shown for the values from the minimum up, instead of the number; null for none.
    const char* const* names = nullptr;
};

struct AdjustRow {
    const char* word; // of the effect table
    const char* caption;
    // Arguments the effect takes before the sliders' (Adjust RGB's mode).
    QList<double> leading;
    QList<AdjustSlider> sliders;
};

std::span<const AdjustRow> AdjustTable();
// Compared without regard to letter case; null for a word without sliders.
const AdjustRow* FindAdjust(const QString& word);
const EffectRow& EffectOf(const AdjustRow& row);

// The sliders' first values: what the menu item would run with for these inputs, held within
// each slider's range.
QList<int> AdjustDefaults(const AdjustRow& row, const EffectInputs& inputs);
// The effect's arguments for the sliders' values. scale below 1 is a preview on a copy reduced
// by it: lengths shrink with it.
QList<double> AdjustArguments(const AdjustRow& row, const QList<int>& values, double scale = 1.0);
// What a slider's value reads as beside it.
QString AdjustValueText(const AdjustSlider& slider, int value);

// A command word's numbers ("30", "10, 0, -5"): one whole number per slider, each within its
// range; nullopt, with the reason, otherwise.
std::optional<QList<int>> AdjustWordValues(const AdjustRow& row, const QString& argument,
                                           QString* problem = nullptr);

} // namespace pixmoor
