#pragma once
// frmPlayer: Tunmoor's one window. Plays the file in Tag through the audio engine and shows
// time, stream format, level meters and progress. Its buttons and menu items raise command
// words that go through the program's RunCommand, like words relayed from Pixmoor.

#include "player_state.h"
#include "suite/skin.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QSlider;
class QTimer;

namespace ks {
class uButton;
}
namespace ks::platform {
class AudioEngine;
class CaptionSkin;
} // namespace ks::platform

namespace tunmoor {

class MeterBar;

class frmPlayer : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    explicit frmPlayer(PlayerState& state, QWidget* parent = nullptr);
    ~frmPlayer() override;

    // Full path of the current file; PlayAudio opens it.
    QString Tag;
    bool StoppedByUser = false;
    QString TotalTimeText;

    void PlayAudio();
    void StopAudio();
    void PauseAudio();  // the Pause button
    void ResumeAudio(); // the Resume button
    void PlayMP3(const QString& file);
    void RefreshFull() override;
    void ExitMe();

    ks::platform::AudioEngine& engine() { return *m_engine; }

    // What the window shows, for tests and the program.
    QString elapsedText() const;
    QString streamText() const;
    QString doneText() const;
    QString streamLine() const;
    int leftMeterWidth() const;
    int rightMeterWidth() const;
    bool nextSongVisible() const;
    bool previousSongVisible() const;
    bool separatorVisible() const;
    bool isMeterTimerActive() const;
    QSlider* seekBar() const { return m_seek; }
    QSlider* volumeSlider() const { return m_volume; }
    QSlider* panSlider() const { return m_pan; }
    QSlider* frequencySlider() const { return m_freq; }

Q_SIGNALS:
    // A word for the program's RunCommand (buttons, menu items, the end of a single song).
    void commandRaised(const QString& word);
    // A word for Pixmoor (Next Song, Previous Song, the end of a song in a list).
    void sendToPixmoor(const QString& word);
    // The window has unloaded; closing the player ends the program.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanel();
    void buildMenus();
    void SkinArray();
    void restorePlace();
    void savePlace();
    void chooseSkin(int index);
    void meterTick();  // Timer1
    void secondTick(); // Timer2
    void onEnded(bool stoppedByCall);
    void onFailed(const QString& text);
    void showOpenFailure(const QString& reason);
    void setButtons(bool pause, bool resume, bool stop);
    void showFillUnderPercent();
    void onFrequencyChanged(int value);
    void onSeekChanged(int value);

    PlayerState& m_state;
    std::unique_ptr<ks::platform::CaptionSkin> m_skin;
    std::unique_ptr<ks::platform::AudioEngine> m_engine;
    bool m_unloaded = false;

    QMenuBar* m_menuBar = nullptr;
    QMenu* m_skinMenu = nullptr;
    QAction* m_next = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_separator = nullptr;

    QWidget* bgMp3 = nullptr;
    QLabel* lblLabel8 = nullptr;
    QFrame* Line5 = nullptr;
    QLabel* lblLabel9 = nullptr;
    ks::uButton* btn_PlayMP3 = nullptr;
    ks::uButton* btn_PauseMP3 = nullptr;
    ks::uButton* btn_ResumeMP3 = nullptr;
    ks::uButton* btn_StopMP3 = nullptr;
    MeterBar* Shape1 = nullptr; // the left and right channels' meters
    QWidget* Shape3 = nullptr;  // progress frame
    QWidget* shpDone = nullptr; // progress fill
    QLabel* lblDone = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* lblVolume = nullptr;
    QSlider* m_seek = nullptr;   // HScroll1
    QSlider* m_volume = nullptr; // hsVolume
    QSlider* m_freq = nullptr;   // hsFreq, out of view
    QSlider* m_pan = nullptr;    // hsPan, out of view
    QLabel* Label4 = nullptr;    // stream line, out of view
    QLabel* lblSetPos = nullptr; // hidden
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    // What the stream line and the progress show now.
    struct StreamShown {
        int frequency = -1;
        int volume = -1;
        int pan = 0;
        bool operator==(const StreamShown&) const = default;
    };
    StreamShown m_streamShown;
    int m_percentShown = -1;
};

} // namespace tunmoor
