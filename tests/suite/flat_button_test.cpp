// uButton's events: press look, clicks on the caption only, Enter and Space, disabled, focus.

#include "suite/flat_button.h"

#include <QSignalSpy>
#include <QtTest>

// The slots are declared here and defined below, and the test runner feeds each _data slot's rows
// to its partner.
class FlatButtonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void pressOnCaptionTurnsOutlineRedUntilRelease();
    void clickRaisesOnceOnlyOnTheCaption_data();
    void clickRaisesOnceOnlyOnTheCaption();
    void disabledIgnoresClicksAndEnter();
    void enterClicksSpaceDoesNot();
    void focusMarkFollowsFocus();
    void captionChangeRelaysOutAndLongCaptionIsCut();
};

void FlatButtonTest::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("caption");
    // 975 x 255 twips at 96 DPI: 65 x 17 pixels.
    QTest::newRow("design size") << QSize(65, 17) << QRect(6, 1, 53, 17);
    // The caption keeps a 6 px margin on each side and starts 1 px down, so at width 200 it is 200
    // - 12 = 188 px wide and as tall as the button.
    QTest::newRow("wide") << QSize(200, 30) << QRect(6, 1, 188, 30);
    // At width 10 the margins would leave 10 - 12 = -2, so the caption width is held at 0.
    QTest::newRow("narrower than the margins") << QSize(10, 17) << QRect(6, 1, 0, 17);
}

void FlatButtonTest::layout()
{
    QFETCH(QSize, size);
    // 96.0 is the DPI, at which one pixel is 15 twips, so the row figures match the twip design.
    const ks::FlatButtonGeometry g = ks::LayoutFlatButton(size, 96.0);
    QCOMPARE(g.outline, QRect(QPoint(0, 0), size));
    // Focus mark: 20 twips (1 px) in on every side of the outline.
    QCOMPARE(g.focusMark, QRect(1, 1, size.width() - 3, size.height() - 3));
    QTEST(g.caption, "caption");
}

void FlatButtonTest::pressOnCaptionTurnsOutlineRedUntilRelease()
{
    ks::uButton button(QStringLiteral("Save"));
    button.resize(65, 17);
    QSignalSpy clicks(&button, &ks::uButton::Click);
    // The press lands at the caption's centre, where presses count. Pixel (0, 8) sits on the
    // outline's left edge, red while pressed and white after release.
    const QPoint onCaption = button.parts().caption.center();
    QTest::mousePress(&button, Qt::LeftButton, {}, onCaption);
    QVERIFY(button.isPressedLook());
    const QImage pressed = button.grab().toImage();
    QCOMPARE(QColor(pressed.pixel(0, 8)), QColor(255, 0, 0));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, onCaption);
    QVERIFY(!button.isPressedLook());
    QCOMPARE(QColor(button.grab().toImage().pixel(0, 8)), QColor(255, 255, 255));
    // Press and release on the caption raise Click exactly once.
    QCOMPARE(clicks.size(), 1);
}

void FlatButtonTest::clickRaisesOnceOnlyOnTheCaption_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    // The caption spans x 6 to 58, so presses at 2 and 62 fall in the margins and raise nothing. A
    // caption press released in the margin raises nothing either, and the pressed look always ends
    // with the release.
    QTest::newRow("on caption") << QPoint(30, 8) << QPoint(30, 8) << 1;
    QTest::newRow("left margin") << QPoint(2, 8) << QPoint(2, 8) << 0;
    QTest::newRow("right margin") << QPoint(62, 8) << QPoint(62, 8) << 0;
    QTest::newRow("released off the caption") << QPoint(30, 8) << QPoint(62, 8) << 0;
}

void FlatButtonTest::clickRaisesOnceOnlyOnTheCaption()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    ks::uButton button;
    // A button built without a caption shows 'Command'.
    QCOMPARE(button.Caption(), QStringLiteral("Command"));
    button.resize(65, 17);
    QSignalSpy clicks(&button, &ks::uButton::Click);
    QTest::mousePress(&button, Qt::LeftButton, {}, press);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, release);
    QTEST(int(clicks.size()), "clicks");
    QVERIFY(!button.isPressedLook());
}

void FlatButtonTest::disabledIgnoresClicksAndEnter()
{
    ks::uButton button(QStringLiteral("Run"));
    button.resize(65, 17);
    button.setEnabled(false);
    QVERIFY(!button.Enabled());
    QSignalSpy clicks(&button, &ks::uButton::Click);
    // While disabled, neither a mouse click nor Return raises Click, and enabling again restores
    // clicks.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 8));
    QTest::keyClick(&button, Qt::Key_Return);
    QCOMPARE(clicks.size(), 0);
    QVERIFY(!button.isPressedLook());
    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 8));
    QCOMPARE(clicks.size(), 1);
}

void FlatButtonTest::enterClicksSpaceDoesNot()
{
    ks::uButton button;
    QSignalSpy clicks(&button, &ks::uButton::Click);
    // Space raises nothing, while Return and the keypad Enter each raise one Click.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicks.size(), 0);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter);
    QCOMPARE(clicks.size(), 2);
}

void FlatButtonTest::focusMarkFollowsFocus()
{
    // Focus needs a shown and active window, and QTRY_VERIFY waits until the focus change has
    // arrived.
    QWidget window;
    auto* a = new ks::uButton(QStringLiteral("A"), &window);
    auto* b = new ks::uButton(QStringLiteral("B"), &window);
    a->setGeometry(0, 0, 65, 17);
    b->setGeometry(0, 30, 65, 17);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    // The dotted light-grey mark sits 1 px inside the outline.
    auto markPixels = [](ks::uButton* button) {
        const QImage image = button->grab().toImage();
        int grey = 0;
        for (int x = 1; x < 63; ++x)
            grey += QColor(image.pixel(x, 1)) == QColor(192, 192, 192);
        return grey;
    };
    QVERIFY(markPixels(a) > 10);
    QCOMPARE(markPixels(b), 0);
    // Moving focus must both erase A's mark and draw B's.
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(markPixels(a), 0);
    QVERIFY(markPixels(b) > 10);
}

void FlatButtonTest::captionChangeRelaysOutAndLongCaptionIsCut()
{
    ks::uButton button;
    button.resize(65, 17);
    button.setCaption(QStringLiteral("A caption far longer than the button"));
    // The whole caption is kept as text even though only part of it can be drawn.
    QCOMPARE(button.Caption(), QStringLiteral("A caption far longer than the button"));
    const QImage image = button.grab().toImage();
    // Nothing of the caption is drawn in the 90-twip margins (left and right 6 px).
    for (int y = 2; y < 15; ++y) {
        for (int x : {1, 2, 3, 4, 5, 59, 60, 61, 62, 63})
            QCOMPARE(QColor(image.pixel(x, y)), QColor(0, 0, 0));
    }
    // Resizing lays the parts out again, so at 120 x 20 the caption is 120 - 12 = 108 wide and 20
    // tall.
    button.resize(120, 20);
    QCOMPARE(button.parts().caption, QRect(6, 1, 108, 20));
}

// QTEST_MAIN creates the QApplication that these widget tests need.
QTEST_MAIN(FlatButtonTest)
#include "flat_button_test.moc"
