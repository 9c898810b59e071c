// The range slider: its value and drag arithmetic as tables, then the widget under the mouse
// (drags, locked thumbs, the events) and its stored form.

#include "studio/editing/range_rules.h"
#include "studio/editing/range_tool.h"

#include <QSignalSpy>
#include <QTest>

using namespace pixmoor;

namespace {

// Presses the thumb at its middle and moves the pointer so that its left lands on target.
void DragTo(RangeValues& values, RangeThumb thumb, int clientWidth, int target)
{
    // Laid out at height 60, the same size the layout table uses.
    const RangeLayout layout = LayoutRange(values, QSize(clientWidth, 60));
    RangeDrag drag;
    // A refused press leaves the values as they were.
    if (!PressRangeThumb(values, thumb, 7, drag))
        return;
    const QRect part = thumb == RangeThumb::Lower ? layout.lowerThumb : layout.upperThumb;
    // The pointer is given in thumb coordinates: target minus the thumb's left plus the 7 pixel
    // grip, so the thumb's left lands on target; the lower thumb at 25 sits at 54, so a target of
    // 108 moves it by 54.
    DragRangeThumb(values, thumb, drag, part.left(), target - part.left() + 7, layout);
}

} // namespace

class RangeToolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setters_data();
    void setters();
    void drags_data();
    void drags();
    void layoutOfThePartsAndTheFillBar_data();
    void layoutOfThePartsAndTheFillBar();
    void widgetDragRaisesChangingThenChanged();
    void lockedThumbStaysButStillReportsTheRelease();
    void storedFormKeepsEveryKeyWithItsDefault();
};

// Every row starts from the defaults 0, 100, 25 and 75 and changes one field; the others are
// pushed along so that min is at most lower, lower at most upper, and upper at most max, with
// negative bounds raised to 0.
void RangeToolTest::setters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("expected"); // min, max, lower, upper; from 0, 100, 25, 75
    QTest::newRow("upper below lower pulls it down") << "upper" << 10 << QList<int>{0, 100, 10, 10};
    QTest::newRow("lower above upper pushes it up") << "lower" << 90 << QList<int>{0, 100, 90, 90};
    QTest::newRow("upper past max") << "upper" << 500 << QList<int>{0, 100, 25, 100};
    QTest::newRow("lower below min") << "lower" << -5 << QList<int>{0, 100, 0, 75};
    QTest::newRow("min above both raises both") << "min" << 80 << QList<int>{80, 100, 80, 80};
    QTest::newRow("min above max raises max") << "min" << 150 << QList<int>{150, 150, 150, 150};
    QTest::newRow("negative min is 0") << "min" << -20 << QList<int>{0, 100, 25, 75};
    QTest::newRow("max below both lowers both") << "max" << 20 << QList<int>{0, 20, 20, 20};
    QTest::newRow("negative max is 0") << "max" << -3 << QList<int>{0, 0, 0, 0};
}

// The name picks which setter runs; any name other than min, max or lower goes to the upper
// setter.
void RangeToolTest::setters()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QList<int>, expected);
    RangeValues values;
    if (name == QLatin1String("min"))
        SetRangeMin(values, value);
    else if (name == QLatin1String("max"))
        SetRangeMax(values, value);
    else if (name == QLatin1String("lower"))
        SetRangeLower(values, value);
    else
        SetRangeUpper(values, value);
    QCOMPARE((QList<int>{values.min, values.max, values.lower, values.upper}), expected);
}

// At 2.16 pixels per unit: 108 / 2.16 = 50, 200 / 2.16 = 92.6 rounds to 93, 20 / 2.16 = 9.3 rounds
// to 9; positions past either end stop at 0 or 100.
void RangeToolTest::drags_data()
{
    QTest::addColumn<int>("thumb"); // 0 lower, 1 upper
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("lockedValues");
    QTest::addColumn<bool>("otherLocked");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    // Client width 233: a track of 216 pixels for 0 to 100.
    QTest::newRow("lower to the middle") << 0 << 108 << false << false << 50 << 75;
    QTest::newRow("lower past the left end") << 0 << -40 << false << false << 0 << 75;
    QTest::newRow("upper past the right end") << 1 << 400 << false << false << 25 << 100;
    QTest::newRow("free lower passes the upper") << 0 << 200 << false << false << 93 << 75;
    QTest::newRow("locked values carry the upper") << 0 << 200 << true << false << 93 << 93;
    QTest::newRow("a locked upper stops the lower") << 0 << 200 << true << true << 75 << 75;
    QTest::newRow("locked values carry the lower") << 1 << 20 << true << false << 9 << 9;
    QTest::newRow("a locked lower stops the upper") << 1 << 20 << true << true << 25 << 25;
}

void RangeToolTest::drags()
{
    QFETCH(int, thumb);
    QFETCH(int, target);
    QFETCH(bool, lockedValues);
    QFETCH(bool, otherLocked);
    RangeValues values;
    values.lockedValues = lockedValues;
    (thumb == 0 ? values.upperLocked : values.lowerLocked) = otherLocked;
    DragTo(values, thumb == 0 ? RangeThumb::Lower : RangeThumb::Upper, 233, target);
    QTEST(values.lower, "lower");
    QTEST(values.upper, "upper");
}

// Fill runs from the left thumb plus its 7 pixel half width: 25 gives 54 + 7, and 25 to 75 is 50
// units, 108 pixels wide; the order of the two values does not change the bar.
void RangeToolTest::layoutOfThePartsAndTheFillBar_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QRect>("fill");
    // Width 233 (track 216), height 60: thumbs at 0 and 45, the bar from 19, 23 high.
    QTest::newRow("25 to 75") << 25 << 75 << QRect(54 + 7, 19, 108, 23);
    QTest::newRow("both at 50: 2 pixels") << 50 << 50 << QRect(108 + 7, 19, 2, 23);
    QTest::newRow("lower right of upper") << 75 << 25 << QRect(54 + 7, 19, 108, 23);
}

void RangeToolTest::layoutOfThePartsAndTheFillBar()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    RangeValues values;
    values.lower = lower;
    values.upper = upper;
    const RangeLayout layout = LayoutRange(values, QSize(233, 60));
    QVERIFY(layout.valid);
    QCOMPARE(layout.trackWidth, 216);
    // The upper thumb sits on the top row and the lower one at y 45; 25 * 2.16 = 54 and 75 * 2.16
    // = 162.
    QCOMPARE(layout.upperThumb.topLeft(), QPoint(RoundHalfEven(upper * 2.16), 0));
    QCOMPARE(layout.lowerThumb.topLeft(), QPoint(RoundHalfEven(lower * 2.16), 45));
    QTEST(layout.fill, "fill");

    // Min equal to max leaves no span, so the layout is marked invalid.
    values.min = values.max = 40; // no span: nothing to place
    QVERIFY(!LayoutRange(values, QSize(233, 60)).valid);
}

void RangeToolTest::widgetDragRaisesChangingThenChanged()
{
    RangeTool tool;
    tool.resize(233, 60);
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    QCOMPARE(tool.size().height(), 60);
    QSignalSpy changing(&tool, &RangeTool::RangeChanging);
    QSignalSpy changed(&tool, &RangeTool::RangeChanged);
    QSignalSpy announced(&tool, &RangeTool::propertyChanged);
    QWidget* thumb = tool.lowerThumb();
    // The lower value 25 puts its thumb at 54, that is 25 * 2.16.
    QCOMPARE(thumb->pos(), QPoint(54, 45));
    QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(7, 7));
    QTest::mouseMove(thumb, QPoint(7 + 54, 7)); // thumb left 54 -> 108
    QCOMPARE(tool.LowerValue(), 50);
    QCOMPARE(thumb->x(), 108);
    // A move raises RangeChanging alone; RangeChanged waits for the release.
    QCOMPARE(changing.count(), 1);
    QCOMPARE(changed.count(), 0);
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(announced.last().at(0).toString(), QStringLiteral("LowerValue"));
    // Lower 50 starts the bar at 108 + 7 = 115, and its width is 162 - 108 = 54 up to the upper
    // thumb at 75.
    QCOMPARE(tool.fillRect(), QRect(115, 19, 54, 23));

    // Never smaller than 40 by 40.
    tool.resize(10, 10);
    // Resizing below 40 by 40 is held at that minimum.
    QVERIFY(tool.width() >= 40 && tool.height() >= 40);
}

void RangeToolTest::lockedThumbStaysButStillReportsTheRelease()
{
    RangeTool tool;
    tool.resize(233, 60);
    // Locked before the widget is shown, so the first drag already meets the lock.
    tool.setUpperLocked(true);
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    QSignalSpy changed(&tool, &RangeTool::RangeChanged);
    QWidget* thumb = tool.upperThumb();
    const QPoint before = thumb->pos();
    QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(7, 7));
    QTest::mouseMove(thumb, QPoint(60, 7));
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(60, 7));
    QCOMPARE(thumb->pos(), before);
    QCOMPARE(tool.UpperValue(), 75);
    // The release is still reported once, though the value stays 75 and the thumb does not move.
    QCOMPARE(changed.count(), 1);
    // A locked thumb keeps the arrow cursor.
    QCOMPARE(thumb->cursor().shape(), Qt::ArrowCursor);
}

void RangeToolTest::storedFormKeepsEveryKeyWithItsDefault()
{
    RangeTool fresh;
    QVariantMap bag;
    fresh.writeProperties(bag);
    // Every key is written even at its default, and the colour is stored as text in its "&H" form.
    const QVariantMap defaults{{"Min", 0},
                               {"Max", 100},
                               {"LowerValue", 25},
                               {"UpperValue", 75},
                               {"Color", "&H80000002"},
                               {"LowerVisible", true},
                               {"UpperVisible", true},
                               {"LowerLocked", false},
                               {"UpperLocked", false},
                               {"BorderStyle", 4},
                               {"LockValues", false}};
    QCOMPARE(bag, defaults);

    RangeTool changed;
    QSignalSpy announced(&changed, &RangeTool::propertyChanged);
    changed.setLockedValues(true);
    // The property is announced as "LockedValues" but stored under the key "LockValues".
    QCOMPARE(announced.last().at(0).toString(), QStringLiteral("LockedValues"));
    changed.setUpperValue(60);
    changed.setLowerVisible(false);
    changed.setColor(QColor(10, 200, 30));
    QVariantMap saved;
    changed.writeProperties(saved);
    QCOMPARE(saved.value("LockValues").toBool(), true);
    RangeTool loaded;
    // Reading the saved map back restores each changed property.
    loaded.readProperties(saved);
    QVERIFY(loaded.LockedValues());
    QCOMPARE(loaded.UpperValue(), 60);
    QVERIFY(!loaded.LowerVisible());
    QCOMPARE(loaded.Color(), QColor(10, 200, 30));
}

QTEST_MAIN(RangeToolTest)
#include "range_tool_test.moc"
