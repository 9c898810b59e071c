#pragma once
// Inkmoor's program-wide values, owned by main() and handed to its windows.

#include "textpad/page_formatter.h"

#include <QString>

namespace ink {

struct TextpadState {
    QString versionSuffix; // " - v1.0.1"
    QString startFile;     // the path given on the command line
    int skinNumber = 6;
    Margins margins;              // inches, 1 each at start
    bool printAfterClose = false; // set by the Print buttons of the preview and margins windows
};

// " - v" major "." minor "." revision, from the build's version.
QString MakeVersionSuffix(const QString& version);

} // namespace ink
