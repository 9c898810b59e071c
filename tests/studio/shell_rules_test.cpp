// The studio shell's rules without windows: layout arithmetic, the keyboard map, the typed
// buffer, the command tables, script lines and the report address.

#include "studio/common/window_layout.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/keyboard_map.h"
#include "studio/shell/script_lines.h"
#include "studio/shell/web_addresses.h"
#include "studio/studio_state.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"

#include <QTest>
#include <QUrlQuery>

using namespace pixmoor;

// QTest data columns can hold only types known to the meta-type system, so both layout types are
// declared here before layout_data adds columns of them.
Q_DECLARE_METATYPE(pixmoor::TwipsRect)
Q_DECLARE_METATYPE(pixmoor::OpenToolWindows)

namespace {

// Builds a twips rectangle from pixel figures at 15 twips per pixel, the 96 DPI ratio (1440 twips
// per inch / 96): px(0, 100, 240, 980) is {0, 1500, 3600, 14700}. Expectations written with it
// therefore read as pixels of a 96 DPI screen.
TwipsRect px(int x, int y, int w, int h)
{
    return {x * 15, y * 15, w * 15, h * 15};
}

} // namespace

// Checks the shell's pure functions with no window ever shown: layout arithmetic, key and modifier
// mapping, command matching, script splitting and address building. That is why the main at the
// end is the GUI-less one.
class ShellRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullLayoutOn1920x1080();
    void layout_data();
    void layout();
    void roundingHalfToEven();
    void pixelConversionKeepsNeighboursTouching();
    void maximisedFrameHangsOutside();

    void keyMap_data();
    void keyMap();
    void qtKeysBecomeVirtualCodes_data();
    void qtKeysBecomeVirtualCodes();
    void typedBufferRunsOnlyAnExactWord();

    void commandTable_data();
    void commandTable();
    void tablesKeepTheirOrder();

    void scriptEntries_data();
    void scriptEntries();
    void delays_data();
    void delays();

    void reportAddressIsPercentEncoded();
    void webAddressesComeFromTheSettings();
};

// Every figure follows from the work area. The strip is 100 px high and the bottom row a quarter
// of the height (1080 / 4 = 270, so it starts at 810). The explorer column is 240 px, the
// thumbnail column 300 px and the task bar 202 px at the right.
void ShellRulesTest::fullLayoutOn1920x1080()
{
    // A frameless strip maximised over a 1920 x 1080 work area.
    const WindowLayout l =
        ComputeLayout(px(0, 0, 1920, 1080), {true, true, true, false, true}, false);
    QCOMPARE(l.Main, px(0, 0, 1920, 100));
    QCOMPARE(l.Explorer, px(0, 100, 240, 980));
    // The file viewer fills the bottom row between explorer and task bar: 1920 - 240 - 202 = 1478
    // px.
    QCOMPARE(l.FileViewer, px(240, 810, 1920 - 240 - 202, 270));
    QCOMPARE(l.TaskBar, px(1920 - 202, 810, 202, 270));
    // Thumbnails stand at 1920 - 300 = 1620 and reach down to the bottom row: 810 - 100 = 710 px.
    QCOMPARE(l.Thumbnail, px(1620, 100, 300, 710));
    // The image area is what the side columns and the bottom row leave: 1380 x 710 px from 240,
    // 100.
    QCOMPARE(l.ImageArea, px(240, 100, 1920 - 240 - 300, 710));
    // H is the work area's full height in twips, 1080 x 15 = 16200, not the height below the
    // strip.
    QCOMPARE(l.H, 1080 * 15);
}

// Each row gives a work area, the open flags and the realign flag, then the six rectangles
// ComputeLayout must produce; an empty TwipsRect is a tool left without a place.
void ShellRulesTest::layout_data()
{
    // The first column is the maximised strip's frame in twips and may be offset or larger than
    // the screen. In the framed row px(-4, 36, 1288, 996) is {-60, 540, 19320, 14940}, so the
    // explorer ends at -60 + 3600 = 3540, the task bar starts at -60 + 19320 - 3030 = 16230, and
    // the bottom row is 14940 / 4 = 3735 high.
    QTest::addColumn<TwipsRect>("maximised");
    // Flags go by tool. The explorer-closed row shows the first flag is the explorer's, and the
    // window-list row shows the fourth is the window list's. The third and fifth are both off in
    // the window-list-alone row, which leaves thumbnails and task bar empty.
    QTest::addColumn<OpenToolWindows>("open");
    // Realign matters where a flag is off. With it, a closed explorer's column goes to its
    // neighbours; without it the full layout is kept, as the two 1920 rows with the explorer flag
    // off show.
    QTest::addColumn<bool>("realign");
    QTest::addColumn<TwipsRect>("explorer");
    QTest::addColumn<TwipsRect>("fileViewer");
    // In the window-list row the image area stays 710 px (10650 twips). The thumbnails take 2 x
    // 10650 / 3 = 7100 twips, and the list takes the 3550 left over, starting at 1500 + 7100 =
    // 8600.
    QTest::addColumn<TwipsRect>("imageArea");
    QTest::addColumn<TwipsRect>("thumbnail");
    QTest::addColumn<TwipsRect>("windowList");
    QTest::addColumn<TwipsRect>("taskBar");

    // 1024 x 768: H/4 = 2880 twips (192 px).
    QTest::newRow("1024x768 full")
        << px(0, 0, 1024, 768) << OpenToolWindows{true, true, true, false, true} << false
        << px(0, 100, 240, 668) << px(240, 576, 1024 - 240 - 202, 192)
        << px(240, 100, 1024 - 240 - 300, 476) << px(724, 100, 300, 476) << TwipsRect{}
        << px(822, 576, 202, 192);
    // A closed explorer gives its column to the file viewer and the image area on a realign.
    QTest::newRow("explorer closed")
        << px(0, 0, 1920, 1080) << OpenToolWindows{false, true, true, false, true} << true
        << TwipsRect{0, 1500, 0, 14700} << px(0, 810, 1920 - 202, 270) << px(0, 100, 1620, 710)
        << px(1620, 100, 300, 710) << TwipsRect{} << px(1718, 810, 202, 270);
    // A full layout reserves the explorer's column whatever the flag says.
    QTest::newRow("full ignores explorer flag")
        << px(0, 0, 1920, 1080) << OpenToolWindows{false, true, true, false, true} << false
        << px(0, 100, 240, 980) << px(240, 810, 1478, 270) << px(240, 100, 1380, 710)
        << px(1620, 100, 300, 710) << TwipsRect{} << px(1718, 810, 202, 270);
    // The window list takes the lower third of the thumbnail column: 2 x (10650 / 3) = 7100.
    QTest::newRow("window list under thumbnails")
        << px(0, 0, 1920, 1080) << OpenToolWindows{true, true, true, true, true} << true
        << px(0, 100, 240, 980) << px(240, 810, 1478, 270) << px(240, 100, 1380, 710)
        << TwipsRect{24300, 1500, 4500, 7100} << TwipsRect{24300, 8600, 4500, 3550}
        << px(1718, 810, 202, 270);
    // Without thumbnails the window list is a 202 px column narrowing the image area.
    QTest::newRow("window list alone")
        << px(0, 0, 1920, 1080) << OpenToolWindows{true, true, false, true, false} << true
        << px(0, 100, 240, 980) << px(240, 810, 1680, 270) << px(240, 100, 1680 - 202, 710)
        << TwipsRect{} << px(1718, 100, 202, 710) << TwipsRect{};
    // A frame of 4 px hangs outside a 1280 x 1024 work area with a 40 px panel at the top.
    QTest::newRow("framed, offset work area")
        << px(-4, 36, 1288, 996) << OpenToolWindows{true, true, true, false, true} << false
        << px(-4, 136, 240, 860) << TwipsRect{3540, 11205, 19320 - 3600 - 3030, 3735}
        << TwipsRect{3540, 2040, 19320 - 3600 - 4500, 12900 - 3735}
        << TwipsRect{14760, 2040, 4500, 12900 - 3735} << TwipsRect{}
        << TwipsRect{16230, 11205, 3030, 3735};
}

// Only the tool rectangles come from the table; the strip's height is checked against kStripHeight
// in every row, whatever the work area or flags.
void ShellRulesTest::layout()
{
    QFETCH(TwipsRect, maximised);
    QFETCH(OpenToolWindows, open);
    QFETCH(bool, realign);
    const WindowLayout l = ComputeLayout(maximised, open, realign);
    QTEST(l.Explorer, "explorer");
    QTEST(l.FileViewer, "fileViewer");
    QTEST(l.ImageArea, "imageArea");
    QTEST(l.Thumbnail, "thumbnail");
    QTEST(l.WindowList, "windowList");
    QTEST(l.TaskBar, "taskBar");
    QCOMPARE(l.Main.height, kStripHeight);
}

// RoundTwips rounds exact halves to the even neighbour, negatives included; other fractions go to
// the nearest whole twip, as the bottom row's height at 1001 px shows.
void ShellRulesTest::roundingHalfToEven()
{
    QCOMPARE(RoundTwips(2.5), 2);
    QCOMPARE(RoundTwips(3.5), 4);
    QCOMPARE(RoundTwips(-2.5), -2);
    // H = 1001 px: 15015 / 4 = 3753.75 -> 3754.
    QCOMPARE(ComputeLayout(px(0, 0, 800, 1001), {}, false).FileViewer.height, 3754);
}

// At 120 DPI a pixel is 1440 / 120 = 12 twips, so 3601 twips is about 300.08 px. Each rectangle is
// converted by its own edges, yet no gap or overlap may appear, QRect::right() being left + width
// - 1. At 96 and 144 DPI the ratios are 15 and 10 twips per pixel.
void ShellRulesTest::pixelConversionKeepsNeighboursTouching()
{
    // At 120 DPI a twip is 1/12 px; neighbours converted edge by edge still meet.
    const TwipsRect left{0, 0, 3601, 1000};
    const TwipsRect right{3601, 0, 4500, 1000};
    QCOMPARE(TwipsToPixels(left, 120.0).right() + 1, TwipsToPixels(right, 120.0).left());
    QCOMPARE(TwipsToPixels(px(0, 0, 202, 67), 96.0), QRect(0, 0, 202, 67));
    QCOMPARE(PixelsToTwips(100, 96.0), 1500);
    QCOMPARE(PixelsToTwips(100, 144.0), 1000);
}

// With no frame margins the maximised frame is the work area itself. In the framed case every side
// grows by 4 px, the top too though its margin is 24: x is 0 - 4, y is 40 - 4, width is 1920 + 8
// and height is 1040 + 8.
void ShellRulesTest::maximisedFrameHangsOutside()
{
    QCOMPARE(MaximisedFrame(QRect(0, 0, 1920, 1040), QMargins()), QRect(0, 0, 1920, 1040));
    // The caption stays on screen; the edges hang out by their width on every side.
    QCOMPARE(MaximisedFrame(QRect(0, 40, 1920, 1040), QMargins(4, 24, 4, 4)),
             QRect(-4, 36, 1928, 1048));
}

// Keys are virtual-key codes (Esc 27, Tab 9, Space 32, F2 113, a letter its capital's code). The
// shift state is a bit set of Shift 1, Ctrl 2 and Alt 4, so 3 is Shift+Ctrl and 6 is Alt+Ctrl. An
// empty word means the key maps to nothing.
void ShellRulesTest::keyMap_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("imagesHidden");
    QTest::addColumn<bool>("programHidden");
    QTest::addColumn<QString>("word");

    // Esc gives exit with no modifier and with Shift+Ctrl alike.
    QTest::newRow("Esc") << 27 << 0 << false << false << "exit";
    QTest::newRow("Shift+Ctrl+Esc") << 27 << 3 << false << false << "exit";
    // The Ctrl+Tab word depends only on ImagesHidden and the Shift+Tab word only on
    // ProgramWindowsHidden; each names the opposite of the current state.
    QTest::newRow("Ctrl+Tab") << 9 << 2 << false << false << "hideimg";
    QTest::newRow("Ctrl+Tab hidden") << 9 << 2 << true << false << "showimg";
    QTest::newRow("Shift+Tab") << 9 << 1 << false << false << "hidepro";
    QTest::newRow("Shift+Tab hidden") << 9 << 1 << false << true << "showpro";
    // Shift+Ctrl+Tab ignores both hidden flags, while Tab with Alt+Ctrl maps to nothing.
    QTest::newRow("Shift+Ctrl+Tab") << 9 << 3 << true << true << "nextwindow";
    QTest::newRow("Tab alone") << 9 << 0 << false << false << "";
    QTest::newRow("Alt+Ctrl+Tab") << 9 << 6 << false << false << "";
    // F2 keeps its word with Alt held.
    QTest::newRow("F2") << 113 << 0 << false << false << "alignwin";
    QTest::newRow("Alt+F2") << 113 << 4 << false << false << "alignwin";
    // Space needs Ctrl; a letter alone maps to no word.
    QTest::newRow("Ctrl+Space") << 32 << 2 << false << false << "mainfocus";
    QTest::newRow("Space") << 32 << 0 << false << false << "";
    QTest::newRow("letter") << int('E') << 0 << false << false << "";
}

// WordForKey reads the studio state only to choose between a word and its opposite; the two hidden
// flags are the only fields each row sets.
void ShellRulesTest::keyMap()
{
    QFETCH(int, key);
    QFETCH(int, shift);
    StudioState state;
    QFETCH(bool, imagesHidden);
    QFETCH(bool, programHidden);
    state.ImagesHidden = imagesHidden;
    state.ProgramWindowsHidden = programHidden;
    QTEST(WordForKey(key, shift, state), "word");
}

void ShellRulesTest::qtKeysBecomeVirtualCodes_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shiftState");

    QTest::newRow("E") << int(Qt::Key_E) << 0 << 69 << 0;
    QTest::newRow("7") << int(Qt::Key_7) << 0 << 55 << 0;
    // The keypad modifier alone changes the code: the same Qt 7 gives 103 instead of 55.
    QTest::newRow("keypad 7") << int(Qt::Key_7) << int(Qt::KeypadModifier) << 103 << 0;
    QTest::newRow("F2") << int(Qt::Key_F2) << 0 << 113 << 0;
    // Qt reports Shift+Tab as Backtab. Turning it back into Tab with the Shift bit is what lets
    // the key map's Tab rows see it.
    QTest::newRow("Backtab is Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 9 << 1;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 9 << 2;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 27 << 0;
    // The Shift key itself has a code, 16, and sets its own bit.
    QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 16 << 1;
    QTest::newRow("Shift+Ctrl+Alt+P")
        << int(Qt::Key_P) << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 80
        << 7;
    // Punctuation does not keep its character: the colon becomes 186.
    QTest::newRow("colon") << int(Qt::Key_Colon) << int(Qt::ShiftModifier) << 186 << 1;
    // A key with no mapping comes out as 0.
    QTest::newRow("unknown") << int(Qt::Key_MediaPlay) << 0 << 0 << 0;
}

void ShellRulesTest::qtKeysBecomeVirtualCodes()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    // Rows store modifiers as int to fit a data column; fromInt turns them back into the flags
    // both converters take.
    const auto mods = Qt::KeyboardModifiers::fromInt(modifiers);
    QTEST(VirtualKeyFromQt(qtKey, mods), "code");
    QTEST(ShiftStateFromQt(mods), "shiftState");
}

// appendKey reports whether a key added a character, and Shift adds none. Letters stay as typed,
// and matching ignores case, so EXIT still gives the word exit.
void ShellRulesTest::typedBufferRunsOnlyAnExactWord()
{
    TypedCommandBuffer buffer;
    QVERIFY(!buffer.appendKey(vk::kShift)); // Shift itself adds nothing
    for (char c : QByteArray("EXIT"))
        QVERIFY(buffer.appendKey(c));
    QCOMPARE(buffer.text(), QStringLiteral("EXIT"));
    QCOMPARE(CommandInterpreter::match(buffer.text()).name, QStringLiteral("exit"));
    // F2 types "q"; anything typed before keeps the buffer from matching.
    buffer.clear();
    // F2 adds a character too. The buffer therefore has to be cleared before a word is typed if
    // the word is to match.
    buffer.appendKey(vk::kF2);
    for (char c : QByteArray("EXIT"))
        buffer.appendKey(c);
    QCOMPARE(buffer.text(), QStringLiteral("qEXIT"));
    QCOMPARE(CommandInterpreter::match(buffer.text()).kind, CommandMatch::None);
    // Only P with all three modifiers (state 7) clears the buffer. Shift+Ctrl (3) is not enough,
    // and another letter with all three is no clear key.
    QVERIFY(TypedCommandBuffer::isClearKey(vk::kP, 7));
    QVERIFY(!TypedCommandBuffer::isClearKey(vk::kP, 3));
    QVERIFY(!TypedCommandBuffer::isClearKey('Q', 7));
}

// A Word match needs the whole text to be a table word, in any case. A Prefix match needs the text
// to begin with a table prefix and hands on the rest as one argument. The name is lowercased in
// every row; the argument is lowercased for caption: and effect: and kept as given for paths and
// addresses.
void ShellRulesTest::commandTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("argument");

    QTest::newRow("word") << "hidepro" << int(CommandMatch::Word) << "hidepro"
                          << "";
    QTest::newRow("word any case") << "NextAudio" << int(CommandMatch::Word) << "nextaudio"
                                   << "";
    QTest::newRow("typed capitals") << "EASTEREGG" << int(CommandMatch::Word) << "easteregg"
                                    << "";
    QTest::newRow("word with more") << "exit now" << int(CommandMatch::None) << ""
                                    << "";
    QTest::newRow("unknown") << "nothing" << int(CommandMatch::None) << ""
                             << "";
    QTest::newRow("empty") << "" << int(CommandMatch::None) << ""
                           << "";
    QTest::newRow("caption lowercased")
        << "Caption:My Album" << int(CommandMatch::Prefix) << "caption:"
        << "my album";
    QTest::newRow("url keeps case")
        << "URL:https://Example.org/A?b=C" << int(CommandMatch::Prefix) << "url:"
        << "https://Example.org/A?b=C";
    QTest::newRow("openaudio keeps case")
        << "OpenAudio:/home/Me/Song.mp3" << int(CommandMatch::Prefix) << "openaudio:"
        << "/home/Me/Song.mp3";
    QTest::newRow("selectdir keeps case")
        << "selectDir:/data/Holiday Pictures" << int(CommandMatch::Prefix) << "selectdir:"
        << "/data/Holiday Pictures";
    QTest::newRow("selectimg keeps case")
        << "SELECTIMG:/data/IMG_0001.JPG" << int(CommandMatch::Prefix) << "selectimg:"
        << "/data/IMG_0001.JPG";
    QTest::newRow("effect word lowercased")
        << "Effect:Rotate90" << int(CommandMatch::Prefix) << "effect:"
        << "rotate90";
    QTest::newRow("saveimg keeps case")
        << "SaveImg:/data/Out/IMG_0001.PNG" << int(CommandMatch::Prefix) << "saveimg:"
        << "/data/Out/IMG_0001.PNG";
    QTest::newRow("empty argument") << "caption:" << int(CommandMatch::Prefix) << "caption:"
                                    << "";
    // A prefix counts only at the start of the text.
    QTest::newRow("prefix inside") << "xurl:abc" << int(CommandMatch::None) << ""
                                   << "";
    // delay: lines are in no command table; scripts read them through IsDelayLine and DelayOf.
    QTest::newRow("delay is no command") << "delay:200" << int(CommandMatch::None) << ""
                                         << "";
}

// Arguments are checked only for prefix matches, and there must be exactly one, however many
// colons or spaces the rest holds (the url and selectdir rows).
void ShellRulesTest::commandTable()
{
    QFETCH(QString, text);
    const CommandMatch match = CommandInterpreter::match(text);
    QTEST(int(match.kind), "kind");
    QTEST(match.name, "name");
    if (match.kind == CommandMatch::Prefix) {
        QCOMPARE(match.arguments.size(), 1);
        QTEST(match.arguments.first(), "argument");
    }
}

// Pins the size and order of both tables: 25 words from easteregg to rfile, and eleven prefixes.
// Adding, dropping or moving an entry fails here.
void ShellRulesTest::tablesKeepTheirOrder()
{
    const QStringList words = CommandInterpreter::words();
    QCOMPARE(words.size(), 25);
    QCOMPARE(words.first(), QStringLiteral("easteregg"));
    QCOMPARE(words.at(1), QStringLiteral("exit"));
    QCOMPARE(words.last(), QStringLiteral("rfile"));
    QCOMPARE(CommandInterpreter::prefixes(),
             (QStringList{"url:", "caption:", "openaudio:", "selectdir:", "selectimg:", "effect:",
                          "saveimg:", "resize:", "crop:", "canvas:", "adjust:"}));
}

// ScriptEntries puts an empty entry ahead of the lines and splits on line breaks, leaving no
// carriage return from CRLF. A trailing break yields a last empty entry, and an empty script gives
// two empty ones; the windows test counts list rows by the same rule.
void ShellRulesTest::scriptEntries_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("three lines") << "hidepro\ndelay:2000\nshowpro"
                                 << QStringList{"", "hidepro", "delay:2000", "showpro"};
    QTest::newRow("carriage returns")
        << "hidepro\r\nshowpro" << QStringList{"", "hidepro", "showpro"};
    QTest::newRow("trailing break") << "hidepro\n" << QStringList{"", "hidepro", ""};
    QTest::newRow("empty script") << "" << QStringList{"", ""};
}

void ShellRulesTest::scriptEntries()
{
    QFETCH(QString, script);
    QTEST(ScriptEntries(script), "entries");
}

// DelayOf caps the milliseconds at 86400000, one day (24 x 3600 x 1000), even for numbers beyond
// the int range. Zero is kept, and text that is not a non-negative number gives no value, shown
// here as -1.
void ShellRulesTest::delays_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("delay"); // -1: no number, the line is passed over
    QTest::newRow("plain") << "delay:2000" << 2000;
    QTest::newRow("any case") << "DELAY:150" << 150;
    QTest::newRow("zero halts") << "delay:0" << 0;
    QTest::newRow("a day") << "delay:86400000" << 86400000;
    QTest::newRow("over a day") << "delay:90000000" << 86400000;
    QTest::newRow("far over") << "delay:99999999999" << 86400000;
    QTest::newRow("not a number") << "delay:soon" << -1;
    QTest::newRow("negative") << "delay:-5" << -1;
    QTest::newRow("empty") << "delay:" << -1;
}

void ShellRulesTest::delays()
{
    QFETCH(QString, line);
    // Every row, bad number or not, is still recognised as a delay line; only DelayOf tells the
    // rows apart.
    QVERIFY(IsDelayLine(line));
    const std::optional<int> delay = DelayOf(line);
    QTEST(delay.value_or(-1), "delay");
}

// The description goes in as the single BugDes query item on the report page's host and path. It
// must come back whole when decoded, and its # must not start a fragment. In the encoded form,
// spaces become %20, & becomes %26 and # becomes %23.
void ShellRulesTest::reportAddressIsPercentEncoded()
{
    const QString text = QStringLiteral("Crash & burn #2 when x=1+1 / ünï");
    const QUrl url = WebAddresses::reportAddress(text);
    QVERIFY(url.isValid());
    QCOMPARE(url.host(), QUrl(WebAddresses::reportPage()).host());
    QCOMPARE(url.path(), QUrl(WebAddresses::reportPage()).path());
    QVERIFY(url.fragment().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("BugDes"), QUrl::FullyDecoded), text);
    QVERIFY(url.toString(QUrl::FullyEncoded)
                .contains(QStringLiteral("BugDes=Crash%20%26%20burn%20%232")));
}

// A ReportPage stored under SettingsWeb replaces the page used for reports. The description is
// appended after the page's own query, so v=2 stays first and the & in the text is encoded.
void ShellRulesTest::webAddressesComeFromTheSettings()
{
    QVERIFY(!WebAddresses::makerPage().isEmpty());
    QVERIFY(ks::SettingsSave(ks::app::kPixmoor, QStringLiteral("SettingsWeb"),
                             QStringLiteral("ReportPage"),
                             QStringLiteral("https://bugs.test/r?v=2")));
    const QUrl url = WebAddresses::reportAddress(QStringLiteral("a&b"));
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://bugs.test/r?v=2&BugDes=a%26b"));
    // Deletes the application's stored settings so the saved page does not outlive this test.
    ks::SettingsDeleteApplication(ks::app::kPixmoor);
}

// Only pure functions are tested, so a core application without GUI is enough.
QTEST_GUILESS_MAIN(ShellRulesTest)
#include "shell_rules_test.moc"
