#pragma once
// Where the programs find their executables and their read-only data, and where they write.

#include <QString>

namespace ks {

QString ProgramFolder(); // the running executable's folder, with separator
// A data file or folder (Skins/, Documents/Readme.txt, ...) for the programs in programFolder:
// beside them when it is there (the build tree), else in ../share/kelbrin-studio/ from them
// when it is there (an install, wherever its prefix was moved), else the path beside them.
QString DataFile(const QString& programFolder, const QString& relative);
QString ProgramFile(const QString& relative); // DataFile for the running program
// True when the running program's data lives in share/ rather than beside it.
bool RunningInstalled();
// "temp/" beside the executables in the build tree; $XDG_CACHE_HOME/kelbrin-studio/temp/ when
// installed (nothing is written under an install prefix) or when the folder is not writable.
// Created when missing; with separator.
QString TempFolder();

} // namespace ks
