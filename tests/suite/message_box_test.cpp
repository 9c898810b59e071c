// The message box's buttons and layout, its answers, and the value prompt's input rule.

#include "suite/flat_button.h"
#include "suite/message_box.h"
#include "suite/value_prompt.h"

#include <QKeyEvent>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `action` on the message box once ShowMessage has it open.
void WhenBoxOpens(std::function<void(ks::frmMsgBox*)> action)
{
    // ShowMessage blocks until its box closes, so the action must be queued before the call. The
    // timer polls every 10 ms and waits until a current box exists and is visible.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        ks::frmMsgBox* box = ks::CurrentMessageBox();
        if (!box || !box->isVisible())
            return;
        // Stopping and releasing the timer before the action makes the action run only once.
        timer->stop();
        timer->deleteLater();
        action(box);
    });
    timer->start();
}

// Clicks at the caption's centre, because uButton raises Click only for presses and releases on
// its caption.
void ClickButton(ks::frmMsgBox* box, int index)
{
    ks::uButton* button = box->cmd().at(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->parts().caption.center());
}

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void captions_data();
    void captions();
    void layout_data();
    void layout();
    void buttonsAreBuiltInOrderAndAnswerTheirIndex();
    void enterAndCloseBoxKeepThePreviousAnswer();
    void ownerGoingAwayWhileTheBoxWaits();
    void longListWidensTheBox();
    void textTakesTheSkinTextColour_data();
    void textTakesTheSkinTextColour();
    void keysGoToTheKeyboardMap();
    void valueConversion_data();
    void valueConversion();
    void promptKeepsOnlyWholeNumbers();
    void promptAcceptAndReject();

private:
    // SetDialogSkin is given this field's address, so setting m_skin before building a box picks
    // that box's skin.
    int m_skin = 6;
};

// Runs before every test. It restores skin 6 and clears the keyboard map, so no test inherits
// another's handler.
void MessageBoxTest::init()
{
    m_skin = 6;
    ks::SetDialogSkin(&m_skin);
    ks::SetDialogKeyMap({});
}

void MessageBoxTest::captions_data()
{
    // Captions are split on commas only. Spaces after a comma stay in the caption, empty text
    // gives a single 'Ok', and each comma adds one caption, which is empty if nothing follows it.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("four") << "Save,Save As,Dont Save,Cancel"
                          << QStringList{"Save", "Save As", "Dont Save", "Cancel"};
    QTest::newRow("spaces kept") << "Change, Convert, Restore, Cancel"
                                 << QStringList{"Change", " Convert", " Restore", " Cancel"};
    QTest::newRow("empty gives Ok") << "" << QStringList{"Ok"};
    QTest::newRow("trailing comma") << "Yes,No," << QStringList{"Yes", "No", ""};
    QTest::newRow("single") << "Retry" << QStringList{"Retry"};
    QTest::newRow("only a comma") << "," << QStringList{"", ""};
}

void MessageBoxTest::captions()
{
    QFETCH(QString, list);
    QTEST(ks::MessageButtonCaptions(list), "captions");
}

void MessageBoxTest::layout_data()
{
    QTest::addColumn<int>("innerWidth");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstLeft");
    QTest::addColumn<int>("innerAfter");
    QTest::addColumn<bool>("widened");
    // 975-twip buttons: a 1025-twip step.
    QTest::newRow("four fit") << 8025 << 4 << 8025 - 4100 - 50 << 8025 << false;
    QTest::newRow("one") << 8025 << 1 << 8025 - 1025 - 50 << 8025 << false;
    // Four buttons need 4100 + 50 + 50 = 4200. At 4199 the first would land at 49, so the box
    // reports widened, firstLeft is pinned to 50, and innerWidth becomes count * 1025 + 50: 4150
    // for four and 9275 for nine.
    QTest::newRow("exactly 50 left") << 4200 << 4 << 50 << 4200 << false;
    QTest::newRow("49 left widens") << 4199 << 4 << 50 << 4150 << true;
    QTest::newRow("nine widen") << 8025 << 9 << 50 << 9 * 1025 + 50 << true;
}

void MessageBoxTest::layout()
{
    QFETCH(int, innerWidth);
    QFETCH(int, count);
    // The arguments are inner width, inner height 1665, button width 975, button height 255 and
    // the count. The step is the width plus a 50-twip gap, and buttonTop leaves 50 twips below the
    // buttons.
    const ks::MessageBoxLayout l = ks::LayoutMessageBox(innerWidth, 1665, 975, 255, count);
    QCOMPARE(l.step, 1025);
    QCOMPARE(l.buttonTop, 1665 - 255 - 50);
    QTEST(l.firstLeft, "firstLeft");
    QTEST(l.innerWidth, "innerAfter");
    QTEST(l.widened, "widened");
    QCOMPARE(l.buttonLefts.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(l.buttonLefts[i], l.firstLeft + i * 1025);
    // The row never runs past the inner area.
    QVERIFY(l.buttonLefts.last() + 975 <= l.innerWidth - 50);
}

// ShowMessage returns the zero-based index of the clicked button, here 2 for 'Dont Save'.
// MessageResult keeps that answer, and no box is current after the call returns.
void MessageBoxTest::buttonsAreBuiltInOrderAndAnswerTheirIndex()
{
    QStringList seen;
    WhenBoxOpens([&](ks::frmMsgBox* box) {
        for (ks::uButton* b : box->cmd())
            seen << b->Caption();
        QCOMPARE(box->windowTitle(), QStringLiteral("Message"));
        ClickButton(box, 2);
    });
    QCOMPARE(ks::ShowMessage(QStringLiteral("Save changes?"),
                             QStringLiteral("Save,Save As,Dont Save,Cancel")),
             2);
    QCOMPARE(seen, (QStringList{"Save", "Save As", "Dont Save", "Cancel"}));
    QCOMPARE(ks::MessageResult(), 2);
    QVERIFY(!ks::CurrentMessageBox());
}

void MessageBoxTest::enterAndCloseBoxKeepThePreviousAnswer()
{
    // Clicking D stores 3. The boxes that follow close without a button, return kNoMessageAnswer,
    // and must leave MessageResult at 3.
    WhenBoxOpens([](ks::frmMsgBox* box) { ClickButton(box, 3); });
    ks::ShowMessage(QStringLiteral("Which?"), QStringLiteral("A,B,C,D"));
    QCOMPARE(ks::MessageResult(), 3);
    // Enter, even with a button focused, closes without an answer.
    WhenBoxOpens([](ks::frmMsgBox* box) {
        box->cmd().at(1)->setFocus();
        QTest::keyClick(box->cmd().at(1), Qt::Key_Return);
    });
    // The box itself answers "no button", so a caller cannot take box one's "D" for this one.
    QCOMPARE(ks::ShowMessage(QStringLiteral("Which?"), QStringLiteral("A,B,C,D")),
             ks::kNoMessageAnswer);
    QCOMPARE(ks::MessageResult(), 3);
    // Closing the window itself also answers kNoMessageAnswer.
    WhenBoxOpens([](ks::frmMsgBox* box) { box->close(); });
    QCOMPARE(ks::ShowMessage(QStringLiteral("Which?"), QStringLiteral("A,B")),
             ks::kNoMessageAnswer);
    QCOMPARE(ks::MessageResult(), 3);
}

void MessageBoxTest::ownerGoingAwayWhileTheBoxWaits()
{
    // Deleting the owner while ShowMessage waits deletes the box, which is its child. ShowMessage
    // must still return kNoMessageAnswer, keep the previous answer, and clear the current box.
    auto* owner = new QWidget;
    owner->show();
    ks::SetDialogOwner(owner);
    WhenBoxOpens([owner](ks::frmMsgBox* box) {
        QCOMPARE(box->parentWidget(), owner);
        delete owner; // takes the box with it
    });
    const int before = ks::MessageResult();
    QCOMPARE(ks::ShowMessage(QStringLiteral("Owner closes"), QString()), ks::kNoMessageAnswer);
    QCOMPARE(ks::MessageResult(), before);
    QVERIFY(!ks::CurrentMessageBox());
    // The owner is gone, so the dialog owner is cleared before any later box is opened.
    ks::SetDialogOwner(nullptr);
}

// Ten buttons cannot fit the design width, so the box grows. At 96 DPI, 50 twips come out as 3 px
// and nine 1025-twip steps as 9225 / 15 = 615 px.
void MessageBoxTest::longListWidensTheBox()
{
    ks::frmMsgBox narrow(QStringLiteral("x"), QStringLiteral("1,2"));
    const int designWidth = narrow.width();
    ks::frmMsgBox wide(QStringLiteral("x"), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    QVERIFY(wide.width() > designWidth);
    const QRect inner = wide.contentsRect();
    const ks::uButton* first = wide.cmd().first();
    const ks::uButton* last = wide.cmd().last();
    QCOMPARE(first->x() - inner.left(), 3); // 50 twips
    QVERIFY(last->geometry().right() < inner.right());
    QCOMPARE(last->x() - first->x(), 615); // nine 1025-twip steps at 96 DPI
}

void MessageBoxTest::textTakesTheSkinTextColour_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("window");
    // Each skin number brings its own window colour and label text colour. An empty button list
    // still gives one 'Ok' button.
    QTest::newRow("Green Dj") << 8 << QColor(0, 0, 0) << QColor(6, 214, 154);
    QTest::newRow("DrakMount") << 1 << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("NeoGold") << 3 << QColor(0, 0, 0) << QColor(213, 188, 122);
}

void MessageBoxTest::textTakesTheSkinTextColour()
{
    QFETCH(int, skin);
    m_skin = skin;
    ks::frmMsgBox box(QStringLiteral("Hello"), QString());
    QTEST(box.lblMsg()->palette().color(QPalette::WindowText), "text");
    QTEST(box.palette().color(QPalette::Window), "window");
    QCOMPARE(box.cmd().size(), 1);
    QCOMPARE(box.cmd().first()->Caption(), QStringLiteral("Ok"));
}

// Key presses on a button go to the keyboard map callback, Escape and F5 included. Escape leaves
// the box open, while Enter reaches the map and also ends ShowMessage.
void MessageBoxTest::keysGoToTheKeyboardMap()
{
    QList<int> keys;
    ks::SetDialogKeyMap([&](QKeyEvent* e) { keys << e->key(); });
    WhenBoxOpens([](ks::frmMsgBox* box) {
        QTest::keyClick(box->cmd().first(), Qt::Key_Escape);
        QTest::keyClick(box->cmd().first(), Qt::Key_F5);
        QVERIFY(box->isVisible()); // Esc is the keyboard map's business
        QTest::keyClick(box->cmd().first(), Qt::Key_Enter);
    });
    ks::ShowMessage(QStringLiteral("Keys"), QString());
    QCOMPARE(keys, (QList<int>{Qt::Key_Escape, Qt::Key_F5, Qt::Key_Enter}));
}

void MessageBoxTest::valueConversion_data()
{
    // AcceptedValue takes a whole decimal int with an optional sign and surrounding spaces.
    // Anything else yields kValueRejected, including 2147483648 (one past INT_MAX), an empty
    // string, a lone sign, a fraction or hex.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "90" << 90;
    QTest::newRow("negative") << "-45" << -45;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("spaces") << " 12 " << 12;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("too large") << "2147483648" << ks::kValueRejected;
    QTest::newRow("empty") << "" << ks::kValueRejected;
    QTest::newRow("letters") << "12a" << ks::kValueRejected;
    QTest::newRow("sign only") << "-" << ks::kValueRejected;
    QTest::newRow("fraction") << "1.5" << ks::kValueRejected;
    QTest::newRow("hex") << "0x10" << ks::kValueRejected;
}

void MessageBoxTest::valueConversion()
{
    QFETCH(QString, text);
    QTEST(ks::AcceptedValue(text), "value");
}

// The field starts at '1' and refuses any edit that would not convert. Clearing it or backspacing
// its last digit keeps the old text, and typing '12a' stops at '12'. ValueTextAfterEdit(old, new)
// applies the same rule on its own, returning new when it converts and old otherwise.
void MessageBoxTest::promptKeepsOnlyWholeNumbers()
{
    ks::frmValue prompt;
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(prompt.Text1()->text(), QStringLiteral("1"));
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    prompt.Text1()->clear();
    QCOMPARE(prompt.Text1()->text(), QStringLiteral("1")); // empty does not convert
    prompt.Text1()->setText(QString());
    prompt.Text1()->selectAll();
    QTest::keyClicks(prompt.Text1(), QStringLiteral("12a"));
    QCOMPARE(prompt.Text1()->text(), QStringLiteral("12"));
    prompt.Text1()->setText(QStringLiteral("7"));
    prompt.Text1()->end(false);
    QTest::keyClick(prompt.Text1(), Qt::Key_Backspace);
    QCOMPARE(prompt.Text1()->text(), QStringLiteral("7"));
    QCOMPARE(ks::ValueTextAfterEdit(QStringLiteral("12"), QStringLiteral("12a")),
             QStringLiteral("12"));
    QCOMPARE(ks::ValueTextAfterEdit(QStringLiteral("12"), QStringLiteral("123")),
             QStringLiteral("123"));
}

void MessageBoxTest::promptAcceptAndReject()
{
    auto click = [](ks::uButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, b->parts().caption.center());
    };
    // ValueResult() returns an assignable reference, and each block resets it to 0 so that only
    // that block's write is seen.
    ks::ValueResult() = 0;
    {
        ks::frmValue prompt;
        prompt.show();
        prompt.Text1()->setText(QStringLiteral("270"));
        // Command1 stores the field's value and hides the prompt. Command2, the close box and
        // Escape all store kValueRejected.
        click(prompt.Command1());
        QCOMPARE(ks::ValueResult(), 270);
        QVERIFY(!prompt.isVisible());
    }
    {
        ks::frmValue prompt;
        prompt.show();
        prompt.Text1()->setText(QStringLiteral("45"));
        click(prompt.Command2());
        QCOMPARE(ks::ValueResult(), ks::kValueRejected);
    }
    {
        ks::ValueResult() = 0;
        ks::frmValue prompt;
        prompt.show();
        prompt.close(); // the close box answers as Reject so pollers stop waiting
        QCOMPARE(ks::ValueResult(), ks::kValueRejected);
    }
    {
        ks::ValueResult() = 0;
        ks::frmValue prompt;
        prompt.show();
        QTest::keyClick(prompt.Text1(), Qt::Key_Escape); // Esc is "Reject" too
        QCOMPARE(ks::ValueResult(), ks::kValueRejected);
        QVERIFY(!prompt.isVisible());
    }
    // ShowValuePrompt opens a visible prompt holding the given text. The QPointer goes null once
    // the accepted prompt deletes itself, and QTRY_VERIFY waits for that.
    ks::frmValue* prompt = ks::ShowValuePrompt(QStringLiteral("90"));
    QCOMPARE(prompt->Text1()->text(), QStringLiteral("90"));
    QVERIFY(prompt->isVisible());
    QPointer<ks::frmValue> guard(prompt);
    click(prompt->Command1());
    QCOMPARE(ks::ValueResult(), 90);
    QTRY_VERIFY(guard.isNull()); // closed prompts free themselves
}

// QTEST_MAIN creates the QApplication that the dialogs need.
QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
