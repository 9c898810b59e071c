#pragma once
// cScrollBars: a window's own horizontal and vertical scroll bars, drawn flat, with integer
// Min, Max, Value, SmallChange and LargeChange per bar and two events: Scroll while the
// thumb is dragged, Change after any other move. Each bar keeps its numbers as the window
// keeps scroll information (minimum, maximum including the page, page, position), so Max
// reads as maximum less page; ScrollBarModel holds those rules without a widget.

#include <QObject>
#include <QPointer>
#include <array>

class QAbstractScrollArea;
class QScrollBar;

namespace ks {

enum ScrollBarNumber { HorizontalBar = 0, VerticalBar = 1 };

// The codes of the window's scroll messages.
enum class ScrollCode {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8
};

enum class ScrollEvent { None, Scroll, Change };

class ScrollBarModel {
public:
    int Min() const { return m_min; }
    void setMin(int value);
    int Max() const { return m_maximum - m_page; }
    // The scroll maximum becomes value + LargeChange; a value past it is pulled back.
    ScrollEvent setMax(int value);
    int LargeChange() const { return m_page; }
    // Raises the scroll maximum with the page, so Max keeps its meaning.
    void setLargeChange(int page);
    int SmallChange() const { return m_small; }
    void setSmallChange(int value) { m_small = value; }
    int Value() const { return m_position; }
    ScrollEvent setValue(int value);
    int scrollMaximum() const { return m_maximum; }

    // One scroll message: what it does to the value and which event it raises.
    ScrollEvent handle(ScrollCode code, int trackPosition = 0);

private:
    void place(int value); // clamped to Min..Max
    ScrollEvent report(bool tracking);

    int m_min = 0;
    int m_maximum = 0;
    int m_page = 0;
    int m_position = 0;
    int m_small = 1;
    int m_lastReported = 0;
};

class FlatScrollBars : public QObject {
    Q_OBJECT
public:
    explicit FlatScrollBars(QObject* parent = nullptr);

    // Drives the scroll bars of this area from now on (a previous area is let go).
    void Create(QAbstractScrollArea* area);
    bool CanBeFlat() const { return true; }

    bool Visible(int bar) const { return m_visible[index(bar)]; }
    void setVisible(int bar, bool visible);
    int Orientation() const { return m_orientation; }
    void setOrientation(int orientation); // 0 horizontal, 1 vertical, 2 both
    int Style() const { return m_style; }
    void setStyle(int style); // 0 regular, 1 raised thumb, 2 flat
    bool Enabled(int bar) const { return m_enabled[index(bar)]; }
    void setEnabled(int bar, bool enabled);

    int Min(int bar) const { return m_bars[index(bar)].Min(); }
    void setMin(int bar, int value);
    int Max(int bar) const { return m_bars[index(bar)].Max(); }
    void setMax(int bar, int value);
    int Value(int bar) const { return m_bars[index(bar)].Value(); }
    void setValue(int bar, int value);
    int LargeChange(int bar) const { return m_bars[index(bar)].LargeChange(); }
    void setLargeChange(int bar, int value);
    int SmallChange(int bar) const { return m_bars[index(bar)].SmallChange(); }
    void setSmallChange(int bar, int value);

    // A scroll message as the bar's mouse and keys produce it (tests send them directly).
    void scrollMessage(int bar, ScrollCode code, int trackPosition = 0);
    QScrollBar* bar(int bar) const;

Q_SIGNALS:
    void Scroll(int bar);
    void Change(int bar);

private:
    static size_t index(int bar) { return bar == VerticalBar ? 1 : 0; }
    void sync(int bar);
    void raise(int bar, ScrollEvent event);
    void applyLook();
    void watch(int bar);

    QPointer<QAbstractScrollArea> m_area;
    std::array<ScrollBarModel, 2> m_bars;
    std::array<bool, 2> m_visible{false, false};
    std::array<bool, 2> m_enabled{false, false};
    int m_orientation = 2;
    int m_style = 0;
    bool m_syncing = false;
};

} // namespace ks
