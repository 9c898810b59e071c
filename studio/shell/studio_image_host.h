/*
 * Two adapters let the image windows and the editing code reach the shell. StudioImageHost
 * implements ImageWindowHost and StudioEditingHost implements EditingHost. Each holds only
 * references to the services it forwards to and owns none of them, so every service passed in must
 * outlive its host. StudioEditingHost gets its image window set later through setImageWindows;
 * until then its requests that need the set do nothing or return null.
 */
#pragma once
// The shell's side of the image windows and of the editing: what they ask of the studio,
// answered by the shell's services.

#include "studio/editing/editing_host.h"
#include "studio/imaging/image_window_host.h"

namespace pixmoor {

class CommandInterpreter;
class ImageAdjust;
class ImageEffects;
class ImageGeometry;
class ImageMerge;
class ImageWindowSet;
class StudioDoor;
class ToolWindows;
class WindowArranger;
struct ShellTargets;
struct StudioState;

// Its answers that involve the main window depend on StudioState::StudioLoaded as read at the time
// of each call, not at construction.
class StudioImageHost : public ImageWindowHost {
public:
    // All ten services are stored by reference and nothing else is done, so the order in which the
    // shell builds them only matters for their lifetimes.
    StudioImageHost(StudioState& state, StudioDoor& door, ToolWindows& tools,
                    WindowArranger& arranger, CommandInterpreter& interpreter,
                    ShellTargets& targets, ImageEffects& effects, ImageGeometry& geometry,
                    ImageAdjust& adjust, ImageMerge& merge)
        : m_state(state), m_door(door), m_tools(tools), m_arranger(arranger),
          m_interpreter(interpreter), m_targets(targets), m_effects(effects), m_geometry(geometry),
          m_adjust(adjust), m_merge(merge)
    {
    }

    void openImage(const QString& path, bool newWindow) override;
    void openImageFiles(const QStringList& paths) override;
    QWidget* mainWindow() override;
    QRect imageWindowRect() override;
    void windowLoaded(QWidget& window) override;
    void refreshTaskBar() override;
    void keyCommand(int qtKey, Qt::KeyboardModifiers modifiers) override;
    void runBusy(const QString& text) override;
    void stopBusy() override;
    void startStudio() override;
    void closeAllImageWindows() override;
    bool closingAllImages() override;
    void endQuickView() override;
    bool fileViewerOpen() override;
    void stopSlideShow() override;
    void rereadFileViewerFolder() override;
    void buildEffectsMenu(frmImage& window, QMenu* menu) override;
    void buildSizeMenu(frmImage& window, QMenu* menu) override;
    void buildAdjustMenu(frmImage& window, QMenu* menu) override;
    void applyEffect(frmImage& window, const QString& word) override;
    void openMerge(frmImage& window) override;
    bool mergeOpen() override;
    void unloadMerge() override;
    void mergeTakeFile(const QString& path) override;
    void mergeTakePicture(const QImage& picture) override;

private:
    StudioState& m_state;
    StudioDoor& m_door;
    ToolWindows& m_tools;
    WindowArranger& m_arranger;
    CommandInterpreter& m_interpreter;
    ShellTargets& m_targets;
    ImageEffects& m_effects;
    ImageGeometry& m_geometry;
    ImageAdjust& m_adjust;
    ImageMerge& m_merge;
};

class StudioEditingHost : public EditingHost {
public:
    // Takes only the state, the door and the interpreter; the window set arrives separately.
    StudioEditingHost(StudioState& state, StudioDoor& door, CommandInterpreter& interpreter)
        : m_state(state), m_door(door), m_interpreter(interpreter)
    {
    }
    // The image windows are made after the editing that works on them.
    void setImageWindows(ImageWindowSet& windows) { m_windows = &windows; }

    void runBusy(const QString& text) override;
    void stopBusy() override;
    void refreshWindowList() override;
    QWidget* mainWindow() override;
    void keyCommand(int qtKey, Qt::KeyboardModifiers modifiers) override;
    frmImage* newImageWindow() override;

private:
    StudioState& m_state;
    StudioDoor& m_door;
    CommandInterpreter& m_interpreter;
    // Stays null until setImageWindows, and refreshWindowList and newImageWindow check it before
    // use.
    ImageWindowSet* m_windows = nullptr;
};

} // namespace pixmoor
