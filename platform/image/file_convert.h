#pragma once
// One picture file made into another: read, shrunk (while decoding, for the formats libvips
// can shrink on load), an effect applied, written with the source's metadata in the format
// the target's extension names. The target is never written over unless it is the source
// itself and the caller allows it; a failure leaves no file behind. Runs on any thread.

#include "effects/image_op.h"
#include "saving.h"

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace ks::platform {

struct EffectProgress;

struct ConvertRequest {
    QString source;
    QString target;   // its extension chooses the encoder
    double scale = 0; // of each side; 0 with no box keeps the size
    QSize box;        // fit within, never enlarging (used when scale is 0)
    std::optional<ImageOp> effect;
    QList<double> effectArgs;
    bool replaceSource = false; // target is source and may replace it
    SaveOptions options;        // its metadata is taken from the source
};

struct ConvertResult {
    bool ok = false;
    QString error; // a sentence for the user
    QSize size;    // of the picture written
};

// The size a picture of this (upright) size gets: scaled, fitted in the box, or unchanged.
QSize ConvertedSize(const QSize& full, double scale, const QSize& box);

ConvertResult ConvertImageFile(const ConvertRequest& request, EffectProgress* progress = nullptr);

// Moves (or copies) a file to a name that must not exist yet. False with a reason when the
// name is taken or the file system refuses; the source is then unchanged.
bool MoveWithoutReplacing(const QString& from, const QString& to, QString* error);
bool CopyWithoutReplacing(const QString& from, const QString& to, QString* error);

} // namespace ks::platform
