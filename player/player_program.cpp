/*
 * Turns command texts into actions on the player window. ParseCommand runs a command word, or
 * stores and opens a received file path. RunCommand maps each word to a player call or a
 * song-count update. The window is made on first need, deletes itself when closed, and is held by
 * a guarded pointer that then reads null. Closing it, or the exit word, leads to ShutdownPlayer,
 * which sets a flag that stops later files from opening and then emits finished.
 */
#include "player_program.h"

#include "frm_player.h"
#include "player_rules.h"
#include "suite/app_identity.h"
#include "suite/command_text.h"
#include "suite/command_trace.h"
#include "suite/file_helpers.h"
#include "suite/program_words.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>

namespace tunmoor {

namespace {

// Counts Pixmoor reports with their prefix; both prefixes are tested on every word.
struct CountEntry {
    QLatin1StringView prefix;
    // A member pointer into PlayerState, so one loop can set either count.
    int PlayerState::*field;
};
const CountEntry kCounts[] = {
    {QLatin1StringView(ks::words::kSongCount), &PlayerState::SongCount},
    {QLatin1StringView(ks::words::kCurrentSong), &PlayerState::CurrentSong},
};

const QString kPixmoorExecutable = QStringLiteral("pixmoor");

} // namespace

// Matched against the lower-cased word, so only lower-case entries here can match.
const PlayerProgram::WordEntry PlayerProgram::kWords[] = {
    {ks::words::kAudioPlay, &PlayerProgram::playWord},
    {ks::words::kAudioStop, &PlayerProgram::stopWord},
    {ks::words::kAudioPause, &PlayerProgram::pauseWord},
    {ks::words::kAudioResume, &PlayerProgram::resumeWord},
    {ks::words::kExit, &PlayerProgram::ShutdownPlayer},
};

PlayerProgram::PlayerProgram(PlayerState& state, ShowMessageFn showMessage, QObject* parent)
    : QObject(parent), m_state(state), m_showMessage(std::move(showMessage))
{
    if (!m_showMessage)
        m_showMessage = [](const QString& text) {
            QMessageBox::information(nullptr, ks::app::kTunmoor, text, QMessageBox::Ok);
        };
}

PlayerProgram::~PlayerProgram()
{
    // The QPointer is null once the window has deleted itself on close, and deleting null does
    // nothing.
    delete m_player.data();
}

void PlayerProgram::ParseCommand(const QString& text)
{
    ks::TraceCommand(ks::app::kTunmoor, text);
    if (text.isEmpty())
        return;
    // An argument-less later start: bring the player forward; it is not a file name.
    if (ks::IsEmptyStartText(text)) {
        ShowPlayer();
        return;
    }
    const ks::CommandText command = ks::ParseCommandText(text);
    if (command.isCommand && !command.word.isEmpty()) {
        // Words reach the player only once it is loaded; before that every word but exit is
        // dropped, yet a path on the same text is still handled below.
        if (m_state.PlayerLoaded) {
            RunCommand(command.word);
        } else if (command.word.compare(QLatin1StringView(ks::words::kExit), Qt::CaseInsensitive) ==
                   0) {
            // A Tunmoor waiting unseen for its first file would otherwise have no way out.
            ShutdownPlayer();
            return;
        }
    }
    m_state.LastReceivedFile = command.path;
    if (command.path.isEmpty() || m_shuttingDown)
        return;
    // A file with no list reported counts as a list of one, which DecideEnd turns into a replay at
    // the end.
    if (m_state.SongCount <= 0) {
        m_state.SongCount = 1;
        m_state.CurrentSong = 1;
    }
    OpenAudioFile(command.path);
}

void PlayerProgram::RunCommand(const QString& word)
{
    const QString lower = word.toLower();
    for (const WordEntry& entry : kWords) {
        if (lower == QLatin1StringView(entry.word)) {
            (this->*entry.action)();
            return;
        }
    }
    for (const CountEntry& entry : kCounts) {
        if (!lower.startsWith(entry.prefix))
            continue;
        bool ok = false;
        // The rest of the word after the prefix, trimmed, is the number.
        const int value = lower.mid(entry.prefix.size()).trimmed().toInt(&ok);
        // A count that is not a whole number is ignored rather than read as 0.
        if (!ok)
            continue;
        m_state.*entry.field = value;
        if (m_state.PlayerLoaded && m_player)
            m_player->RefreshFull();
    }
}

void PlayerProgram::playWord()
{
    if (m_state.PlayerLoaded && m_player)
        m_player->PlayAudio();
}

void PlayerProgram::stopWord()
{
    if (m_state.PlayerLoaded && m_player)
        m_player->StopAudio();
}

void PlayerProgram::pauseWord()
{
    if (m_state.PlayerLoaded && m_player)
        m_player->PauseAudio();
}

void PlayerProgram::resumeWord()
{
    if (m_state.PlayerLoaded && m_player)
        m_player->ResumeAudio();
}

frmPlayer* PlayerProgram::player() const
{
    return m_player.data();
}

frmPlayer* PlayerProgram::loadPlayer()
{
    if (m_player)
        return m_player;
    m_player = new frmPlayer(m_state);
    // With delete-on-close the window frees itself; m_player then reads null, and the next
    // ShowPlayer builds a new window.
    m_player->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_player, &frmPlayer::commandRaised, this, &PlayerProgram::RunCommand);
    connect(m_player, &frmPlayer::sendToPixmoor, this, &PlayerProgram::SendToPixmoor);
    connect(m_player, &frmPlayer::unloaded, this, &PlayerProgram::onPlayerUnloaded);
    return m_player;
}

void PlayerProgram::ShowPlayer()
{
    if (m_shuttingDown)
        return;
    frmPlayer* player = loadPlayer();
    if (player->isVisible()) {
        player->raise();
        player->activateWindow();
    } else {
        player->show();
    }
}

void PlayerProgram::OpenAudioFile(const QString& path)
{
    ShowPlayer();
    // ShowPlayer builds nothing once shutdown has begun, so the pointer can be null here.
    frmPlayer* player = m_player;
    if (!player)
        return;
    player->setWindowTitle(PlayerCaption(m_state.VersionSuffix, path));
    player->Tag = path;
    // Only an mp3 extension starts playback; any other file just sets the caption and Tag.
    if (ks::ExtensionOf(path).compare(QLatin1StringView("mp3"), Qt::CaseInsensitive) == 0)
        player->PlayMP3(path);
}

void PlayerProgram::SendToPixmoor(const QString& word)
{
    const QString program = ks::AddSeparator(m_state.ProgramFolder) + kPixmoorExecutable;
    if (!ks::FileExists(program)) {
        m_showMessage(QString::fromLatin1(kPixmoorMissingText));
        return;
    }
    // One argument, never through a shell: the word cannot change what is started.
    QProcess::startDetached(program, {ks::kCmdMarker + word + ks::kCmdMarker});
}

void PlayerProgram::ShutdownPlayer()
{
    // Closing the window below emits unloaded, which calls back here; the flag makes that nested
    // call return at once.
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    if (m_player)
        m_player->close(); // saves its place; its unload reports back here
    // Lets events raised by the close be handled before finished is emitted.
    QCoreApplication::processEvents();
    Q_EMIT finished();
}

void PlayerProgram::onPlayerUnloaded()
{
    // Closing the player always ends Tunmoor.
    ShutdownPlayer();
}

} // namespace tunmoor
