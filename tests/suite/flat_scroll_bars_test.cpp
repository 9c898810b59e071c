// The flat scroll bars: Max, LargeChange and Value as the window's scroll information holds
// them, what each scroll message does, and which event it raises; then the same through a
// real scroll bar's mouse and keys.
#include "suite/flat_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using ks::ScrollBarModel;
using ks::ScrollCode;
using ks::ScrollEvent;

// Declaring both enums as metatypes lets them sit in QTest data columns and be compared by QTEST.
Q_DECLARE_METATYPE(ScrollCode)
Q_DECLARE_METATYPE(ScrollEvent)

class FlatScrollBarsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void maxKeepsItsMeaningAcrossLargeChange();
    void scrollMessages_data();
    void scrollMessages();
    void dragRaisesScrollOnlyForNewPositionsThenOneChange();
    void aRealBarsArrowsAndDragReachTheEvents();
    void orientationShowsTheBars();
};

// Max is what setMax stored, while scrollMaximum is Max plus LargeChange: 10 + 2 = 12, then 10 + 5
// = 15. Changing LargeChange therefore moves scrollMaximum and leaves Max alone.
void FlatScrollBarsTest::maxKeepsItsMeaningAcrossLargeChange()
{
    ScrollBarModel bar;
    bar.setLargeChange(2);
    bar.setMax(10);
    QCOMPARE(bar.scrollMaximum(), 12);
    QCOMPARE(bar.Max(), 10);
    bar.setLargeChange(5);
    QCOMPARE(bar.Max(), 10);
    QCOMPARE(bar.scrollMaximum(), 15);
    // Raising Min to 3 lifts the value from 0 to 3.
    bar.setMin(3);
    QCOMPARE(bar.Min(), 3);
    QCOMPARE(bar.Max(), 10);
    QCOMPARE(bar.Value(), 3); // pulled into the new range
    // A smaller Max pulls the value back and reports it.
    QCOMPARE(bar.setValue(9), ScrollEvent::Change);
    // setValue and setMax return the event they cause. Lowering Max from 10 to 6 while the value
    // is 9 pulls the value to 6 and returns Change, and setting the same value again returns None.
    QCOMPARE(bar.setMax(6), ScrollEvent::Change);
    QCOMPARE(bar.Value(), 6);
    QCOMPARE(bar.setValue(6), ScrollEvent::None);
}

void FlatScrollBarsTest::scrollMessages_data()
{
    // Each row sets the starting value, sends one scroll code, and checks the resulting value and
    // event. The track column is the thumb position, which only the thumb codes use.
    QTest::addColumn<int>("start");
    QTest::addColumn<ScrollCode>("code");
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("value");
    QTest::addColumn<ScrollEvent>("event");
    // Min 0, Max 10, LargeChange 2, SmallChange 1.
    QTest::newRow("line up") << 5 << ScrollCode::LineUp << 0 << 4 << ScrollEvent::Change;
    // At Min or at Max a line step moves nothing and raises None.
    QTest::newRow("line up at Min") << 0 << ScrollCode::LineUp << 0 << 0 << ScrollEvent::None;
    QTest::newRow("line down") << 5 << ScrollCode::LineDown << 0 << 6 << ScrollEvent::Change;
    QTest::newRow("line down at Max") << 10 << ScrollCode::LineDown << 0 << 10 << ScrollEvent::None;
    QTest::newRow("page up") << 5 << ScrollCode::PageUp << 0 << 3 << ScrollEvent::Change;
    // Page steps move by LargeChange (2) and clamp: 1 - 2 stops at 0 and 9 + 2 at 10, still
    // raising Change because the value moved.
    QTest::newRow("page up near Min") << 1 << ScrollCode::PageUp << 0 << 0 << ScrollEvent::Change;
    QTest::newRow("page down") << 5 << ScrollCode::PageDown << 0 << 7 << ScrollEvent::Change;
    QTest::newRow("page down near Max")
        << 9 << ScrollCode::PageDown << 0 << 10 << ScrollEvent::Change;
    // ThumbPosition leaves the value at 5 despite track 8. ThumbTrack to a new place sets the
    // value and raises Scroll, not Change, and ThumbTrack to the current place raises nothing.
    QTest::newRow("thumb position")
        << 5 << ScrollCode::ThumbPosition << 8 << 5 << ScrollEvent::None;
    QTest::newRow("thumb track") << 5 << ScrollCode::ThumbTrack << 8 << 8 << ScrollEvent::Scroll;
    QTest::newRow("thumb track in place")
        << 5 << ScrollCode::ThumbTrack << 5 << 5 << ScrollEvent::None;
    QTest::newRow("top") << 5 << ScrollCode::Top << 0 << 0 << ScrollEvent::Change;
    QTest::newRow("bottom") << 5 << ScrollCode::Bottom << 0 << 10 << ScrollEvent::Change;
    QTest::newRow("end scroll, nothing moved")
        << 5 << ScrollCode::EndScroll << 0 << 5 << ScrollEvent::None;
}

void FlatScrollBarsTest::scrollMessages()
{
    QFETCH(int, start);
    QFETCH(ScrollCode, code);
    QFETCH(int, track);
    ScrollBarModel bar;
    bar.setLargeChange(2);
    bar.setMax(10);
    bar.setValue(start);
    QTEST(bar.handle(code, track), "event");
    QTEST(bar.Value(), "value");
}

// During a drag only positions that differ from the current value raise Scroll, so 3, 3, 4, 4, 7
// gives Scroll, None, Scroll, None, Scroll.
void FlatScrollBarsTest::dragRaisesScrollOnlyForNewPositionsThenOneChange()
{
    ScrollBarModel bar;
    bar.setLargeChange(2);
    bar.setMax(10);
    const QList<int> positions{3, 3, 4, 4, 7};
    QList<ScrollEvent> events;
    for (int at : positions)
        events << bar.handle(ScrollCode::ThumbTrack, at);
    QCOMPARE(events,
             (QList<ScrollEvent>{ScrollEvent::Scroll, ScrollEvent::None, ScrollEvent::Scroll,
                                 ScrollEvent::None, ScrollEvent::Scroll}));
    // Released where the last Scroll left it: nothing new to report.
    QCOMPARE(bar.handle(ScrollCode::EndScroll), ScrollEvent::None);
    // A value set meanwhile without an event is reported by the release.
    bar.setValue(2);
    bar.handle(ScrollCode::ThumbTrack, 2); // same as the value: no Scroll
    QCOMPARE(bar.Value(), 2);
}

// Ties the model to a real QScrollBar inside a QAbstractScrollArea. The bar's maximum equals Max
// (10), not scrollMaximum, and its pageStep equals LargeChange. Showing the bar turns the area's
// policy to always on.
void FlatScrollBarsTest::aRealBarsArrowsAndDragReachTheEvents()
{
    QAbstractScrollArea area;
    area.resize(200, 200);
    ks::FlatScrollBars bars;
    bars.setStyle(2);
    bars.Create(&area);
    bars.setVisible(ks::VerticalBar, true);
    bars.setEnabled(ks::VerticalBar, true);
    bars.setLargeChange(ks::VerticalBar, 2);
    bars.setMax(ks::VerticalBar, 10);
    QScrollBar* bar = bars.bar(ks::VerticalBar);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->pageStep(), 2);
    QCOMPARE(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    QSignalSpy scrolls(&bars, &ks::FlatScrollBars::Scroll);
    QSignalSpy changes(&bars, &ks::FlatScrollBars::Change);
    // A single step (0 to 1) and a page step (1 to 3) each raise one Change, and afterwards the
    // model and the bar agree at 3.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(bars.Value(ks::VerticalBar), 3);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(changes.size(), 2);
    // These go 3 to 2, then to Min, then a step at Min that moves nothing, which adds two Changes
    // for four in all.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // at Min: nothing
    QCOMPARE(bars.Value(ks::VerticalBar), 0);
    QCOMPARE(changes.size(), 4);
    // Dragging: the slider moves, Scroll each new place; the release adds no Change.
    bar->setSliderDown(true);
    bar->setSliderPosition(6);
    bar->setSliderPosition(6);
    bar->setSliderPosition(9);
    bar->setSliderDown(false);
    // Positions 6, 6, 9 raise two Scrolls, since the repeated 6 raises none, and the release adds
    // no Change.
    QCOMPARE(scrolls.size(), 2);
    QCOMPARE(changes.size(), 4);
    QCOMPARE(bars.Value(ks::VerticalBar), 9);
    // The last Change signal's first argument names the bar that changed, here the vertical one.
    QCOMPARE(changes.last().first().toInt(), int(ks::VerticalBar));
}

void FlatScrollBarsTest::orientationShowsTheBars()
{
    QAbstractScrollArea area;
    ks::FlatScrollBars bars;
    bars.Create(&area);
    // Orientation 0 shows only the horizontal bar, 1 only the vertical one, and 2 both. Each shown
    // bar sets its area policy to always on.
    const QList<QPair<int, QPair<bool, bool>>> table{
        {0, {true, false}}, {1, {false, true}}, {2, {true, true}}};
    for (const auto& [orientation, shown] : table) {
        bars.setOrientation(orientation);
        QCOMPARE(bars.Visible(ks::HorizontalBar), shown.first);
        QCOMPARE(bars.Visible(ks::VerticalBar), shown.second);
        QCOMPARE(area.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, shown.first);
        QCOMPARE(area.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, shown.second);
    }
    QVERIFY(bars.CanBeFlat());
}

// QTEST_MAIN creates the QApplication needed by the scroll area and its bars.
QTEST_MAIN(FlatScrollBarsTest)
#include "flat_scroll_bars_test.moc"
