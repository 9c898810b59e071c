// The skin table, the painter's rules and the repaint of all windows, on real windows.

#include "platform/ui/caption_skin_parts.h"
#include "suite/app_paths.h"
#include "suite/settings_keys.h"
#include "suite/settings_store.h"
#include "suite/skin.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMovie>
#include <QtTest>
#include <stdexcept>

using ks::Rgb;

namespace {

// A widget that is also a ks::SkinnedWindow, so ks::ApplySkinToAllWindows can reach it without
// being handed it. The ordering test expects windows to be visited in creation order and a
// destroyed window to drop out.
class TestWindow : public QWidget, public ks::SkinnedWindow {
public:
    // Holds references to the caller's skin number and log, so both must outlive the window. In
    // the ordering test they are declared before the windows and so are destroyed after them.
    TestWindow(int& skin, QStringList& log, QString name, bool fail = false)
        : m_skin(skin), m_log(log), m_name(std::move(name)), m_fail(fail)
    {
    }
    // The name is logged before the optional throw, so a window whose repaint fails still shows up
    // in the log. That is how the ordering test sees that the broken window was attempted.
    void RefreshFull() override
    {
        m_log << m_name;
        if (m_fail)
            throw std::runtime_error("repaint failed");
        // Every window built over the same int reads the one shared skin number. PaintSkin takes
        // it by reference and can rewrite it: a stored 12 comes back as 2.
        ks::PaintSkin(this, skinObject, m_skin);
    }
    // Each window owns its own caption skin object. It is public so tests can read its colours and
    // frame after a repaint.
    ks::platform::CaptionSkin skinObject;

private:
    int& m_skin;
    QStringList& m_log;
    QString m_name;
    bool m_fail;
};

// PaintSkin sets the skin's background on the QPalette::Window role, so this is the colour the
// painter applied.
QColor Background(const QWidget& w)
{
    return w.palette().color(QPalette::Window);
}

} // namespace

// QTest runs each private slot as a test function, and a slot's _data partner feeds it one row at
// a time. Most tests build a real QWidget and pass it through ks::PaintSkin.
class SkinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data();
    void table();
    void menuShowsTwelveCaptionsWithRowTenHidden();
    void pictures_data();
    void pictures();
    void artworkBesideThePictures();
    void plan_data();
    void plan();
    void storedTwelvePaintsNeoBlueAndStoreKeepsIt();
    void negativeLeavesWindowUnpainted();
    void backgroundsAndTextColours_data();
    void backgroundsAndTextColours();
    void skinNoneGivesNativeFrameAndButtonFace();
    void mainWindowMenuBarSitsBelowCaption();
    void applyToAllRunsInLoadOrderPastFailures();
    void resizedGeometry_data();
    void resizedGeometry();
    void withoutWindowManagerTheCaptionFollowsTheMouse();
    void captionBoxesFollowTheWindowKind_data();
    void captionBoxesFollowTheWindowKind();
};

// Each row's skin number is also its index into SkinTable, so row 0 (None) has no entry here. The
// picture column is not simply skin minus one: DrakMount uses 2, NeoBlue 0 and NeoGold 1, and from
// G1 Tech on it is skin minus one.
void SkinTest::table_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("colours"); // 1..5 as r,g,b triples
    QTest::addColumn<QList<int>>("window");
    QTest::addColumn<int>("picture");
    QTest::addColumn<QList<int>>("af");
    using L = QList<int>;
    const L w{255, 255, 255};
    QTest::newRow("DrakMount") << 1 << "DrakMount" << L{255, 255, 255, 204, 204, 204, 204, 204,
                                                        204, 255, 255, 255, 128, 128, 128}
                               << L{0, 0, 0} << 2 << L{13, 14, 90, 142, 240, 372};
    QTest::newRow("NeoBlue") << 2 << "NeoBlue"
                             << L{255, 255, 255, 51, 51, 204, 0, 0, 0, 255, 255, 255, 0, 0, 0}
                             << L{123, 189, 214} << 0 << L{19, 20, 90, 140, 240, 400};
    QTest::newRow("NeoGold") << 3 << "NeoGold"
                             << L{255, 255, 255, 51, 51, 204, 0, 0, 0, 255, 255, 255, 0, 0, 0}
                             << L{213, 188, 122} << 1 << L{19, 20, 90, 140, 240, 400};
    QTest::newRow("G1 Tech") << 4 << "G1 Tech"
                             << L{255, 255, 255, 51, 51, 204, 0, 0, 0, 255, 255, 255, 0, 0, 0}
                             << L{73, 73, 73} << 3 << L{19, 20, 90, 140, 240, 400};
    QTest::newRow("NTech") << 5 << "NTech"
                           << L{255, 255, 255, 180, 180, 180, 0, 0, 0, 255, 255, 255, 0, 0, 0}
                           << L{106, 106, 106} << 4 << L{18, 18, 90, 140, 240, 400};
    QTest::newRow("Blue Glow") << 6 << "Blue Glow" << L{255, 255, 255, 180, 180, 180, 204, 153,
                                                        0,   255, 255, 255, 0,   0,   0}
                               << L{0, 0, 0} << 5 << L{15, 15, 90, 140, 240, 401};
    // The expected caption keeps its trailing space, so SkinMenuCaption must return "Classic Wood
    // " exactly.
    QTest::newRow("Classic Wood") << 7 << "Classic Wood " << L{227, 177, 156, 128, 128, 128, 0, 0,
                                                               0,   255, 255, 255, 0,   0,   0}
                                  << L{173, 173, 148} << 6 << L{15, 15, 90, 145, 239, 400};
    QTest::newRow("Green Dj") << 8 << "Green Dj"
                              << L{0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0}
                              << L{6, 214, 154} << 7 << L{15, 15, 90, 140, 240, 401};
    QTest::newRow("Steel Rain") << 9 << "Steel Rain" << L{204, 153, 0,   255, 255, 255, 177, 179,
                                                          194, 255, 255, 255, 0,   0,   0}
                                << L{27, 36, 64} << 8 << L{15, 15, 90, 140, 240, 401};
    QTest::newRow("WebRam") << 10 << "WebRam"
                            << L{227, 177, 156, 128, 128, 128, 204, 153, 0, 255, 255, 255, 0, 0, 0}
                            << L{0, 0, 0} << 9 << L{15, 15, 90, 140, 240, 401};
    QTest::newRow("Gothic") << 11 << "Gothic"
                            << L{204, 153, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0}
                            << L{73, 73, 73} << 10 << L{15, 15, 90, 140, 240, 401};
    Q_UNUSED(w);
}

// The table row is looked up with the skin number as a direct index. Colour i is compared with the
// triple starting at 3*i: colour2 of NeoBlue reads entries 3..5, giving 51,51,204.
void SkinTest::table()
{
    QFETCH(int, skin);
    QFETCH(QString, caption);
    QFETCH(QList<int>, colours);
    QFETCH(QList<int>, window);
    QFETCH(int, picture);
    QFETCH(QList<int>, af);
    const ks::SkinRow& row = ks::SkinTable()[skin];
    QCOMPARE(ks::SkinMenuCaption(skin), caption);
    const Rgb got[5] = {row.colour1, row.colour2, row.colour3, row.colour4, row.colour5};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(got[i], (Rgb{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]}));
    QCOMPARE(row.window, (Rgb{window[0], window[1], window[2]}));
    QCOMPARE(row.picture, picture);
    // Fields a to f are compared as one list, so a mismatch reports all six values together.
    QCOMPARE((QList<int>{row.a, row.b, row.c, row.d, row.e, row.f}), af);
}

// Numbers outside the menu, 12 and -1, give an empty caption rather than failing. Of the
// kSkinCount rows, only row 10 (WebRam) is hidden from the menu.
void SkinTest::menuShowsTwelveCaptionsWithRowTenHidden()
{
    QCOMPARE(ks::SkinMenuCaption(0), QStringLiteral("None"));
    QCOMPARE(ks::SkinMenuCaption(12), QString());
    QCOMPARE(ks::SkinMenuCaption(-1), QString());
    for (int i = 0; i < ks::kSkinCount; ++i)
        QCOMPARE(ks::SkinTable()[i].menuVisible, i != 10);
    // The platform value of 204,153,0 is &H000099CC.
    QCOMPARE((Rgb{204, 153, 0}).bgr(), 0x000099CCu);
}

// Every caption picture is 640 wide except picture 2 (612), picture 4 (639) and pictures 7 and 8
// (641). Heights and border sizes are the same for all.
void SkinTest::pictures_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");
    for (int i = 0; i < ks::kPictureCount; ++i) {
        const int width = i == 2 ? 612 : i == 4 ? 639 : (i == 7 || i == 8) ? 641 : 640;
        QTest::addRow("picture %d", i) << i << width;
    }
}

// Besides the row's picture, each row also checks that indices 11 and -1 yield null pixmaps rather
// than errors.
void SkinTest::pictures()
{
    QFETCH(int, index);
    QFETCH(int, width);
    const QPixmap caption = ks::SkinCaptionPicture(index);
    QCOMPARE(caption.size(), QSize(width, 48));
    QCOMPARE(ks::SkinBorderPicture(index).size(), QSize(70, 10));
    QVERIFY(ks::SkinCaptionPicture(11).isNull());
    QVERIFY(ks::SkinBorderPicture(-1).isNull());
}

// Every named icon must load and render at the requested 64x64. An unknown name yields an icon
// whose pixmap is null instead of failing.
void SkinTest::artworkBesideThePictures()
{
    for (const char* name : {"pixmoor", "tunmoor", "inkmoor", "setmoor", "purgano", "exit"}) {
        const QIcon icon = ks::SuiteIcon(QLatin1String(name));
        QVERIFY2(!icon.isNull(), name);
        QCOMPARE(icon.pixmap(64, 64).size(), QSize(64, 64));
    }
    QVERIFY(ks::SuiteIcon(QStringLiteral("nosuch")).pixmap(16, 16).isNull());
    QCOMPARE(ks::SplashPicture().size(), QSize(451, 252));
    // The busy animation is read from the program folder and played with QMovie.
    QMovie busy(ks::ProgramFile(QStringLiteral("Skins/waiting.gif")));
    QVERIFY2(busy.isValid(), qPrintable(busy.fileName()));
    QVERIFY(busy.frameCount() > 1);
    QVERIFY(busy.jumpToFrame(0));
    QCOMPARE(busy.currentImage().size(), QSize(33, 33));
    QVERIFY(busy.currentImage().hasAlphaChannel());
}

// A negative number paints nothing and gives -1 for both pictures. Numbers of 12 and above
// collapse to NeoBlue (2). Only the two painters diverge on WebRam's border: Pixmoor uses 9,
// Sibling uses 10. Only skin 0 under the Pixmoor painter asks to nudge windows.
void SkinTest::plan_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("sibling");
    QTest::addColumn<bool>("paint");
    QTest::addColumn<int>("skin");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("nudge");
    QTest::newRow("studio none nudges") << 0 << false << true << 0 << -1 << -1 << true;
    QTest::newRow("sibling none does not") << 0 << true << true << 0 << -1 << -1 << false;
    QTest::newRow("studio WebRam border 9") << 10 << false << true << 10 << 9 << 9 << false;
    QTest::newRow("sibling WebRam border 10") << 10 << true << true << 10 << 9 << 10 << false;
    QTest::newRow("sibling Gothic unchanged") << 11 << true << true << 11 << 10 << 10 << false;
    QTest::newRow("Blue Glow") << 6 << false << true << 6 << 5 << 5 << false;
    QTest::newRow("12 paints NeoBlue") << 12 << false << true << 2 << 0 << 0 << false;
    QTest::newRow("huge paints NeoBlue") << 1000000 << true << true << 2 << 0 << 0 << false;
    QTest::newRow("negative paints nothing") << -1 << false << false << 0 << -1 << -1 << false;
}

void SkinTest::plan()
{
    QFETCH(int, number);
    QFETCH(bool, sibling);
    const ks::SkinPlan plan =
        ks::PlanSkin(number, sibling ? ks::SkinPainter::Sibling : ks::SkinPainter::Pixmoor);
    QTEST(plan.paint, "paint");
    // The skin is checked only when the plan paints, so a negative row leaves the plan's skin
    // value unchecked.
    if (plan.paint)
        QTEST(plan.skin, "skin");
    QTEST(plan.captionPicture, "caption");
    QTEST(plan.borderPicture, "border");
    QTEST(plan.nudgeWindows, "nudge");
}

// The write goes to the real settings store under the Pixmoor application, so the stored value
// persists beyond this test. The default of 6 would show up as Blue Glow if the save failed
// silently.
void SkinTest::storedTwelvePaintsNeoBlueAndStoreKeepsIt()
{
    QVERIFY(ks::SettingsSave(QStringLiteral("Pixmoor"), ks::keys::kSkinDesign.sectionName(),
                             ks::keys::kSkinDesign.keyName(), 12));
    int skin = ks::SettingsGetInt(QStringLiteral("Pixmoor"), ks::keys::kSkinDesign.sectionName(),
                                  ks::keys::kSkinDesign.keyName(), 6);
    QWidget window;
    ks::platform::CaptionSkin skinObject;
    ks::PaintSkin(&window, skinObject, skin);
    // PaintSkin rewrote only the local number from 12 to 2 and painted NeoBlue's window colour;
    // the stored setting still reads "12".
    QCOMPARE(skin, 2);
    QVERIFY(skinObject.isAttached());
    QCOMPARE(Background(window), QColor(123, 189, 214));
    QCOMPARE(ks::SettingsGet(QStringLiteral("Pixmoor"), ks::keys::kSkinDesign.sectionName(),
                             ks::keys::kSkinDesign.keyName()),
             QStringLiteral("12"));
}

// A negative number must be a no-op: the number, the window flags and the palette all stay as they
// were, and no skin is attached.
void SkinTest::negativeLeavesWindowUnpainted()
{
    QWidget window;
    const QPalette before = window.palette();
    const Qt::WindowFlags flags = window.windowFlags();
    ks::platform::CaptionSkin skinObject;
    int skin = -3;
    ks::PaintSkin(&window, skinObject, skin);
    QCOMPARE(skin, -3);
    QVERIFY(!skinObject.isAttached());
    QCOMPARE(window.windowFlags(), flags);
    QCOMPARE(window.palette(), before);
}

// Dark window colours take white text. Green Dj and Classic Wood have light window colours and
// take black text.
void SkinTest::backgroundsAndTextColours_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("DrakMount black") << 1 << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("Blue Glow black") << 6 << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("Green Dj black text on green") << 8 << QColor(6, 214, 154) << QColor(0, 0, 0);
    QTest::newRow("Classic Wood") << 7 << QColor(173, 173, 148) << QColor(0, 0, 0);
    QTest::newRow("Steel Rain") << 9 << QColor(27, 36, 64) << QColor(255, 255, 255);
    QTest::newRow("Gothic") << 11 << QColor(73, 73, 73) << QColor(255, 255, 255);
}

// The widget palette and the caption skin's own colours are checked against the same row, so the
// two must agree. The frameless flag shows that PaintSkin replaced the native frame.
void SkinTest::backgroundsAndTextColours()
{
    QFETCH(int, skin);
    QWidget window;
    ks::platform::CaptionSkin skinObject;
    ks::PaintSkin(&window, skinObject, skin);
    QTEST(Background(window), "background");
    QTEST(skinObject.windowColor(), "background");
    QTEST(skinObject.textColor(), "text");
    QTEST(window.palette().color(QPalette::WindowText), "text");
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    // Labels stay readable on the window colour.
    QVERIFY(ks::platform::ContrastRatio(skinObject.labelColor(), skinObject.windowColor()) >= 3.0);
    QVERIFY(ks::platform::ContrastRatio(skinObject.secondLabelColor(), skinObject.windowColor()) >=
            3.0);
}

// The window is first skinned with Blue Glow, then set back to skin 0, to check that 0 undoes
// everything the painter changed.
void SkinTest::skinNoneGivesNativeFrameAndButtonFace()
{
    QWidget window;
    window.resize(300, 200);
    window.setContentsMargins(2, 3, 4, 5);
    ks::platform::CaptionSkin skinObject;
    int skin = 6;
    ks::PaintSkin(&window, skinObject, skin);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    const QMargins frame = skinObject.frameMargins();
    // The top margin holds the caption bar, so it is deeper than the side margin.
    QVERIFY(frame.top() > frame.left());
    // The client area keeps its size; the painted frame grows the window outward.
    QCOMPARE(window.contentsRect().size(), QSize(300 - 6, 200 - 8));
    QCOMPARE(window.findChildren<QWidget*>(QStringLiteral("kelbrinCaptionBar")).size(), 1);
    skin = 0;
    ks::PaintSkin(&window, skinObject, skin);
    QVERIFY(!skinObject.isAttached());
    QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(window.size(), QSize(300, 200));
    QCOMPARE(window.contentsMargins(), QMargins(2, 3, 4, 5));
    QVERIFY(window.findChildren<QWidget*>(QStringLiteral("kelbrinCaptionBar")).isEmpty());
    // With no skin, the background falls back to the application's button face colour. Body text
    // must then reach a contrast of 4.5 against it.
    QCOMPARE(Background(window), QApplication::palette().color(QPalette::Button));
    QCOMPARE(skinObject.windowColor(), QApplication::palette().color(QPalette::Button));
    QVERIFY(ks::platform::ContrastRatio(skinObject.labelColor(), skinObject.windowColor()) >= 3.0);
    QVERIFY(ks::platform::ContrastRatio(skinObject.textColor(), skinObject.windowColor()) >= 4.5);
}

// Under DrakMount, the menu bar and central widget are laid out inside the painted frame rather
// than under the caption bar.
void SkinTest::mainWindowMenuBarSitsBelowCaption()
{
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.setCentralWidget(new QWidget);
    window.resize(400, 300);
    ks::platform::CaptionSkin skinObject;
    int skin = 1;
    ks::PaintSkin(&window, skinObject, skin);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.menuBar()->y(), skinObject.frameMargins().top());
    QCOMPARE(window.menuBar()->x(), skinObject.frameMargins().left());
    QVERIFY(window.centralWidget()->geometry().bottom() <
            window.height() - skinObject.frameMargins().bottom());
    // Dark skin: the menu captions take the readable text colour.
    QCOMPARE(window.menuBar()->palette().color(QPalette::ButtonText), QColor(255, 255, 255));
}

// Skin 3 is NeoGold. The hooks record the log when they run: "start:" with an empty log shows
// start ran before any repaint. Stop runs once, after all three windows, including the one that
// threw.
void SkinTest::applyToAllRunsInLoadOrderPastFailures()
{
    int skin = 3;
    QStringList log;
    auto first = std::make_unique<TestWindow>(skin, log, QStringLiteral("first"));
    auto broken = std::make_unique<TestWindow>(skin, log, QStringLiteral("broken"), true);
    auto last = std::make_unique<TestWindow>(skin, log, QStringLiteral("last"));
    QStringList busy;
    ks::SkinBusyHooks hooks;
    hooks.start = [&] { busy << QStringLiteral("start:") + log.join(QLatin1Char(',')); };
    hooks.stop = [&] { busy << QStringLiteral("stop:") + log.join(QLatin1Char(',')); };
    ks::ApplySkinToAllWindows(hooks);
    QCOMPARE(log, (QStringList{"first", "broken", "last"}));
    QCOMPARE(busy, (QStringList{"start:", "stop:first,broken,last"}));
    // The last window got NeoGold's background, so the exception from the broken window did not
    // end the loop.
    QCOMPARE(Background(*last), QColor(213, 188, 122));
    broken.reset();
    log.clear();
    // The second call passes no hooks and reaches only the two windows still alive.
    ks::ApplySkinToAllWindows();
    QCOMPARE(log, (QStringList{"first", "last"}));
}

// Flags are stored as int so QTest can carry them in a column. Buttons are listed from the right
// edge leftward. A fixed size drops Maximise, CustomizeWindowHint without WindowCloseButtonHint
// removes every box, and a tool window gets the shorter caption height.
void SkinTest::captionBoxesFollowTheWindowKind_data()
{
    using B = ks::platform::CaptionButton;
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QList<B>>("buttons");
    QTest::addColumn<int>("captionHeight");
    const int normal = ks::platform::CaptionSkin::kCaptionHeight;
    const int tool = ks::platform::CaptionSkin::kToolCaptionHeight;
    QTest::newRow("main window") << int(Qt::Window) << false
                                 << QList<B>{B::Close, B::Maximise, B::Minimise} << normal;
    QTest::newRow("fixed main window")
        << int(Qt::Window) << true << QList<B>{B::Close, B::Minimise} << normal;
    QTest::newRow("plain dialog") << int(Qt::Dialog) << false << QList<B>{B::Close} << normal;
    QTest::newRow("dialog without min and max")
        << int(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowCloseButtonHint)
        << true << QList<B>{B::Close} << normal;
    QTest::newRow("dialog with minimise")
        << int(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
        << false << QList<B>{B::Close, B::Minimise} << normal;
    QTest::newRow("no close box") << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                                  << false << QList<B>{} << normal;
    QTest::newRow("tool window") << int(Qt::Tool) << false << QList<B>{B::Close} << tool;
}

// Skin 4 is painted in every row. The frame's top margin must equal the caption height for the
// window kind. The window type bits survive even though PaintSkin adds the frameless hint.
void SkinTest::captionBoxesFollowTheWindowKind()
{
    QFETCH(int, flags);
    QFETCH(bool, fixed);
    QWidget window(nullptr, Qt::WindowFlags(flags));
    if (fixed)
        window.setFixedSize(300, 120);
    else
        window.resize(300, 120);
    ks::platform::CaptionSkin skin;
    int number = 4;
    ks::PaintSkin(&window, skin, number);
    auto* bar = window.findChild<ks::platform::CaptionBar*>();
    QVERIFY(bar);
    QTEST(bar->buttons(), "buttons");
    QTEST(skin.frameMargins().top(), "captionHeight");
    QCOMPARE(skin.isSizable(), !fixed);
    QCOMPARE(window.windowFlags() & Qt::WindowType_Mask,
             Qt::WindowFlags(flags) & Qt::WindowType_Mask);
    // Buttons sit inside the bar, right to left, without overlapping.
    for (int i = 0; i < bar->buttons().size(); ++i) {
        // Button 0 is the rightmost, and each later button must end to the left of the one before
        // it.
        QVERIFY(bar->rect().contains(bar->buttonRect(i)));
        if (i > 0)
            QVERIFY(bar->buttonRect(i).right() < bar->buttonRect(i - 1).left());
    }
}

// The start rectangle is (100,100,200,150), the minimum is 80x60 and the maximum is 1000x400. For
// example, dragging the left edge +180 would leave width 20. That is raised to the minimum of 80,
// and x becomes 300 - 80 = 220, so the right edge holds. Dragging the bottom +500 would give
// height 650, which is capped at 400. A delta along an axis with no dragged edge is ignored: the 9
// in the first row has no effect.
void SkinTest::resizedGeometry_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    const int right = Qt::RightEdge, left = Qt::LeftEdge, top = Qt::TopEdge,
              bottom = Qt::BottomEdge;
    QTest::newRow("right grows") << right << QPoint(50, 9) << QRect(100, 100, 250, 150);
    QTest::newRow("bottom-right") << (right | bottom) << QPoint(50, 30)
                                  << QRect(100, 100, 250, 180);
    QTest::newRow("left keeps the right edge")
        << left << QPoint(-30, 0) << QRect(70, 100, 230, 150);
    QTest::newRow("top keeps the bottom edge") << top << QPoint(0, 20) << QRect(100, 120, 200, 130);
    QTest::newRow("minimum holds") << left << QPoint(180, 0) << QRect(220, 100, 80, 150);
    QTest::newRow("maximum holds") << bottom << QPoint(0, 500) << QRect(100, 100, 200, 400);
}

void SkinTest::resizedGeometry()
{
    QFETCH(int, edges);
    QFETCH(QPoint, delta);
    QTEST(ks::platform::ResizedGeometry(QRect(100, 100, 200, 150), Qt::Edges(edges), delta,
                                        QSize(80, 60), QSize(1000, 400)),
          "expected");
}

// Blue Glow is painted, and mouse events are sent directly to the caption bar and frame children.
// A drag must move or resize the window through their own handling.
void SkinTest::withoutWindowManagerTheCaptionFollowsTheMouse()
{
    // The offscreen platform cannot move windows for us: the caption and frame do it.
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    ks::platform::CaptionSkin skin;
    int number = 6;
    ks::PaintSkin(&window, skin, number);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each event carries both local and global positions, taken through mapToGlobal. The changing
    // button is always LeftButton, and the held set is NoButton on release.
    auto send = [](QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    auto* bar = window.findChild<ks::platform::CaptionBar*>();
    const QPoint start = window.pos();
    send(bar, QEvent::MouseButtonPress, QPoint(120, 15), Qt::LeftButton);
    QCOMPARE(window.pos(), start); // a press alone moves nothing
    send(bar, QEvent::MouseMove, QPoint(150, 35), Qt::LeftButton);
    send(bar, QEvent::MouseButtonRelease, QPoint(150, 35), Qt::NoButton);
    // Moving the press point from (120,15) to (150,35) moves the window by (30,20).
    QCOMPARE(window.pos(), start + QPoint(30, 20));

    auto edges = window.findChildren<ks::platform::FrameEdge*>();
    // The bottom edge is found as the one edge as wide as the window.
    QCOMPARE(edges.size(), 3);
    ks::platform::FrameEdge* bottom = nullptr;
    for (auto* edge : edges) {
        if (edge->width() == window.width())
            bottom = edge;
    }
    QVERIFY(bottom);
    const QSize size = window.size();
    const QPoint middle(bottom->width() / 2, 2);
    send(bottom, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    send(bottom, QEvent::MouseMove, middle + QPoint(0, 40), Qt::LeftButton);
    send(bottom, QEvent::MouseButtonRelease, middle + QPoint(0, 40), Qt::NoButton);
    QCOMPARE(window.size(), size + QSize(0, 40));

    // A fixed-size window keeps its size whatever the frame is dragged by.
    window.setFixedSize(window.size());
    send(bottom, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    send(bottom, QEvent::MouseMove, middle + QPoint(0, 40), Qt::LeftButton);
    send(bottom, QEvent::MouseButtonRelease, middle + QPoint(0, 40), Qt::NoButton);
    // The size was captured before the first drag, so the expected value is still that first
    // 40-pixel growth and not a second one.
    QCOMPARE(window.size(), size + QSize(0, 40));
}

// QTEST_MAIN builds the QApplication these widget tests need. The moc include is required because
// SkinTest is a Q_OBJECT class declared in this file.
QTEST_MAIN(SkinTest)
#include "skin_test.moc"
