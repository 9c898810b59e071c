/*
 * Holds the table of slider-driven effects and turns between three forms of their values: the
 * effect's own arguments, the sliders' whole numbers, and the comma-separated numbers of a command
 * word. Each row names its effect by word, which EffectOf looks up in the effect table, so every
 * row's word must be there.
 */
#include "adjust_rules.h"

#include <algorithm>
#include <cmath>

namespace pixmoor {
namespace {

// Names for the ripple's direction slider, read by AdjustValueText for values 0 to 2 in order.
const char* const kRippleWays[] = {"both ways", "sideways", "up and down"};

// The ranges: beyond them the picture is lost anyway.
const AdjustRow kAdjustable[] = {
    {"brightness", "&Brightness...", {}, {{"&Levels:", -255, 255}}},
    {"contrast", "&Contrast...", {}, {{"&Percent:", -100, 200}}},
    {"adjustrgb",
     "&Adjust RGB...",
     {1},
     {{"&Red:", -255, 255}, {"&Green:", -255, 255}, {"&Blue:", -255, 255}}},
    {"soften", "&Soften...", {}, {{"&Level:", 1, 20}}},
    {"sharpen", "S&harpen...", {}, {{"&Level:", 1, 20}}},
    {"noise", "&Noise...", {}, {{"&Share (%):", 0, 100}, {"S&trength:", 0, 255}}},
    {"mosaic", "&Mosaic...", {}, {{"&Level:", 1, 50}}},
    {"ripple",
     "&Ripple...",
     {},
     {{"&Amplitude:", 0, 100, true},
      {"&Waves:", 1, 50},
      {"&Direction:", 0, 2, false, kRippleWays}}},
    {"twist", "&Twist...", {}, {{"&Strength:", -20, 20}, {"&Rings:", 1, 20}}},
    {"swirl", "S&wirl...", {}, {{"&Angle:", -720, 720}}},
    {"rotateany", "R&otate...", {}, {{"&Angle:", 1, 359}}},
};

} // namespace

std::span<const AdjustRow> AdjustTable()
{
    return kAdjustable;
}

const AdjustRow* FindAdjust(const QString& word)
{
    // A linear search; the first row whose word matches wins.
    for (const AdjustRow& row : kAdjustable) {
        if (word.compare(QLatin1String(row.word), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

const EffectRow& EffectOf(const AdjustRow& row)
{
    return *FindEffect(QString::fromLatin1(row.word));
}

QList<int> AdjustDefaults(const AdjustRow& row, const EffectInputs& inputs)
{
    const EffectRow& effect = EffectOf(row);
    EffectInputs asked = inputs;
    // The value prompt proposes 90 where no angle was typed yet.
    if (effect.source == EffectArgs::CustomValue && !EffectRuns(effect, inputs))
        asked.customValue = QStringLiteral("90");
    // Slider i reads argument leading.size() + i: for Adjust RGB, whose mode comes first, the red
    // slider reads the second argument. A missing argument falls back to the slider's minimum, and
    // the rounded value is clamped, so 300 on the brightness slider becomes 255.
    const QList<double> args = EffectArguments(effect, asked);
    QList<int> values;
    for (qsizetype i = 0; i < row.sliders.size(); ++i) {
        const AdjustSlider& slider = row.sliders.at(i);
        const double value = args.value(row.leading.size() + i, slider.minimum);
        values << std::clamp(int(std::lround(value)), slider.minimum, slider.maximum);
    }
    return values;
}

QList<double> AdjustArguments(const AdjustRow& row, const QList<int>& values, double scale)
{
    QList<double> args = row.leading;
    for (qsizetype i = 0; i < row.sliders.size(); ++i) {
        const double value = values.value(i, row.sliders.at(i).minimum);
        // Only length sliders shrink, and only when scale is below 1: a ripple amplitude of 40 on
        // a copy at 0.25 becomes 10, while the waves count stays as given.
        args << (row.sliders.at(i).length ? value * std::min(scale, 1.0) : value);
    }
    return args;
}

QString AdjustValueText(const AdjustSlider& slider, int value)
{
    const int index = value - slider.minimum;
    // The index is checked against the range, so a value outside it shows as its number even on a
    // named slider: ripple direction 1 reads sideways, 7 reads 7.
    if (slider.names && index >= 0 && index <= slider.maximum - slider.minimum)
        return QString::fromLatin1(slider.names[index]);
    return QString::number(value);
}

std::optional<QList<int>> AdjustWordValues(const AdjustRow& row, const QString& argument,
                                           QString* problem)
{
    const auto refuse = [&](const QString& why) -> std::optional<QList<int>> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // A blank argument splits into no parts, so any row with sliders refuses it.
    const QStringList parts =
        argument.trimmed().isEmpty() ? QStringList() : argument.split(QLatin1Char(','));
    if (parts.size() != row.sliders.size())
        return refuse(QStringLiteral("%1 takes %2 number(s)")
                          .arg(QLatin1String(row.word))
                          .arg(row.sliders.size()));
    QList<int> values;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const AdjustSlider& slider = row.sliders.at(i);
        bool ok = false;
        // toInt refuses fractions such as 2.5, and the first bad or out-of-range part refuses the
        // whole argument: "10, 0, -5" passes for Adjust RGB, "300" fails for brightness.
        const int value = parts.at(i).trimmed().toInt(&ok);
        if (!ok || value < slider.minimum || value > slider.maximum)
            return refuse(QStringLiteral("%1: each number a whole one from %2 to %3")
                              .arg(QLatin1String(row.word))
                              .arg(slider.minimum)
                              .arg(slider.maximum));
        values << value;
    }
    return values;
}

} // namespace pixmoor
