#pragma once
// The studio's side of the image windows: what they ask of the shell, answered by Studio.

#include "image_window_host.h"

namespace pixmoor {

class Studio;

class StudioImageHost : public ImageWindowHost {
public:
    explicit StudioImageHost(Studio& studio) : m_studio(studio) {}

    QWidget* mainWindow() override;
    QRect imageWindowRect() override;
    void windowLoaded(QWidget& window) override;
    void refreshTaskBar() override;
    void refreshWindowList(const QWidget* except) override;
    void keyCommand(int qtKey, Qt::KeyboardModifiers modifiers) override;
    void runBusy(const QString& text) override;
    void stopBusy() override;
    void startStudio() override;
    void closeAllImageWindows() override;
    bool closingAllImages() override;
    void endQuickView() override;
    bool fileViewerOpen() override;
    bool thumbnailViewOpen() override;

private:
    Studio& m_studio;
};

} // namespace pixmoor
