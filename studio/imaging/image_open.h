#pragma once
// Image open routing: every request to show an image file in the studio decides here
// between the receiving window, a new window and the merge window.

#include <QList>
#include <QString>
#include <QStringList>

namespace pixmoor {

class ImageWindowSet;

enum class OpenRoute {
    MergeBox,      // the merge window takes the path as its second image
    Nothing,       // shutting down
    NewUntitled,   // an empty path: a new "Untitled" window
    NewWindow,     // a new window loads the file
    DefaultWindow, // the receiving window loads the file
};

struct OpenRouteInput {
    bool defaultFound = false;  // a window carries DefaultImageCaption
    bool targetMerging = false; // that window is the target of a running merge
    bool mergePicking = false;
    bool shuttingDown = false;
    bool pathEmpty = false;
    bool newWindow = false;
    bool openInNewWindow = false;
};
struct OpenRouteDecision {
    OpenRoute route = OpenRoute::Nothing;
    bool openInNewWindow = false; // the flag's value after the decision
};
OpenRouteDecision DecideOpenRoute(const OpenRouteInput& input);

// Opens path (may be empty) as the routing decides. newWindow is the caller's flag;
// position and count (0 without a list) go into the caption as " (3 of 12)".
void OpenImage(ImageWindowSet& windows, const QString& path, bool& newWindow, int position,
               int count);

// Opens files the user chose or dropped, in order, through the routing. The first goes where
// the routing sends it, unless that window holds a changed picture, which it would replace:
// then it gets a new window, as does every further file.
void OpenImageFiles(ImageWindowSet& windows, const QStringList& paths);

// Decodes the neighbours of the image just opened (nearest first) ahead, for the window the
// next open will reach, so that stepping to one shows it at once. folder is the list's own:
// another one drops what was decoded for the last. Nothing is decoded ahead for a window
// that shows the whole image or for a new window, whose size is not known yet.
void PrefetchImages(ImageWindowSet& windows, const QString& folder, const QStringList& paths);
// True when opening path now would show a decode made ahead.
bool DecodedAhead(ImageWindowSet& windows, const QString& path);

} // namespace pixmoor
