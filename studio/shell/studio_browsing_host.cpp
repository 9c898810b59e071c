/*
 * Answers the browsing windows' requests by passing each on to the image-window set, the shell
 * targets, the tool windows or the sibling programs, adding only small checks of its own. Most
 * methods are a single forward. The rest first look up the loaded file viewer or explorer, or a
 * shell target, and when that is absent they do nothing or return 0, an empty string, -1 or true.
 */
#include "studio_browsing_host.h"

#include "frm_splash.h"
#include "shell_targets.h"
#include "siblings/sibling_programs.h"
#include "studio/browsing/frm_explorer_view.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_rules.h"
#include "studio/imaging/image_window_set.h"
#include "studio/studio_state.h"
#include "tool_windows.h"

namespace pixmoor {

void StudioBrowsingHost::openImage(const QString& path, bool newWindow, int row, int count)
{
    OpenImage(m_imageWindows, path, newWindow, row, count);
}

void StudioBrowsingHost::prefetchImages(const QString& folder, const QStringList& paths)
{
    PrefetchImages(m_imageWindows, folder, paths);
}

bool StudioBrowsingHost::decodedAhead(const QString& path)
{
    return DecodedAhead(m_imageWindows, path);
}

void StudioBrowsingHost::slideShowFullScreen()
{
    // The slide just opened made its window the one the routing reaches.
    frmImage* window = m_imageWindows.at(m_imageWindows.FindDefaultWindow());
    // Goes full screen only once: a window already in slide-show full screen is left as it is, and
    // no default window means nothing happens.
    if (window && !window->slideShowFull())
        window->EnterSlideShowFull();
}

// The user's newest image window is left open: it may hold unsaved work.
void StudioBrowsingHost::captureIntoImageWindow(QWidget* viewport)
{
    frmImage* window = m_imageWindows.create();
    if (!window)
        return;
    // The capture becomes a new untitled window whose Tag is its numbered untitled caption, copied
    // into the caption. The task bar and window list are then refreshed so it appears in both.
    m_state.NewestImageWindow = window;
    window->ImagX()->capture(viewport);
    window->setTag(UntitledCaption(window->windowNumber()));
    window->setCaption(window->tag());
    window->RefreshFull();
    window->show();
    m_imageHost.refreshTaskBar();
    m_imageWindows.RefreshWindowList(0);
}

void StudioBrowsingHost::runWord(const QString& word)
{
    m_runWord(word);
}

int StudioBrowsingHost::showMessage(const QString& text, const QString& buttons)
{
    // -1 is the answer when no message target is installed.
    return m_targets.ShowMessage ? m_targets.ShowMessage(text, buttons) : -1;
}

void StudioBrowsingHost::busy(const QString& hint)
{
    // An empty hint stops the busy state; any other text starts it with that hint.
    if (hint.isEmpty())
        m_imageHost.stopBusy();
    else
        m_imageHost.runBusy(hint);
}

bool StudioBrowsingHost::splashVisible()
{
    return m_splash && m_splash->isVisible();
}

void StudioBrowsingHost::sendAudioFile(const QString& path)
{
    // Targets may be unset, so each is checked before it is called.
    if (m_targets.SendAudioFile)
        m_targets.SendAudioFile(path);
}

void StudioBrowsingHost::openInTextPad(const QString& path)
{
    if (m_targets.OpenInTextPad)
        m_targets.OpenInTextPad(path);
}

void StudioBrowsingHost::openWithPlatform(const QString& path)
{
    SiblingPrograms::OpenWithPlatform(path);
}

void StudioBrowsingHost::followFolder(const QString& folder)
{
    frmExplorerView* explorer = m_tools.loadedExplorer();
    // The explorer follows only while the state marks it open; a loaded but closed explorer stays
    // where it was.
    if (explorer && m_state.ExplorerOpen)
        explorer->FollowFolder(folder);
}

void StudioBrowsingHost::imageListFilled(int rows)
{
    for (frmThumbnail* view : m_tools.thumbnailWindows())
        view->RefreshTabs(rows);
}

int StudioBrowsingHost::imageRowCount()
{
    frmFileView* viewer = m_tools.loadedFileViewer();
    return viewer ? viewer->imageList()->rowCount() : 0;
}

QString StudioBrowsingHost::imageFileForRow(int row)
{
    frmFileView* viewer = m_tools.loadedFileViewer();
    return viewer ? viewer->FileNameForRow(row) : QString();
}

void StudioBrowsingHost::thumbnailCloned(QWidget* clone)
{
    m_tools.addThumbnailClone(static_cast<frmThumbnail*>(clone));
}

void StudioBrowsingHost::folderChosen(const QString& folder)
{
    // Acts only while FileViewerOpen is set; otherwise the chosen folder is ignored.
    if (m_state.FileViewerOpen)
        m_tools.fileViewer()->OpenDirPath(folder);
}

void StudioBrowsingHost::explorerActivated()
{
    // Points a loaded viewer back at its own image folder.
    if (frmFileView* viewer = m_tools.loadedFileViewer())
        viewer->OpenDirPath(viewer->imageFolder());
}

bool StudioBrowsingHost::imageListActive()
{
    frmFileView* viewer = m_tools.loadedFileViewer();
    // With no file viewer loaded the image list counts as active; otherwise it is active whenever
    // the audio list is not.
    return !viewer || !viewer->audioListActive();
}

} // namespace pixmoor
