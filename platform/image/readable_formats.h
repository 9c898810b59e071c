#pragma once
// The file patterns of every picture the decoders read, in one list: the file viewer, its
// filter menu, the thumbnails, the slide show, Find Files, the open dialog and stepping
// through a folder all take it from here, so a format the decoders learn shows everywhere.

#include <QString>
#include <QStringList>

namespace ks::platform {

// The studio's own 23 patterns ("*.jpg" ... "*.ico", in menu order), then the newer formats
// ("*.webp", "*.avif", "*.heic", "*.heif", "*.jxl") that Qt's image plugins or the installed
// libvips read. Worked out once per process.
QStringList ReadableImagePatterns();
// The newer formats alone, as they follow the 23 in ReadableImagePatterns.
QStringList ModernImagePatterns();
// Whether a format (its extension, lower case) is read by a Qt image plugin or by a libvips
// loader claiming that suffix.
bool DecodersRead(const QString& extension);
// "*.ext" patterns; letter case does not count, as on the desktop's dialogs.
bool MatchesImagePattern(const QString& name, const QStringList& patterns);
// The names of the folder's files that one of the readable patterns matches, in natural
// order (ks::platform::SortNaturally). One read of the folder; safe on any thread.
QStringList ImageFolderNames(const QString& folder);

} // namespace ks::platform
