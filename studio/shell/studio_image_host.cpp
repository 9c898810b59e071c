/*
 * Implements the two shell hosts by forwarding each request to a service held by reference: the
 * door, tool windows, arranger, interpreter, targets and the editing objects. Requests that would
 * touch the main window are guarded by StudioState::StudioLoaded. In quick view the busy animation
 * and task-bar refresh do nothing, mainWindow gives null and the image area is empty. Keys from
 * both hosts go through one helper that converts a Qt key and modifiers before the command
 * interpreter sees them. The file-viewer requests act only on a viewer that already exists.
 */
#include "studio_image_host.h"

#include "command_interpreter.h"
#include "frm_main.h"
#include "key_preview.h"
#include "keyboard_map.h"
#include "shell_targets.h"
#include "studio/editing/image_adjust.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_geometry.h"
#include "studio/editing/image_merge.h"
#include "studio/imaging/image_window_set.h"
#include "studio/studio_state.h"
#include "studio_door.h"
#include "tool_windows.h"
#include "window_arranger.h"

namespace pixmoor {
namespace {

// In quick view there is no main window, and asking for one would load it.
QWidget* loadedMainWindow(const StudioState& state, StudioDoor& door)
{
    return state.StudioLoaded ? door.mainWindow() : nullptr;
}

// Starts the main window's busy animation with the text; in quick view nothing happens, so showing
// it never loads a main window.
void runBusyOf(const StudioState& state, StudioDoor& door, const QString& text)
{
    if (state.StudioLoaded)
        door.mainWindow()->RunAni2(text);
}

void stopBusyOf(const StudioState& state, StudioDoor& door)
{
    if (state.StudioLoaded)
        door.mainWindow()->StopAni2();
}

// The virtual key is derived from both the key and the modifiers, the same conversion the window
// registry's key preview applies, so a key typed in an image window and one typed elsewhere reach
// the interpreter as the same code.
void keyToCommand(CommandInterpreter& interpreter, int qtKey, Qt::KeyboardModifiers modifiers)
{
    interpreter.KeyToCommand(VirtualKeyFromQt(qtKey, modifiers), ShiftStateFromQt(modifiers));
}

} // namespace

QWidget* StudioImageHost::mainWindow()
{
    return loadedMainWindow(m_state, m_door);
}

QRect StudioImageHost::imageWindowRect()
{
    // The rectangle is the arranger's last computed image area, converted at the current dpi, so
    // it is only as up to date as the last arrangement; quick view gets an empty rectangle.
    return m_state.StudioLoaded ? m_arranger.imageAreaPixels() : QRect();
}

void StudioImageHost::openImage(const QString& path, bool newWindow)
{
    // An unset target makes the request do nothing rather than fail.
    if (m_targets.OpenImage)
        m_targets.OpenImage(path, newWindow);
}

void StudioImageHost::openImageFiles(const QStringList& paths)
{
    if (m_targets.OpenImageFiles)
        m_targets.OpenImageFiles(paths);
}

void StudioImageHost::windowLoaded(QWidget& window)
{
    // Image windows throttle their keys before the keyboard map sees them; the full-screen
    // surface hands its keys over itself.
    KeyPreview::excludeFromKeyPreview(&window);
}

void StudioImageHost::refreshTaskBar()
{
    // ToolWindows::RefreshTaskBar further requires the task bar to be open and loaded.
    if (m_state.StudioLoaded)
        m_tools.RefreshTaskBar();
}

void StudioImageHost::keyCommand(int qtKey, Qt::KeyboardModifiers modifiers)
{
    keyToCommand(m_interpreter, qtKey, modifiers);
}

void StudioImageHost::runBusy(const QString& text)
{
    runBusyOf(m_state, m_door, text);
}

void StudioImageHost::stopBusy()
{
    stopBusyOf(m_state, m_door);
}

void StudioImageHost::startStudio()
{
    m_door.StartStudio();
}

void StudioImageHost::closeAllImageWindows()
{
    m_door.CloseAllImageWindows();
}

bool StudioImageHost::closingAllImages()
{
    return m_door.closingAllImages();
}

void StudioImageHost::endQuickView()
{
    m_door.endProcess();
}

bool StudioImageHost::fileViewerOpen()
{
    // Reports the StudioState flag rather than asking ToolWindows whether a viewer object exists.
    return m_state.FileViewerOpen;
}

void StudioImageHost::stopSlideShow()
{
    // loadedWindow gives null when no viewer exists, so no slideshow is stopped and no viewer is
    // made; the static_cast relies on the FileViewer kind holding a frmFileView.
    if (auto* viewer = static_cast<frmFileView*>(m_tools.loadedWindow(ToolKind::FileViewer)))
        viewer->StopPlayFor();
}

void StudioImageHost::rereadFileViewerFolder()
{
    // A viewer not made yet has no folder to read; asking for one would make it.
    if (auto* viewer = static_cast<frmFileView*>(m_tools.loadedWindow(ToolKind::FileViewer)))
        viewer->RefreshList();
}

void StudioImageHost::buildEffectsMenu(frmImage& window, QMenu* menu)
{
    m_effects.buildEffectsMenu(window, menu);
}

void StudioImageHost::buildSizeMenu(frmImage& window, QMenu* menu)
{
    m_geometry.buildMenu(window, menu);
}

void StudioImageHost::buildAdjustMenu(frmImage& window, QMenu* menu)
{
    m_adjust.buildMenu(window, menu);
}

void StudioImageHost::applyEffect(frmImage& window, const QString& word)
{
    m_effects.ApplyEffect(window, word);
}

void StudioImageHost::openMerge(frmImage& window)
{
    // Through the window's effect routine, which also marks the image at once.
    m_effects.applyWord(window, QStringLiteral("merge"));
}

bool StudioImageHost::mergeOpen()
{
    return m_merge.isOpen();
}

void StudioImageHost::unloadMerge()
{
    m_merge.unload();
}

void StudioImageHost::mergeTakeFile(const QString& path)
{
    m_merge.takeFile(path);
}

void StudioImageHost::mergeTakePicture(const QImage& picture)
{
    m_merge.takePicture(picture);
}

void StudioEditingHost::runBusy(const QString& text)
{
    runBusyOf(m_state, m_door, text);
}

void StudioEditingHost::stopBusy()
{
    stopBusyOf(m_state, m_door);
}

void StudioEditingHost::refreshWindowList()
{
    // m_windows is null until setImageWindows has been called, and the request is dropped until
    // then.
    if (m_windows)
        m_windows->RefreshWindowList(0);
}

QWidget* StudioEditingHost::mainWindow()
{
    return loadedMainWindow(m_state, m_door);
}

void StudioEditingHost::keyCommand(int qtKey, Qt::KeyboardModifiers modifiers)
{
    keyToCommand(m_interpreter, qtKey, modifiers);
}

frmImage* StudioEditingHost::newImageWindow()
{
    // Null before setImageWindows, so callers must allow for getting no window.
    return m_windows ? m_windows->create() : nullptr;
}

} // namespace pixmoor
