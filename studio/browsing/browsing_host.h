#pragma once
// What the browsing windows (file viewer, explorer, thumbnail views and their cells) ask of
// the rest of the studio, and of each other. The studio implements it; every call has a
// harmless default, so the windows run on their own in tests and benchmarks.

#include "studio/studio_export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace pixmoor {

class PIXMOOR_EXPORT BrowsingHost {
public:
    virtual ~BrowsingHost() = default;

    // ---- images ----
    // The image open routing; row and count (rows from 1) go into the image window's caption.
    virtual void openImage(const QString& /*path*/, bool /*newWindow*/, int /*row*/, int /*count*/)
    {
    }
    // The pictures next to the one opened, nearest first, to be decoded ahead; an empty list
    // with a new folder drops what was decoded for the last.
    virtual void prefetchImages(const QString& /*folder*/, const QStringList& /*paths*/) {}
    // True when the image window would show path at once, from a decode made ahead.
    virtual bool decodedAhead(const QString& /*path*/) { return false; }
    // The full-screen slide show: the image window the slides open in goes full screen (once
    // it is, nothing changes); Esc there ends the show.
    virtual void slideShowFullScreen() {}
    // "&Capture Window": a new image window holding a picture of the viewport.
    virtual void captureIntoImageWindow(QWidget* /*viewport*/) {}

    // ---- the shell ----
    virtual void runWord(const QString& /*word*/) {}
    // The skinned message box: the index of the pressed button, -1 when none was shown.
    virtual int showMessage(const QString& /*text*/, const QString& /*buttons*/) { return -1; }
    // The main window's busy animation: a hint starts it, an empty text stops it.
    virtual void busy(const QString& /*hint*/) {}
    virtual bool splashVisible() { return false; }
    // The folder-browse dialog over a window, starting at a folder; empty when cancelled.
    virtual QString browseFolder(QWidget* over, const QString& start);

    // ---- other programs ----
    // The audio list's song to the player.
    virtual void sendAudioFile(const QString& /*path*/) {}
    virtual void openInTextPad(const QString& /*path*/) {}
    virtual void openWithPlatform(const QString& /*path*/) {}

    // ---- between the browsing windows ----
    // File viewer: the focused list's folder, for an open explorer to follow.
    virtual void followFolder(const QString& /*folder*/) {}
    // File viewer: after every fill of the image list, with its row count.
    virtual void imageListFilled(int /*rows*/) {}
    // Thumbnail views: the file viewer's image list, its row count and a row's full path.
    virtual int imageRowCount() { return 0; }
    virtual QString imageFileForRow(int /*row*/) { return {}; }
    // Thumbnail views: a clone was made, for the studio to close on exit.
    virtual void thumbnailCloned(QWidget* /*clone*/) {}
    // Thumbnail cells: a file was renamed, copied, moved or deleted; the lists read the folder
    // again.
    virtual void filesChanged() { runWord(QStringLiteral("rfile")); }
    // Explorer: a folder was chosen in the tree; the window became active; whether the image
    // list is the file viewer's active list (only then is a chosen folder the image folder).
    virtual void folderChosen(const QString& /*folder*/) {}
    virtual void explorerActivated() {}
    virtual bool imageListActive() { return true; }

    // The host of windows that were given none.
    static BrowsingHost& none();
};

} // namespace pixmoor
