#pragma once
// The rules of saving and printing an image window, as plain functions: the save dialog's
// file types, the extension that picks the format, and the place of the image on a page.

#include <QRect>
#include <QString>
#include <QStringList>

namespace pixmoor {

// The save dialog's file-type list: twenty-four "label|patterns|" entries joined. Formats whose
// encoder is missing stay listed; saving one is refused with a message naming it.
QString SaveFilterText();
// The same list in the form Qt's file dialog takes: "label (pattern pattern)" per entry.
QStringList QtFilters(const QString& filterText);
// An open dialog's list in the same form: every picture the decoders read, then all files.
QString OpenFilterText();

// The extension of a chosen name: the characters after the last "." among its last five
// characters; none for a name shorter than six characters.
QString SaveExtension(const QString& name);
// A protected save: the extension is "ief" in any letter case.
bool IsProtectedSaveName(const QString& name);
// The name a protected save writes: the same name with ".ief" in lower case.
QString ProtectedSaveName(const QString& name);

// Usable page in twips: 8 by 10.5 inches.
inline constexpr int kPageWidthTwips = 11520;
inline constexpr int kPageHeightTwips = 15120;
// Where an image of width x height twips goes on the page: its own size when it fits, else
// scaled down by the side that overshoots more, centred.
QRect PrintRect(int width, int height);

// The caption and Tag after a save: taken from the name written when the window was
// changed or untitled, else left to the window's image-changed handling.
bool SaveRenamesWindow(const QString& caption, const QString& tag);

} // namespace pixmoor
