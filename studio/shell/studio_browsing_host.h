/*
 * StudioBrowsingHost keeps references to the studio's state, tool windows, targets and image
 * windows and owns none of them, so they must outlive it. The splash is held as a reference to the
 * studio's own QPointer, so splashVisible() sees a splash made after construction, and a splash
 * that has been deleted reads as null.
 */
#pragma once
// The shell's side of the browsing windows: what they ask of the studio, answered by the
// image windows, the shell's services and the other tool windows.

#include "studio/browsing/browsing_host.h"

#include <QPointer>
#include <functional>

namespace pixmoor {

class ImageWindowHost;
class ImageWindowSet;
class ToolWindows;
class frmSplash;
struct ShellTargets;
struct StudioState;

class StudioBrowsingHost : public BrowsingHost {
public:
    StudioBrowsingHost(StudioState& state, ToolWindows& tools, ShellTargets& targets,
                       ImageWindowHost& imageHost, ImageWindowSet& imageWindows,
                       std::function<void(const QString&)> runWord,
                       const QPointer<frmSplash>& splash)
        : m_state(state), m_tools(tools), m_targets(targets), m_imageHost(imageHost),
          m_imageWindows(imageWindows), m_runWord(std::move(runWord)), m_splash(splash)
    {
    }

    void openImage(const QString& path, bool newWindow, int row, int count) override;
    void prefetchImages(const QString& folder, const QStringList& paths) override;
    bool decodedAhead(const QString& path) override;
    void slideShowFullScreen() override;
    void captureIntoImageWindow(QWidget* viewport) override;
    void runWord(const QString& word) override;
    int showMessage(const QString& text, const QString& buttons) override;
    void busy(const QString& hint) override;
    bool splashVisible() override;
    void sendAudioFile(const QString& path) override;
    void openInTextPad(const QString& path) override;
    void openWithPlatform(const QString& path) override;
    void followFolder(const QString& folder) override;
    void imageListFilled(int rows) override;
    int imageRowCount() override;
    QString imageFileForRow(int row) override;
    void thumbnailCloned(QWidget* clone) override;
    void folderChosen(const QString& folder) override;
    void explorerActivated() override;
    bool imageListActive() override;

private:
    StudioState& m_state;
    ToolWindows& m_tools;
    ShellTargets& m_targets;
    ImageWindowHost& m_imageHost;
    ImageWindowSet& m_imageWindows;
    // Runs a command word; the studio passes one that hands the word to its interpreter's
    // ExecuteCommand.
    std::function<void(const QString&)> m_runWord;
    const QPointer<frmSplash>& m_splash;
};

} // namespace pixmoor
