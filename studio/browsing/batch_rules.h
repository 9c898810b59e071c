#pragma once
// The batch work on chosen files, as plain rules: what the user asked for, the name pattern
// with its counter, and the plan of outputs with every name clash settled before anything
// runs. A clash is never settled by writing over a file: the new file takes the next free
// "name (2).ext", as a file manager names a copy. Only the original itself may be replaced,
// and only when the user asked for that.

#include "platform/image/effects/image_op.h"
#include "studio/studio_export.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace pixmoor {

enum class BatchResize { Keep, Percent, FitWithin };

struct BatchSettings {
    QString format; // lower-case extension to write; empty keeps each file's own
    BatchResize resize = BatchResize::Keep;
    double percent = 50;
    QSize box;      // for FitWithin
    QString effect; // an effect word; empty for none
    // Empty keeps the names. "#" runs are the counter padded to their length, "*" the
    // original name: "holiday-###" gives holiday-001, holiday-002...
    QString pattern;
    int counterStart = 1;
    QString outputFolder; // empty: beside each original
    bool replaceOriginals = false;
    int jpegQuality = 90;

    // Nothing changes the pixels or the format: the files are only renamed (or copied to
    // the output folder).
    bool renameOnly() const;
};

// The name a pattern gives one file (without extension); the pattern as it is when it has no
// "#" or "*".
PIXMOOR_EXPORT QString PatternName(const QString& pattern, const QString& baseName, int counter);
// Why the pattern cannot name files; empty when it can.
PIXMOOR_EXPORT QString PatternRefusal(const QString& pattern);

// "name.ext", then "name (2).ext", "name (3).ext"...: the first that taken() does not claim.
PIXMOOR_EXPORT QString FreeName(const QString& folder, const QString& fileName,
                                const std::function<bool(const QString& path)>& taken);

// An effect word the batch can run on any picture: its operation and numbers.
struct BatchEffect {
    ks::platform::ImageOp op;
    QList<double> args;
};
PIXMOOR_EXPORT std::optional<BatchEffect> BatchEffectForWord(const QString& word);
// The words offered, in the effects menu's order.
PIXMOOR_EXPORT QStringList BatchEffectWords();

// Why the settings cannot run; empty when they can.
PIXMOOR_EXPORT QString SettingsRefusal(const BatchSettings& settings);

struct BatchItem {
    QString source;
    QString target;     // empty when the file is skipped
    QString skipReason; // why it is skipped
    bool replacesSource = false;
    bool renamed = false; // the target took a free name instead of the one asked for
};

// One item per source, in order. exists() says whether a path is taken on the disk now.
PIXMOOR_EXPORT std::vector<BatchItem>
PlanBatch(const QStringList& sources, const BatchSettings& settings,
          const std::function<bool(const QString& path)>& exists);

// What happened to one item once it ran.
enum class BatchOutcome { Done, Failed, Skipped, Cancelled };
struct BatchItemResult {
    QString source;
    QString target;
    BatchOutcome outcome = BatchOutcome::Cancelled;
    QString reason;
};

// "12 files written, 1 failed, 2 cancelled." and then one line per file that was not done.
PIXMOOR_EXPORT QString BatchSummary(const std::vector<BatchItemResult>& results);

} // namespace pixmoor
