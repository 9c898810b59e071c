/*
 * Launches the suite's sibling programs from one program folder. Texts for the audio player go
 * through a launch queue, one start at a time, and the text editor is started detached with a
 * single argument. File association runs the setup program inside the modal shell-out dialog, and
 * any other text is handed to the platform's opener. A missing program is reported through the
 * message callback, which falls back to the suite's message box when none is given.
 */
#include "sibling_programs.h"

#include "audio_launch_queue.h"
#include "frm_shell.h"
#include "suite/app_identity.h"
#include "suite/command_text.h"
#include "suite/file_helpers.h"
#include "suite/message_box.h"
#include "suite/program_words.h"
#include "suite/settings_keys.h"
#include "suite/settings_store.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace pixmoor {

SiblingPrograms::SiblingPrograms(QString programFolder, ShowMessageFn showMessage, QObject* parent)
    : QObject(parent), m_folder(ks::AddSeparator(programFolder)),
      m_showMessage(std::move(showMessage)), m_audioQueue(new AudioLaunchQueue(this))
{
    if (!m_showMessage)
        m_showMessage = [](const QString& text) { ks::ShowMessage(text, QStringLiteral("Ok")); };
    // The queue's idle signal is passed on as audioStartsFinished when its last start has settled
    // or ended.
    connect(m_audioQueue, &AudioLaunchQueue::idle, this, &SiblingPrograms::audioStartsFinished);
}

SiblingPrograms::~SiblingPrograms() = default;

QString SiblingPrograms::executable(const QString& name) const
{
    return m_folder + name;
}

QString SiblingPrograms::MissingProgramText(const QString& programName)
{
    return programName +
           QStringLiteral(" Studio could not be located in the Pixmoor Directory, please "
                          "re-install Pixmoor Studio...");
}

bool SiblingPrograms::SendToAudioPlayer(const QString& word)
{
    const QString program = executable(QString::fromLatin1(kTunmoor));
    // The check runs on every send. A missing player is reported, and the call returns false
    // without queueing anything.
    if (!ks::FileExists(program)) {
        m_showMessage(MissingProgramText(ks::app::kTunmoor));
        return false;
    }
    // The whole text is one argument: a path with spaces or markers cannot split it.
    m_audioQueue->push(program, {ks::kCmdMarker + word + ks::kCmdMarker});
    return true;
}

void SiblingPrograms::SendAudioFile(const QString& path, const AudioListPlace& list)
{
    // The file goes first, and the count and place follow only if the file was queued and the file
    // viewer is open. For example, rowCount 12 and selectedRow 3 give three queued starts, in
    // order: path, count 12, current 3.
    if (!SendToAudioPlayer(ks::kImgMarker + path + ks::kImgMarker))
        return;
    if (!list.fileViewerOpen)
        return;
    SendToAudioPlayer(QLatin1String(ks::words::kSongCount) + QString::number(list.rowCount));
    SendToAudioPlayer(QLatin1String(ks::words::kCurrentSong) + QString::number(list.selectedRow));
}

bool SiblingPrograms::audioStartsDone() const
{
    return m_audioQueue->isIdle();
}

bool SiblingPrograms::OpenInTextPad(const QString& text)
{
    const QString program = executable(QString::fromLatin1(kInkmoor));
    if (!ks::FileExists(program)) {
        m_showMessage(MissingProgramText(ks::app::kInkmoor));
        return false;
    }
    // Inkmoor reads its whole command line as one path; one argument carries it unquoted.
    QProcess::startDetached(program, {text});
    return true;
}

void SiblingPrograms::OpenWithPlatform(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank or whitespace-only text opens nothing.
    if (trimmed.isEmpty())
        return;
    // A path that exists is a file; anything else is read as an address ("www.x.org" too).
    const QUrl url =
        QFileInfo::exists(trimmed) ? QUrl::fromLocalFile(trimmed) : QUrl::fromUserInput(trimmed);
    QDesktopServices::openUrl(url);
}

void SiblingPrograms::AssociateFiles(int skinNumber, QWidget* owner)
{
    // The skin number is written to the setup program's settings before it is started, so the
    // setup program can read it when it runs.
    ks::SettingsWrite(ks::app::kSetmoor, ks::keys::kSkinDesign, QString::number(skinNumber));
    frmShell shell(m_showMessage, owner);
    shell.ShellOutPath = executable(QString::fromLatin1(kSetmoor));
    // exec blocks until the program ends or Override is pressed, and the dialog is destroyed when
    // this function returns.
    shell.exec();
}

} // namespace pixmoor
