/*
 * Checks the undo history on its own and through the recorder that snapshots an editor after
 * pauses in typing. The timed tests drive ink::UndoRecorder on a QPlainTextEdit whose timer moves
 * only when the test calls advance, so pauses are exact. UndoHistory is checked under random
 * edits, undos and redos against SlotModel, a plain vector with one entry per slot. Its change
 * spans (TextDelta) and compressed text (ChunkedText) are checked for exact round trips, byte
 * budgets and slot limits. Every random sequence comes from a seeded QRandomGenerator, so each run
 * repeats the same steps.
 */
#include "manual_undo_timer.h"
#include "textpad/chunked_text.h"
#include "textpad/undo_history.h"
#include "textpad/undo_recorder.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <vector>

namespace {

// The history as the window describes it, slot by slot, for comparison with the compact one.
struct SlotModel {
    // Number of snapshot slots above slot 0; pos runs from 0 to slots, and slot 0 always stands
    // for the empty document.
    int slots;
    // Index 0 is slot 0, the empty document, so text holds at most slots + 1 entries.
    std::vector<QString> text{QString()};
    // Slot 0 starts unwritten; each recorded slot is marked true, so canRedo only moves into slots
    // some record filled.
    std::vector<bool> written{false};
    // Current slot; matchesSlotModel moves it directly for undo and redo, while record moves it
    // itself.
    int pos = 0;

    explicit SlotModel(int n) : slots(n) {}
    // Advances one slot and writes t there, overwriting rather than truncating, so later slots
    // stay reachable by redo. With 2 slots, recording a, b, c gives ["",a] pos 1, then ["",a,b]
    // pos 2, then a is dropped to ["",b] pos 1 and c written to give ["",b,c] pos 2.
    void record(const QString& t)
    {
        // Full: the oldest snapshot at index 1 is dropped, never slot 0, and pos steps back onto
        // the entries that shifted down.
        if (pos == slots) {
            text.erase(text.begin() + 1);
            written.erase(written.begin() + 1);
            --pos;
        }
        ++pos;
        // A slot past every one written so far is appended; otherwise an earlier snapshot left
        // above an undo is replaced in place.
        if (int(text.size()) <= pos) {
            text.push_back(t);
            written.push_back(true);
        } else {
            text[pos] = t;
            written[pos] = true;
        }
    }
    // Redo needs a written slot above pos within the slot count; after a record overwrote a middle
    // slot, the older snapshots beyond it still count.
    bool canRedo() const { return pos < slots && pos + 1 < int(text.size()) && written[pos + 1]; }
};

// Returns text with one random change at an offset from 0 to its length, picked from four kinds of
// change.
QString randomEdit(const QString& text, QRandomGenerator& random)
{
    // On empty text the only offset is 0.
    const int at = text.isEmpty() ? 0 : int(random.bounded(text.size() + 1));
    switch (random.bounded(4)) {
    case 0:
        return text.left(at) + QStringLiteral("word%1 ").arg(random.bounded(1000)) + text.mid(at);
    case 1:
        // Removes up to 39 characters from at; mid past the end gives an empty tail, so near the
        // end fewer are removed.
        return text.left(at) + text.mid(at + int(random.bounded(40)));
    case 2: // a large paste, long enough to be kept compressed
        return text.left(at) + QString(700, QChar(u'a' + random.bounded(26))) + text.mid(at);
    default: // a character outside the basic plane, so spans can cut surrogate pairs
        return text.left(at) + QStringLiteral("\U0001F600") + text.mid(at);
    }
}

// The one stretch that differs between two texts, as the editor's change signals give it.
ink::TextEdit editBetween(const QString& before, const QString& after)
{
    // head counts the characters both texts share at the start.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    // tail counts shared characters at the end but never reaches into the head, so the two
    // stretches cannot overlap when one text is a prefix of the other.
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // Braced as offset, characters removed from before, text inserted. "abcd" to "abXd" gives head
    // 2, tail 1, so {2, 1, "X"}; "ab" to "abab" gives head 2, tail capped at 0, so {2, 0, "ab"}.
    return {head, before.size() - head - tail, after.mid(head, after.size() - head - tail)};
}

} // namespace

// Qt Test runs each private slot as a test function, and each row of a _data slot as one run of
// the slot of the same name.
class UndoHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Edits at the editor, pauses and the menu's Undo / Redo, against the text they leave.
    // "pause" is 500 ms without typing; "wait:N" lets N ms pass.
    void timedSequences_data()
    {
        // Each row gives the steps, the editor text they must leave and the history position,
        // where slot 0 is the empty document and each snapshot moves one slot up.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("position");
        // Steps are split on single spaces, so text to type writes a space as '_', turned back at
        // the type: step.
        const auto s = [](const char* text) { return QString::fromLatin1(text).split(u' '); };
        // The first pause snapshots the empty editor at slot 1, the second "one" at slot 2, the
        // third "one two" at slot 3; undo returns to slot 2.
        QTest::newRow("undo to the first pause, then the empty document")
            << s("pause type:one pause type:_two pause undo") << "one" << 2;
        QTest::newRow("second undo reaches the opening snapshot")
            << s("pause type:one pause type:_two pause undo undo") << "" << 1;
        QTest::newRow("undo to slot 0 empties")
            << s("pause type:one pause undo undo undo") << "" << 0;
        // Three undos already reached slot 0; the fourth leaves position and text as they are.
        QTest::newRow("undo at slot 0 does nothing")
            << s("pause type:one pause undo undo undo undo") << "" << 0;
        // Neither 300 ms wait reaches a full pause, so "abc" is one snapshot at slot 2 and undo
        // goes back to the empty snapshot at slot 1.
        QTest::newRow("typing without a pause is one step")
            << s("pause type:a wait:300 type:b wait:300 type:c pause undo") << "" << 1;
        QTest::newRow("a pause just short of 500 ms takes no snapshot")
            << s("pause type:a wait:499 type:b pause undo") << "" << 1;
        // With no pause before typing, the first snapshot holds "early" at slot 1, and undo lands
        // there rather than on an empty slot.
        QTest::newRow("first snapshot 500 ms after opening, whatever was typed")
            << s("type:early pause type:late pause undo") << "early" << 1;
        QTest::newRow("redo with nothing to redo changes nothing")
            << s("pause type:a pause redo") << "a" << 2;
        QTest::newRow("edits after a useless redo are still recorded")
            << s("pause type:a pause redo type:b pause undo") << "a" << 2;
        QTest::newRow("redo after undo")
            << s("pause type:a pause type:b pause undo undo redo") << "a" << 2;
        // Two seconds without typing after undo take no new snapshot, so redo still finds slot 2.
        QTest::newRow("undo and redo write back without a snapshot")
            << s("pause type:a pause undo wait:2000 redo") << "a" << 2;
        QTest::newRow("redo from slot 0 gives the opening snapshot")
            << s("pause type:a pause undo undo redo") << "" << 1;
        // Slots hold "", a, ab, abc; two undos reach slot 2, "aX" overwrites slot 3 without
        // cutting off slot 4, so redo reaches "abc" at slot 4.
        QTest::newRow("redo reaches an older snapshot after a new edit")
            << s("pause type:a pause type:b pause type:c pause undo undo type:X pause redo")
            << "abc" << 4;
        QTest::newRow("the new edit overwrote the slot after the undo")
            << s("pause type:a pause type:b pause type:c pause undo undo type:X pause redo undo")
            << "aX" << 3;
        // After undo to "a" at slot 2, "ac" is typed; the second undo first stores "ac" in slot 3,
        // then moves back to slot 2.
        QTest::newRow("an edit not yet snapshotted is recorded before undo moves")
            << s("pause type:a pause type:b pause undo type:c undo") << "a" << 2;
        // The unsnapshotted "ab" is stored in slot 3 as undo moves to slot 2, so redo brings slot
        // 3 back.
        QTest::newRow("undo right after typing: redo brings the typing back")
            << s("pause type:a pause type:b undo redo") << "ab" << 3;
        // Undo reaches slot 1; the typed "c" is stored over slot 2, which leaves nothing above it
        // for redo.
        QTest::newRow("redo does not write over an edit not yet snapshotted")
            << s("pause type:a pause undo type:c redo") << "c" << 2;
    }
    void timedSequences()
    {
        QFETCH(QStringList, steps);
        QPlainTextEdit editor;
        // The document's own undo stack is off, so every restored text here comes from the
        // recorder.
        editor.document()->setUndoRedoEnabled(false);
        // The recorder takes ownership of the timer; the raw pointer stays valid while recorder
        // lives, which covers the whole loop.
        auto owned = std::make_unique<ManualUndoTimer>();
        ManualUndoTimer* timer = owned.get();
        ink::UndoRecorder recorder(&editor, std::move(owned));
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("type:"))) {
                QTextCursor cursor = editor.textCursor();
                // Every type: step appends at the end whatever the cursor, as the rows' texts
                // assume.
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(step.mid(5).replace(u'_', u' '));
            } else if (step == QLatin1String("pause")) {
                // A pause advances the timer by exactly the recorder's pause length, the threshold
                // the 499 ms row stays just below.
                timer->advance(ink::kUndoPauseMs);
            } else if (step.startsWith(QLatin1String("wait:"))) {
                timer->advance(step.mid(5).toInt());
            } else if (step == QLatin1String("undo")) {
                recorder.undo();
            } else if (step == QLatin1String("redo")) {
                recorder.redo();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        // QTEST compares against the row's column of that name.
        QTEST(ink::EditorText(&editor), "expected");
        QTEST(recorder.history().position(), "position");
        // The recorder must not be left reporting busy after its own undo and redo writes.
        QVERIFY(!recorder.busy());
    }

    // A 1001st snapshot drops the oldest; the newest 1000 stay reachable in order.
    // Snapshots take only the stretch the edits touched: edits anywhere (several between two
    // pauses, line breaks, removals) still give the editor's text slot by slot.
    void editsAnywhereGiveTheWholeText()
    {
        QPlainTextEdit editor;
        auto owned = std::make_unique<ManualUndoTimer>();
        ManualUndoTimer* timer = owned.get();
        ink::UndoRecorder recorder(&editor, std::move(owned));
        // Set before the first pause, so this text is the first snapshot and the bottom of the
        // undo walk below.
        editor.setPlainText(QStringLiteral("first line\nsecond line\nthird\n"));
        timer->advance(ink::kUndoPauseMs);
        // Fixed seed: the same edits every run.
        QRandomGenerator random(7);
        // slots mirrors the snapshots from slot 1 upward; slots.at(0) is the opening text.
        QStringList slots{ink::EditorText(&editor)};
        for (int round = 0; round < 60; ++round) {
            // One to three edits per round, all before a single pause.
            for (int edit = 0, n = 1 + int(random.bounded(3)); edit < n; ++edit) {
                QTextCursor cursor(editor.document());
                // characterCount includes the document's final paragraph separator, so subtracting
                // one gives the text length, the largest cursor position.
                const int length = editor.document()->characterCount() - 1;
                const int at = int(random.bounded(length + 1));
                cursor.setPosition(at);
                // Extends the selection by 0 to 5 characters, capped at the end; insertText
                // replaces it, so an empty piece is a removal and an empty selection a plain
                // insert.
                cursor.setPosition(std::min(length, at + int(random.bounded(6))),
                                   QTextCursor::KeepAnchor);
                const QString pieces[] = {QString(), QStringLiteral("x"), QStringLiteral("a\nb"),
                                          QStringLiteral("\n"), QStringLiteral("\U0001F600")};
                cursor.insertText(pieces[random.bounded(5)]);
            }
            if (!timer->isActive()) // nothing changed: no snapshot is due
                continue;
            timer->advance(ink::kUndoPauseMs);
            slots << ink::EditorText(&editor);
            // After each pause the history must hold the editor's whole text, though it was given
            // only the touched stretch.
            QCOMPARE(recorder.history().currentText(), slots.last());
        }
        // size - 1 undos end at slots.at(0); the empty slot 0 below it is not visited.
        for (int back = slots.size() - 2; back >= 0; --back) {
            recorder.undo();
            QCOMPARE(ink::EditorText(&editor), slots.at(back));
        }
        // Redo climbs back to the newest snapshot, checking each step.
        for (int forward = 1; forward < slots.size(); ++forward) {
            recorder.redo();
            QCOMPARE(ink::EditorText(&editor), slots.at(forward));
        }
    }

    void keepsNewestThousand()
    {
        ink::UndoHistory history;
        // 1005 records into a history of the default size, five more than its thousand slots.
        for (int i = 1; i <= 1005; ++i)
            history.record(QStringLiteral("s%1").arg(i));
        // Full: the position sits on the top slot and the number of snapshots equals the slot
        // count.
        QCOMPARE(history.position(), ink::kUndoSlots);
        QCOMPARE(history.count(), ink::kUndoSlots);
        QCOMPARE(history.currentText(), QStringLiteral("s1005"));
        QVERIFY(!history.canRedo());
        QString text;
        // 999 undos from slot 1000 reach slot 1, whose text is s6 because s1 to s5 were dropped.
        for (int i = 0; i < 999; ++i)
            text = history.undo();
        QCOMPARE(text, QStringLiteral("s6"));
        QCOMPARE(history.undo(), QString()); // slot 0: the empty document
        QVERIFY(!history.canUndo());
        // Redo from slot 0 returns to the oldest kept snapshot.
        QCOMPARE(history.redo(), QStringLiteral("s6"));
    }

    // Random edits, undos and redos against the plain slot model, with histories small
    // enough to drop snapshots often and the full size.
    void matchesSlotModel_data()
    {
        QTest::addColumn<int>("slots");
        QTest::addColumn<int>("seed");
        QTest::addColumn<bool>("byEdit"); // recorded as the changed stretch, not the text
        QTest::newRow("8 slots") << 8 << 1 << false;
        QTest::newRow("8 slots, other seed") << 8 << 7 << false;
        QTest::newRow("1000 slots") << 1000 << 3 << false;
        QTest::newRow("8 slots, by edits") << 8 << 1 << true;
        // With one slot every record drops the snapshot before it, leaving only slot 0 and one
        // text.
        QTest::newRow("1 slot, by edits") << 1 << 5 << true;
        QTest::newRow("1000 slots, by edits") << 1000 << 3 << true;
    }
    void matchesSlotModel()
    {
        QFETCH(int, slots);
        QFETCH(int, seed);
        QFETCH(bool, byEdit);
        QRandomGenerator random(seed);
        // The history and the model get the same slot count and must agree on text, position and
        // both can-flags at every step.
        ink::UndoHistory history(slots);
        SlotModel model(slots);
        // The working text starts long, so removals and 700-character pastes land amid existing
        // text.
        QString editor = QString(3000, u'x');
        for (int step = 0; step < 3000; ++step) {
            // 0 to 5 edit (six in ten), 6 and 7 undo, 8 and 9 redo.
            const int choice = int(random.bounded(10));
            if (choice < 6) {
                editor = randomEdit(editor, random);
                if (byEdit) // the change since the last snapshot
                    history.recordEdit(editBetween(history.currentText(), editor));
                else
                    history.record(editor);
                // The model always gets the whole text, whichever way the history was given it.
                model.record(editor);
            } else if (choice < 8) {
                QCOMPARE(history.canUndo(), model.pos > 0);
                // The model's pos moves first; the history's undone text must then match that
                // slot, with slot 0 as the empty string.
                if (model.pos > 0) {
                    --model.pos;
                    // The working text becomes the undone snapshot, so the next edit and its
                    // editBetween start from it.
                    editor = history.undo();
                    QCOMPARE(editor, model.pos == 0 ? QString() : model.text[model.pos]);
                }
            } else {
                QCOMPARE(history.canRedo(), model.canRedo());
                // The slot above may be an older snapshot left behind by an overwrite.
                if (model.canRedo()) {
                    ++model.pos;
                    editor = history.redo();
                    QCOMPARE(editor, model.text[model.pos]);
                }
            }
            // Positions are compared after every step, including steps that changed nothing.
            QCOMPARE(history.position(), model.pos);
        }
    }

    // Several edits far apart in a long text: both directions rebuild exactly, and the
    // difference costs the edited lines, not the text between them.
    void deltaOfScatteredEdits_data()
    {
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("seed");
        QTest::newRow("two far apart") << 2 << 1;
        QTest::newRow("ten") << 10 << 2;
        // The 400-edit row checks only that both directions rebuild exactly.
        QTest::newRow("many, past the line-diff limit") << 400 << 3;
    }
    void deltaOfScatteredEdits()
    {
        QFETCH(int, edits);
        QFETCH(int, seed);
        QRandomGenerator random(seed);
        QString before;
        // 4000 numbered lines, so long unchanged stretches lie between the edits.
        for (int i = 0; i < 4000; ++i)
            before += QStringLiteral("line %1 with some words in it\n").arg(i);
        QString after = before;
        // Edits cycle through inserting two lines, removing 30 characters (fewer at the end) and
        // overwriting one character.
        for (int e = 0; e < edits; ++e) {
            // Offset 0 to size - 1 of the text as earlier edits left it.
            const int at = int(random.bounded(after.size()));
            if (e % 3 == 0)
                after.insert(at, QStringLiteral("new\nlines\n"));
            else if (e % 3 == 1)
                after.remove(at, 30);
            else
                after[at] = QChar(u'#');
        }
        // Built from the two whole texts; forward must turn before into after, and backward after
        // into before.
        const ink::TextDelta delta = ink::TextDelta::between(before, after);
        QCOMPARE(delta.forward(before), after);
        QCOMPARE(delta.backward(after), before);
        // Up to ten edits must give more than one span and stay under 8 KiB.
        if (edits <= 10) {
            QVERIFY(delta.spanCount() > 1);
            QVERIFY2(delta.bytes() < 8 * 1024, qPrintable(QString::number(delta.bytes())));
        }
    }

    // Wholesale changes stop at the memory budget; what is kept still undoes exactly.
    void memoryBudgetDropsOldest()
    {
        QRandomGenerator random(9);
        // Each text is 20000 random lowercase letters, so consecutive texts share almost nothing.
        const auto randomText = [&] {
            QString text;
            for (int i = 0; i < 20000; ++i)
                text += QChar(u'a' + random.bounded(26));
            return text;
        };
        // Full slot count but a 200 KiB byte budget, so the budget, not the slot count, drops
        // snapshots.
        ink::UndoHistory history(ink::kUndoSlots, 200 * 1024);
        QStringList recorded;
        for (int i = 0; i < 40; ++i) {
            recorded << randomText();
            history.record(recorded.last());
            // After every record the stored bytes stay within the budget, unless the position is
            // still 2 or lower.
            QVERIFY(history.storedBytes() <= 200 * 1024 || history.position() <= 2);
        }
        // Some of the 40 texts were dropped, and at least two were kept.
        QVERIFY(history.count() < 40);
        QVERIFY(history.count() >= 2);
        // back = 1 is the second newest text; each undo goes one further back, ending at the
        // oldest kept one.
        for (int back = 1; back < history.count(); ++back)
            QCOMPARE(history.undo(), recorded.at(recorded.size() - 1 - back));
    }

    // The compressed pieces behind the history's current text follow every change exactly:
    // changes inside a piece, across piece ends, at both ends, and text outside Latin-1.
    void chunkedTextFollowsPlainText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("seed");
        // Length 0 leaves plain empty, so the first replacements work on an empty ChunkedText.
        QTest::newRow("empty start") << 0 << 1;
        QTest::newRow("one piece") << 1000 << 2;
        QTest::newRow("many pieces") << 300 * 1024 << 3;
    }
    void chunkedTextFollowsPlainText()
    {
        QFETCH(int, length);
        QFETCH(int, seed);
        QRandomGenerator random(seed);
        QString plain;
        // Numbered lines until there are at least length characters.
        for (int i = 0; plain.size() < length; ++i)
            plain += QStringLiteral("line %1 of the text\n").arg(i);
        ink::ChunkedText chunked(plain);
        QCOMPARE(chunked.toString(), plain);
        // Used in turn: one letter, a surrogate pair with accented and CJK text, a 70000-character
        // run, and nothing, so every fourth step only removes.
        const QString inserts[] = {QStringLiteral("x"), QStringLiteral("\U0001F600 \u00e9\u4e2d"),
                                   QString(70000, QChar(u'z')), QString()};
        for (int step = 0; step < 200; ++step) {
            // Position 0 to size, so both ends are hit.
            const qsizetype pos = random.bounded(int(plain.size()) + 1);
            // Every tenth step removes up to 89999 characters, across many pieces; the others up
            // to 49; never past the end.
            const qsizetype removed =
                std::min<qsizetype>(plain.size() - pos, random.bounded(step % 10 ? 50 : 90000));
            const QString& inserted = inserts[step % 4];
            plain.replace(pos, removed, inserted);
            chunked.replace(pos, removed, inserted);
            QCOMPARE(chunked.size(), plain.size());
            // A window of up to 100000 characters from a random start, reaching past the end near
            // it, must read the same.
            const qsizetype from = random.bounded(int(plain.size()) + 1);
            QCOMPARE(chunked.mid(from, 100000), plain.mid(from, 100000));
        }
        QCOMPARE(chunked.toString(), plain);
        // Starts empty, appends the second half, then prepends the first, so both ends of an empty
        // text are used; the split at size / 2 may cut a surrogate pair.
        ink::ChunkedText built;
        built.append(QStringView(plain).sliced(plain.size() / 2));
        built.prepend(QStringView(plain).first(plain.size() / 2));
        QCOMPARE(built.toString(), plain);
    }

    // A large file's text in the history costs a fraction of the editor's copy, and a letter
    // typed into it adds about a piece of it; undo and redo still give the texts back.
    void largeTextHistoryCostsItsChanges()
    {
        QString text;
        // At least 4 Mi characters of numbered lines.
        for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
            text += QStringLiteral("%1: notes kept in plain text by the studio\n").arg(i);
        ink::UndoHistory history;
        // The whole text goes in as one ChunkedText snapshot.
        history.recordWhole(ink::ChunkedText(text));
        const qint64 whole = history.storedBytes();
        // text.size() * 2 is the editor's UTF-16 copy in bytes, so the stored text must take under
        // a quarter of that.
        QVERIFY2(whole < text.size() * 2 / 4, qPrintable(QString::number(whole)));
        // Offset, characters removed, text inserted: one letter typed mid-file, given as that
        // stretch only.
        history.recordEdit({text.size() / 2, 0, QStringLiteral("a")});
        // That edit's snapshot must add under 16 KiB.
        QVERIFY2(history.storedBytes() - whole < 16 * 1024,
                 qPrintable(QString::number(history.storedBytes() - whole)));
        QString typed = text;
        typed.insert(text.size() / 2, QLatin1Char('a'));
        // The current length counts the typed letter.
        QCOMPARE(history.currentSize(), typed.size());
        // Undo rebuilds the original 4 Mi text, and redo the typed one.
        QCOMPARE(history.undo(), text);
        QCOMPARE(history.redo(), typed);
    }

    void emptyHistoryIgnoresUndoAndRedo()
    {
        ink::UndoHistory history;
        // With nothing recorded both directions are refused, return empty strings and leave the
        // position at 0.
        QVERIFY(!history.canUndo());
        QVERIFY(!history.canRedo());
        QCOMPARE(history.undo(), QString());
        QCOMPARE(history.redo(), QString());
        QCOMPARE(history.position(), 0);
    }
};

// QTEST_MAIN makes this file its own test program; the moc include supplies the Q_OBJECT code for
// the class defined here.
QTEST_MAIN(UndoHistoryTest)
#include "undo_history_test.moc"
