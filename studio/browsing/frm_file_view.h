#pragma once
// The file viewer across the bottom of the studio. This is its frame and the operations the
// command words and the main window ask of it; the lists arrive with the browsing windows.

#include "studio/common/tool_window.h"

namespace pixmoor {

class PIXMOOR_EXPORT frmFileView : public StudioToolWindow {
    Q_OBJECT
public:
    frmFileView(ToolWindowServices& services, QWidget* owner);

    // Audio list
    void NextAudio();
    void PreviouseAudio();
    void ShowAudioList();
    void HideAudioList();
    // Slide show ("playfor" / "playstop", and the pause while the studio is minimised)
    void StartPlayFor();
    void StopPlayFor();
    bool PlayForRunning() const { return m_playFor; }
    void RefreshList();
    // The audio list's rows and its selected row (from 1; -1 for none), sent to the player.
    int audioRowCount() const { return 0; }
    int audioSelectedRow() const { return -1; }
    // "Export Playlist": 0 HTML, 1 text
    void ExportList(int style);
    // The grids the words "selectaudiolist" / "selectimagelist" focus; null until they exist.
    QWidget* audioListGrid() const { return nullptr; }
    QWidget* fileListGrid() const { return nullptr; }

private:
    bool m_playFor = false;
};

} // namespace pixmoor
