/*
 * Keeps scroll bar numbers in ScrollBarModel and mirrors them onto the two bars of a
 * QAbstractScrollArea. The model stores the maximum plus the page size and clamps the position
 * into Min..Max. It reports Change or Scroll only when the position differs from the last one
 * reported. FlatScrollBars maps slider actions to scroll codes, lets the model move, then sync
 * writes the model back to the widget before Scroll or Change is emitted. Numbers and visibility
 * set before Create are applied there.
 */
#include "flat_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace ks {

void ScrollBarModel::setMin(int value)
{
    const int max = Max();
    // Max() is read before m_min changes and written back, so the maximum survives a new minimum.
    m_min = value;
    m_maximum = max + m_page;
    place(m_position);
}

ScrollEvent ScrollBarModel::setMax(int value)
{
    // The page rides on top: setMax(100) with a page of 10 stores 110. A position moved silently
    // by setMin or setLargeChange is reported here too.
    m_maximum = value + m_page;
    place(m_position);
    return report(false);
}

void ScrollBarModel::setLargeChange(int page)
{
    page = std::max(0, page);
    // The stored sum shifts by the page difference: a page going from 10 to 25 turns 110 into 125,
    // leaving the maximum at 100.
    m_maximum += page - m_page;
    m_page = page;
    place(m_position);
}

ScrollEvent ScrollBarModel::setValue(int value)
{
    // Setting the current value raises nothing, even while an earlier silent clamp is unreported.
    if (value == m_position)
        return ScrollEvent::None;
    place(value);
    return report(false);
}

void ScrollBarModel::place(int value)
{
    // The upper bound never falls below m_min, which keeps std::clamp's bounds in order; a maximum
    // under the minimum pins the position at m_min.
    m_position = std::clamp(value, m_min, std::max(m_min, Max()));
}

ScrollEvent ScrollBarModel::report(bool tracking)
{
    // Hitting Top twice reports Change only once.
    if (m_position == m_lastReported)
        return ScrollEvent::None;
    m_lastReported = m_position;
    return tracking ? ScrollEvent::Scroll : ScrollEvent::Change;
}

ScrollEvent ScrollBarModel::handle(ScrollCode code, int trackPosition)
{
    switch (code) {
    case ScrollCode::LineUp:
        place(std::max(m_position - m_small, m_min));
        break;
    case ScrollCode::LineDown:
        place(std::min(m_position + m_small, Max()));
        break;
    case ScrollCode::PageUp:
        place(m_position - m_page);
        break;
    case ScrollCode::PageDown:
        place(m_position + m_page);
        break;
    case ScrollCode::ThumbPosition:
        return ScrollEvent::None;
    case ScrollCode::ThumbTrack:
        place(trackPosition);
        // A drag reports Scroll, so the EndScroll that follows finds the position already reported
        // and raises nothing.
        return report(true);
    case ScrollCode::Top:
        place(m_min);
        break;
    case ScrollCode::Bottom:
        place(Max());
        break;
    case ScrollCode::EndScroll:
        break;
    }
    return report(false);
}

FlatScrollBars::FlatScrollBars(QObject* parent) : QObject(parent)
{
}

void FlatScrollBars::Create(QAbstractScrollArea* area)
{
    // Disconnects the old area's bars so they stop driving this object.
    if (m_area) {
        for (int b : {HorizontalBar, VerticalBar})
            bar(b)->disconnect(this);
    }
    m_area = area;
    if (!m_area)
        return;
    for (int b : {HorizontalBar, VerticalBar}) {
        watch(b);
        setVisible(b, m_visible[index(b)]);
        sync(b);
    }
    applyLook();
}

QScrollBar* FlatScrollBars::bar(int b) const
{
    if (!m_area)
        return nullptr;
    return b == VerticalBar ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
}

void FlatScrollBars::watch(int b)
{
    QScrollBar* scrollBar = bar(b);
    connect(scrollBar, &QAbstractSlider::actionTriggered, this, [this, b](int action) {
        // Skips actions caused by sync's own updates, which would otherwise feed back into the
        // model.
        if (m_syncing)
            return;
        QScrollBar* source = bar(b);
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return scrollMessage(b, ScrollCode::LineUp);
        case QAbstractSlider::SliderSingleStepAdd:
            return scrollMessage(b, ScrollCode::LineDown);
        case QAbstractSlider::SliderPageStepSub:
            return scrollMessage(b, ScrollCode::PageUp);
        case QAbstractSlider::SliderPageStepAdd:
            return scrollMessage(b, ScrollCode::PageDown);
        case QAbstractSlider::SliderToMinimum:
            return scrollMessage(b, ScrollCode::Top);
        case QAbstractSlider::SliderToMaximum:
            return scrollMessage(b, ScrollCode::Bottom);
        case QAbstractSlider::SliderMove:
            return scrollMessage(b, ScrollCode::ThumbTrack, source->sliderPosition());
        default:
            return;
        }
    });
    connect(scrollBar, &QAbstractSlider::sliderReleased, this,
            [this, b] { scrollMessage(b, ScrollCode::EndScroll); });
}

void FlatScrollBars::scrollMessage(int b, ScrollCode code, int trackPosition)
{
    // Model first, widget second, signal last, so a slot reading the bar sees the new value.
    const ScrollEvent event = m_bars[index(b)].handle(code, trackPosition);
    sync(b);
    raise(b, event);
}

void FlatScrollBars::raise(int b, ScrollEvent event)
{
    if (event == ScrollEvent::Scroll)
        Q_EMIT Scroll(b);
    else if (event == ScrollEvent::Change)
        Q_EMIT Change(b);
}

// The widget follows the numbers: its range is Min..Max, its page the large change.
void FlatScrollBars::sync(int b)
{
    QScrollBar* scrollBar = bar(b);
    if (!scrollBar)
        return;
    const ScrollBarModel& model = m_bars[index(b)];
    m_syncing = true;
    scrollBar->setRange(model.Min(), std::max(model.Min(), model.Max()));
    // Steps below 1 are raised to 1 on the widget; the model keeps its own numbers.
    scrollBar->setPageStep(std::max(1, model.LargeChange()));
    scrollBar->setSingleStep(std::max(1, model.SmallChange()));
    scrollBar->setSliderPosition(model.Value());
    scrollBar->setValue(model.Value());
    m_syncing = false;
}

void FlatScrollBars::setVisible(int b, bool visible)
{
    m_visible[index(b)] = visible;
    if (!m_area)
        return;
    // Visible means always shown, hidden means always off; there is no as-needed mode.
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (b == VerticalBar)
        m_area->setVerticalScrollBarPolicy(policy);
    else
        m_area->setHorizontalScrollBarPolicy(policy);
}

void FlatScrollBars::setOrientation(int orientation)
{
    m_orientation = orientation;
    // Orientation 0 shows only the horizontal bar, 1 only the vertical, 2 both; any other number
    // hides both.
    setVisible(HorizontalBar, orientation == 0 || orientation == 2);
    setVisible(VerticalBar, orientation == 1 || orientation == 2);
}

void FlatScrollBars::setStyle(int style)
{
    // 0 is regular, 1 raised and 2 flat; 5 acts as 2.
    m_style = std::clamp(style, 0, 2);
    applyLook();
}

// Flat: a plain groove and a flat thumb in the window's own colours; the raised look keeps
// an outline round the thumb; regular leaves the platform's style.
void FlatScrollBars::applyLook()
{
    for (int b : {HorizontalBar, VerticalBar}) {
        QScrollBar* scrollBar = bar(b);
        if (!scrollBar)
            continue;
        const bool applies = b == HorizontalBar ? m_orientation != 1 : m_orientation != 0;
        if (!applies)
            continue;
        if (m_style == 0) {
            scrollBar->setStyleSheet(QString());
            continue;
        }
        const QString edge =
            m_style == 1 ? QStringLiteral("1px outset palette(light)") : QStringLiteral("none");
        const QString vertical =
            b == VerticalBar ? QStringLiteral("vertical") : QStringLiteral("horizontal");
        const QString length = b == VerticalBar ? QStringLiteral("width: 14px; min-height: 20px;")
                                                : QStringLiteral("height: 14px; min-width: 20px;");
        scrollBar->setStyleSheet(
            QStringLiteral("QScrollBar:%1 { background: palette(window); border: none; %2 }"
                           "QScrollBar::handle:%1 { background: palette(mid); border: %3; }"
                           "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 {"
                           " background: palette(button); border: none; }"
                           "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }")
                .arg(vertical, length, edge));
    }
}

void FlatScrollBars::setEnabled(int b, bool enabled)
{
    // Stored, but reaches a widget only if an area exists now.
    m_enabled[index(b)] = enabled;
    if (QScrollBar* scrollBar = bar(b))
        scrollBar->setEnabled(enabled);
}

void FlatScrollBars::setMin(int b, int value)
{
    m_bars[index(b)].setMin(value);
    // No signal here even when the position is clamped; the next reporting call will raise it.
    sync(b);
}

void FlatScrollBars::setMax(int b, int value)
{
    const ScrollEvent event = m_bars[index(b)].setMax(value);
    sync(b);
    raise(b, event);
}

void FlatScrollBars::setValue(int b, int value)
{
    const ScrollEvent event = m_bars[index(b)].setValue(value);
    sync(b);
    raise(b, event);
}

void FlatScrollBars::setLargeChange(int b, int value)
{
    m_bars[index(b)].setLargeChange(value);
    sync(b);
}

void FlatScrollBars::setSmallChange(int b, int value)
{
    m_bars[index(b)].setSmallChange(value);
    sync(b);
}

} // namespace ks
