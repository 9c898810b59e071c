#pragma once
// Files the programs read from their own folder (build/bin, or the install prefix's bin).

#include <QString>

namespace ks {

QString ProgramFolder();                      // with separator
QString ProgramFile(const QString& relative); // a file beside the executables
// "temp/" beside the executables, or $XDG_CACHE_HOME/kelbrin-studio/temp/ when that folder
// is not writable (an install under /usr). Created when missing; with separator.
QString TempFolder();

} // namespace ks
