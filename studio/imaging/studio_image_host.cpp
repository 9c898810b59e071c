/*
 * Answers the image windows' requests by forwarding each one to Studio and its parts. The calls
 * that reach the main window, the arranger or the task bar first check StudioLoaded. In quick view
 * they then do nothing, or return null or an empty rect, instead of loading the studio.
 * windowLoaded, refreshWindowList, keyCommand, and the start, close and end calls forward without
 * that check.
 */
#include "studio_image_host.h"

#include "studio/shell/command_interpreter.h"
#include "studio/shell/frm_main.h"
#include "studio/shell/keyboard_map.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/window_arranger.h"
#include "studio/shell/window_registry.h"

namespace pixmoor {

QWidget* StudioImageHost::mainWindow()
{
    // In quick view there is no main window, and asking for one would load it.
    return m_studio.state().StudioLoaded ? m_studio.mainWindow() : nullptr;
}

QRect StudioImageHost::imageWindowRect()
{
    // An empty QRect stands for "no image area" while the studio is not loaded.
    return m_studio.state().StudioLoaded ? m_studio.arranger().imageAreaPixels() : QRect();
}

void StudioImageHost::windowLoaded(QWidget& window)
{
    m_studio.windowRegistry().add(&window);
    // Image windows throttle their keys before the keyboard map sees them; the full-screen
    // surface hands its keys over itself.
    WindowRegistry::excludeFromKeyPreview(&window);
}

void StudioImageHost::refreshTaskBar()
{
    if (m_studio.state().StudioLoaded)
        m_studio.toolWindows().RefreshTaskBar();
}

void StudioImageHost::refreshWindowList(const QWidget* except)
{
    m_studio.toolWindows().RefreshWindowList(except);
}

void StudioImageHost::keyCommand(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt's key and modifiers are translated into the keyboard map's virtual key and shift state.
    // KeyToCommand then looks up a word and feeds the typed-command buffer.
    m_studio.interpreter().KeyToCommand(VirtualKeyFromQt(qtKey, modifiers),
                                        ShiftStateFromQt(modifiers));
}

void StudioImageHost::runBusy(const QString& text)
{
    // The busy animation lives on the main window, so quick view shows none.
    if (m_studio.state().StudioLoaded)
        m_studio.mainWindow()->RunAni2(text);
}

void StudioImageHost::stopBusy()
{
    if (m_studio.state().StudioLoaded)
        m_studio.mainWindow()->StopAni2();
}

void StudioImageHost::startStudio()
{
    m_studio.StartStudio();
}

void StudioImageHost::closeAllImageWindows()
{
    m_studio.CloseAllImageWindows();
}

bool StudioImageHost::closingAllImages()
{
    return m_studio.closingAllImages();
}

void StudioImageHost::endQuickView()
{
    // Ending quick view ends the whole process through Studio's endProcess.
    m_studio.endProcess();
}

bool StudioImageHost::fileViewerOpen()
{
    // Both view queries read StudioState flags directly, so answering them loads nothing.
    return m_studio.state().FileViewerOpen;
}

bool StudioImageHost::thumbnailViewOpen()
{
    return m_studio.state().ThumbnailViewOpen;
}

} // namespace pixmoor
