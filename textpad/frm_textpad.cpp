/*
 * Runs the text pad window: a plain text editor with file, print, edit and skin menus, a timed
 * undo recorder in place of the editor's own history, and the window's place stored in twips. A
 * short text is put in at once. A long one shows a first part, then loadMore inserts further parts
 * from the end backwards on zero-delay timers while worker threads pack each part into a
 * ChunkedText, and loadDone joins the packs and hands the whole text to the undo recorder. While a
 * load runs, the editor is read-only and the recorder held, and any command that needs the full
 * text calls finishLoading first. Saving writes with the opened file's format and then reads the
 * file back.
 */
#include "frm_textpad.h"

#include "suite/file_helpers.h"
#include "suite/settings_store.h"
#include "textpad/doc_print.h"
#include "textpad/file_filter.h"
#include "textpad/frm_doc_preview.h"
#include "textpad/frm_page_setup.h"
#include "textpad/line_groups.h"
#include "textpad/textpad_keys.h"
#include "textpad/textpad_state.h"
#include "textpad/undo_recorder.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace ink {
namespace {

const QString kDefaultCaption = QStringLiteral("Inkmoor Studio");
const QString kUntitled = QStringLiteral("Untitled.txt");

// A text up to this many characters is put in at once; a longer one shows its first part
// and takes the rest a step at a time, so the window paints and answers meanwhile.
constexpr qsizetype kWholeLoad = 1 << 20;
constexpr qsizetype kFirstPart = 64 * 1024;
constexpr qsizetype kLoadStep = 256 * 1024;
constexpr size_t kPacksAhead = 8;

// Where a part of `text` starting at `from` should end: after a line break near `size`
// characters on, never between the halves of a surrogate pair.
qsizetype partEnd(const QString& text, qsizetype from, qsizetype size)
{
    // The end is clamped to the text; a part that reaches the end is returned as it is.
    qsizetype end = std::min(text.size(), from + size);
    if (end == text.size())
        return end;
    const qsizetype newline = text.indexOf(QLatin1Char('\n'), end);
    // A line break less than `size` characters past the cut ends the part just after it. Example:
    // from 0 with size 65536, a newline at 70000 gives 70001, while one at 140000 is too far and
    // is not used.
    if (newline >= 0 && newline - end < size)
        return newline + 1;
    // The cut would split a surrogate pair, so it moves one unit on to keep the pair in one part.
    if (text.at(end - 1).isHighSurrogate())
        ++end;
    return end;
}

// Where the last part of `text` before `end`, of about `size` characters and not before
// `from`, should start: at a line's start where one is near.
qsizetype partStart(const QString& text, qsizetype from, qsizetype end, qsizetype size)
{
    // The part starts about `size` before `end` but never before `from`, so the first part is not
    // loaded again.
    qsizetype start = std::max(from, end - size);
    if (start == from)
        return start;
    const qsizetype newline = text.lastIndexOf(QLatin1Char('\n'), start);
    // Example: end 1,000,000 with size 262144 gives start 737856; a newline at 737800 moves the
    // start to 737801. The newline + 1 < end test keeps the part non-empty.
    if (newline >= from && start - newline < size && newline + 1 < end)
        return newline + 1;
    // A start on a low surrogate moves back one unit to take in its high half.
    if (text.at(start).isLowSurrogate())
        --start;
    return start;
}

int screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, 96 dpi is assumed.
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

double storedTwips(const ks::keys::Setting<int>& key)
{
    const QString text =
        ks::SettingsGet(keys::Application(), key.sectionName(), key.keyName(), key.defaultValue);
    bool ok = false;
    // The C locale is tried first, so a value like "1440.5" reads the same under any user locale.
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok) // a fraction may have been written with the user's decimal separator
        value = QLocale().toDouble(text.trimmed(), &ok);
    // An unreadable value becomes 0, which restorePlace takes as no stored width.
    return ok ? value : 0.0;
}

// The menu bar keeps the desktop's own colours whatever the skin paints around it.
QPalette fixedPalette()
{
    const QPalette source = QApplication::palette();
    QPalette palette;
    // Every role in every group is set explicitly, so none is inherited from the skinned parent.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setColor(g, r, source.color(g, r));
        }
    }
    return palette;
}

} // namespace

QStringList TextpadSkinCaptions()
{
    return ks::ShownSkinCaptions();
}

frmTextpad::frmTextpad(TextpadState& state, std::unique_ptr<UndoTimer> timer, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    // Closing hides the window without deleting it, so its owner keeps the object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(kDefaultCaption);
    resize(312, 213);

    m_rtbInk = new QPlainTextEdit(this);
    // Undo is the timed history's; the editor's own stack would only hold a second copy.
    m_rtbInk->document()->setUndoRedoEnabled(false);
    m_rtbInk->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The filter gives the menu's shortcuts and Shift+Enter to this window before the editor sees
    // them.
    m_rtbInk->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setPalette(fixedPalette());
    m_menuBar->setAutoFillBackground(true);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_rtbInk);
    buildMenus();

    // A default timer is made when the caller passes none.
    if (!timer)
        timer = std::make_unique<QtUndoTimer>();
    m_undo = new UndoRecorder(m_rtbInk, std::move(timer), this);
    m_gathered = new GatheredLines(m_rtbInk);
    connect(m_rtbInk, &QPlainTextEdit::textChanged, this, &frmTextpad::changeNotification);

    // Load: skin object, stored place, skin menu and paint, caption, a new document.
    m_skin = std::make_unique<ks::platform::CaptionSkin>();
    SkinArray();
    RefreshFull();
    // After painting: attaching the skin grows the window by its painted frame, and the
    // stored size is the whole window's.
    restorePlace();
    setWindowTitle(windowTitle() + m_state.versionSuffix);
    // An empty new document is set up only when there is no start file.
    if (m_state.startFile.isEmpty())
        mnuNew();
}

// Closing detached the skin already; the skin object's own end drops its parts without
// giving a dying window its native frame back.
frmTextpad::~frmTextpad() = default;

void frmTextpad::buildMenus()
{
    // Each action is registered in m_actions under its object name, and the rest of the window
    // looks actions up by that name (for example "mnuSave").
    const auto add = [this](QMenu* menu, const QString& name, const QString& caption,
                            const QKeySequence& shortcut, void (frmTextpad::*slot)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        m_actions.insert(name, action);
        return action;
    };
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    add(file, "mnuNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &frmTextpad::mnuNew);
    file->addSeparator();
    add(file, "mnuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), &frmTextpad::mnuOpen);
    // Save starts disabled; changeNotification enables it once a file with a path has changed.
    add(file, "mnuSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &frmTextpad::mnuSave)
        ->setEnabled(false);
    add(file, "mnuSaveAs", "&Save As...", {}, &frmTextpad::mnuSaveAs);
    file->addSeparator();
    add(file, "mnuPageSetup", "Page Setup", {}, &frmTextpad::mnuPageSetup);
    add(file, "mnuPrintPreview", "Print Preview", {}, &frmTextpad::mnuPrintPreview);
    add(file, "mnuPrint", "Print", QKeySequence(Qt::CTRL | Qt::Key_P), &frmTextpad::mnuPrint);
    file->addSeparator();
    add(file, "mnuExit", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), &frmTextpad::mnuExit);

    QMenu* edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    add(edit, "mnuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), &frmTextpad::mnuUndo);
    add(edit, "mnuRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_R), &frmTextpad::mnuRedo);
    edit->addSeparator();
    add(edit, "mnuCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), &frmTextpad::mnuCut);
    add(edit, "mnuCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &frmTextpad::mnuCopy);
    add(edit, "mnuPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &frmTextpad::mnuPaste);
    edit->addSeparator();
    add(edit, "mnuSelectAll", "&Select All", QKeySequence(Qt::CTRL | Qt::Key_A),
        &frmTextpad::mnuSelectAll);

    QMenu* skins = m_menuBar->addMenu(QStringLiteral("&Skin"));
    skins->setObjectName(QStringLiteral("mnuSkin"));
    // The first caption is entry 0, for no skin; SkinArray adds the others.
    QAction* none = skins->addAction(TextpadSkinCaptions().constFirst());
    none->setObjectName(QStringLiteral("mnuColor(0)"));
    connect(none, &QAction::triggered, this, [this] { mnuColor(0); });
    m_actions.insert(none->objectName(), none);
}

void frmTextpad::SkinArray()
{
    QMenu* skins = m_menuBar->findChild<QMenu*>(QStringLiteral("mnuSkin"));
    const QStringList captions = TextpadSkinCaptions();
    for (int i = 1; i < captions.size(); ++i) {
        const QString name = QStringLiteral("mnuColor(%1)").arg(i);
        // Entries already present are skipped, so SkinArray can run again without making
        // duplicates.
        if (m_actions.contains(name))
            continue;
        QAction* item = skins->addAction(captions.at(i));
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, [this, i] { mnuColor(i); });
        m_actions.insert(name, item);
    }
}

QAction* frmTextpad::action(const QString& name) const
{
    return m_actions.value(name);
}

void frmTextpad::RefreshFull()
{
    ks::PaintSkin(this, *m_skin, m_state.skinNumber, ks::SkinPainter::Sibling);
}

void frmTextpad::mnuColor(int index)
{
    m_state.skinNumber = index;
    ks::SettingsWrite(keys::Application(), keys::kSkinDesign, index);
    ks::ApplySkinToAllWindows();
}

void frmTextpad::changeNotification()
{
    // Text changes made by a running load are not edits and leave Save and m_changed alone.
    if (isLoading())
        return;
    // Save is enabled only for a text with a file path; an untitled one goes through Save As.
    if (!m_tag.isEmpty())
        m_actions.value("mnuSave")->setEnabled(true);
    m_actions.value("mnuSaveAs")->setEnabled(true);
    m_changed = true;
}

void frmTextpad::message(const QString& text)
{
    QMessageBox::information(this, QCoreApplication::applicationName(), text);
}

void frmTextpad::mnuNew()
{
    // A running load is abandoned without building the undo text.
    if (isLoading())
        loadDone(false);
    m_rtbInk->clear();
    m_gathered->setActive(false);
    m_tag.clear();
    m_format = TextFormat();
    // Cleared so a later save does not carry line endings over from the previous file.
    m_openedText.clear();
    setWindowTitle(kUntitled);
    m_changed = false;
}

bool frmTextpad::OpenText(const QString& path)
{
    return openFile(path, {});
}

bool frmTextpad::openFile(const QString& path, const QByteArray& encoding)
{
    return OpenRead(path, ReadTextFile(path, encoding));
}

bool frmTextpad::OpenRead(const QString& path, ReadResult read)
{
    if (!read.ok) {
        message(QStringLiteral("Cannot open %1\n%2").arg(path, read.error));
        return false;
    }
    // A load that is still running is abandoned before the new text goes in.
    if (isLoading())
        loadDone(false);
    m_format = read.decoded.format;
    // Needed only where lines end in different ways: saving matches the edited lines
    // against it to give each unchanged line its own ending back.
    m_openedText = m_format.lineEndings.each.empty() ? QString() : read.decoded.text;
    QString text = std::move(read.decoded.text);
    if (text.size() <= kWholeLoad) {
        m_rtbInk->setPlainText(text);
        m_gathered->setActive(false);
        // A short text goes to the undo history whole, at once.
        m_undo->takeWholeText(ChunkedText(text));
    } else {
        // The first part is about 64K characters and ends after a line break where one is near.
        m_loadedUpTo = partEnd(text, 0, kFirstPart);
        m_loadEnd = text.size();
        m_rtbInk->setPlainText(QString());
        InsertGathered(m_rtbInk->document(), 0, text.first(m_loadedUpTo));
        m_gathered->setActive(true);
        m_rtbInk->moveCursor(QTextCursor::Start);
        m_loadRest = std::move(text);
        m_loadPacks.clear();
        m_undo->wholeTextComing();
        // Read-only and a held recorder keep the user from editing, and the history from
        // recording, while the text is incomplete.
        m_rtbInk->setReadOnly(true);
        m_undo->hold(true);
        // The zero-delay timer returns to the event loop before each step, so the window paints
        // between parts.
        QTimer::singleShot(0, this, &frmTextpad::loadMore);
    }
    m_tag = path;
    setWindowTitle(ks::FileNamePart(path));
    if (!m_tag.isEmpty()) {
        m_actions.value("mnuSave")->setEnabled(false);
        m_actions.value("mnuSaveAs")->setEnabled(true);
    }
    m_changed = false;
    return true;
}

void frmTextpad::loadMore()
{
    if (!isLoading())
        return;
    // Each step takes the part just before the still-unloaded end, working back toward the first
    // part.
    const qsizetype start = partStart(m_loadRest, m_loadedUpTo, m_loadEnd, kLoadStep);
    const QStringView part = QStringView(m_loadRest).sliced(start, m_loadEnd - start);
    const QString piece = part.toString();
    // The part goes in at m_loadedUpTo, right after the first part and ahead of the parts loaded
    // earlier, so the document fills in from the back.
    InsertGathered(m_rtbInk->document(), m_loadedUpTo, piece);
    // Packing takes the other core; a worker far behind is waited for, so the parts it
    // still holds stay few.
    if (m_loadPacks.size() >= kPacksAhead)
        m_loadPacks[m_loadPacks.size() - kPacksAhead].waitForFinished();
    m_loadPacks.push_back(QtConcurrent::run([piece] { return ChunkedText(piece); }));
    m_loadEnd = start;
    // Truncating to m_loadEnd drops the tail that is now in the editor and in a pack, and squeeze
    // returns its memory.
    if (m_loadRest.isDetached()) { // shared with the opened text, it would be copied
        m_loadRest.truncate(m_loadEnd);
        m_loadRest.squeeze();
    }
    // isLoading is tested again because m_loadEnd has moved back to this part's start.
    if (isLoading())
        QTimer::singleShot(0, this, &frmTextpad::loadMore);
    else
        loadDone(true);
}

void frmTextpad::loadDone(bool complete)
{
    if (complete) {
        // The first part is packed here. The packs were made last part first, so they are appended
        // in reverse to restore the text's order.
        ChunkedText whole(QStringView(m_loadRest).first(m_loadedUpTo));
        for (auto pack = m_loadPacks.rbegin(); pack != m_loadPacks.rend(); ++pack)
            whole.append(pack->takeResult());
        m_undo->takeWholeText(std::move(whole));
    }
    // On an abandoned load, packs that were never taken are waited for, so no worker outlives the
    // load's state.
    for (QFuture<ChunkedText>& pack : m_loadPacks) {
        if (pack.isValid()) // not taken yet; it holds a part by value, nothing else of ours
            pack.waitForFinished();
    }
    m_loadPacks.clear();
    m_loadRest = QString();
    m_loadedUpTo = 0;
    m_loadEnd = 0;
    m_rtbInk->setReadOnly(false);
    m_undo->hold(false);
}

void frmTextpad::finishLoading()
{
    // The remaining steps run at once instead of on timers.
    while (isLoading())
        loadMore();
}

bool frmTextpad::SaveText(const QString& path)
{
    // Saving needs the whole text in the editor.
    finishLoading();
    TextFormat format = m_format;
    const QString text = EditorText(m_rtbInk);
    // Unchanged lines get their own original endings back.
    format.lineEndings = CarryLineEndings(m_openedText, m_format.lineEndings, text);
    const WriteResult written = WriteTextFile(path, text, format);
    if (!written.ok) {
        message(QStringLiteral("Cannot save %1\n%2").arg(path, written.error));
        return false;
    }
    // The encoding could not hold the text, so the file was written as UTF-8, and the format is
    // changed so the read-back uses UTF-8.
    if (!written.keptEncoding) {
        message(QStringLiteral("%1 was saved as UTF-8: the text holds characters that %2 cannot "
                               "store.")
                    .arg(path, EncodingLabel(format)));
        format.encoding = "UTF-8";
    }
    // Read back in the encoding it was written in, even where the bytes would also read as
    // UTF-8 (plain ASCII above all), so the editor shows what was written.
    const bool reloaded = openFile(path, format.encoding);
    // Save is disabled after a save even if the read-back failed; the next change enables it
    // again.
    m_actions.value("mnuSave")->setEnabled(false);
    m_actions.value("mnuSaveAs")->setEnabled(true);
    return reloaded;
}

void frmTextpad::mnuOpen()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open File"), ks::FolderPart(m_tag), QtFileFilter(kTextFilter));
    if (!path.isEmpty())
        OpenText(path);
}

void frmTextpad::mnuSave()
{
    // A file that no longer exists is saved through Save As instead.
    if (!m_tag.isEmpty() && ks::FileExists(m_tag))
        SaveText(m_tag);
    else
        mnuSaveAs();
}

void frmTextpad::mnuSaveAs()
{
    // The proposed name is the window title (the file name, or Untitled.txt), placed in the
    // current file's folder when there is one.
    QString proposed = windowTitle();
    if (!m_tag.isEmpty())
        proposed = ks::AddSeparator(ks::FolderPart(m_tag)) + proposed;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Open File"), proposed,
                                                      QtFileFilter(kTextFilter));
    if (!path.isEmpty())
        SaveText(path);
}

void frmTextpad::mnuPageSetup()
{
    const QFont font = m_rtbInk->document()->defaultFont();
    frmPageSetup setup(
        m_state,
        [font](const Margins& margins) {
            // Margins pass when a single "W" in the editor's font fits on a line of the target
            // page.
            PageFormatter probe(QStringLiteral("W"), font);
            return probe.takesALine(TextRectTwips(TargetPageTwips(), margins));
        },
        this);
    setup.exec();
    // If Print was pressed, the print runs now with the margins kept in the state.
    printAfterCloseIfAsked();
}

namespace {

bool hasSoftBreaks(const LineEndings& endings)
{
    return std::find(endings.each.begin(), endings.each.end(), LineEnding::Soft) !=
           endings.each.end();
}

} // namespace

QString frmTextpad::printText() const
{
    const QString text = EditorText(m_rtbInk);
    // Without soft breaks, the editor's text prints as it is.
    if (!hasSoftBreaks(m_format.lineEndings))
        return text;
    // Every real break as "\n", every soft one as nothing.
    LineEndings joined = CarryLineEndings(m_openedText, m_format.lineEndings, text);
    for (LineEnding& ending : joined.each)
        ending = ending == LineEnding::Soft ? ending : LineEnding::Lf;
    joined.common = LineEnding::Lf;
    return JoinLines(text, joined);
}

// `holder` owns the built document only when there are soft breaks, and the caller must keep it
// alive while the returned reference is in use.
const QTextDocument& frmTextpad::printDocument(std::unique_ptr<QTextDocument>& holder) const
{
    if (!hasSoftBreaks(m_format.lineEndings))
        return *m_rtbInk->document();
    holder = std::make_unique<QTextDocument>();
    holder->setDefaultFont(m_rtbInk->document()->defaultFont());
    holder->setPlainText(printText());
    return *holder;
}

void frmTextpad::mnuPrintPreview()
{
    finishLoading();
    std::unique_ptr<QTextDocument> holder;
    frmDocPreview preview(printDocument(holder), TargetPageTwips(), m_state, this);
    preview.exec();
    printAfterCloseIfAsked();
}

void frmTextpad::printAfterCloseIfAsked()
{
    if (!m_state.printAfterClose)
        return;
    // The flag is cleared before printing, so the request runs only once.
    m_state.printAfterClose = false;
    std::unique_ptr<QTextDocument> holder;
    DocPrintProc(this, m_rtbInk, printDocument(holder), m_state);
}

void frmTextpad::mnuPrint()
{
    finishLoading();
    std::unique_ptr<QTextDocument> holder;
    DocPrintProc(this, m_rtbInk, printDocument(holder), m_state);
}

void frmTextpad::mnuExit()
{
    close();
}

void frmTextpad::mnuUndo()
{
    finishLoading();
    m_undo->undo();
}

void frmTextpad::mnuRedo()
{
    finishLoading();
    m_undo->redo();
}

void frmTextpad::mnuCut()
{
    finishLoading();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // After this the clipboard holds only the selection's text, which is empty when nothing is
    // selected.
    clipboard->clear();
    clipboard->setText(SelectionText(m_rtbInk->textCursor().selectedText()));
    m_rtbInk->textCursor().removeSelectedText();
    m_rtbInk->setFocus();
}

void frmTextpad::mnuCopy()
{
    finishLoading();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(SelectionText(m_rtbInk->textCursor().selectedText()));
    m_rtbInk->setFocus();
}

void frmTextpad::mnuPaste()
{
    finishLoading();
    m_rtbInk->insertPlainText(QGuiApplication::clipboard()->text());
    m_rtbInk->setFocus();
}

void frmTextpad::mnuSelectAll()
{
    finishLoading();
    m_rtbInk->selectAll();
    m_rtbInk->setFocus();
}

bool frmTextpad::eventFilter(QObject* watched, QEvent* event)
{
    // The editor would take these keys for its own built-in actions; the menu's own
    // handlers (the timed history above all) must get them.
    if (watched == m_rtbInk && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The pressed keys are compared with each listed action's shortcut.
        const QKeySequence pressed(key->keyCombination());
        for (const char* name :
             {"mnuUndo", "mnuRedo", "mnuCut", "mnuCopy", "mnuPaste", "mnuSelectAll"}) {
            if (m_actions.value(QLatin1String(name))->shortcut() == pressed) {
                // Ignoring the override keeps the editor from claiming the keys, so the shortcut
                // reaches the menu action; returning true keeps the editor from seeing the
                // override.
                event->ignore();
                return true;
            }
        }
    }
    // Shift+Enter would put a Unicode line separator into the text, which the file keeps as
    // an odd character instead of a line break; it breaks the line as Enter does.
    if (watched == m_rtbInk && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            // The same key, text, auto-repeat and count are sent without Shift straight to the
            // editor, and the original event is swallowed.
            QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ShiftModifier,
                            key->text(), key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(m_rtbInk, &plain);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmTextpad::askAboutChanges()
{
    // An unchanged text closes without asking.
    if (!m_changed)
        return true;
    const QString name = m_tag.isEmpty() ? windowTitle() : m_tag;
    QMessageBox box(
        QMessageBox::Question, QCoreApplication::applicationName(),
        QStringLiteral("Text: %1 has been modified what would you like to do?").arg(name),
        QMessageBox::NoButton, this);
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Dont Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard)
        return true;
    if (box.clickedButton() == save) {
        mnuSave();
        return !m_changed; // a cancelled or failed save keeps the window open
    }
    // Cancel or Escape keeps the window open.
    return false;
}

frmTextpad::Place frmTextpad::placeInTwips() const
{
    const double dpi = screenDpi();
    const auto twips = [dpi](int pixels) { return DotsToTwips(pixels, dpi); };
    // Twips, 1440 to the inch, keep the stored place independent of the screen's DPI.
    return {twips(pos().x()), twips(pos().y()), twips(width()), twips(height())};
}

void frmTextpad::savePlace()
{
    const Place place = placeInTwips();
    const auto save = [](const ks::keys::Key& key, double value) {
        ks::SettingsSave(keys::Application(), key.sectionName(), key.keyName(),
                         QString::number(value, 'f', value == std::floor(value) ? 0 : 2));
    };
    save(keys::kMainLeft, place.left);
    save(keys::kMainTop, place.top);
    save(keys::kMainWidth, place.width);
    save(keys::kMainHeight, place.height);
}

void frmTextpad::restorePlace()
{
    const double width = storedTwips(keys::kMainWidth);
    // With no stored or readable width, the window keeps its default place and size.
    if (width <= 0)
        return;
    const int dpi = screenDpi();
    const auto pixels = [dpi](double twips) { return TwipsToDots(twips, dpi); };
    move(pixels(storedTwips(keys::kMainLeft)), pixels(storedTwips(keys::kMainTop)));
    // Each side is at least 1 pixel, even if the stored value converts to less.
    resize(std::max(1, pixels(width)), std::max(1, pixels(storedTwips(keys::kMainHeight))));
}

void frmTextpad::closeEvent(QCloseEvent* event)
{
    if (!askAboutChanges()) {
        event->ignore();
        return;
    }
    savePlace();
    // The skin is detached while the window is still whole, before the close is accepted.
    m_skin->detach();
    event->accept();
    // closed is emitted only when the close goes ahead.
    Q_EMIT closed();
}

} // namespace ink
