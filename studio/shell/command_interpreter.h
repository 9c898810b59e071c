#pragma once
// Runs Pixmoor's command words, whatever their source: the keyboard map, the typed-command
// buffer, the relay, script lines, menu items and the audio player. Both tables are data:
// words tested for equality, then prefixes that carry an argument.

#include "keyboard_map.h"
#include "studio/studio_export.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pixmoor {

class OpenWindows;
class StudioDoor;
class ToolWindows;
struct ShellTargets;
struct StudioState;

struct CommandMatch {
    enum Kind { None, Word, Prefix };
    Kind kind = None;
    QString name;          // the word or prefix as the table holds it
    QStringList arguments; // one per matching prefix, in table order
    QStringList prefixes;
};

class PIXMOOR_EXPORT CommandInterpreter {
public:
    // door: the main window's verbs; targets: sibling programs, image routing, messages.
    CommandInterpreter(StudioState& state, OpenWindows& windows, StudioDoor& door,
                       ToolWindows& tools, ShellTargets& targets);

    // Words and prefixes match without regard to letter case. Arguments are paths and
    // addresses and keep their case, except the caption text, which is shown lowercased.
    void ExecuteCommand(const QString& text);
    void KeyToCommand(int keyCode, int shiftState);

    const TypedCommandBuffer& typedBuffer() const { return m_buffer; }

    // The tables, in the order they are tested.
    static QStringList words();
    static QStringList prefixes();
    static CommandMatch match(const QString& text);

private:
    using WordHandler = void (CommandInterpreter::*)();
    using PrefixHandler = void (CommandInterpreter::*)(const QString& argument);
    struct WordRow {
        const char* word;
        WordHandler handler;
    };
    struct PrefixRow {
        const char* prefix;
        PrefixHandler handler;
        bool keepsCase; // the argument is a path or address
    };
    static const WordRow kWords[];
    static const PrefixRow kPrefixes[];
    // The rule both the interpreter and match() follow.
    static const WordRow* findWord(const QString& text);
    static std::optional<QString> argumentOf(const PrefixRow& row, const QString& text);

    void easterEgg();
    void exitProgram();
    void hideImages();
    void showImages();
    void hideProgram();
    void showProgram();
    void alignWindows();
    void visitSite();
    void nextAudio();
    void previousAudio();
    void playAudio();
    void mainFocus();
    void stopAudio();
    void pauseAudio();
    void nextWindow();
    void showAudioList();
    void hideAudioList();
    void selectAudioList();
    void selectImageList();
    void resumeAudio();
    void closeAudio();
    void playFor();
    void playStop();
    void refreshFromThumbnails();
    void refreshFileList();

    void openUrl(const QString& argument);
    void setCaption(const QString& argument);
    void openAudio(const QString& argument);
    void selectDirectory(const QString& argument);
    void selectImage(const QString& argument);
    void applyEffect(const QString& argument);
    void saveImage(const QString& argument);
    void resizeImage(const QString& argument);
    void cropImage(const QString& argument);
    void canvasImage(const QString& argument);
    void adjustImage(const QString& argument);
    void changeSize(const QString& word, const QString& argument);

    StudioState& m_state;
    OpenWindows& m_windows;
    StudioDoor& m_door;
    ToolWindows& m_tools;
    ShellTargets& m_targets;
    TypedCommandBuffer m_buffer;
};

} // namespace pixmoor
