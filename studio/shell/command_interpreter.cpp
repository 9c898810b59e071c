/*
 * Dispatches command text through two static tables of member-function pointers. kWords is matched
 * against the whole text, ignoring case; kPrefixes is matched at the start of the text, and the
 * rest of the text becomes the argument. ExecuteCommand and match share findWord and argumentOf,
 * so what match reports is what ExecuteCommand would run. KeyToCommand feeds both the keyboard
 * map's word for a key and the typed-command buffer into ExecuteCommand. Handlers act through the
 * shared StudioState, the open-window list, the main window's door, the tool windows and the
 * ShellTargets callbacks, and each callback is skipped when unset.
 */
#include "command_interpreter.h"

#include "frm_box_race.h"
#include "frm_main.h"
#include "shell_targets.h"
#include "siblings/sibling_programs.h"
#include "studio/browsing/frm_explorer_view.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/common/open_windows.h"
#include "studio_door.h"
#include "suite/file_helpers.h"
#include "suite/program_words.h"
#include "tool_windows.h"
#include "web_addresses.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace pixmoor {
namespace {

void letEventsRun()
{
    // Lets pending hides and other queued events run before exitProgram goes on to close windows.
    QCoreApplication::processEvents();
}

// Passes over windows that refuse to hide or show; a pass that changes nothing ends it.
constexpr int kMaxPasses = 8;

} // namespace

// Comparison is whole-text equality and no two words are equal, so each text matches at most one
// row. The order only sets what words() lists.
const CommandInterpreter::WordRow CommandInterpreter::kWords[] = {
    {"easteregg", &CommandInterpreter::easterEgg},
    {"exit", &CommandInterpreter::exitProgram},
    {"hideimg", &CommandInterpreter::hideImages},
    {"showimg", &CommandInterpreter::showImages},
    {"hidepro", &CommandInterpreter::hideProgram},
    {"showpro", &CommandInterpreter::showProgram},
    {"alignwin", &CommandInterpreter::alignWindows},
    {"visites", &CommandInterpreter::visitSite},
    {"nextaudio", &CommandInterpreter::nextAudio},
    {"preaudio", &CommandInterpreter::previousAudio},
    {"playaudio", &CommandInterpreter::playAudio},
    {"mainfocus", &CommandInterpreter::mainFocus},
    {"stopaudio", &CommandInterpreter::stopAudio},
    {"pauseaudio", &CommandInterpreter::pauseAudio},
    {"nextwindow", &CommandInterpreter::nextWindow},
    {"showaudiolist", &CommandInterpreter::showAudioList},
    {"hideaudiolist", &CommandInterpreter::hideAudioList},
    {"selectaudiolist", &CommandInterpreter::selectAudioList},
    {"selectimagelist", &CommandInterpreter::selectImageList},
    {"resumeaudio", &CommandInterpreter::resumeAudio},
    {"closeaudio", &CommandInterpreter::closeAudio},
    {"playfor", &CommandInterpreter::playFor},
    {"playstop", &CommandInterpreter::playStop},
    {"rthumb", &CommandInterpreter::refreshFromThumbnails},
    {"rfile", &CommandInterpreter::refreshFileList},
};

// Several prefixes could match one text if one prefix began another; none here does, so at most
// one handler runs. When keepsCase is false the argument is lowercased, so "caption:Hello" sets
// the title "hello".
const CommandInterpreter::PrefixRow CommandInterpreter::kPrefixes[] = {
    {"url:", &CommandInterpreter::openUrl, true},
    {"caption:", &CommandInterpreter::setCaption, false},
    {"openaudio:", &CommandInterpreter::openAudio, true},
    {"selectdir:", &CommandInterpreter::selectDirectory, true},
    {"selectimg:", &CommandInterpreter::selectImage, true},
    {"effect:", &CommandInterpreter::applyEffect, false},
    {"saveimg:", &CommandInterpreter::saveImage, true},
    {"resize:", &CommandInterpreter::resizeImage, false},
    {"crop:", &CommandInterpreter::cropImage, false},
    {"canvas:", &CommandInterpreter::canvasImage, false},
    {"adjust:", &CommandInterpreter::adjustImage, false},
};

CommandInterpreter::CommandInterpreter(StudioState& state, OpenWindows& windows, StudioDoor& door,
                                       ToolWindows& tools, ShellTargets& targets)
    : m_state(state), m_windows(windows), m_door(door), m_tools(tools), m_targets(targets)
{
}

QStringList CommandInterpreter::words()
{
    QStringList list;
    for (const WordRow& row : kWords)
        list << QString::fromLatin1(row.word);
    return list;
}

QStringList CommandInterpreter::prefixes()
{
    QStringList list;
    for (const PrefixRow& row : kPrefixes)
        list << QString::fromLatin1(row.prefix);
    return list;
}

const CommandInterpreter::WordRow* CommandInterpreter::findWord(const QString& text)
{
    for (const WordRow& row : kWords) {
        // Qt::CaseInsensitive makes "EXIT" and "Exit" both run exitProgram.
        if (text.compare(QLatin1String(row.word), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

std::optional<QString> CommandInterpreter::argumentOf(const PrefixRow& row, const QString& text)
{
    const QLatin1String prefix(row.prefix);
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    // The part after the prefix may be empty: "saveimg:" still calls its handler, with an empty
    // argument.
    const QString argument = text.mid(prefix.size());
    // Lowering touches only the argument; the prefix test has already ignored case.
    return row.keepsCase ? argument : argument.toLower();
}

CommandMatch CommandInterpreter::match(const QString& text)
{
    CommandMatch result;
    // Empty text gives kind None with empty name and lists.
    if (text.isEmpty())
        return result;
    if (const WordRow* row = findWord(text)) {
        result.kind = CommandMatch::Word;
        result.name = QString::fromLatin1(row->word);
        return result;
    }
    // Every matching prefix is appended instead of stopping at the first, which keeps arguments
    // and prefixes in step and follows the same rule as ExecuteCommand. name ends up holding the
    // last match.
    for (const PrefixRow& row : kPrefixes) {
        const std::optional<QString> argument = argumentOf(row, text);
        if (!argument)
            continue;
        result.kind = CommandMatch::Prefix;
        result.name = QString::fromLatin1(row.prefix);
        result.prefixes << result.name;
        result.arguments << *argument;
    }
    return result;
}

void CommandInterpreter::ExecuteCommand(const QString& text)
{
    if (text.isEmpty())
        return;
    if (const WordRow* row = findWord(text)) {
        (this->*row->handler)();
        return;
    }
    // Each prefix is tested on its own against the same text.
    for (const PrefixRow& row : kPrefixes) {
        if (const std::optional<QString> argument = argumentOf(row, text))
            (this->*row.handler)(*argument);
    }
}

void CommandInterpreter::KeyToCommand(int keyCode, int shiftState)
{
    // One key can yield both a map word and a buffered command, and the map's word runs first. The
    // clear test comes after the append, so the buffer is emptied only after the key has been
    // offered to it.
    const QString word = WordForKey(keyCode, shiftState, m_state);
    if (!word.isEmpty())
        ExecuteCommand(word);
    // The buffer lives with the interpreter rather than in the main window, so typing in a
    // quick viewer does not quietly load the studio behind it.
    if (m_buffer.appendKey(keyCode))
        ExecuteCommand(m_buffer.text());
    if (TypedCommandBuffer::isClearKey(keyCode, shiftState))
        m_buffer.clear();
}

// Words

void CommandInterpreter::easterEgg()
{
    frmBoxRace* race = m_tools.boxRace();
    race->show();
    race->raise();
    if (auto& message = m_targets.ShowMessage)
        message(QStringLiteral("Wow! You found a hidden Place"), QStringLiteral("Ok"));
}

void CommandInterpreter::exitProgram()
{
    // Esc in a save question hands "exit" back here: the question is answered first.
    if (m_state.AskingBeforeExit || m_state.SaveQuestionOpen)
        return;
    // Read before hideImages sets ImagesHidden, so a cancelled exit brings back only pictures that
    // were showing.
    const bool wereHidden = m_state.ImagesHidden;
    hideImages();
    letEventsRun();
    if (m_state.StudioLoaded) {
        // Closing the main window may set ExitCancelled. std::exchange below reads it and resets
        // it in one step, so a later exit starts clean.
        m_door.mainWindow()->close(); // its close runs the shutdown
        // "Cancel" to a save question: the studio stays, its pictures as they were.
        if (std::exchange(m_state.ExitCancelled, false) && !wereHidden)
            showImages();
        return;
    }
    // A quick viewer has no main window to unload: close its image window instead, which
    // ends the viewer, rather than leave an invisible process holding the instance. Each close
    // lets events run, and a window may be gone by its turn; a changed one asks first, and
    // "Cancel" keeps it, shown.
    m_state.AskingBeforeExit = true;
    // AskingBeforeExit is already raised here, so an "exit" arriving while a close question shows
    // returns at the guard above.
    const QList<QWidget*> found = m_windows.imageWindows(ImageWindowFilter::All);
    // A QPointer turns null when its window is destroyed during an earlier close's event
    // processing, so the loop skips that window instead of touching a deleted one.
    const QList<QPointer<QWidget>> windows(found.cbegin(), found.cend());
    for (const QPointer<QWidget>& window : windows) {
        // close() returns false when the window refuses; that stops the loop, and later windows
        // stay open.
        if (window && !window->close()) {
            if (!wereHidden)
                showImages();
            break;
        }
    }
    // Cleared on both the finished and the cancelled path.
    m_state.AskingBeforeExit = false;
}

void CommandInterpreter::hideImages()
{
    // Each pass lists the visible windows again, so windows that stayed visible are tried on the
    // next pass. At most kMaxPasses passes run, and ImagesHidden is set even if some windows still
    // show.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const QList<QWidget*> visible = m_windows.imageWindows(ImageWindowFilter::Visible);
        if (visible.isEmpty())
            break;
        for (QWidget* window : visible)
            window->hide();
    }
    m_state.ImagesHidden = true;
}

void CommandInterpreter::showImages()
{
    // Mirrors hideImages: hidden windows are listed again and shown on each pass. ImagesHidden is
    // cleared even if some windows are still hidden after kMaxPasses.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const QList<QWidget*> hidden = m_windows.imageWindows(ImageWindowFilter::Hidden);
        if (hidden.isEmpty())
            break;
        for (QWidget* window : hidden)
            window->show();
    }
    m_state.ImagesHidden = false;
}

void CommandInterpreter::hideProgram()
{
    if (m_state.StudioLoaded)
        m_door.mainWindow()->showMinimized();
    // The image windows are shown whether or not the studio is loaded, so hiding the program
    // leaves the pictures on screen.
    showImages();
    m_state.ProgramWindowsHidden = true;
}

void CommandInterpreter::showProgram()
{
    if (m_state.StudioLoaded)
        m_door.mainWindow()->showNormal();
    m_state.ProgramWindowsHidden = false;
}

void CommandInterpreter::alignWindows()
{
    if (m_state.StudioLoaded)
        m_door.mainWindow()->showMaximized();
}

void CommandInterpreter::visitSite()
{
    SiblingPrograms::OpenWithPlatform(WebAddresses::productPage());
}

void CommandInterpreter::nextAudio()
{
    m_tools.fileViewer()->NextAudio();
}

void CommandInterpreter::previousAudio()
{
    m_tools.fileViewer()->PreviouseAudio();
}

static void sendToPlayer(ShellTargets& targets, const char* word)
{
    // When SendToAudioPlayer is unset, every audio word does nothing.
    if (auto& send = targets.SendToAudioPlayer)
        send(QString::fromLatin1(word));
}

void CommandInterpreter::playAudio()
{
    sendToPlayer(m_targets, ks::words::kAudioPlay);
}

void CommandInterpreter::mainFocus()
{
    if (!m_state.StudioLoaded)
        return;
    frmMain* main = m_door.mainWindow();
    main->activateWindow();
    main->setFocus();
}

void CommandInterpreter::stopAudio()
{
    sendToPlayer(m_targets, ks::words::kAudioStop);
}

void CommandInterpreter::pauseAudio()
{
    sendToPlayer(m_targets, ks::words::kAudioPause);
}

void CommandInterpreter::nextWindow()
{
    const QList<QWidget*> windows = m_windows.loaded();
    if (windows.isEmpty())
        return;
    // Taken by reference, so the chosen index lasts in StudioState between calls.
    int& cursor = m_state.FocusCursor;
    const int count = static_cast<int>(windows.size());
    // An index out of range restarts at 0; for example, 5 after the windows drop to 3.
    if (cursor < 0 || cursor >= count)
        cursor = 0;
    if (QWidget* window = windows.at(cursor); window->isVisible()) {
        window->activateWindow();
        window->raise();
    }
    // On to the next visible window, round to the start after the last; a minimised window
    // counts as visible.
    for (int step = 1; step <= count; ++step) {
        // Example: count 3, cursor 1, window 2 hidden. Step 1 gives 2, which is hidden; step 2
        // gives 0, so the cursor becomes 0. If only the current window is visible, step count
        // wraps back to it; if none is visible, the cursor stays put.
        const int next = (cursor + step) % count;
        if (windows.at(next)->isVisible()) {
            cursor = next;
            return;
        }
    }
}

void CommandInterpreter::showAudioList()
{
    m_tools.fileViewer()->ShowAudioList();
}

void CommandInterpreter::hideAudioList()
{
    m_tools.fileViewer()->HideAudioList();
}

void CommandInterpreter::selectAudioList()
{
    // Focus moves only to a grid that exists and is visible; otherwise it stays where it is.
    if (QWidget* grid = m_tools.fileViewer()->audioListGrid(); grid && grid->isVisible())
        grid->setFocus();
}

void CommandInterpreter::selectImageList()
{
    if (QWidget* grid = m_tools.fileViewer()->fileListGrid(); grid && grid->isVisible())
        grid->setFocus();
}

void CommandInterpreter::resumeAudio()
{
    sendToPlayer(m_targets, ks::words::kAudioResume);
}

void CommandInterpreter::closeAudio()
{
    // Closing the player sends it the general exit word.
    sendToPlayer(m_targets, ks::words::kExit);
}

void CommandInterpreter::playFor()
{
    frmFileView* viewer = m_tools.fileViewer();
    viewer->show();
    viewer->StartPlayFor();
}

void CommandInterpreter::playStop()
{
    m_tools.fileViewer()->StopPlayFor();
}

void CommandInterpreter::refreshFromThumbnails()
{
    // Refreshes only when the file viewer and its thumbnail view are both open; rfile needs only
    // the viewer.
    const StudioState& state = m_state;
    if (state.FileViewerOpen && state.ThumbnailViewOpen)
        m_tools.fileViewer()->RefreshList();
}

void CommandInterpreter::refreshFileList()
{
    if (m_state.FileViewerOpen)
        m_tools.fileViewer()->RefreshList();
}

// Prefixes

void CommandInterpreter::openUrl(const QString& argument)
{
    SiblingPrograms::OpenWithPlatform(argument);
}

void CommandInterpreter::setCaption(const QString& argument)
{
    if (m_state.StudioLoaded)
        m_door.mainWindow()->setWindowTitle(argument);
}

void CommandInterpreter::openAudio(const QString& argument)
{
    // A path that names no existing file is ignored, and nothing is sent.
    if (!ks::FileExists(argument))
        return;
    if (auto& send = m_targets.SendAudioFile)
        send(argument);
}

void CommandInterpreter::selectDirectory(const QString& argument)
{
    frmExplorerView* explorer = m_tools.explorer();
    explorer->show();
    // The explorer is shown even when the folder does not exist; only the selection depends on it.
    if (ks::FolderExists(argument))
        explorer->SelectFolder(argument);
}

void CommandInterpreter::selectImage(const QString& argument)
{
    // As in openAudio, a path with no existing file is dropped before routing.
    if (!ks::FileExists(argument))
        return;
    if (auto& open = m_targets.OpenImage)
        open(argument, false);
}

void CommandInterpreter::applyEffect(const QString& argument)
{
    // Trimming comes after lowering, so "effect: Blur " passes "blur".
    if (auto& apply = m_targets.ApplyEffect)
        apply(argument.trimmed());
}

void CommandInterpreter::saveImage(const QString& argument)
{
    // The save path keeps its case and is passed as typed, without trimming or an existence check.
    if (auto& save = m_targets.SaveImage)
        save(argument);
}

void CommandInterpreter::changeSize(const QString& word, const QString& argument)
{
    // The three size commands share ChangeSize and are told apart by the word. For example,
    // "crop:10,10,50,50" calls it with "crop" and "10,10,50,50".
    if (auto& change = m_targets.ChangeSize)
        change(word, argument.trimmed());
}

void CommandInterpreter::resizeImage(const QString& argument)
{
    changeSize(QStringLiteral("resize"), argument);
}

void CommandInterpreter::cropImage(const QString& argument)
{
    changeSize(QStringLiteral("crop"), argument);
}

void CommandInterpreter::adjustImage(const QString& argument)
{
    if (auto& adjust = m_targets.AdjustEffect)
        adjust(argument.trimmed());
}

void CommandInterpreter::canvasImage(const QString& argument)
{
    changeSize(QStringLiteral("canvas"), argument);
}

} // namespace pixmoor
