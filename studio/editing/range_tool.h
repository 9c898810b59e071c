#pragma once
// RangeTool: a range picked with two thumbs on one horizontal track. The upper thumb hangs
// from the top edge, the lower one stands on the bottom edge, and a fill bar shows the span
// between them. The arithmetic lives in range_rules; this widget paints and takes the mouse.

#include "range_rules.h"

#include <QColor>
#include <QVariantMap>
#include <QWidget>

namespace pixmoor {

class RangeThumbWidget;

class RangeTool : public QWidget {
    Q_OBJECT
public:
    enum BorderStyleCode { Raised = 1, Sunken = 2, Bump = 3, Etched = 4 };

    explicit RangeTool(QWidget* parent = nullptr);
    ~RangeTool() override;

    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    QColor Color() const;
    void setColor(const QColor& colour); // an invalid colour is the active title bar's
    bool Enabled() const { return isEnabled(); }
    void setControlEnabled(bool on);
    void UpdatePosition();
    void Refresh() { UpdatePosition(); }
    int Min() const { return m_values.min; }
    void setMin(int v);
    bool LockedValues() const { return m_values.lockedValues; }
    void setLockedValues(bool on);
    bool LowerLocked() const { return m_values.lowerLocked; }
    void setLowerLocked(bool on);
    bool LowerVisible() const;
    void setLowerVisible(bool on);
    int Max() const { return m_values.max; }
    void setMax(int v);
    bool UpperLocked() const { return m_values.upperLocked; }
    void setUpperLocked(bool on);
    bool UpperVisible() const;
    void setUpperVisible(bool on);
    int UpperValue() const { return m_values.upper; }
    void setUpperValue(int v);
    int LowerValue() const { return m_values.lower; }
    void setLowerValue(int v);

    // The stored form: every key with its default.
    void writeProperties(QVariantMap& bag) const;
    void readProperties(const QVariantMap& bag);

    // The parts, for tests and for the container's layout.
    QWidget* lowerThumb() const;
    QWidget* upperThumb() const;
    QRect fillRect() const { return m_fill; }
    int trackWidth() const { return m_layout.trackWidth; }

    QSize minimumSizeHint() const override { return {kRangeMinimumSide, kRangeMinimumSide}; }

Q_SIGNALS:
    void RangeChanged();  // the button released over a thumb
    void RangeChanging(); // every pointer move while a thumb is dragged
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class RangeThumbWidget;
    void thumbPressed(RangeThumb thumb, double x);
    void thumbMoved(RangeThumb thumb, double x);
    void thumbReleased(RangeThumb thumb);
    RangeDrag& dragOf(RangeThumb thumb)
    {
        return thumb == RangeThumb::Lower ? m_lowerDrag : m_upperDrag;
    }
    void announce(const char* name);
    void updatePointers();

    RangeValues m_values;
    RangeLayout m_layout;
    RangeDrag m_lowerDrag;
    RangeDrag m_upperDrag;
    QRect m_fill;
    QColor m_colour; // invalid: the active title bar's
    int m_borderStyle = Etched;
    RangeThumbWidget* m_lower = nullptr;
    RangeThumbWidget* m_upper = nullptr;
};

} // namespace pixmoor
