#pragma once
// Tunmoor's command side: the command text parser, the word executor, opening a received
// file in the player window, talking back to Pixmoor and ending the program.

#include "player_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace tunmoor {

class frmPlayer;

class PlayerProgram : public QObject {
    Q_OBJECT
public:
    using ShowMessageFn = std::function<void(const QString& text)>;

    // showMessage defaults to a plain message box with an OK button.
    explicit PlayerProgram(PlayerState& state, ShowMessageFn showMessage = {},
                           QObject* parent = nullptr);
    ~PlayerProgram() override;

    // One command text: the program's own command line or one relayed by a later start.
    void ParseCommand(const QString& text);
    // One command word; letter case does not matter.
    void RunCommand(const QString& word);
    void OpenAudioFile(const QString& path);
    void SendToPixmoor(const QString& word);
    void ShutdownPlayer();
    // Start-up without a command line: the player window is shown at once.
    void ShowPlayer();

    PlayerState& state() { return m_state; }
    frmPlayer* player() const; // null while not loaded
    bool hasFinished() const { return m_shuttingDown; }

    static constexpr const char* kPixmoorMissingText =
        "Pixmoor Studio could not be located in the Pixmoor Directory, please re-install Pixmoor "
        "Studio...";

Q_SIGNALS:
    // The program is done; the caller ends the process.
    void finished();

private:
    frmPlayer* loadPlayer();
    void onPlayerUnloaded();
    void playWord();
    void stopWord();
    void pauseWord();
    void resumeWord();

    PlayerState& m_state;
    ShowMessageFn m_showMessage;
    QPointer<frmPlayer> m_player;
    bool m_shuttingDown = false;

    struct WordEntry {
        const char* word;
        void (PlayerProgram::*action)();
    };
    static const WordEntry kWords[];
};

} // namespace tunmoor
