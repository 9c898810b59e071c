#pragma once
// The widgets a caption skin lays over its window: the caption bar across the top and three
// frame edges. Private to the caption skin.

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace ks::platform {

class CaptionSkin;

// Where a caption button sits and what it does.
enum class CaptionButton { None, Minimise, Maximise, Close };

class CaptionBar : public QWidget {
    Q_OBJECT
public:
    CaptionBar(CaptionSkin* skin, QWidget* window);

    // Buttons shown for this window, right to left: close, maximise, minimise.
    QList<CaptionButton> buttons() const;
    QRect buttonRect(int indexFromRight) const;
    CaptionButton buttonAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isTool() const;
    Qt::Edges resizeEdgesAt(const QPoint& pos) const;
    void paintBackground(QPainter& painter);
    void paintButton(QPainter& painter, CaptionButton button, const QRect& rect);
    void toggleMaximised();
    void followMouse(Qt::Edges edges, const QPoint& global);

    CaptionSkin* m_skin;
    QWidget* m_window;
    QPixmap m_strip; // the caption picture scaled to the bar's height
    qint64 m_stripSource = 0;
    CaptionButton m_hover = CaptionButton::None;
    CaptionButton m_pressed = CaptionButton::None;
    // Fallback when the window system cannot move or resize for us.
    QPoint m_dragStart;
    QRect m_dragGeometry;
    Qt::Edges m_dragEdges;
    bool m_dragging = false;
    bool m_movePending = false;
    Qt::Edges m_pendingEdges;
    QPoint m_pressGlobal;
};

class FrameEdge : public QWidget {
    Q_OBJECT
public:
    FrameEdge(CaptionSkin* skin, QWidget* window, Qt::Edge edge);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& pos) const;

    CaptionSkin* m_skin;
    QWidget* m_window;
    Qt::Edge m_edge;
    Qt::Edges m_pendingEdges;
    QPoint m_dragStart;
    QRect m_dragGeometry;
    Qt::Edges m_dragEdges;
    bool m_dragging = false;
};

class CaptionSkinParts {
public:
    CaptionSkinParts(CaptionSkin* skin, QWidget* window);
    ~CaptionSkinParts();
    void place(const QMargins& margins);
    void update();
    CaptionBar* captionBar() const { return m_caption; }

private:
    QPointer<CaptionBar> m_caption;
    QPointer<FrameEdge> m_left;
    QPointer<FrameEdge> m_right;
    QPointer<FrameEdge> m_bottom;
};

// Starts a move or resize through the window system; false when it cannot, and the caller
// then follows the mouse itself.
bool StartSystemMove(QWidget* window);
bool StartSystemResize(QWidget* window, Qt::Edges edges);
// New geometry of a window resized by hand from `start` by the mouse offset `delta`.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta,
                      const QSize& minimum, const QSize& maximum);

} // namespace ks::platform
