#pragma once
// Tunmoor's program-wide values. The program owns one and hands it to the player window.

#include <QString>

namespace tunmoor {

struct PlayerState {
    bool PlayerLoaded = false;
    int SongCount = 0;   // rows of Pixmoor's audio list, as last reported
    int CurrentSong = 0; // 1-based place in that list, as last reported
    QString VersionSuffix;
    QString LastReceivedFile;
    int SkinNumber = 7;
    // Player window place in twips as read at start-up; width 0 = never saved.
    QString MainLeft;
    QString MainTop;
    QString MainWidth;
    int MainHeight = 0;
    // Where Pixmoor is looked for (Tunmoor's own folder, with separator).
    QString ProgramFolder;
};

} // namespace tunmoor
