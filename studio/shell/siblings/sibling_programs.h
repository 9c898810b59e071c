#pragma once
// Pixmoor's reach to the other programs of the suite, all started from Pixmoor's own folder
// with argument lists (never through a shell): Tunmoor for audio, Inkmoor for texts, Setmoor
// behind the shell-out window; and documents or web addresses handed to the desktop.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace pixmoor {

class AudioLaunchQueue;

// What the file viewer tells about its audio list when a file is sent to the player.
struct AudioListPlace {
    bool fileViewerOpen = false; // FileViewerOpen
    int rowCount = 0;            // rows of the audio list
    int selectedRow = -1;        // 1-based; -1 when no row is selected
};

class SiblingPrograms : public QObject {
    Q_OBJECT
public:
    using ShowMessageFn = std::function<void(const QString& text)>;

    // programFolder: where the executables are (Pixmoor's own folder). showMessage defaults to
    // the suite's message box with a single "Ok".
    explicit SiblingPrograms(QString programFolder, ShowMessageFn showMessage = {},
                             QObject* parent = nullptr);
    ~SiblingPrograms() override;

    // Starts Tunmoor with "%cmd%<word>%cmd%". False (and the message) when Tunmoor is missing.
    bool SendToAudioPlayer(const QString& word);
    // The file for Tunmoor to play, then the list's count and place when the file viewer is open.
    void SendAudioFile(const QString& path, const AudioListPlace& list);
    // Starts a new Inkmoor with the text (a file path) as its command line.
    bool OpenInTextPad(const QString& text);
    // A file, document or web address, opened by the desktop's default handler.
    static void OpenWithPlatform(const QString& text);
    // "Associate Files": Setmoor opens in Pixmoor's skin; the studio waits behind the
    // shell-out window until Setmoor ends or "Override" is pressed.
    void AssociateFiles(int skinNumber, QWidget* owner);

    QString programFolder() const { return m_folder; }
    QString executable(const QString& name) const; // the folder + the program's file name
    // True once every start sent to Tunmoor has been made (tests wait for it).
    bool audioStartsDone() const;

    static constexpr const char* kTunmoor = "tunmoor";
    static constexpr const char* kInkmoor = "inkmoor";
    static constexpr const char* kSetmoor = "setmoor";
    static QString MissingProgramText(const QString& programName); // "Tunmoor Studio could not..."
    static QString ReadmeRelativePath() { return QStringLiteral("Documents/Readme.txt"); }

Q_SIGNALS:
    void audioStartsFinished();

private:
    QString m_folder;
    ShowMessageFn m_showMessage;
    AudioLaunchQueue* m_audioQueue;
};

} // namespace pixmoor
