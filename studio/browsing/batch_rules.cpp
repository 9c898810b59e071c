/*
 * Turns the user's batch choices into a checked plan. SettingsRefusal gives the first reason the
 * settings cannot run. PlanBatch then gives each source a target path or a skip reason, and
 * BatchSummary reports the results. Names come from PatternName, and clashes are settled by
 * FreeName through a taken() test that covers both the disk and the targets already planned in
 * this batch. Effects are limited by batchable to table rows that need no window, selection or
 * typed value.
 */
#include "batch_rules.h"

#include "platform/image/saving.h"
#include "rename_rules.h"
#include "studio/editing/effect_table.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace pixmoor {

bool BatchSettings::renameOnly() const
{
    // No format change, no resize and no effect word; a pattern or an output folder may still be
    // set.
    return format.isEmpty() && resize == BatchResize::Keep && effect.trimmed().isEmpty();
}

QString PatternName(const QString& pattern, const QString& baseName, int counter)
{
    QString name;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('#')) {
            qsizetype run = 0;
            while (i + run < pattern.size() && pattern.at(i + run) == QLatin1Char('#'))
                ++run;
            // A counter past the run's width grows it rather than losing digits.
            name += QStringLiteral("%1").arg(counter, int(run), 10, QLatin1Char('0'));
            i += run;
            continue;
        }
        if (c == QLatin1Char('*'))
            name += baseName;
        else
            name += c;
        ++i;
    }
    return name;
}

QString PatternRefusal(const QString& pattern)
{
    if (pattern.isEmpty())
        return {};
    // The pattern is judged by the one name it makes from "name" and counter 1.
    const QString sample = PatternName(pattern, QStringLiteral("name"), 1);
    const QString why = NameRefusal(sample);
    if (!why.isEmpty())
        return QStringLiteral("The name pattern cannot make file names: %1").arg(why);
    return {};
}

QString FreeName(const QString& folder, const QString& fileName,
                 const std::function<bool(const QString&)>& taken)
{
    const QString first = QDir(folder).filePath(fileName);
    if (!taken(first))
        return first;
    // The counter goes before the extension; a name with no dot past its first character
    // (".hidden", "README") has none.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // For "photo.jpg" the tries are "photo (2).jpg", "photo (3).jpg" and on; for ".hidden" they
    // are ".hidden (2)" and on.
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2; n < 100000; ++n) {
        const QString candidate = QDir(folder).filePath(
            QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), extension));
        if (!taken(candidate))
            return candidate;
    }
    // Every counter up to 99999 is taken: the empty result makes PlanBatch skip the file.
    return {};
}

namespace {

// An effect the batch can run on any picture alone: none that needs a window, a selection
// or a typed value.
bool batchable(const EffectRow& row)
{
    return row.kind == EffectKind::Operation && IsScriptableEffect(row) &&
           row.source != EffectArgs::ClientSize;
}

} // namespace

std::optional<BatchEffect> BatchEffectForWord(const QString& word)
{
    const EffectRow* row = FindEffect(word.trimmed());
    // Unknown words and rows that batchable refuses both give nullopt, which SettingsRefusal turns
    // into its message.
    if (!row || !batchable(*row))
        return std::nullopt;
    // A fresh picture: sharpen, soften and mosaic take their first level.
    return BatchEffect{row->op, EffectArguments(*row, EffectInputs{})};
}

QStringList BatchEffectWords()
{
    QStringList words;
    for (const EffectRow& row : EffectTable()) {
        if (batchable(row))
            words << QString::fromLatin1(row.word);
    }
    return words;
}

QString SettingsRefusal(const BatchSettings& settings)
{
    // The tests run in order and the first reason found is returned, so only one problem is
    // reported at a time.
    if (!settings.format.isEmpty()) {
        if (settings.format == QLatin1String("ief"))
            return QStringLiteral("Protected images need a password each; the batch does not "
                                  "write them. Choose another format.");
        const QString why =
            ks::platform::RefusedFormatMessage(QStringLiteral("image.") + settings.format);
        if (!why.isEmpty())
            return why;
    }
    if (settings.resize == BatchResize::Percent &&
        (settings.percent < 1 || settings.percent > 1000))
        return QStringLiteral("The size must be between 1 and 1000 percent.");
    if (settings.resize == BatchResize::FitWithin &&
        (settings.box.width() < 1 || settings.box.height() < 1))
        return QStringLiteral("Type the width and height to fit the pictures within.");
    if (!settings.effect.trimmed().isEmpty() && !BatchEffectForWord(settings.effect))
        return QStringLiteral("\"%1\" is not an effect the batch can apply.")
            .arg(settings.effect.trimmed());
    if (const QString why = PatternRefusal(settings.pattern); !why.isEmpty())
        return why;
    if (!settings.outputFolder.isEmpty() && !QFileInfo(settings.outputFolder).isDir())
        return QStringLiteral("The folder \"%1\" does not exist.").arg(settings.outputFolder);
    // With nothing to change, a run with neither a pattern nor another folder would only skip
    // every file as already named.
    if (settings.renameOnly() && settings.pattern.isEmpty() && settings.outputFolder.isEmpty())
        return QStringLiteral("Nothing to do: choose a format, a size, an effect, a name pattern "
                              "or another folder.");
    return {};
}

std::vector<BatchItem> PlanBatch(const QStringList& sources, const BatchSettings& settings,
                                 const std::function<bool(const QString&)>& exists)
{
    std::vector<BatchItem> items;
    items.reserve(size_t(sources.size()));
    QSet<QString> planned;
    // Targets planned earlier in this batch count as taken too, so two sources that would get the
    // same name get distinct ones.
    const auto taken = [&](const QString& path) { return planned.contains(path) || exists(path); };
    const bool renameOnly = settings.renameOnly();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        BatchItem item;
        const QFileInfo info(sources[i]);
        item.source = info.absoluteFilePath();
        // Keeping the format keeps each file's own suffix; "photo.png" planned with format "jpg"
        // targets "photo.jpg".
        const QString extension = settings.format.isEmpty() ? info.suffix() : settings.format;
        const QString base = settings.pattern.isEmpty()
                                 ? info.completeBaseName()
                                 : PatternName(settings.pattern, info.completeBaseName(),
                                               settings.counterStart + int(i));
        const QString folder =
            settings.outputFolder.isEmpty() ? info.absolutePath() : settings.outputFolder;
        const QString name = extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
        const QString wanted = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
        // A source missing from the disk is skipped first, before any name is considered.
        if (!exists(item.source)) {
            item.skipReason = QStringLiteral("The file is no longer there.");
        } else if (!renameOnly && settings.format.isEmpty() &&
                   !ks::platform::RefusedFormatMessage(item.source).isEmpty()) {
            item.skipReason = QStringLiteral("Its format (%1) cannot be written; choose a format "
                                             "to convert it to.")
                                  .arg(extension.toUpper());
        } else if (wanted == item.source && renameOnly) {
            item.skipReason = QStringLiteral("It already has that name.");
        } else if (wanted == item.source && settings.replaceOriginals) {
            item.target = wanted;
            item.replacesSource = true;
        } else {
            item.target = FreeName(folder, name, taken);
            item.renamed = item.target != wanted;
            if (item.target.isEmpty())
                item.skipReason = QStringLiteral("No free name was found for it.");
        }
        if (!item.target.isEmpty())
            planned.insert(item.target);
        items.push_back(std::move(item));
    }
    return items;
}

QString BatchSummary(const std::vector<BatchItemResult>& results)
{
    int done = 0;
    int failed = 0;
    int skipped = 0;
    int cancelled = 0;
    QStringList lines;
    for (const BatchItemResult& result : results) {
        // Done and Cancelled are only counted; Failed and Skipped also add a line naming the file
        // and its reason.
        switch (result.outcome) {
        case BatchOutcome::Done:
            ++done;
            continue;
        case BatchOutcome::Failed:
            ++failed;
            break;
        case BatchOutcome::Skipped:
            ++skipped;
            break;
        case BatchOutcome::Cancelled:
            ++cancelled;
            continue; // one count says it; a line each would only repeat it
        }
        lines << QStringLiteral("%1: %2").arg(QFileInfo(result.source).fileName(), result.reason);
    }
    // The done count is always shown, even at zero, as "0 files done"; the other counts appear
    // only when they are not zero.
    QStringList counts{done == 1 ? QStringLiteral("1 file done")
                                 : QStringLiteral("%1 files done").arg(done)};
    if (failed > 0)
        counts << QStringLiteral("%1 failed").arg(failed);
    if (skipped > 0)
        counts << QStringLiteral("%1 skipped").arg(skipped);
    if (cancelled > 0)
        counts << QStringLiteral("%1 cancelled").arg(cancelled);
    QString text = counts.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!lines.isEmpty())
        text += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    return text;
}

} // namespace pixmoor
