/*
 * A range slider widget made of two triangular thumb child widgets over a framed track. It keeps
 * its state in RangeValues and leaves the arithmetic to range_rules. Thumb mouse events go to
 * thumbPressed, thumbMoved and thumbReleased, which call PressRangeThumb and DragRangeThumb with
 * the drag record from dragOf and the stored layout in m_layout, then reposition through
 * UpdatePosition. Each property setter updates the values, then relays out or repaints, and
 * finally emits propertyChanged with the property's name through announce. writeProperties and
 * readProperties move the properties through a QVariantMap, with defaults for absent keys.
 */
#include "range_tool.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace pixmoor {

// One thumb: a 15 x 15 triangle pointing toward the track. Mouse positions reach the control
// in thumb pixels, as the drag arithmetic expects.
class RangeThumbWidget : public QWidget {
public:
    RangeThumbWidget(RangeTool& owner, RangeThumb thumb)
        : QWidget(&owner), m_owner(owner), m_thumb(thumb)
    {
        // Fixed at the same 15 px square that the layout places and the triangle drawing fills.
        setFixedSize(kThumbSize, kThumbSize);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner.thumbPressed(m_thumb, event->position().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Uses buttons() rather than button(), because a move event carries no button of its own;
        // the held left button is read from the set.
        if (event->buttons() & Qt::LeftButton)
            m_owner.thumbMoved(m_thumb, event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner.thumbReleased(m_thumb);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = m_owner.palette();
        // down gives the pressed look while this thumb drags; flat drops the edges when the
        // control is disabled or this thumb is locked.
        const bool down = m_owner.dragOf(m_thumb).dragging;
        const bool flat =
            !m_owner.isEnabled() ||
            (m_thumb == RangeThumb::Lower ? m_owner.LowerLocked() : m_owner.UpperLocked());
        for (int row = 0; row < kThumbSize; ++row) {
            // The upper thumb narrows downward, the lower one upward.
            const int y = m_thumb == RangeThumb::Upper ? row : kThumbSize - 1 - row;
            painter.setPen(colours.window().color());
            painter.drawLine(0, y, kThumbSize - 1, y);
            painter.setPen(colours.button().color());
            // Each row first clears the full width in the window colour, then fills a span that
            // narrows by one pixel every two rows: row 0 spans 0..14, and row 14 spans 7..7.
            painter.drawLine(row / 2, y, kThumbSize - 1 - row / 2, y);
        }
        if (flat)
            return;
        // The two slanted edges and the flat one, lit from the top left.
        const QColor light = down ? colours.dark().color() : colours.light().color();
        // When pressed, the light and shade colours swap so the thumb looks sunk.
        const QColor shade = down ? colours.light().color() : colours.shadow().color();
        const int last = kThumbSize - 1;
        if (m_thumb == RangeThumb::Upper) {
            painter.setPen(light);
            painter.drawLine(0, 0, last, 0);
            painter.drawLine(0, 0, last / 2, last);
            painter.setPen(shade);
            // The right edge starts one pixel right of the middle (8 against 7), so it does not
            // draw over the tip of the left edge.
            painter.drawLine(last, 0, last / 2 + 1, last);
        } else {
            painter.setPen(light);
            painter.drawLine(last / 2, 0, 0, last);
            painter.setPen(shade);
            painter.drawLine(last / 2 + 1, 0, last, last);
            painter.drawLine(0, last, last, last);
        }
    }

private:
    RangeTool& m_owner;
    RangeThumb m_thumb;
};

RangeTool::RangeTool(QWidget* parent) : QWidget(parent)
{
    m_upper = new RangeThumbWidget(*this, RangeThumb::Upper);
    m_lower = new RangeThumbWidget(*this, RangeThumb::Lower);
    // At least 40 x 40; UpdatePosition also lays out with no less than this size.
    setMinimumSize(kRangeMinimumSide, kRangeMinimumSide);
    // Both thumbs exist before these calls, which set their cursors and move them.
    updatePointers();
    UpdatePosition();
}

RangeTool::~RangeTool() = default;

QWidget* RangeTool::lowerThumb() const
{
    return m_lower;
}

QWidget* RangeTool::upperThumb() const
{
    return m_upper;
}

void RangeTool::announce(const char* name)
{
    Q_EMIT propertyChanged(QString::fromLatin1(name));
}

void RangeTool::UpdatePosition()
{
    // trackWidth is stored even for a zero span, while the rest of m_layout keeps the last valid
    // layout, which drags then use.
    const RangeLayout layout = LayoutRange(m_values, size().expandedTo(minimumSize()));
    m_layout.trackWidth = layout.trackWidth;
    if (!layout.valid)
        return; // a zero span: the thumbs stay where they were
    m_layout = layout;
    m_upper->move(layout.upperThumb.topLeft());
    m_lower->move(layout.lowerThumb.topLeft());
    m_fill = layout.fill;
    update();
}

void RangeTool::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdatePosition();
}

void RangeTool::setBorderStyle(int style)
{
    m_borderStyle = style;
    Refresh();
    announce("BorderStyle");
}

QColor RangeTool::Color() const
{
    // An unset colour follows the palette's active highlight.
    return m_colour.isValid() ? m_colour : palette().color(QPalette::Active, QPalette::Highlight);
}

void RangeTool::setColor(const QColor& colour)
{
    m_colour = colour;
    update();
    announce("Color");
}

void RangeTool::setControlEnabled(bool on)
{
    // The thumbs are repainted because their flat look depends on the control's enabled state.
    setEnabled(on);
    m_lower->update();
    m_upper->update();
    Refresh();
    announce("Enabled");
}

void RangeTool::setMin(int v)
{
    SetRangeMin(m_values, v);
    UpdatePosition();
    announce("Min");
}

void RangeTool::setMax(int v)
{
    SetRangeMax(m_values, v);
    UpdatePosition();
    announce("Max");
}

void RangeTool::setLowerValue(int v)
{
    SetRangeLower(m_values, v);
    UpdatePosition();
    announce("LowerValue");
}

void RangeTool::setUpperValue(int v)
{
    SetRangeUpper(m_values, v);
    UpdatePosition();
    announce("UpperValue");
}

void RangeTool::setLockedValues(bool on)
{
    // This only sets a flag for later drags; nothing moves now.
    m_values.lockedValues = on;
    announce("LockedValues");
}

void RangeTool::updatePointers()
{
    // A locked thumb shows the ordinary arrow; a free one the drag pointer.
    m_lower->setCursor(m_values.lowerLocked ? Qt::ArrowCursor : Qt::SizeHorCursor);
    m_upper->setCursor(m_values.upperLocked ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

void RangeTool::setLowerLocked(bool on)
{
    m_values.lowerLocked = on;
    updatePointers();
    // Repainted because a locked thumb is drawn flat.
    m_lower->update();
    announce("LowerLocked");
}

void RangeTool::setUpperLocked(bool on)
{
    m_values.upperLocked = on;
    updatePointers();
    m_upper->update();
    announce("UpperLocked");
}

bool RangeTool::LowerVisible() const
{
    // Uses isHidden, not isVisible, so it reports the thumb's own setting even while the control
    // itself is not shown.
    return !m_lower->isHidden();
}

void RangeTool::setLowerVisible(bool on)
{
    m_lower->setVisible(on);
    announce("LowerVisible");
}

bool RangeTool::UpperVisible() const
{
    return !m_upper->isHidden();
}

void RangeTool::setUpperVisible(bool on)
{
    m_upper->setVisible(on);
    announce("UpperVisible");
}

void RangeTool::thumbPressed(RangeThumb thumb, double x)
{
    // dragOf gives this thumb's own drag record, which the press fills in; a locked thumb leaves
    // the record untouched and is not repainted.
    if (PressRangeThumb(m_values, thumb, x, dragOf(thumb)))
        (thumb == RangeThumb::Lower ? m_lower : m_upper)->update();
}

void RangeTool::thumbMoved(RangeThumb thumb, double x)
{
    RangeDrag& drag = dragOf(thumb);
    if (!drag.dragging)
        return;
    QWidget* part = thumb == RangeThumb::Lower ? m_lower : m_upper;
    // part->x() is the thumb's current left, the base that the pointer offset is added to.
    DragRangeThumb(m_values, thumb, drag, part->x(), x, m_layout);
    UpdatePosition();
    // RangeChanging is emitted on every move; RangeChanged only on release.
    Q_EMIT RangeChanging();
    announce(thumb == RangeThumb::Lower ? "LowerValue" : "UpperValue");
}

void RangeTool::thumbReleased(RangeThumb thumb)
{
    // Also for a locked thumb, which never started a drag.
    dragOf(thumb).dragging = false;
    // Relays out from the final values.
    UpdatePosition();
    (thumb == RangeThumb::Lower ? m_lower : m_upper)->update();
    // Emitted on every left-button release, including one on a locked thumb that never dragged and
    // so changed nothing.
    Q_EMIT RangeChanged();
    announce(thumb == RangeThumb::Lower ? "LowerValue" : "UpperValue");
}

void RangeTool::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The frame lies between the two thumb rows, 4 px in from each side.
    const QRect frame(QPoint(4, kThumbSize), QPoint(width() - 4, height() - kThumbSize));
    // A disabled control always draws the etched frame.
    const int style = isEnabled() ? m_borderStyle : Etched;
    switch (style) {
    case Raised:
    case Sunken:
        painter.fillRect(frame, palette().button());
        // Raised and Sunken fill the frame and draw a 2 px panel; Bump and Etched draw a 1 px
        // outline; any other style draws no frame.
        qDrawShadePanel(&painter, frame, palette(), style == Sunken, 2);
        break;
    case Bump:
    case Etched:
        qDrawShadeRect(&painter, frame, palette(), style == Etched, 1, 0);
        break;
    default:
        break;
    }
    // The fill bar is drawn over the frame in Color(); m_fill holds the bar from the last valid
    // layout.
    painter.fillRect(m_fill, Color());
}

void RangeTool::writeProperties(QVariantMap& bag) const
{
    bag.insert(QStringLiteral("Min"), m_values.min);
    bag.insert(QStringLiteral("Max"), m_values.max);
    bag.insert(QStringLiteral("LowerValue"), m_values.lower);
    bag.insert(QStringLiteral("UpperValue"), m_values.upper);
    // An unset colour is written as this literal string rather than as a colour name.
    bag.insert(QStringLiteral("Color"),
               m_colour.isValid() ? m_colour.name() : QStringLiteral("&H80000002"));
    bag.insert(QStringLiteral("LowerVisible"), LowerVisible());
    bag.insert(QStringLiteral("UpperVisible"), UpperVisible());
    bag.insert(QStringLiteral("LowerLocked"), m_values.lowerLocked);
    bag.insert(QStringLiteral("UpperLocked"), m_values.upperLocked);
    bag.insert(QStringLiteral("BorderStyle"), m_borderStyle);
    // Written under the key "LockValues", the same key readProperties reads back.
    bag.insert(QStringLiteral("LockValues"), m_values.lockedValues);
}

void RangeTool::readProperties(const QVariantMap& bag)
{
    const RangeValues defaults;
    // Values are read directly, without the setters, so a stored lower value outside [min, max]
    // stays as it is until a setter runs.
    m_values.min = bag.value(QStringLiteral("Min"), defaults.min).toInt();
    m_values.max = bag.value(QStringLiteral("Max"), defaults.max).toInt();
    m_values.lower = bag.value(QStringLiteral("LowerValue"), defaults.lower).toInt();
    m_values.upper = bag.value(QStringLiteral("UpperValue"), defaults.upper).toInt();
    const QColor colour(bag.value(QStringLiteral("Color")).toString());
    // A string QColor cannot parse, such as the literal written for an unset colour, leaves the
    // colour unset.
    m_colour = colour.isValid() ? colour : QColor();
    m_lower->setVisible(bag.value(QStringLiteral("LowerVisible"), true).toBool());
    m_upper->setVisible(bag.value(QStringLiteral("UpperVisible"), true).toBool());
    m_values.lowerLocked = bag.value(QStringLiteral("LowerLocked"), false).toBool();
    m_values.upperLocked = bag.value(QStringLiteral("UpperLocked"), false).toBool();
    m_borderStyle = bag.value(QStringLiteral("BorderStyle"), int(Etched)).toInt();
    m_values.lockedValues = bag.value(QStringLiteral("LockValues"), false).toBool();
    // Cursors and layout then follow the locks and values just read.
    updatePointers();
    UpdatePosition();
}

} // namespace pixmoor
