#include "imaging.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

namespace ks::platform {
namespace {

int buttonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= ImagingControl::LeftButton;
    if (buttons & Qt::RightButton)
        code |= ImagingControl::RightButton;
    if (buttons & Qt::MiddleButton)
        code |= ImagingControl::MiddleButton;
    return code;
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= ImagingControl::ShiftKey;
    if (modifiers & Qt::ControlModifier)
        code |= ImagingControl::ControlKey;
    if (modifiers & Qt::AltModifier)
        code |= ImagingControl::AltKey;
    return code;
}

} // namespace

ImagingControl::ImagingControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ImagX"));
    // Keys belong to the window that holds the control.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(&m_document, &ImageDocument::changed, this, &ImagingControl::documentChanged);
}

ImagingControl::~ImagingControl() = default;

double ImagingControl::twipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

void ImagingControl::setFileName(const QString& path)
{
    // A fitted view needs no more pixels than the screen has; the rest are decoded only
    // when the image is shown at actual size or changed.
    // A fitted image is never shown larger than the window that holds the control.
    m_document.setFileName(path, path.isEmpty() ? QSize() : decodeBox());
}

QSize ImagingControl::decodeBox() const
{
    if (showsActualSize())
        return {};
    // Laid out in a shown window, the control's own area is what the image is fitted into:
    // decoded at just that size, it is drawn without scaling. Before that, the window's.
    const QSize area = viewArea();
    const bool laidOut = window()->isVisible() && area.width() > 16 && area.height() > 16;
    return (laidOut ? area : window()->size()) * devicePixelRatio();
}

void ImagingControl::documentChanged()
{
    // Another image: the band belonged to the one before. An effect changes the pixels in
    // place, and the band stays drawn for the next one.
    if (m_document.fileName() != m_bandFile || m_document.imageSize() != m_bandImageSize)
        m_bandShown = false;
    m_scaled = QImage();
    updateScrollBars();
    autoSize();
    viewport()->update();
    Q_EMIT imageChanged();
}

void ImagingControl::decodeLarger(const QSize& shown)
{
    // Shown larger than the copy held (a bigger window, full screen): decode again at the
    // screen's size, which also covers any later growth of the window.
    if (!m_document.holdsReducedCopy())
        return;
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize box =
        (shownOn ? shownOn->size() * shownOn->devicePixelRatio() : shown).expandedTo(shown);
    m_document.decodeLarger(box);
    m_scaled = QImage();
}

void ImagingControl::setPainting(bool on)
{
    m_painting = on;
    viewport()->setUpdatesEnabled(on);
}

void ImagingControl::refresh()
{
    viewport()->update();
}

void ImagingControl::setBackgroundColor(const QColor& colour)
{
    m_background = colour;
    viewport()->update();
}

void ImagingControl::setFitMode(int mode)
{
    if (mode != ActualSize && mode != FitAspectRatio && mode != Crop)
        return;
    m_fitMode = mode;
    m_scaled = QImage();
    updateScrollBars();
    autoSize();
    viewport()->update();
}

void ImagingControl::setScrollBars(int code)
{
    m_scrollBars = code == ScrollBarsBoth ? ScrollBarsBoth : ScrollBarsNone;
    const Qt::ScrollBarPolicy policy =
        m_scrollBars == ScrollBarsBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    updateScrollBars();
    autoSize();
    viewport()->update();
}

bool ImagingControl::showsActualSize() const
{
    return m_scrollBars == ScrollBarsBoth || m_fitMode == ActualSize || m_fitMode == Crop;
}

QSize ImagingControl::messageBoxSize() const
{
    const QFontMetrics metrics(font());
    const QRect text =
        metrics.boundingRect(QRect(0, 0, 420, 2000), Qt::TextWordWrap, m_document.message());
    return text.size() + QSize(32, 32);
}

QSize ImagingControl::displayedSize() const
{
    if (!hasImage())
        return message().isEmpty() ? QSize(0, 0) : messageBoxSize();
    const QSize full = imageSize();
    if (showsActualSize())
        return full;
    const QSize area = viewArea();
    if (full.width() <= area.width() && full.height() <= area.height())
        return full;
    return full.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

int ImagingControl::displayedWidth() const
{
    return int(std::lround(displayedSize().width() * twipsPerPixel()));
}

int ImagingControl::displayedHeight() const
{
    return int(std::lround(displayedSize().height() * twipsPerPixel()));
}

QSize ImagingControl::viewArea() const
{
    // Without scroll bars the viewport is the whole control, also before it is first shown.
    return m_scrollBars == ScrollBarsBoth ? viewport()->size() : maximumViewportSize();
}

QRectF ImagingControl::imageRectInViewport() const
{
    const QSize area = viewArea();
    const QSize shown = displayedSize();
    QPointF origin;
    if (m_scrollBars == ScrollBarsBoth) {
        origin = QPointF(shown.width() < area.width() ? (area.width() - shown.width()) / 2.0
                                                      : -horizontalScrollBar()->value(),
                         shown.height() < area.height() ? (area.height() - shown.height()) / 2.0
                                                        : -verticalScrollBar()->value());
    } else if (m_fitMode == ActualSize) {
        origin = QPointF(0, 0); // sized to the image, it starts at the top left
    } else {
        origin =
            QPointF((area.width() - shown.width()) / 2.0, (area.height() - shown.height()) / 2.0);
    }
    return QRectF(origin, QSizeF(shown));
}

QPointF ImagingControl::toImage(const QPointF& point) const
{
    const QRectF shown = imageRectInViewport();
    const QSize full = imageSize();
    if (shown.isEmpty() || full.isEmpty())
        return {};
    return QPointF((point.x() - shown.left()) * full.width() / shown.width(),
                   (point.y() - shown.top()) * full.height() / shown.height());
}

void ImagingControl::updateScrollBars()
{
    if (m_scrollBars != ScrollBarsBoth || !hasImage()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize area = viewport()->size();
    const QSize full = imageSize();
    horizontalScrollBar()->setRange(0, qMax(0, full.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, full.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(20);
}

void ImagingControl::autoSize()
{
    // At actual size without scroll bars the control takes the image's size; its window
    // decides where it sits.
    if (m_fitMode == ActualSize && m_scrollBars == ScrollBarsNone && parentWidget()) {
        const QSize shown = displayedSize();
        if (!shown.isEmpty())
            resize(shown);
    }
}

void ImagingControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ImagingControl::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ImagingControl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, m_background);
    if (!m_painting)
        return;
    if (!hasImage()) {
        if (!message().isEmpty()) {
            QRect box(QPoint(), messageBoxSize());
            box.moveCenter(area.center());
            painter.setPen(m_background.lightness() > 128 ? Qt::black : Qt::white);
            painter.drawText(box.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                             message());
        }
        return;
    }
    const QRectF target = imageRectInViewport();
    const int fullWidth = qMax(1, imageSize().width());
    const double shownScale = target.width() / fullWidth;
    const double heldScale = double(m_document.heldImage().width()) / fullWidth;
    if (shownScale > heldScale * 1.01)
        decodeLarger(target.size().toSize());
    const QImage& held = m_document.displayImage();
    const QSize size = target.size().toSize();
    if (size == held.size()) {
        painter.drawImage(target.topLeft(), held);
    } else if (size.width() < held.width()) {
        // Scaled down: keep one smooth copy at the shown size rather than scaling each paint.
        if (m_scaled.size() != size || m_scaledKey != held.cacheKey()) {
            m_scaled = held.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaledKey = held.cacheKey();
        }
        painter.drawImage(target.topLeft(), m_scaled);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, held);
    }
    if (!warning().isEmpty()) {
        const QRect strip(area.left(), area.bottom() - 24, area.width(), 25);
        painter.fillRect(strip, QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        painter.drawText(strip, Qt::AlignCenter, warning());
    }
    if (m_bandShown)
        paintBand(painter, target);
    if (m_cellLook == 1 || m_cellLook == 2)
        paintCellLook(painter, area);
}

void ImagingControl::paintBand(QPainter& painter, const QRectF& target)
{
    const QRect band = bandRect();
    const double sx = target.width() / imageSize().width();
    const double sy = target.height() / imageSize().height();
    const QRectF shown(target.left() + band.left() * sx, target.top() + band.top() * sy,
                       band.width() * sx, band.height() * sy);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(shown);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(shown);
}

void ImagingControl::paintCellLook(QPainter& painter, const QRect& area)
{
    const bool pressed = m_cellLook == 1;
    painter.setPen(pressed ? palette().dark().color() : palette().light().color());
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.setPen(pressed ? palette().light().color() : palette().dark().color());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
}

void ImagingControl::startBand(int x, int y)
{
    if (!hasImage())
        return;
    m_bandStart = m_bandEnd =
        toImage(QPointF(x, y)); // no frame: the viewport starts at the control's origin
    m_bandShown = true;
    m_bandFile = m_document.fileName();
    m_bandImageSize = m_document.imageSize();
    viewport()->update();
}

void ImagingControl::removeBand()
{
    m_bandShown = false;
    viewport()->update();
}

void ImagingControl::dragBandTo(int x, int y)
{
    if (!m_bandShown)
        return;
    m_bandEnd = toImage(QPointF(x, y)); // no frame: the viewport starts at the control's origin
    viewport()->update();
}

QRect ImagingControl::bandRect() const
{
    if (!m_bandShown)
        return {};
    const QRectF band = QRectF(m_bandStart, m_bandEnd).normalized();
    const QRect whole(QPoint(), imageSize());
    return QRect(QPoint(int(std::floor(band.left())), int(std::floor(band.top()))),
                 QPoint(int(std::ceil(band.right())) - 1, int(std::ceil(band.bottom())) - 1))
        .intersected(whole);
}

QImage ImagingControl::bandImage()
{
    const QRect band = bandRect();
    if (band.isEmpty())
        return {};
    return picture().copy(band);
}

bool ImagingControl::capture(QWidget* window)
{
    if (!window)
        return false;
    return m_document.setCapturedImage(window->grab().toImage());
}

void ImagingControl::setCellLook(int look)
{
    m_cellLook = look;
    viewport()->update();
}

void ImagingControl::emitMouse(void (ImagingControl::*signal)(int, int, int, int),
                               QMouseEvent* event)
{
    // Events report the position in the control's twips, as the windows expect.
    const QPointF local = viewport()->mapTo(this, event->position().toPoint());
    const double twips = twipsPerPixel();
    const int button = event->type() == QEvent::MouseMove ? buttonCode(event->buttons())
                                                          : buttonCode(event->button());
    Q_EMIT(this->*signal)
    (button, shiftCode(event->modifiers()), int(std::lround(local.x() * twips)),
     int(std::lround(local.y() * twips)));
}

void ImagingControl::mousePressEvent(QMouseEvent* event)
{
    emitMouse(&ImagingControl::mouseDown, event);
}

void ImagingControl::mouseMoveEvent(QMouseEvent* event)
{
    emitMouse(&ImagingControl::mouseMove, event);
}

void ImagingControl::mouseReleaseEvent(QMouseEvent* event)
{
    emitMouse(&ImagingControl::mouseUp, event);
}

void ImagingControl::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT doubleClicked();
}

} // namespace ks::platform
