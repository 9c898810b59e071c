// Under a real X server with a window manager (openbox): a skinned window carries no
// window-manager decoration, skin 0 gets it back, and the painted caption moves and maximises
// the window through the window manager.

#include "suite/skin.h"
#include "x_window_tools.h"

#include <QDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

using xtools::RunText;

// Left, right, top, bottom frame widths the window manager reports; empty before it has.
QList<int> FrameExtents(const QWidget& window)
{
    // Asks xprop for the _NET_FRAME_EXTENTS property of the window's native id; the values come
    // after an equals sign, so output without one means the window manager has not set the
    // property yet.
    const QString out =
        RunText(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_FRAME_EXTENTS")});
    const int eq = out.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    QList<int> values;
    // Splits on commas and drops empty pieces, then trims each and reads it as an int, so "0, 0,
    // 22, 4" gives {0, 0, 22, 4}; a piece that is not a number reads as 0.
    for (const QString& part : out.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().toInt();
    return values;
}

} // namespace

// Each test shows real windows under the one openbox started for the whole run, and reads back
// through xprop or window geometry what the window manager did with them.
class CaptionSkinXvfbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void skinnedWindowHasNoDecorationSkinNoneHas();
    void ownedDialogWithButtonHintsIsUndecorated();
    void captionDragMovesAndDoubleClickMaximises();
    void frameCornerResizesSizableWindowsOnly();

private:
    // The openbox process, started in initTestCase and stopped in cleanupTestCase.
    QProcess m_wm;
};

void CaptionSkinXvfbTest::initTestCase()
{
    // A skip in initTestCase skips every test of the class, since all of them need the window
    // manager and xprop.
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("openbox and xprop are needed (scripts/packages.txt)");
    m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_wm.waitForStarted());
    // waitForStarted only says the process launched; this waits up to 10 s until the root window
    // carries _NET_SUPPORTING_WM_CHECK, which the window manager sets once it is managing windows.
    QTRY_VERIFY_WITH_TIMEOUT(
        RunText(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QStringLiteral("window id")),
        10000);
    QTest::qWait(500); // let the window manager finish starting before windows map
}

void CaptionSkinXvfbTest::cleanupTestCase()
{
    // After a skip m_wm was never started and stays NotRunning, so nothing is terminated; the 5 s
    // cap keeps a stuck openbox from holding up the end.
    if (m_wm.state() != QProcess::NotRunning) {
        m_wm.terminate();
        m_wm.waitForFinished(5000);
    }
}

void CaptionSkinXvfbTest::skinnedWindowHasNoDecorationSkinNoneHas()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Skinned"));
    window.resize(400, 300);
    ks::platform::CaptionSkin skin;
    int skinNumber = 6;
    ks::PaintSkin(&window, skin, skinNumber);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    // All four extents zero means the window manager draws no frame around the skinned window; the
    // macro retries until the property is set and matches.
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(window), (QList<int>{0, 0, 0, 0}), 5000);

    skinNumber = 0;
    ks::PaintSkin(&window, skin, skinNumber);
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    // With skin 0 the window manager's frame comes back: four extents, the top one (index 2) above
    // zero.
    QTRY_VERIFY_WITH_TIMEOUT(FrameExtents(window).size() == 4 && FrameExtents(window)[2] > 0, 5000);

    skinNumber = 9;
    // Back from 0 to another skin on the same window, the decoration must go away again.
    ks::PaintSkin(&window, skin, skinNumber);
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(window), (QList<int>{0, 0, 0, 0}), 5000);
}

void CaptionSkinXvfbTest::ownedDialogWithButtonHintsIsUndecorated()
{
    // Title and button hints must not bring the window manager's frame back.
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    QDialog dialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    dialog.resize(300, 100);
    ks::platform::CaptionSkin skin;
    int skinNumber = 8;
    ks::PaintSkin(&dialog, skin, skinNumber);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(FrameExtents(dialog), (QList<int>{0, 0, 0, 0}), 5000);
    // The stay-on-top hint is still among the dialog's flags after PaintSkin.
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
}

void CaptionSkinXvfbTest::captionDragMovesAndDoubleClickMaximises()
{
    // xdotool is checked here and in the last test only, so the first tests run without it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Drag me"));
    window.setGeometry(200, 200, 400, 300);
    ks::platform::CaptionSkin skin;
    int skinNumber = 2;
    ks::PaintSkin(&window, skin, skinNumber);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    QTest::qWait(300);
    const QPoint start = window.pos();
    // Point (150, 12) inside the window lies in the painted caption strip; mapped to screen
    // coordinates for xdotool.
    const QPoint grip = window.mapToGlobal(QPoint(150, 12));
    RunText(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(200);
    // The first motion with the button held hands the move to the window manager, which
    // follows the pointer from there.
    RunText(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(grip.x()),
                                        QString::number(grip.y() + 1)});
    QTest::qWait(200);
    // After the 1 px nudge, five steps of (20, 10) carry the pointer 100 right and 50 down from
    // where the window manager took over, which is why the window must end at start + (100, 50).
    for (int step = 1; step <= 5; ++step) {
        RunText(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(grip.x() + step * 20),
                 QString::number(grip.y() + 1 + step * 10)});
        QTest::qWait(50);
    }
    RunText(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(window.pos(), start + QPoint(100, 50), 5000);

    // Mapped again, because the window has moved.
    const QPoint caption = window.mapToGlobal(QPoint(150, 12));
    // Two clicks 80 ms apart make a double click on the caption, which must maximise the window.
    RunText(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(caption.x()),
             QString::number(caption.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
             QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), 5000);
    QTest::qWait(800); // past the double-click interval of the first pair
    // Mapped again, since the maximised window's caption is somewhere else.
    const QPoint again = window.mapToGlobal(QPoint(150, 12));
    RunText(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(again.x()), QString::number(again.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMaximized(), 5000);

    // A plain click on the caption leaves no move behind that would follow the pointer.
    QTest::qWait(800);
    // The pointer then moves 60 by 40 with no button held; the position must not change, as it
    // would if the click had left a move running.
    const QPoint before = window.pos();
    const QPoint click = window.mapToGlobal(QPoint(150, 12));
    RunText(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(200);
    RunText(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(click.x() + 60),
             QString::number(click.y() + 40)});
    QTest::qWait(500);
    QCOMPARE(window.pos(), before);
}

void CaptionSkinXvfbTest::frameCornerResizesSizableWindowsOnly()
{
    QWidget window;
    window.setGeometry(150, 150, 400, 300);
    ks::platform::CaptionSkin skin;
    int skinNumber = 5;
    ks::PaintSkin(&window, skin, skinNumber);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    QTest::qWait(300);
    const QSize start = window.size();
    // Presses at from, nudges 1 px right so the window manager takes over, then moves in four
    // equal steps of by / 4 and releases; for by = (80, 60) the steps land at anchor + (20, 15),
    // (40, 30), (60, 45) and (80, 60).
    auto drag = [](const QPoint& from, const QPoint& by) {
        RunText(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1")});
        QTest::qWait(200);
        // A first small motion hands the resize to the window manager.
        const QPoint anchor = from + QPoint(1, 0);
        RunText(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(anchor.x()),
                 QString::number(anchor.y())});
        QTest::qWait(200);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = anchor + by * step / 4;
            RunText(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                QString::number(at.x()), QString::number(at.y())});
            QTest::qWait(50);
        }
        RunText(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    };
    // The bottom-right corner of the painted frame.
    drag(window.mapToGlobal(QPoint(window.width() - 2, window.height() - 2)), QPoint(80, 60));
    // The size grows by exactly the drag offset, because the pointer moved (80, 60) from the
    // anchor where the resize was handed over.
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), start + QSize(80, 60), 5000);

    QWidget fixed;
    fixed.setGeometry(700, 150, 300, 120);
    // setFixedSize makes the minimum and maximum the same, so the window is not sizable and the
    // same corner drag must leave it as it is.
    fixed.setFixedSize(300, 120);
    ks::platform::CaptionSkin fixedSkin;
    // A CaptionSkin of its own, painted with the same skin number 5 as the first window.
    ks::PaintSkin(&fixed, fixedSkin, skinNumber);
    fixed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixed, 10000));
    QTest::qWait(300);
    const QSize fixedSize = fixed.size();
    drag(fixed.mapToGlobal(QPoint(fixed.width() - 2, fixed.height() - 2)), QPoint(80, 60));
    // No retrying compare here: the size is expected to stay unchanged, so a fixed wait comes
    // before the check.
    QTest::qWait(500);
    QCOMPARE(fixed.size(), fixedSize);
}

QTEST_MAIN(CaptionSkinXvfbTest)
#include "caption_skin_xvfb_test.moc"
