/*
 * Drives the textpad window end to end: each test builds a window, works it through its named
 * actions, simulated keys and mouse clicks, and checks the editor's text, title, enabled items and
 * the exact bytes read back from files in a temporary folder. Pad bundles the window with its
 * state and the undo timer the window owns, so a test decides when a typing pause has passed. A
 * dialog is answered by a callback given to AnswerNextModal before the step that opens it; the
 * checks after that step rely on the callback having run. The later tests drive the print preview,
 * margins and print dialogs and the application's start-up directly.
 */
#include "manual_undo_timer.h"
#include "modal_helper.h"
#include "suite/print_target.h"
#include "suite/settings_store.h"
#include "suite/skin.h"
#include "test_files.h"
#include "textpad/doc_print.h"
#include "textpad/frm_doc_preview.h"
#include "textpad/frm_page_setup.h"
#include "textpad/frm_textpad.h"
#include "textpad/preview_rules.h"
#include "textpad/textpad_app.h"
#include "textpad/textpad_state.h"
#include "textpad/undo_recorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

// Moves a copy of the editor's cursor to the end, types there and hands the cursor back, so the
// editor's own cursor follows the new text.
void typeAtEnd(QPlainTextEdit* editor, const QString& text)
{
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    editor->setTextCursor(cursor);
}

// Clicks the first button under box whose caption matches exactly; with no match it only logs a
// warning and clicks nothing.
void clickButton(QWidget* box, const QString& caption)
{
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    qWarning("no button %s", qPrintable(caption));
}

// count numbered lines joined by '\n', with no break after the last.
QString manyLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1 of the preview test").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// window is declared last, so it is built after state and destroyed before it.
struct Pad {
    ink::TextpadState state;
    // Points at the timer owned by window; valid only while window lives.
    ManualUndoTimer* timer = nullptr;
    std::unique_ptr<ink::frmTextpad> window;
    Pad()
    {
        // The version suffix is set in the state before the window is built from it.
        state.versionSuffix = ink::MakeVersionSuffix(QStringLiteral(KELBRIN_VERSION));
        auto owned = std::make_unique<ManualUndoTimer>();
        timer = owned.get();
        // The window takes ownership of the timer.
        window = std::make_unique<ink::frmTextpad>(state, std::move(owned));
    }
    // Lets pad->name() reach the window's members directly.
    ink::frmTextpad* operator->() const { return window.get(); }
    // Whether the window's action with this object name is enabled.
    bool enabled(const char* name) const
    {
        return window->action(QLatin1String(name))->isEnabled();
    }
};

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newWindowIsUntitled()
    {
        Pad pad;
        QCOMPARE(pad->windowTitle(), QStringLiteral("Untitled.txt"));
        // With no file yet, Save is disabled and Save As available.
        QVERIFY(!pad.enabled("mnuSave"));
        QVERIFY(pad.enabled("mnuSaveAs"));
        QVERIFY(!pad->isChanged());
        // Exactly these three menus in this order; an extra one fails the comparison.
        const QStringList menus = {"&File", "&Edit", "&Skin"};
        QStringList shown;
        for (QAction* menu : pad->menuBar()->actions())
            shown << menu->text();
        QCOMPARE(shown, menus);
        // Redo is on Ctrl+R and Exit on Ctrl+Q.
        QCOMPARE(pad->action("mnuRedo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QCOMPARE(pad->action("mnuExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void openChangeSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.txt"));
        // CR LF endings on disk.
        testfiles::WriteFile(path, "one\r\ntwo\r\n");
        Pad pad;
        QVERIFY(pad->OpenText(path));
        QCOMPARE(pad->windowTitle(), QStringLiteral("note.txt"));
        // The editor shows plain LF breaks; the file's CR LF endings come back only on save.
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("one\ntwo\n"));
        // Opening leaves nothing to save until the text changes.
        QVERIFY(!pad.enabled("mnuSave"));
        QVERIFY(pad.enabled("mnuSaveAs"));
        typeAtEnd(pad->editor(), QStringLiteral("three \u00e9"));
        QVERIFY(pad.enabled("mnuSave"));
        QVERIFY(pad->isChanged());
        pad->action("mnuSave")->trigger();
        // The old lines keep CR LF, é is written as the UTF-8 bytes C3 A9, and no break is added
        // after the typed text.
        QCOMPARE(testfiles::ReadFile(path), QByteArray("one\r\ntwo\r\nthree \xc3\xa9"));
        QVERIFY(!pad.enabled("mnuSave"));
        QVERIFY(!pad->isChanged());
        // tag holds the path of the file the window is bound to.
        QCOMPARE(pad->tag(), path);
    }

    // A letter typed and deleted, then Ctrl+S through the shortcut map: the file keeps every
    // byte, whatever mix of line endings it has or how its encoding ends.
    void noOpEditSavesTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF and LF mixed") << QByteArray("one\r\ntwo\nthree\r\nfour\n");
        QTest::newRow("stray CR ending the first line") << QByteArray("one\rtwo\nthree\nfour");
        // Length 13 is given because the literal holds zero bytes that would otherwise end it; it
        // starts with the UTF-16 little-endian byte order mark and ends on a lone byte.
        QTest::newRow("utf-16 with an odd last byte")
            << QByteArray("\xff\xfeh\0\r\0\n\0i\0\n\0!", 13);
        QTest::newRow("paragraph separator") << QByteArray("one\xe2\x80\xa9two\nthree\n");
        QTest::newRow("line separator") << QByteArray("one\xe2\x80\xa8two\r\nthree\r\n");
    }
    // A file too large to put in at once: its start shows read-only, the rest comes in
    // between events; the text, the changed flag, saving and undo are as for a small file.
    void largeFileLoadsInSteps_data()
    {
        QTest::addColumn<bool>("saveAtOnce");
        // Whether the file is saved while its load still runs or only after.
        QTest::newRow("saved once loaded") << false;
        QTest::newRow("saved while loading") << true;
    }
    void largeFileLoadsInSteps()
    {
        QFETCH(bool, saveAtOnce);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.txt"));
        QByteArray bytes;
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
            bytes += "line " + QByteArray::number(i) + (i % 7 ? "\r\n" : "\n");
        testfiles::WriteFile(path, bytes);
        Pad pad;
        // Shown, so the load can run between events.
        pad->show();
        QVERIFY(pad->OpenText(path));
        // Right after OpenText only the start is in: the editor is read-only and holds under half
        // the file's length.
        QVERIFY(pad->isLoading());
        QVERIFY(pad->editor()->isReadOnly());
        QVERIFY(pad->editor()->toPlainText().startsWith(QLatin1String("line 0\nline 1\n")));
        QVERIFY(pad->editor()->document()->characterCount() < bytes.size() / 2);
        if (saveAtOnce) { // the whole text is saved, not the part shown so far
            QVERIFY(pad->SaveText(path));
            QCOMPARE(testfiles::ReadFile(path), bytes);
        }
        // Up to 60 s for the remaining parts.
        QTRY_VERIFY_WITH_TIMEOUT(!pad->isLoading(), 60000);
        QVERIFY(!pad->editor()->isReadOnly());
        // Loading in parts counts as opening, not changing: nothing to save.
        QVERIFY(!pad->isChanged());
        QVERIFY(!pad.enabled("mnuSave"));
        // Lines are held a few to a paragraph, and the scroll range still counts every line.
        QVERIFY(pad->editor()->document()->blockCount() < bytes.count('\n') / 10);
        // The counts come in steps of their own, slow on a loaded or sanitized run.
        QTRY_COMPARE_WITH_TIMEOUT(pad->editor()->document()->lineCount(), bytes.count('\n') + 1,
                                  60000);
        pad->resize(pad->width() + 40, pad->height()); // the editor forgets the counts
        // The counts must be rebuilt to the same total.
        QTRY_COMPARE_WITH_TIMEOUT(pad->editor()->document()->lineCount(), bytes.count('\n') + 1,
                                  60000);
        // The file is ASCII, so Latin-1 reads it as is; with CR LF turned into LF this is what the
        // editor must hold.
        QString lines = QString::fromLatin1(bytes);
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QCOMPARE(ink::EditorText(pad->editor()), lines);
        // Saving reads the file back, which at this size loads in parts again, hence the wait
        // before reading the bytes.
        QVERIFY(pad->SaveText(path));
        QTRY_VERIFY_WITH_TIMEOUT(!pad->isLoading(), 60000);
        QCOMPARE(testfiles::ReadFile(path), bytes);
        // The loaded text is the snapshot a typed letter is undone to.
        pad.timer->advance(ink::kUndoPauseMs);
        typeAtEnd(pad->editor(), QStringLiteral("!"));
        pad.timer->advance(ink::kUndoPauseMs);
        pad->mnuUndo();
        QVERIFY(pad->SaveText(path));
        QTRY_VERIFY_WITH_TIMEOUT(!pad->isLoading(), 60000);
        QCOMPARE(testfiles::ReadFile(path), bytes);
    }

    // The keys move and edit line by line where a large file holds its lines a few to a
    // paragraph: Down goes one line, End stops before the break, Delete there joins two lines,
    // Enter splits one, and the file gets exactly those changes.
    void keysInsideGatheredLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.txt"));
        QByteArray bytes;
        // CR LF on every line, about 1.5 MiB.
        for (int i = 0; bytes.size() < 1536 * 1024; ++i)
            bytes += "line " + QByteArray::number(i) + "\r\n";
        testfiles::WriteFile(path, bytes);
        Pad pad;
        pad->show();
        QVERIFY(pad->OpenText(path));
        QTRY_VERIFY_WITH_TIMEOUT(!pad->isLoading(), 60000);
        // Under 1000 paragraphs for over a hundred thousand lines, so many lines share each
        // paragraph.
        QVERIFY(pad->editor()->document()->blockCount() < 1000);
        pad->activateWindow();
        // Key clicks need the window active and the editor focused.
        QVERIFY(QTest::qWaitForWindowActive(pad.window.get()));
        pad->editor()->setFocus();
        QTest::keyClick(pad->editor(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(pad->editor(), Qt::Key_Down);
        QTest::keyClick(pad->editor(), Qt::Key_Down);
        QCOMPARE(pad->editor()->textCursor().position(),
                 int(QByteArray("line 0\nline 1\n").size()));
        QTest::keyClick(pad->editor(), Qt::Key_End);
        QTest::keyClick(pad->editor(), Qt::Key_Delete);
        QTest::keyClick(pad->editor(), Qt::Key_Down);
        QTest::keyClick(pad->editor(), Qt::Key_Home);
        QTest::keyClick(pad->editor(), Qt::Key_Right);
        QTest::keyClick(pad->editor(), Qt::Key_Return);
        QByteArray expected = bytes;
        // The two changes in file bytes, with the file's CR LF on the new break.
        expected.replace("line 2\r\nline 3\r\nline 4", "line 2line 3\r\nl\r\nine 4");
        pad->action("mnuSave")->trigger();
        QCOMPARE(testfiles::ReadFile(path), expected);

        // A triple click selects the clicked line with its break, not its whole paragraph.
        QTRY_VERIFY_WITH_TIMEOUT(!pad->isLoading(), 60000); // read back after the save
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(10000); // however loaded
        QTest::keyClick(pad->editor(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(pad->editor(), Qt::Key_Down);
        const QRect line = pad->editor()->cursorRect();
        const QPoint at(line.left() + 10, line.center().y());
        QWidget* viewport = pad->editor()->viewport();
        // A double click and one more click at the same point make a triple click.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTRY_COMPARE(ink::SelectionText(pad->editor()->textCursor().selectedText()),
                     QStringLiteral("line 1\n"));
    }

    // Letters typed before the first pause after opening belong to the first snapshot of the
    // file, whether it went in at once or in parts.
    void typingBeforeTheFirstPause_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("small file") << 10;
        // Enough lines to load in parts.
        QTest::newRow("large file") << 300000;
    }
    void typingBeforeTheFirstPause()
    {
        QFETCH(int, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "line " + QByteArray::number(i) + "\n";
        testfiles::WriteFile(path, bytes);
        Pad pad;
        pad->show();
        QVERIFY(pad->OpenText(path));
        // The load must be done before the cursor is placed.
        QTRY_VERIFY_WITH_TIMEOUT(!pad->isLoading(), 60000);
        QTextCursor cursor = pad->editor()->textCursor();
        cursor.setPosition(3);
        pad->editor()->setTextCursor(cursor);
        QTest::keyClicks(pad->editor(), QStringLiteral("AB"));
        // This first pause snapshots the file with "AB" in it.
        pad.timer->advance(ink::kUndoPauseMs);
        const QString first = QString::fromLatin1(bytes).insert(3, QStringLiteral("AB"));
        QCOMPARE(ink::EditorText(pad->editor()), first);
        typeAtEnd(pad->editor(), QStringLiteral("end"));
        pad.timer->advance(ink::kUndoPauseMs);
        pad->mnuUndo();
        QCOMPARE(ink::EditorText(pad->editor()), first);
        pad->mnuUndo(); // below the first snapshot: the empty document
        QCOMPARE(ink::EditorText(pad->editor()), QString());
        // Redo from slot 0 gives that first snapshot back.
        pad->mnuRedo();
        QCOMPARE(ink::EditorText(pad->editor()), first);
    }

    // New or another file while a large one is still coming in: the load stops, the editor
    // holds only what was asked for last, and the history goes on from there.
    void loadCutShortByNewOrOpen_data()
    {
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("New") << false;
        QTest::newRow("Open") << true;
    }
    void loadCutShortByNewOrOpen()
    {
        QFETCH(bool, openAnother);
        QTemporaryDir dir;
        const QString large = dir.filePath(QStringLiteral("large.txt"));
        const QString small = dir.filePath(QStringLiteral("small.txt"));
        QByteArray bytes;
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
            bytes += "line " + QByteArray::number(i) + "\n";
        testfiles::WriteFile(large, bytes);
        testfiles::WriteFile(small, "small\n");
        Pad pad;
        pad->show();
        QVERIFY(pad->OpenText(large));
        // Only the first part is in yet.
        QVERIFY(pad->isLoading());
        QCoreApplication::processEvents(); // a part or two in
        if (openAnother)
            QVERIFY(pad->OpenText(small));
        else
            pad->mnuNew();
        // Either step ends the load at once: nothing loading, editor writable.
        QVERIFY(!pad->isLoading());
        QVERIFY(!pad->editor()->isReadOnly());
        const QString expected = openAnother ? QStringLiteral("small\n") : QString();
        // Nothing of the large file remains.
        QCOMPARE(ink::EditorText(pad->editor()), expected);
        // Pause, typing, pause, then undo and redo show the history going on from the new text.
        pad.timer->advance(ink::kUndoPauseMs);
        typeAtEnd(pad->editor(), QStringLiteral("typed"));
        pad.timer->advance(ink::kUndoPauseMs);
        pad->mnuUndo();
        QCOMPARE(ink::EditorText(pad->editor()), expected);
        pad->mnuRedo();
        QCOMPARE(ink::EditorText(pad->editor()), expected + QStringLiteral("typed"));
    }

    // A line too long to lay out at once is shown in pieces, but printed and previewed as
    // the one paragraph the file holds; a break typed into it is printed as a break.
    void longLinePrintsWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        QByteArray line;
        // Repeated words until the line is at least three times the long-line length.
        while (line.size() < 3 * ink::kLongLine)
            line += "words on one line ";
        // One long line between two short ones, CR LF endings, no break at the end.
        testfiles::WriteFile(path, "first\r\n" + line + "\r\nlast");
        Pad pad;
        QVERIFY(pad->OpenText(path));
        // The long line is shown as several paragraphs, so the document has more than the file's
        // three lines.
        QVERIFY(pad->editor()->document()->blockCount() > 4);
        // printText joins the pieces back into one line, with LF breaks.
        QCOMPARE(pad->printText(), QString::fromLatin1("first\n" + line + "\nlast"));
        // The typed break prints as a real line break.
        typeAtEnd(pad->editor(), QStringLiteral("\nmore"));
        QCOMPARE(pad->printText(), QString::fromLatin1("first\n" + line + "\nlast\nmore"));
    }

    void noOpEditSavesTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.txt"));
        testfiles::WriteFile(path, bytes);
        Pad pad;
        // The window is shown, activated and focused after opening, so key clicks reach the
        // editor.
        QVERIFY(pad->OpenText(path));
        pad->show();
        pad->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pad.window.get()));
        pad->editor()->setFocus();
        // Down, then a letter typed and deleted: the text is as loaded, yet Save becomes enabled.
        QTest::keyClick(pad->editor(), Qt::Key_Down);
        QTest::keyClick(pad->editor(), Qt::Key_X);
        QTest::keyClick(pad->editor(), Qt::Key_Backspace);
        QVERIFY(pad.enabled("mnuSave"));
        // Ctrl+S goes through the keyboard, not the action.
        QTest::keyClick(pad->editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!pad->isChanged()); // saved and read back
        // Every byte must survive: mixed endings, stray CR, separators and the odd UTF-16 tail.
        QCOMPARE(testfiles::ReadFile(path), bytes);
    }

    // Saved Windows-1252 bytes that happen to be valid UTF-8 are read back as Windows-1252:
    // the editor keeps showing what was typed, and the next save writes the same bytes.
    void saveReadsBackInTheFilesEncoding()
    {
        // Puts LC_ALL back when the test returns.
        const auto restore =
            qScopeGuard([locale = qgetenv("LC_ALL")] { qputenv("LC_ALL", locale); });
        qputenv("LC_ALL", "C.UTF-8");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("legacy.txt"));
        // 0xE9 followed by a break is not valid UTF-8.
        testfiles::WriteFile(path, "caf\xe9\n");
        Pad pad;
        QVERIFY(pad->OpenText(path));
        pad->editor()->selectAll();
        // "Ã©" in Windows-1252 is the bytes C3 A9, which are also valid UTF-8 for another
        // character.
        pad->editor()->insertPlainText(QStringLiteral("\u00c3\u00a9\n"));
        pad->action("mnuSave")->trigger();
        // Those bytes are written and the editor still shows "Ã©", so the read-back kept
        // Windows-1252.
        QCOMPARE(testfiles::ReadFile(path), QByteArray("\xc3\xa9\n"));
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("\u00c3\u00a9\n"));
        // A letter typed and deleted leaves the text the same but changed; the next save writes
        // the same bytes.
        typeAtEnd(pad->editor(), QStringLiteral("!"));
        pad->editor()->textCursor().deletePreviousChar();
        pad->action("mnuSave")->trigger();
        QCOMPARE(testfiles::ReadFile(path), QByteArray("\xc3\xa9\n"));
    }

    // Shift+Enter breaks the line like Enter: the file gets the file's own line ending, not
    // an invisible Unicode line separator.
    void shiftEnterSavesAnOrdinaryLineBreak()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.txt"));
        testfiles::WriteFile(path, "one\r\n");
        Pad pad;
        QVERIFY(pad->OpenText(path));
        pad->show();
        pad->editor()->setFocus();
        // The file ends in a break, so typing starts on the empty second line.
        pad->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(pad->editor(), QStringLiteral("two"));
        QTest::keyClick(pad->editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(pad->editor(), QStringLiteral("three"));
        // EditorText shows the Shift+Enter break as a plain LF.
        QCOMPARE(ink::EditorText(pad->editor()), QStringLiteral("one\ntwo\nthree"));
        pad->action("mnuSave")->trigger();
        // Both breaks are written as CR LF, the ending the file already used.
        QCOMPARE(testfiles::ReadFile(path), QByteArray("one\r\ntwo\r\nthree"));
    }

    void saveOfNewDocumentAsksForAName()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("fresh.txt"));
        Pad pad;
        pad->show();
        typeAtEnd(pad->editor(), QStringLiteral("hello"));
        QString title;
        QString proposed;
        QStringList filters;
        // Answers the save dialog while mnuSave runs; what it captures is checked once mnuSave
        // returns.
        AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            proposed = dialog->selectedFiles().value(0);
            filters = dialog->nameFilters();
            // The dialog saves into the temporary folder.
            dialog->setDirectory(dir.path());
            // selectFile leaves a focused name field alone: type the name as a user would.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Only Qt's own widget dialog has this child; without it the test fails here.
            QVERIFY(name);
            name->setText(QStringLiteral("fresh.txt"));
            // accept runs as if OK were pressed with the typed name.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Save stays disabled without a file; its handler falls back to Save As.
        QVERIFY(!pad.enabled("mnuSave"));
        pad->mnuSave();
        // The save dialog is expected to carry the title "Open File".
        QCOMPARE(title, QStringLiteral("Open File"));
        // The proposed name is Untitled.txt, in whatever folder the dialog opened.
        QVERIFY2(proposed.endsWith(QLatin1String("/Untitled.txt")), qPrintable(proposed));
        QCOMPARE(filters, QStringList({"Text Files (*.txt)", "All Files (*)"}));
        // Saved as typed, with no break added.
        QCOMPARE(testfiles::ReadFile(target), QByteArray("hello"));
        QCOMPARE(pad->windowTitle(), QStringLiteral("fresh.txt"));
        // Just saved, so nothing to save.
        QVERIFY(!pad.enabled("mnuSave"));
    }

    void cancelledDialogsChangeNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.txt"));
        testfiles::WriteFile(path, "kept");
        Pad pad;
        pad->show();
        QVERIFY(pad->OpenText(path));
        // Changed text, not yet saved.
        typeAtEnd(pad->editor(), QStringLiteral("!"));
        for (const char* item : {"mnuOpen", "mnuSaveAs"}) {
            // Each dialog is rejected as soon as it shows.
            AnswerNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
            pad->action(QLatin1String(item))->trigger();
            // After each cancel the window still names the file, holds the changed text and still
            // needs saving.
            QCOMPARE(pad->windowTitle(), QStringLiteral("keep.txt"));
            QCOMPARE(ink::EditorText(pad->editor()), QStringLiteral("kept!"));
            QVERIFY(pad.enabled("mnuSave"));
            QVERIFY(pad->isChanged());
            QCOMPARE(pad->tag(), path);
        }
        // The file on disk was never written.
        QCOMPARE(testfiles::ReadFile(path), QByteArray("kept"));
    }

    void commandLineIsThePath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("with space.txt"));
        testfiles::WriteFile(path, "spaced");
        ink::TextpadApp app;
        // Unquoted, a path with a space arrives as two arguments.
        app.start(path.split(QLatin1Char(' ')));
        QVERIFY(app.window());
        // The application's window title carries the version and the file name.
        QCOMPARE(app.window()->windowTitle(),
                 QStringLiteral("Inkmoor Studio - v%1 (with space.txt)").arg(KELBRIN_VERSION));
        QCOMPARE(app.window()->editor()->toPlainText(), QStringLiteral("spaced"));
        // start shows the window.
        QVERIFY(app.window()->isVisible());
    }

    void startWithoutArgumentsShowsNewDocument()
    {
        ink::TextpadApp app;
        app.start({});
        QVERIFY(app.window());
        QVERIFY(app.window()->isVisible());
        // With no arguments the shown window holds a new, untitled document.
        QCOMPARE(app.window()->windowTitle(), QStringLiteral("Untitled.txt"));
    }

    void missingFileGivesMessageAndNewDocument()
    {
        ink::TextpadApp app;
        QString shown;
        AnswerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            shown = box->text();
            // The message must offer exactly one button, which is clicked.
            QCOMPARE(box->buttons().size(), 1);
            box->buttons().first()->click();
        });
        // A path that does not exist.
        app.ParseCommand(QStringLiteral("/no/such/folder/gone.txt"));
        // The message names the path.
        QVERIFY(shown.contains(QLatin1String("/no/such/folder/gone.txt")));
        // After the message the window holds a new, empty document bound to no file.
        QCOMPARE(app.window()->windowTitle(), QStringLiteral("Untitled.txt"));
        QVERIFY(app.window()->editor()->toPlainText().isEmpty());
        QVERIFY(app.window()->tag().isEmpty());
    }

    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("fileAfter");
        // Each row: the button clicked, whether the window closes, the file's bytes afterwards.
        QTest::newRow("cancel") << "Cancel" << false << QByteArray("start");
        QTest::newRow("dont save") << "Dont Save" << true << QByteArray("start");
        QTest::newRow("save") << "Save" << true << QByteArray("start, more");
    }
    void closeAsksAboutChanges()
    {
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ask.txt"));
        testfiles::WriteFile(path, "start");
        Pad pad;
        pad->show();
        QVERIFY(pad->OpenText(path));
        typeAtEnd(pad->editor(), QStringLiteral(", more"));
        // Counts closed signals, emitted when the window really closes.
        QSignalSpy closed(pad.window.get(), &ink::frmTextpad::closed);
        QString question;
        QStringList buttons;
        AnswerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            clickButton(box, answer);
        });
        // The text changed, so close asks; the callback answers with the row's button.
        pad->close();
        QCOMPARE(question,
                 QStringLiteral("Text: %1 has been modified what would you like to do?").arg(path));
        // Sorted, so the platform's button order does not matter.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Cancel", "Dont Save", "Save"}));
        // Cancel keeps the window open; the other two answers close it once.
        QTEST(closed.count() == 1, "closes");
        // Only Save writes the typed text; Cancel and Dont Save leave the file as it was.
        QTEST(testfiles::ReadFile(path), "fileAfter");
    }

    void unchangedWindowClosesWithoutAsking()
    {
        Pad pad;
        pad->show();
        QSignalSpy closed(pad.window.get(), &ink::frmTextpad::closed);
        // No dialog is set up: an unchanged window closes at once and emits closed once.
        QVERIFY(pad->close());
        QCOMPARE(closed.count(), 1);
    }

    void undoAndRedoThroughMenuAndKeys()
    {
        Pad pad;
        pad->show();
        pad->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pad.window.get()));
        pad->editor()->setFocus();
        // Three pauses give three snapshots, the empty editor, "abc" and "abcdef", at position 3.
        pad.timer->advance(500);
        QTest::keyClicks(pad->editor(), QStringLiteral("abc"));
        pad.timer->advance(500);
        QTest::keyClicks(pad->editor(), QStringLiteral("def"));
        pad.timer->advance(500);
        QCOMPARE(pad->undoRecorder().history().position(), 3);
        // Menu Undo and Ctrl+Z go down two slots to the empty first snapshot; Ctrl+R and menu Redo
        // go back up.
        pad->action("mnuUndo")->trigger();
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("abc"));
        QTest::keyClick(pad->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pad->editor()->toPlainText(), QString());
        QTest::keyClick(pad->editor(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("abc"));
        pad->action("mnuRedo")->trigger();
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("abcdef"));
        // Save As stays enabled throughout.
        QVERIFY(pad.enabled("mnuSaveAs"));
    }

    void clipboardItems()
    {
        Pad pad;
        pad->show();
        pad->editor()->setPlainText(QStringLiteral("hello world"));
        QTextCursor cursor = pad->editor()->textCursor();
        // Selects "world", characters 6 to 11.
        cursor.setPosition(6);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        pad->editor()->setTextCursor(cursor);
        pad->action("mnuCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
        // Cut removes the selection, leaving the space before it.
        pad->action("mnuCut")->trigger();
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("hello "));
        pad->action("mnuPaste")->trigger();
        // Pasting twice inserts the copied word twice at the cursor.
        pad->action("mnuPaste")->trigger();
        QCOMPARE(pad->editor()->toPlainText(), QStringLiteral("hello worldworld"));
        pad->action("mnuSelectAll")->trigger();
        QCOMPARE(pad->editor()->textCursor().selectedText(), QStringLiteral("hello worldworld"));
        // Pasting with everything selected replaces all of it; the text holds a break, so it is
        // read with EditorText.
        QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
        pad->action("mnuPaste")->trigger();
        QCOMPARE(ink::EditorText(pad->editor()), QStringLiteral("a\nb"));
    }

    void skinMenu()
    {
        Pad pad;
        QStringList captions;
        // Items mnuColor(0) to mnuColor(10), eleven designs, in order.
        for (int i = 0; i <= 10; ++i) {
            QAction* item = pad->action(QStringLiteral("mnuColor(%1)").arg(i));
            QVERIFY(item);
            captions << item->text();
        }
        QCOMPARE(captions,
                 QStringList({"None", "DrakMount", "NeoBlue", "NeoGold", "G1 Tech", "NTech",
                              "Blue Glow", "Classic Wood", "Green Dj", "Steel Rain", "Gothic"}));
        // No twelfth item.
        QVERIFY(!pad->action(QStringLiteral("mnuColor(11)")));
        pad->SkinArray(); // a second call adds nothing
        // The Skin menu is the third in the menu bar and still holds eleven items.
        QCOMPARE(pad->menuBar()->actions().at(2)->menu()->actions().size(), 11);

        // Choosing a design stores its number in the state and in the settings, and attaches the
        // skin.
        pad->action("mnuColor(3)")->trigger();
        QCOMPARE(pad.state.skinNumber, 3);
        QCOMPARE(ks::SettingsGetInt("Inkmoor", "SettingsColor", "SkinDesign", -1), 3);
        QVERIFY(pad->skinObject()->isAttached());

        // "Gothic" is row 10: caption picture 9, border picture 10.
        pad->action("mnuColor(10)")->trigger();
        QCOMPARE(pad.state.skinNumber, 10);
        QCOMPARE(pad->skinObject()->captionPicture().toImage(),
                 ks::SkinCaptionPicture(9).toImage());
        QCOMPARE(pad->skinObject()->borderPicture().toImage(), ks::SkinBorderPicture(10).toImage());

        // Design 0 detaches the skin and stores 0.
        pad->action("mnuColor(0)")->trigger();
        QVERIFY(!pad->skinObject()->isAttached());
        QCOMPARE(ks::SettingsGetInt("Inkmoor", "SettingsColor", "SkinDesign", -1), 0);
    }

    void windowPlaceIsKept()
    {
        // Clears the stored settings for this application, so the place read back comes from this
        // test.
        ks::SettingsDeleteApplication(QStringLiteral("Inkmoor"));
        QPoint place;
        QSize size;
        {
            Pad pad;
            pad->show();
            pad->move(120, 90);
            pad->resize(500, 320);
            // Position and size as the window reports them; the new window must match these.
            place = pad->pos();
            size = pad->size();
            // Closing stores the window's place.
            QVERIFY(pad->close());
        }
        // The width is among the stored values.
        const double width = ks::SettingsGet("Inkmoor", "SettingsWindows", "sMainWidth").toDouble();
        QVERIFY(width > 0);
        // A new window starts where the closed one was, at its size.
        Pad again;
        QCOMPARE(again->pos(), place);
        QCOMPARE(again->size(), size);
    }

    void previewWindowRules()
    {
        ink::TextpadState state;
        QTextDocument document;
        // 1000 lines on letter-size pages, enough for at least five pages.
        document.setPlainText(manyLines(1000));
        ink::frmDocPreview preview(document, ink::kLetterPage, state);
        preview.show();
        const int count = preview.pageCount();
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
        QCOMPARE(preview.totalPagesBox()->text(), ink::TotalPagesText(count));
        QCOMPARE(preview.pageBox()->count(), count);
        // It opens at 25%, zoom level 5, the smallest picture: zoom out disabled, zoom in enabled,
        // neither scroll bar needed.
        QCOMPARE(preview.scaleBox()->currentText(), QStringLiteral("25%"));
        QCOMPARE(preview.zoomLevel(), 5);
        QVERIFY(preview.zoomInButton()->isEnabled());
        QVERIFY(!preview.zoomOutButton()->isEnabled());
        // On page 1 only Next is enabled.
        QVERIFY(!preview.prevButton()->isEnabled());
        QVERIFY(preview.nextButton()->isEnabled());
        QVERIFY(preview.horizontalBar()->isHidden());
        QVERIFY(preview.verticalBar()->isHidden());
        const QImage firstPage = preview.shownPicture();

        preview.nextButton()->click();
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(preview.prevButton()->isEnabled());
        QVERIFY(preview.nextButton()->isEnabled());
        QVERIFY(preview.shownPicture() != firstPage);
        // count - 2 more clicks reach the last page.
        for (int i = 2; i < count; ++i)
            preview.nextButton()->click();
        QCOMPARE(preview.currentPage(), count);
        QVERIFY(!preview.nextButton()->isEnabled());
        preview.nextButton()->click(); // disabled: nothing
        QCOMPARE(preview.currentPage(), count);
        preview.prevButton()->click();
        QCOMPARE(preview.currentPage(), count - 1);

        // Levels 5 to 1 take four clicks; the fifth hits a disabled button. At level 1, 150%, zoom
        // in is disabled.
        for (int i = 0; i < 5; ++i)
            preview.zoomInButton()->click();
        QCOMPARE(preview.zoomLevel(), 1);
        QCOMPARE(preview.scaleBox()->currentText(), QStringLiteral("150%"));
        QVERIFY(!preview.zoomInButton()->isEnabled());
        QVERIFY(preview.zoomOutButton()->isEnabled());
        const QImage large = preview.shownPicture();
        // The picture size follows the page, the zoom level and the screen DPI.
        QCOMPARE(large.size(), ink::ZoomPictureSize(ink::kLetterPage, 1, preview.logicalDpiX()));
        QVERIFY(!preview.horizontalBar()->isHidden());
        // The picture outgrows the view here, and each bar's range follows ScrollMaximum for its
        // side.
        QCOMPARE(preview.horizontalBar()->maximum(), ink::ScrollMaximum(large.width(), 471));
        QCOMPARE(preview.verticalBar()->maximum(), ink::ScrollMaximum(large.height(), 355));
        preview.horizontalBar()->setValue(2);
        preview.verticalBar()->setValue(3);
        // Bar values 2 and 3 give an offset of -100, -150: 50 pixels per bar step here.
        QCOMPARE(preview.shownOffset(), QPoint(-100, -150));

        // Changing zoom resets the offset to the top left.
        preview.zoomOutButton()->click();
        QCOMPARE(preview.zoomLevel(), 2);
        QCOMPARE(preview.shownOffset(), QPoint(0, 0));
        // setCurrentIndex does not emit activated, so it is emitted by hand, making the preview
        // react as to a user's choice of 25%.
        preview.scaleBox()->setCurrentIndex(4);
        Q_EMIT preview.scaleBox()->activated(4);
        QCOMPARE(preview.zoomLevel(), 5);
        QVERIFY(!preview.zoomOutButton()->isEnabled());

        // Print asks for printing after close and ends the preview as accepted.
        preview.printButton()->click();
        QVERIFY(state.printAfterClose);
        QCOMPARE(preview.result(), int(QDialog::Accepted));
    }

    void previewOfEmptyDocument()
    {
        ink::TextpadState state;
        QTextDocument document;
        ink::frmDocPreview preview(document, ink::kLetterPage, state);
        // An empty document still gives one page, so Previous and Next are both disabled.
        QCOMPARE(preview.pageCount(), 1);
        QCOMPARE(preview.totalPagesBox()->text(), QStringLiteral("Total 1 pages"));
        QVERIFY(!preview.prevButton()->isEnabled());
        QVERIFY(!preview.nextButton()->isEnabled());
        // Close does not ask for printing.
        preview.closeButton()->click();
        QVERIFY(!state.printAfterClose);
    }

    void marginsWindow()
    {
        ink::TextpadState state;
        {
            // This check accepts any margins.
            ink::frmPageSetup setup(state, [](const ink::Margins&) { return true; });
            setup.show();
            QCOMPARE(setup.windowTitle(), QStringLiteral("Margins setup"));
            for (QComboBox* box :
                 {setup.leftBox(), setup.rightBox(), setup.topBox(), setup.bottomBox()}) {
                // 81 choices in steps of 0.05 from 0.00 to 4.00; index 20 is 1.00, the default for
                // each side.
                QCOMPARE(box->count(), 81);
                QCOMPARE(box->currentIndex(), 20);
                QCOMPARE(box->currentText(), QStringLiteral("1.00"));
            }
            // Index 15 is 0.75 and index 80 is 4.00.
            setup.leftBox()->setCurrentIndex(15);
            setup.bottomBox()->setCurrentIndex(80);
            // OK writes the chosen margins into the state; the window goes at the end of its
            // scope.
            setup.okButton()->click();
            QCOMPARE(setup.result(), int(QDialog::Accepted));
        }
        QCOMPARE(state.margins.left, 0.75);
        QCOMPARE(state.margins.bottom, 4.0);
        QCOMPARE(state.margins.top, 1.0);
        {
            ink::frmPageSetup setup(state, {});
            QCOMPARE(setup.leftBox()->currentText(), QStringLiteral("0.75"));
            setup.leftBox()->setCurrentIndex(0);
            // Cancel leaves the margins as they were.
            setup.cancelButton()->click();
        }
        QCOMPARE(state.margins.left, 0.75);
        {
            ink::frmPageSetup setup(state, {});
            setup.leftBox()->setCurrentIndex(0);
            // Print... asks for printing after the window closes.
            setup.printButton()->click();
            QVERIFY(state.printAfterClose);
        }
        QCOMPARE(state.margins.left, 0.75); // Print... keeps the margins in force
    }

    void marginsWithoutRoomAreRefused()
    {
        ink::TextpadState state;
        // A page 3 inches square, at 1440 twips per inch.
        const ink::TwipsRect small{0, 0, 3 * 1440, 3 * 1440};
        QFont font;
        ink::frmPageSetup setup(
            state,
            [&](const ink::Margins& margins) {
                // The check asks whether a "W" in the default font fits one line in the text area
                // the margins leave.
                ink::PageFormatter probe(QStringLiteral("W"), font);
                return probe.takesALine(ink::TextRectTwips(small, margins));
            },
            nullptr);
        setup.show();
        // 1.5-inch left and right margins on a 3-inch page leave no width at all.
        setup.leftBox()->setCurrentIndex(ink::MarginIndex(1.5));
        setup.rightBox()->setCurrentIndex(ink::MarginIndex(1.5));
        QString shown;
        AnswerNextModal(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                shown = box->text();
                box->buttons().first()->click();
            },
            &setup);
        // OK is refused: the message shows, the window stays open and the state keeps the default
        // margins.
        setup.okButton()->click();
        QCOMPARE(shown, ink::kNoRoomMessage);
        QVERIFY(setup.isVisible());
        QCOMPARE(state.margins, ink::Margins());
        // With 0.5 on the right there is room, so OK is accepted and the left 1.5 is kept.
        setup.rightBox()->setCurrentIndex(ink::MarginIndex(0.5));
        setup.okButton()->click();
        QCOMPARE(setup.result(), int(QDialog::Accepted));
        QCOMPARE(state.margins.left, 1.5);
    }

    void printThroughTheDialog()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("dialog.pdf"));
        // With this variable set, printing goes to a PDF file at this path.
        qputenv(ks::kPrintPdfVariable, pdf.toLocal8Bit());
        Pad pad;
        pad->show();
        pad->move(300, 200);
        // 1000 lines, several pages to choose from.
        pad->editor()->setPlainText(manyLines(1000));
        bool ranged = false;
        AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Print"));
            // These named children exist in Qt's own widget print dialog; when found, pages 2 to 3
            // are chosen.
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            if (range && from && to) {
                range->setChecked(true);
                from->setValue(2);
                to->setValue(3);
                ranged = true;
            }
            dialog->accept();
        });
        pad->action("mnuPrint")->trigger();
        // Unset right away, so the variable does not reach later tests.
        qunsetenv(ks::kPrintPdfVariable);
        QVERIFY(QFile::exists(pdf));
        const QByteArray bytes = testfiles::ReadFile(pdf);
        // Counts page objects, "/Type /Page" not followed by "s" or a word character, so the
        // "/Pages" tree is not counted.
        const int pages = int(QString::fromLatin1(bytes).count(
            QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
        // With the range chosen the PDF holds exactly two pages.
        QCOMPARE(pages, ranged ? 2 : pad->editor()->document()->isEmpty() ? 0 : pages);
        QVERIFY(ranged);
        // After printing the window is expected at the top left of the screen.
        QCOMPARE(pad->pos(), QPoint(0, 0));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
