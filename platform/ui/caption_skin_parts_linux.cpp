/*
 * Draws a skinned window frame out of four child widgets of the window, a caption bar and left,
 * right and bottom edges, and turns mouse input on them into moves, resizes and caption-button
 * actions. CaptionSkinParts creates the four parts. place() lays them along the window's margins
 * and raises them, and update() repaints them. Pictures, colours, fonts, layout numbers and window
 * flags all come from the shared CaptionSkin. A press only records what it would start. The first
 * motion with the left button held asks the window system to move or resize; when it refuses, the
 * part moves or resizes the window itself from the recorded start geometry until release.
 */
#include "caption_skin.h"
#include "caption_skin_parts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace ks::platform {

namespace {

// Tiles of the 70 x 10 border picture, 10 x 10 each, left to right.
enum BorderTile {
    // Each value is a tile index: the value times kTileSize is the tile's left x in the border
    // picture, so kButtonHotTile, the seventh value, starts at x = 60.
    kLeftTile,
    kRightTile,
    kBottomTile,
    kBottomLeftTile,
    kBottomRightTile,
    kButtonTile,
    kButtonHotTile
};
constexpr int kTileSize = 10;
constexpr int kCornerGrip = 16; // how far from a corner a drag resizes both ways
constexpr int kTopGrip = 4;     // the caption's top rows resize instead of moving

// Cuts one square tile out of the border picture. A null picture gives a null pixmap, which
// callers test in order to fall back to flat fills.
QPixmap BorderTilePixmap(const QPixmap& border, BorderTile tile)
{
    if (border.isNull())
        return {};
    return border.copy(int(tile) * kTileSize, 0, kTileSize, kTileSize);
}

// The colour used wherever a skin picture is missing: the skin's window colour when it is valid,
// otherwise dark grey.
QColor FallbackFace(const CaptionSkin* skin)
{
    return skin->windowColor().isValid() ? skin->windowColor() : QColor(Qt::darkGray);
}

// The exact two-edge corners are tested first, so top plus left gets a diagonal cursor instead of
// being caught by the single-edge tests below. No edges gives the arrow.
Qt::CursorShape CursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

} // namespace

// Hands the move to the window system. False when there is no widget, no native window yet, or the
// platform declines, and callers then drag the window themselves.
bool StartSystemMove(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

// Like StartSystemMove, but resizes from the given edges.
bool StartSystemResize(QWidget* window, Qt::Edges edges)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->startSystemResize(edges);
}

// The geometry a manual resize gives: the dragged edges move by delta while the opposite edges
// stay fixed, and width and height stay within minimum and maximum. Left wins over right and top
// over bottom when both are set.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta,
                      const QSize& minimum, const QSize& maximum)
{
    QRect r = start;
    auto clampWidth = [&](int w) { return qBound(minimum.width(), w, maximum.width()); };
    auto clampHeight = [&](int h) { return qBound(minimum.height(), h, maximum.height()); };
    // For the left edge the right edge stays put. Start x 100 and width 300 (right() 399) with
    // delta.x -50 gives w 350, so left = 399 + 1 - 350 = 50.
    if (edges & Qt::LeftEdge) {
        const int w = clampWidth(start.width() - delta.x());
        r.setLeft(start.right() + 1 - w);
    } else if (edges & Qt::RightEdge) {
        // setWidth keeps the left edge where it is, so only the right edge moves.
        r.setWidth(clampWidth(start.width() + delta.x()));
    }
    if (edges & Qt::TopEdge) {
        const int h = clampHeight(start.height() - delta.y());
        r.setTop(start.bottom() + 1 - h);
    } else if (edges & Qt::BottomEdge) {
        r.setHeight(clampHeight(start.height() + delta.y()));
    }
    return r;
}

// ---- caption bar ----

CaptionBar::CaptionBar(CaptionSkin* skin, QWidget* window)
    : QWidget(window), m_skin(skin), m_window(window)
{
    setObjectName(QStringLiteral("kelbrinCaptionBar"));
    // Tracking lets hover highlights and resize cursors follow the pointer with no button held.
    setMouseTracking(true);
    // paintBackground covers the whole bar itself, so Qt does not clear it first.
    setAttribute(Qt::WA_NoSystemBackground);
}

bool CaptionBar::isTool() const
{
    // A bar lower than the skin's standard caption height counts as a tool caption, which switches
    // to the smaller button, icon, text and font sizes used below.
    return height() < CaptionSkin::kCaptionHeight;
}

QList<CaptionButton> CaptionBar::buttons() const
{
    // The native flags tell which boxes the window has; without explicit hints a main
    // window has all three and a dialog or tool window only the close box.
    const Qt::WindowFlags flags = m_skin->nativeFlags();
    // Masks the flags down to the window type so it can be compared with Qt::Window.
    const Qt::WindowType type = Qt::WindowType(int(flags & Qt::WindowType_Mask));
    bool minimise = flags & Qt::WindowMinimizeButtonHint;
    bool maximise = flags & Qt::WindowMaximizeButtonHint;
    bool close = true;
    // With CustomizeWindowHint the flags are taken literally, so the close box shows only with
    // WindowCloseButtonHint. Otherwise a plain Qt::Window gets both size boxes whatever its hints
    // say.
    if (flags & Qt::CustomizeWindowHint) {
        close = flags & Qt::WindowCloseButtonHint;
    } else if (type == Qt::Window) {
        minimise = maximise = true;
    }
    if (!m_skin->isSizable())
        maximise = false; // a fixed border neither resizes nor maximises
    // The list runs right to left: index 0 is buttonRect's rightmost slot. Close therefore sits at
    // the right edge, maximise left of it and minimise leftmost.
    QList<CaptionButton> list;
    if (close)
        list << CaptionButton::Close;
    if (maximise)
        list << CaptionButton::Maximise;
    if (minimise)
        list << CaptionButton::Minimise;
    return list;
}

// Slots count leftwards from the right margin. On a full-size bar 400 wide, right is 392, so slot
// 0 starts at 392 - 27 = 365 and slot 1 at 392 - 54 - 3 = 335. The button is centred vertically,
// one pixel low.
QRect CaptionBar::buttonRect(int indexFromRight) const
{
    const bool tool = isTool();
    const int w = tool ? 18 : 27;
    const int h = tool ? 14 : 19;
    const int gap = tool ? 2 : 3;
    const int right = width() - (tool ? 5 : 8);
    const int top = (height() - h) / 2 + 1;
    return QRect(right - (indexFromRight + 1) * w - indexFromRight * gap, top, w, h);
}

// Hit-tests only the slots of buttons the window actually has, and gives None anywhere else.
CaptionButton CaptionBar::buttonAt(const QPoint& pos) const
{
    const QList<CaptionButton> list = buttons();
    for (int i = 0; i < list.size(); ++i) {
        if (buttonRect(i).contains(pos))
            return list[i];
    }
    return CaptionButton::None;
}

// Gives no edges for a fixed or maximised window. The top kTopGrip rows resize upward. The outer
// frame-width columns resize sideways at any height, and inside the top rows that side grip widens
// to kCornerGrip, so (10, 2) gives top plus left.
Qt::Edges CaptionBar::resizeEdgesAt(const QPoint& pos) const
{
    if (!m_skin->isSizable() || m_window->isMaximized())
        return {};
    Qt::Edges edges;
    if (pos.y() < kTopGrip)
        edges |= Qt::TopEdge;
    if (pos.x() < CaptionSkin::kFrameWidth || (edges && pos.x() < kCornerGrip))
        edges |= Qt::LeftEdge;
    else if (pos.x() >= width() - CaptionSkin::kFrameWidth ||
             (edges && pos.x() >= width() - kCornerGrip))
        edges |= Qt::RightEdge;
    return edges;
}

void CaptionBar::paintBackground(QPainter& painter)
{
    const QPixmap& picture = m_skin->captionPicture();
    const int w = width();
    const int h = height();
    // With no caption picture the bar is one flat fill.
    if (picture.isNull()) {
        painter.fillRect(rect(), FallbackFace(m_skin));
        return;
    }
    // The strip is drawn at the bar's height and never stretched sideways: the left cap
    // [0,C), the right cap [F,end) and, between them, the joins [C,D) and [E,F) around the
    // repeated middle [D,E).
    // Scaled once per picture and height, not on every repaint of the caption.
    if (picture.height() != h && (m_stripSource != picture.cacheKey() || m_strip.height() != h)) {
        m_strip =
            picture.scaled(picture.width(), h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_stripSource = picture.cacheKey();
    }
    const QPixmap& strip = picture.height() == h ? picture : m_strip;
    const CaptionSkin::Layout& l = m_skin->layout();
    const int total = strip.width();
    // Clamping puts the layout numbers in order, c ≤ d < e ≤ f, so the repeated middle tile is
    // never empty.
    const int c = qBound(1, l.c, total);
    const int d = qBound(c, l.d, total);
    const int e = qBound(d + 1, l.e, total);
    const int f = qBound(e, l.f, total);
    int leftWidth = c;
    int rightWidth = total - f;
    // When the two caps alone fill the bar, they are shrunk in proportion and nothing else is
    // drawn. Caps 40 and 60 on an 80-wide bar give left 80 * 40 / 100 = 32 and right 48, with the
    // right cap taken from the strip's right end.
    if (leftWidth + rightWidth >= w) {
        leftWidth = w * c / std::max(1, c + rightWidth);
        rightWidth = w - leftWidth;
        painter.drawPixmap(0, 0, strip, 0, 0, leftWidth, h);
        painter.drawPixmap(leftWidth, 0, strip, total - rightWidth, 0, rightWidth, h);
        return;
    }
    painter.drawPixmap(0, 0, strip, 0, 0, leftWidth, h);
    painter.drawPixmap(w - rightWidth, 0, strip, f, 0, rightWidth, h);
    int middleLeft = leftWidth;
    int middleRight = w - rightWidth;
    const int joinLeft = d - c;
    const int joinRight = f - e;
    // The joins are drawn only when both fit. Otherwise the middle tile fills everything between
    // the caps.
    if (middleRight - middleLeft >= joinLeft + joinRight) {
        painter.drawPixmap(middleLeft, 0, strip, c, 0, joinLeft, h);
        painter.drawPixmap(middleRight - joinRight, 0, strip, e, 0, joinRight, h);
        middleLeft += joinLeft;
        middleRight -= joinRight;
    }
    if (middleRight > middleLeft) {
        // Copies the middle span [d, e) once and repeats it across the remaining width.
        const QPixmap tile = strip.copy(d, 0, e - d, h);
        painter.drawTiledPixmap(QRect(middleLeft, 0, middleRight - middleLeft, h), tile);
    }
}

void CaptionBar::paintButton(QPainter& painter, CaptionButton button, const QRect& rect)
{
    // The hot face and tints show while the pointer is over the button or while it is held down.
    const bool hot = m_hover == button || m_pressed == button;
    const QPixmap face =
        BorderTilePixmap(m_skin->borderPicture(), hot ? kButtonHotTile : kButtonTile);
    QPainterPath shape;
    // Inset by half a pixel so the one-pixel antialiased outline falls on pixel centres inside the
    // rect.
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.save();
    painter.setClipPath(shape);
    if (face.isNull())
        painter.fillRect(rect, FallbackFace(m_skin).lighter(hot ? 140 : 115));
    else
        painter.drawPixmap(rect, face);
    if (button == CaptionButton::Close && hot)
        painter.fillRect(rect, QColor(196, 43, 28, 170));
    // Darkened only while pressed and still under the pointer. Dragging off shows that the release
    // will do nothing.
    if (m_pressed == button && m_hover == button)
        painter.fillRect(rect, QColor(0, 0, 0, 60));
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();

    const QColor glyph =
        (button == CaptionButton::Close && hot) ? QColor(Qt::white) : m_skin->color(1);
    // The glyph's half-size is 36% of the button's shorter side: a 27 x 19 button gives s = 6.84.
    const qreal s = std::min(rect.width(), rect.height()) * 0.36;
    const QPointF c = QRectF(rect).center();
    painter.save();
    painter.setPen(QPen(glyph, isTool() ? 1.3 : 1.6, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    switch (button) {
    case CaptionButton::Minimise:
        painter.drawLine(QPointF(c.x() - s, c.y() + s * 0.8), QPointF(c.x() + s, c.y() + s * 0.8));
        break;
    case CaptionButton::Maximise:
        // A maximised window shows the restore glyph, a smaller square with a second frame line
        // behind it, instead of the single large square.
        if (m_window->isMaximized()) {
            const qreal k = s * 0.75;
            painter.drawRect(QRectF(c.x() - s, c.y() - k + 2, 2 * k, 2 * k));
            painter.drawPolyline(QPolygonF{QPointF(c.x() - s + 3, c.y() - k - 1),
                                           QPointF(c.x() + s, c.y() - k - 1),
                                           QPointF(c.x() + s, c.y() + k - 2)});
        } else {
            painter.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
            painter.drawLine(QPointF(c.x() - s, c.y() - s + 1), QPointF(c.x() + s, c.y() - s + 1));
        }
        break;
    case CaptionButton::Close:
        painter.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
        painter.drawLine(QPointF(c.x() + s, c.y() - s), QPointF(c.x() - s, c.y() + s));
        break;
    case CaptionButton::None:
        break;
    }
    painter.restore();
}

// Paints in layers: the background, a dimming wash when the window is inactive, the icon, the
// title with its shadow, and the buttons last so they sit on top.
void CaptionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBackground(painter);
    const bool active = m_window->isActiveWindow();
    if (!active)
        painter.fillRect(rect(), QColor(0, 0, 0, 45));

    const bool tool = isTool();
    const CaptionSkin::Layout& l = m_skin->layout();
    int textLeft = tool ? 6 : 10;
    const QIcon icon = m_window->windowIcon();
    if (!icon.isNull()) {
        // The icon size is layout b, kept between 10 and the bar height less a margin. Its x is
        // layout a (three quarters of it on a tool bar), at least 4.
        const int size = qBound(10, l.b, height() - (tool ? 8 : 10));
        const int x = tool ? std::max(4, l.a * 3 / 4) : std::max(4, l.a);
        const QRect iconRect(x, (height() - size) / 2 + 1, size, size);
        icon.paint(&painter, iconRect, Qt::AlignCenter, active ? QIcon::Normal : QIcon::Disabled);
        textLeft = iconRect.right() + (tool ? 5 : 7);
    }
    const QList<CaptionButton> list = buttons();
    // The title stops 6 pixels before the leftmost button, which is the last one in the list.
    const int textRight =
        list.isEmpty() ? width() - 8 : buttonRect(int(list.size()) - 1).left() - 6;
    QFont font = tool ? m_skin->secondFont() : m_skin->firstFont();
    font.setBold(true);
    // A tool caption's font is capped at 8.5 points so it fits the lower bar.
    if (tool && font.pointSizeF() > 8.5)
        font.setPointSizeF(8.5);
    painter.setFont(font);
    const QRect textRect(textLeft, 1, std::max(0, textRight - textLeft), height());
    const QString title =
        painter.fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, textRect.width());
    QColor shadow = m_skin->color(2);
    QColor text = m_skin->color(1);
    if (!active) {
        text.setAlphaF(0.65);
        shadow.setAlphaF(0.4);
    }
    // The shadow is drawn one pixel down and right, and only when it differs from the text colour,
    // so matching colours never draw the title twice.
    if (shadow != text) {
        painter.setPen(shadow);
        painter.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    painter.setPen(text);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);

    for (int i = 0; i < list.size(); ++i)
        paintButton(painter, list[i], buttonRect(i));
}

void CaptionBar::toggleMaximised()
{
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

// A press on a button only marks it pressed and repaints. Its action waits for the release.
void CaptionBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CaptionButton button = buttonAt(event->position().toPoint());
    if (button != CaptionButton::None) {
        m_pressed = button;
        m_hover = button;
        update();
        return;
    }
    // Moves and resizes start with the first motion while the button is held, never on the
    // press itself: a window manager handed one after a quick click has already ended would
    // carry the window along until the next click. A maximised window stays put.
    m_pendingEdges = resizeEdgesAt(event->position().toPoint());
    // A press away from the resize grips starts nothing on a maximised or full-screen window.
    if (!m_pendingEdges && (m_window->isMaximized() || m_window->isFullScreen()))
        return;
    m_movePending = true;
    m_pressGlobal = event->globalPosition().toPoint();
}

// Starts a manual drag. The edges, the global press point and the window geometry are kept, and
// each later motion is computed from them as a whole rather than step by step.
void CaptionBar::followMouse(Qt::Edges edges, const QPoint& global)
{
    m_dragging = true;
    m_dragEdges = edges;
    m_dragStart = global;
    m_dragGeometry = m_window->geometry();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The pending press is spent on the first motion either way. If the left button is no longer
    // held, nothing starts.
    if (m_movePending) {
        m_movePending = false;
        const bool held = event->buttons() & Qt::LeftButton;
        // The window system is asked first. Only when it declines does the bar follow the mouse,
        // from the press point, so the motion made so far still counts.
        if (held && m_pendingEdges && !StartSystemResize(m_window, m_pendingEdges))
            followMouse(m_pendingEdges, m_pressGlobal);
        else if (held && !m_pendingEdges && !StartSystemMove(m_window))
            followMouse({}, m_pressGlobal);
    }
    if (m_dragging) {
        const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
        if (m_dragEdges)
            m_window->setGeometry(ResizedGeometry(m_dragGeometry, m_dragEdges, delta,
                                                  m_window->minimumSize(),
                                                  m_window->maximumSize()));
        else
            m_window->move(m_window->frameGeometry().topLeft() +
                           (m_dragGeometry.topLeft() + delta - m_window->geometry().topLeft()));
        return;
    }
    const CaptionButton hover = buttonAt(pos);
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
    // The resize cursor shows only off the buttons.
    setCursor(CursorFor(hover == CaptionButton::None ? resizeEdgesAt(pos) : Qt::Edges()));
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends any drag or pending move first, so a release that fires nothing still stops the window
    // from following the pointer.
    m_dragging = false;
    m_movePending = false;
    const CaptionButton pressed = m_pressed;
    m_pressed = CaptionButton::None;
    update();
    // The action fires only when a left release lands on the same button that was pressed.
    if (event->button() != Qt::LeftButton || pressed == CaptionButton::None ||
        buttonAt(event->position().toPoint()) != pressed)
        return;
    switch (pressed) {
    case CaptionButton::Minimise:
        m_window->showMinimized();
        break;
    case CaptionButton::Maximise:
        toggleMaximised();
        break;
    case CaptionButton::Close:
        m_window->close();
        break;
    case CaptionButton::None:
        break;
    }
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Drops any pending move, so the double click does not turn into a drag.
    m_movePending = false;
    if (event->button() != Qt::LeftButton ||
        buttonAt(event->position().toPoint()) != CaptionButton::None)
        return;
    // Toggles maximisation only when the window has a maximise button.
    if (buttons().contains(CaptionButton::Maximise))
        toggleMaximised();
}

void CaptionBar::leaveEvent(QEvent*)
{
    // Only the hover highlight is cleared. A pressed button stays pressed until release.
    if (m_hover != CaptionButton::None) {
        m_hover = CaptionButton::None;
        update();
    }
}

// ---- frame edges ----

FrameEdge::FrameEdge(CaptionSkin* skin, QWidget* window, Qt::Edge edge)
    : QWidget(window), m_skin(skin), m_window(window), m_edge(edge)
{
    setObjectName(QStringLiteral("kelbrinFrameEdge"));
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Always includes the part's own edge; no edges when the window is fixed or maximised. The bottom
// edge adds left or right within kCornerGrip of its ends. A side edge adds bottom within
// kCornerGrip of its lower end.
Qt::Edges FrameEdge::edgesAt(const QPoint& pos) const
{
    if (!m_skin->isSizable() || m_window->isMaximized())
        return {};
    Qt::Edges edges = m_edge;
    if (m_edge == Qt::BottomEdge) {
        if (pos.x() < kCornerGrip)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= width() - kCornerGrip)
            edges |= Qt::RightEdge;
    } else if (pos.y() >= height() - kCornerGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void FrameEdge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& border = m_skin->borderPicture();
    // With no border picture the edge is a darker flat fill.
    if (border.isNull()) {
        painter.fillRect(rect(), FallbackFace(m_skin).darker(130));
        return;
    }
    switch (m_edge) {
    case Qt::LeftEdge:
        painter.drawPixmap(rect(), BorderTilePixmap(border, kLeftTile));
        break;
    case Qt::RightEdge:
        painter.drawPixmap(rect(), BorderTilePixmap(border, kRightTile));
        break;
    default: {
        // The corner tiles are square at the edge's height but never wider than half the edge. A
        // 400 x 6 bottom gives 6-pixel corners, an 8-wide one gives 4, and the bottom tile
        // stretches between them.
        const int corner = std::min(height(), width() / 2);
        painter.drawPixmap(QRect(corner, 0, width() - 2 * corner, height()),
                           BorderTilePixmap(border, kBottomTile));
        painter.drawPixmap(QRect(0, 0, corner, height()),
                           BorderTilePixmap(border, kBottomLeftTile));
        painter.drawPixmap(QRect(width() - corner, 0, corner, height()),
                           BorderTilePixmap(border, kBottomRightTile));
        break;
    }
    }
}

void FrameEdge::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // A press off any grip, for example on a fixed or maximised window, records nothing.
    if (event->button() != Qt::LeftButton || !edges)
        return;
    // As on the caption: the resize starts with the first motion while the button is held.
    m_pendingEdges = edges;
    m_dragStart = event->globalPosition().toPoint();
}

void FrameEdge::mouseMoveEvent(QMouseEvent* event)
{
    // As on the caption: the first motion spends the pending press. The press point kept in
    // m_dragStart makes a manual resize count the motion from the press.
    if (m_pendingEdges) {
        const Qt::Edges edges = m_pendingEdges;
        m_pendingEdges = {};
        if ((event->buttons() & Qt::LeftButton) && !StartSystemResize(m_window, edges)) {
            m_dragging = true;
            m_dragEdges = edges;
            m_dragGeometry = m_window->geometry();
        }
    }
    if (m_dragging) {
        const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
        m_window->setGeometry(ResizedGeometry(m_dragGeometry, m_dragEdges, delta,
                                              m_window->minimumSize(), m_window->maximumSize()));
        return;
    }
    setCursor(CursorFor(edgesAt(event->position().toPoint())));
}

void FrameEdge::mouseReleaseEvent(QMouseEvent*)
{
    // Ends a drag and drops a resize that never started.
    m_dragging = false;
    m_pendingEdges = {};
}

// ---- the set of parts ----

CaptionSkinParts::CaptionSkinParts(CaptionSkin* skin, QWidget* window)
    : m_caption(new CaptionBar(skin, window)), m_left(new FrameEdge(skin, window, Qt::LeftEdge)),
      m_right(new FrameEdge(skin, window, Qt::RightEdge)),
      m_bottom(new FrameEdge(skin, window, Qt::BottomEdge))
{
}

CaptionSkinParts::~CaptionSkinParts()
{
    // Deletes the parts so they leave the window together with this set, not only when the window
    // itself is destroyed.
    delete m_caption.data();
    delete m_left.data();
    delete m_right.data();
    delete m_bottom.data();
}

void CaptionSkinParts::place(const QMargins& margins)
{
    // Nothing is placed once the caption part is gone.
    if (!m_caption)
        return;
    QWidget* window = m_caption->parentWidget();
    const int w = window->width();
    const int h = window->height();
    // The side edges span the height between the caption and the bottom edge; a window smaller
    // than the margins gives them zero height.
    const int sideHeight = std::max(0, h - margins.top() - margins.bottom());
    m_caption->setGeometry(0, 0, w, margins.top());
    m_left->setGeometry(0, margins.top(), margins.left(), sideHeight);
    m_right->setGeometry(w - margins.right(), margins.top(), margins.right(), sideHeight);
    m_bottom->setGeometry(0, h - margins.bottom(), w, margins.bottom());
    for (QWidget* part :
         {static_cast<QWidget*>(m_caption.data()), static_cast<QWidget*>(m_left.data()),
          static_cast<QWidget*>(m_right.data()), static_cast<QWidget*>(m_bottom.data())}) {
        // Raised so the parts sit above the window's own contents along the margins.
        part->raise();
        part->show();
    }
}

void CaptionSkinParts::update()
{
    for (QWidget* part :
         {static_cast<QWidget*>(m_caption.data()), static_cast<QWidget*>(m_left.data()),
          static_cast<QWidget*>(m_right.data()), static_cast<QWidget*>(m_bottom.data())}) {
        // Repaints each part that is still present.
        if (part)
            part->update();
    }
}

} // namespace ks::platform
