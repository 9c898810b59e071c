#include "imaging.h"
#include "platform/image/display_colour.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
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

// The zoom ladder: roughly geometric, with the round figures users know.
constexpr std::array<double, 19> kZoomLadder{
    1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0, 1.5,
    2.0,      3.0,      4.0,     6.0,     8.0,     12.0,    16.0,    24.0,    32.0};

// Animations past these are shown as their first frame only: each frame would be decoded
// whole, many times a second.
constexpr qint64 kMaxAnimationBytes = 256LL << 20;
constexpr qint64 kMaxAnimationPixels = 4096LL * 4096;

// Half the size, each pixel the mean of four (a box filter), in one pass on the calling thread:
// Qt's smooth scaling would share the GUI's thread pool with the frames being painted.
// What the halved copies were made for: the held picture and the display's colours.
qint64 shownKey(const QImage& held)
{
    return qint64(quint64(held.cacheKey()) ^ (DisplayColourGeneration() * 0x9E3779B97F4A7C15ULL));
}

QImage Halved(const QImage& from)
{
    const QImage source = from.format() == QImage::Format_ARGB32_Premultiplied ||
                                  from.format() == QImage::Format_RGB32
                              ? from
                              : from.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(qMax(1, source.width() / 2), qMax(1, source.height() / 2), source.format());
    if (out.isNull())
        return out;
    if (source.width() < 2 || source.height() < 2)
        return source.scaled(out.size());
    constexpr quint32 kLanes = 0x00FF00FF; // two channels a word, with room for four sums
    for (int y = 0; y < out.height(); ++y) {
        const auto* top = reinterpret_cast<const quint32*>(source.constScanLine(2 * y));
        const auto* bottom = reinterpret_cast<const quint32*>(source.constScanLine(2 * y + 1));
        auto* line = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const quint32 a = top[2 * x], b = top[2 * x + 1];
            const quint32 c = bottom[2 * x], d = bottom[2 * x + 1];
            const quint32 low = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes);
            const quint32 high = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) +
                                 ((d >> 8) & kLanes);
            line[x] =
                (((low + 0x00020002) >> 2) & kLanes) | ((((high + 0x00020002) >> 2) & kLanes) << 8);
        }
    }
    return out;
}

} // namespace

QPointF BandEndWithAspect(const QPointF& start, const QPointF& end, double ratio,
                          const QSizeF& picture)
{
    if (!(ratio > 0) || picture.isEmpty())
        return end;
    const double dx = end.x() - start.x();
    const double dy = end.y() - start.y();
    double width = std::abs(dx);
    double height = std::abs(dy);
    if (width >= height * ratio)
        height = width / ratio;
    else
        width = height * ratio;
    // The room the picture leaves in the direction of the drag.
    const double roomX = dx >= 0 ? picture.width() - start.x() : start.x();
    const double roomY = dy >= 0 ? picture.height() - start.y() : start.y();
    if (width > roomX) {
        width = std::max(0.0, roomX);
        height = width / ratio;
    }
    if (height > roomY) {
        height = std::max(0.0, roomY);
        width = height * ratio;
    }
    return QPointF(start.x() + (dx >= 0 ? width : -width),
                   start.y() + (dy >= 0 ? height : -height));
}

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
    m_noteTimer.setSingleShot(true);
    m_noteTimer.setInterval(1500);
    connect(&m_noteTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_reducer.setMaxThreadCount(1);
    connect(&m_reducing, &QFutureWatcherBase::finished, this, &ImagingControl::takeReducedCopies);
}

ImagingControl::~ImagingControl()
{
    stopAnimation();
    m_reducing.disconnect(this);
    m_reducer.waitForDone();
}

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
    startAnimation();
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
    // Any change of the picture ends the animation; a new file starts its own.
    stopAnimation();
    m_scaled = QImage();
    m_preview = QImage();
    m_reduced.clear();
    m_reducedKey = 0;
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
    const bool wasZoomed = m_userZoom;
    leaveZoomQuietly();
    m_fitMode = mode;
    m_scaled = QImage();
    updateScrollBars();
    autoSize();
    viewport()->update();
    if (wasZoomed) {
        updateCursor();
        Q_EMIT zoomChanged();
    }
}

void ImagingControl::setScrollBars(int code)
{
    const bool wasZoomed = m_userZoom;
    leaveZoomQuietly();
    m_scrollBars = code == ScrollBarsBoth ? ScrollBarsBoth : ScrollBarsNone;
    const Qt::ScrollBarPolicy policy =
        m_scrollBars == ScrollBarsBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    updateScrollBars();
    autoSize();
    viewport()->update();
    if (wasZoomed) {
        updateCursor();
        Q_EMIT zoomChanged();
    }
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
    if (m_userZoom)
        return QSize(qMax(1, int(std::lround(full.width() * m_zoom))),
                     qMax(1, int(std::lround(full.height() * m_zoom))));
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

bool ImagingControl::pansOrScrolls() const
{
    return m_scrollBars == ScrollBarsBoth || m_userZoom;
}

QRectF ImagingControl::imageRectInViewport(bool exact) const
{
    const QSize area = viewArea();
    if (m_userZoom) {
        // Painted at whole pixels, so that actual size is a plain copy.
        const QSizeF shown(imageSize().width() * m_zoom, imageSize().height() * m_zoom);
        const auto offset = [exact](const QScrollBar* bar, double asked) {
            return exact && bar->value() == std::lround(asked) ? asked : double(bar->value());
        };
        return QRectF(QPointF(shown.width() < area.width()
                                  ? std::floor((area.width() - shown.width()) / 2)
                                  : -offset(horizontalScrollBar(), m_offset.x()),
                              shown.height() < area.height()
                                  ? std::floor((area.height() - shown.height()) / 2)
                                  : -offset(verticalScrollBar(), m_offset.y())),
                      shown);
    }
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
    const QRectF shown = imageRectInViewport(true);
    const QSize full = imageSize();
    if (shown.isEmpty() || full.isEmpty())
        return {};
    return QPointF((point.x() - shown.left()) * full.width() / shown.width(),
                   (point.y() - shown.top()) * full.height() / shown.height());
}

void ImagingControl::updateScrollBars()
{
    if (!pansOrScrolls() || !hasImage()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize area = viewArea();
    const QSize full = displayedSize();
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
    if (m_fitMode == ActualSize && m_scrollBars == ScrollBarsNone && !m_userZoom &&
        parentWidget()) {
        const QSize shown = displayedSize();
        if (!shown.isEmpty())
            resize(shown);
    }
}

void ImagingControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateCursor();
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
    const QSize size = target.size().toSize();
    // Frames come whole from the animation: nothing larger to decode for them.
    const bool frame = showsFrame();
    if (!frame && shownScale > heldScale * 1.01)
        decodeLarger(size);
    const QImage& held = frame ? displayFrame(size) : m_document.displayImage();
    if (!m_preview.isNull()) {
        paintPreview(painter, target, area);
    } else if (m_userZoom) {
        paintZoomed(painter, target, area);
    } else if (size == held.size()) {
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
    paintNote(painter, area);
}

void ImagingControl::setPreview(const QImage& shown, double scale)
{
    if (shown.isNull() || !(scale > 0)) {
        clearPreview();
        return;
    }
    m_preview = shown;
    m_previewScale = scale;
    viewport()->update();
}

void ImagingControl::clearPreview()
{
    if (m_preview.isNull())
        return;
    m_preview = QImage();
    viewport()->update();
}

void ImagingControl::paintPreview(QPainter& painter, const QRectF& target, const QRect& area)
{
    const double shownScale = target.width() / qMax(1, imageSize().width());
    const QSizeF size = QSizeF(m_preview.size()) * (shownScale / m_previewScale);
    QRectF shown(QPointF(), size);
    shown.moveCenter(target.center());
    // A turned preview may be larger than the view: fitted into it rather than cut.
    if (!m_userZoom && (shown.width() > area.width() || shown.height() > area.height())) {
        shown.setSize(size.scaled(QSizeF(area.size()), Qt::KeepAspectRatio));
        shown.moveCenter(QRectF(area).center());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, m_preview);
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
    if (m_bandAspect != 0) {
        const QSizeF picture(imageSize());
        const double ratio =
            m_bandAspect > 0 ? m_bandAspect : picture.width() / qMax(1.0, picture.height());
        // A shaped band starts within the picture, so that its shape survives the clipping.
        m_bandStart = QPointF(std::clamp(m_bandStart.x(), 0.0, picture.width()),
                              std::clamp(m_bandStart.y(), 0.0, picture.height()));
        m_bandEnd = BandEndWithAspect(m_bandStart, m_bandEnd, ratio, picture);
    }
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
    // Zoomed past the window the left button pans, as in other viewers; Shift+left still
    // draws the band, and the middle button always pans.
    const bool panButton =
        event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier));
    if (!m_panning && panButton && overflows()) {
        m_panning = true;
        m_panButton = event->button();
        m_panFrom = event->position();
        m_panStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        updateCursor();
        return;
    }
    if (m_panning)
        return;
    emitMouse(&ImagingControl::mouseDown, event);
}

void ImagingControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        const QPointF moved = event->position() - m_panFrom;
        horizontalScrollBar()->setValue(m_panStart.x() - int(std::lround(moved.x())));
        verticalScrollBar()->setValue(m_panStart.y() - int(std::lround(moved.y())));
        return;
    }
    emitMouse(&ImagingControl::mouseMove, event);
}

void ImagingControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panning) {
        if (event->button() == m_panButton) {
            m_panning = false;
            updateCursor();
        }
        return;
    }
    emitMouse(&ImagingControl::mouseUp, event);
}

void ImagingControl::wheelEvent(QWheelEvent* event)
{
    // Shift or Alt with the wheel, and sideways wheels, scroll as before (they pan a zoomed
    // image).
    const int delta = event->angleDelta().y();
    if (!m_zoomEnabled || !hasImage() || delta == 0 ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    wheelZoom(event->position(), delta);
}

// Zoom and pan

double ImagingControl::zoomStep(double scale, int steps)
{
    double next = scale;
    for (; steps > 0; --steps) {
        const auto above = std::find_if(kZoomLadder.begin(), kZoomLadder.end(),
                                        [next](double step) { return step > next * 1.001; });
        next = above == kZoomLadder.end() ? kMaxZoom : *above;
    }
    for (; steps < 0; ++steps) {
        const auto below = std::find_if(kZoomLadder.rbegin(), kZoomLadder.rend(),
                                        [next](double step) { return step < next / 1.001; });
        next = below == kZoomLadder.rend() ? qMin(next, kMinZoom) : *below;
    }
    return next;
}

double ImagingControl::zoom() const
{
    if (m_userZoom)
        return m_zoom;
    const QSize full = imageSize();
    if (!hasImage() || full.isEmpty())
        return 1.0;
    return double(displayedSize().width()) / full.width();
}

double ImagingControl::fitScale() const
{
    // While zoomed the control fills its parent, so the parent's room is what fits.
    const QSize area = parentWidget() ? parentWidget()->size() : maximumViewportSize();
    const QSize full = imageSize();
    if (full.isEmpty() || area.isEmpty())
        return 1.0;
    return qMin(1.0,
                qMin(double(area.width()) / full.width(), double(area.height()) / full.height()));
}

bool ImagingControl::overflows() const
{
    return m_zoomEnabled && m_userZoom &&
           (horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0);
}

void ImagingControl::zoomAt(double scale)
{
    zoomAt(scale, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void ImagingControl::zoomAt(double scale, const QPointF& anchor)
{
    if (!m_zoomEnabled || !hasImage())
        return;
    scale = qBound(qMin(kMinZoom, fitScale()), scale, kMaxZoom);
    const QPointF imagePoint = toImage(anchor);
    // The control may move as it starts filling its parent: the anchor is kept where it is
    // in the parent.
    QWidget* parent = parentWidget();
    const QPointF held = parent ? mapTo(parent, viewport()->mapTo(this, anchor)) : anchor;
    const bool changed = !m_userZoom || std::abs(scale - m_zoom) > 1e-9;
    if (!m_userZoom && parent)
        setGeometry(parent->rect());
    m_userZoom = true;
    m_zoom = scale;
    updateScrollBars();
    const QPointF now = parent ? viewport()->mapFrom(this, mapFrom(parent, held)) : anchor;
    m_offset = QPointF(
        qBound(0.0, imagePoint.x() * scale - now.x(), double(horizontalScrollBar()->maximum())),
        qBound(0.0, imagePoint.y() * scale - now.y(), double(verticalScrollBar()->maximum())));
    horizontalScrollBar()->setValue(int(std::lround(m_offset.x())));
    verticalScrollBar()->setValue(int(std::lround(m_offset.y())));
    viewport()->update();
    updateCursor();
    if (!changed)
        return;
    if (m_noteShown)
        m_noteTimer.start();
    Q_EMIT zoomChanged();
}

void ImagingControl::zoomToFit()
{
    if (!m_zoomEnabled || !hasImage())
        return;
    if (m_fitMode == FitAspectRatio && m_scrollBars == ScrollBarsNone)
        leaveZoom();
    else
        zoomAt(fitScale());
}

void ImagingControl::leaveZoomQuietly()
{
    m_userZoom = false;
    m_panning = false;
    m_wheelRest = 0;
    m_reduced.clear();
    m_reducedKey = 0;
    m_noteTimer.stop();
}

void ImagingControl::leaveZoom()
{
    if (!m_userZoom)
        return;
    leaveZoomQuietly();
    updateScrollBars();
    autoSize();
    viewport()->update();
    updateCursor();
    Q_EMIT zoomChanged();
}

void ImagingControl::wheelZoom(const QPointF& anchor, int angleDelta)
{
    if (!m_zoomEnabled || !hasImage())
        return;
    // Fine-grained wheels send parts of a step; they add up to whole ones.
    if ((m_wheelRest > 0) != (angleDelta > 0))
        m_wheelRest = 0;
    m_wheelRest += angleDelta;
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    if (steps != 0)
        zoomAt(zoomStep(zoom(), steps), anchor);
}

bool ImagingControl::zoomKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_zoomEnabled || !hasImage())
        return false;
    // "+" is shifted on most keyboards, and the keypad's keys carry their own flag.
    const Qt::KeyboardModifiers rest = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (rest & ~Qt::ControlModifier)
        return false;
    const bool control = rest & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_1:
        if (control)
            return false;
        zoomAt(1.0);
        return true;
    case Qt::Key_0:
        if (control)
            zoomAt(1.0);
        else
            zoomToFit();
        return true;
    case Qt::Key_9:
        if (!control)
            return false;
        zoomToFit();
        return true;
    default:
        return false;
    }
}

void ImagingControl::setZoomNoteShown(bool on)
{
    m_noteShown = on;
    if (!on)
        m_noteTimer.stop();
    viewport()->update();
}

QString ImagingControl::zoomNote() const
{
    if (!m_noteShown || !m_noteTimer.isActive() || !m_userZoom)
        return {};
    return QString::number(std::lround(m_zoom * 100)) + QLatin1Char('%');
}

QRectF ImagingControl::visibleImageRect() const
{
    if (!hasImage())
        return {};
    const QSize area = viewArea();
    return QRectF(toImage(QPointF(0, 0)), toImage(QPointF(area.width(), area.height())))
        .intersected(QRectF(QPointF(), QSizeF(imageSize())));
}

void ImagingControl::updateCursor()
{
    if (!m_zoomEnabled)
        return;
    if (m_panning)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (overflows())
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

void ImagingControl::reduceHeldImage()
{
    // Each level halves the one above it with a box filter, the same as reducing the held
    // image in one go at a fraction of the work. Made once per held image and display
    // colours, down to a few hundred pixels, on the control's own thread, and turned into the
    // display's colours there.
    const QImage held = m_document.heldImage();
    const qint64 key = shownKey(held);
    if (key == m_reducedKey || key == m_reducingKey)
        return;
    if (qMax(held.width(), held.height()) < 1024)
        return;
    m_reducingKey = key;
    const QColorSpace space = m_document.colourSpace();
    m_reducing.setFuture(QtConcurrent::run(&m_reducer, [held, space] {
        std::vector<QImage> levels;
        const QImage* from = &held;
        while (qMax(from->width(), from->height()) >= 512) {
            levels.push_back(Halved(*from));
            from = &levels.back();
        }
        const QColorSpace own = held.colorSpace().isValid() ? held.colorSpace() : space;
        for (QImage& level : levels)
            level = ToDisplayColours(level, own);
        return levels;
    }));
}

void ImagingControl::takeReducedCopies()
{
    const qint64 key = std::exchange(m_reducingKey, 0);
    if (!m_reducing.future().isResultReadyAt(0))
        return;
    std::vector<QImage> levels = m_reducing.result();
    if (!m_userZoom || key != shownKey(m_document.heldImage()))
        return; // left the zoom, or another picture or other display colours meanwhile
    m_reduced = std::move(levels);
    m_reducedKey = key;
    viewport()->update();
}

void ImagingControl::paintZoomed(QPainter& painter, const QRectF& target, const QRect& area)
{
    // Only the part in view is scaled, from the smallest halved copy that is still at least
    // as large as drawn: a frame costs the window's pixels, not the picture's.
    const bool frame = showsFrame();
    const QImage& held = frame ? displayFrame(QSize()) : m_document.heldImage();
    const QRectF visible = target.intersected(QRectF(area));
    if (visible.isEmpty() || held.isNull())
        return;
    if (!frame) {
        reduceHeldImage();
        if (m_reducedKey != shownKey(held))
            m_reduced.clear();
    }
    static const std::vector<QImage> kNone;
    const std::vector<QImage>& reduced = frame ? kNone : m_reduced;
    // Until the halved copies are made (a moment after a new picture), the held one is drawn.
    const double perHeld = target.width() / held.width(); // drawn pixels per held pixel
    int level = 0;
    while (level < int(reduced.size()) && perHeld * double(1 << (level + 1)) <= 1.0 + 1e-9)
        ++level;
    const QImage& source = level == 0 ? held : reduced[level - 1];
    const double sx = source.width() / target.width();
    const double sy = source.height() / target.height();
    const QRectF from((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                      visible.width() * sx, visible.height() * sy);
    // Enlarged well past the pixels, they show as pixels. Reduced by more than half (only
    // until the halved copies come) smoothing would not help and costs more.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx > 0.5 && sx < 2);
    const QColorSpace own = m_document.colourSpace();
    if (level == 0 && !frame && !ShownAsStored(source, own)) {
        // The held picture keeps the file's colours: only the part in view is turned into the
        // display's, so a frame still costs the window's pixels.
        const QRect crop = from.toAlignedRect().intersected(source.rect());
        painter.drawImage(visible, ToDisplayColours(source.copy(crop), own),
                          from.translated(-crop.topLeft()));
        return;
    }
    painter.drawImage(visible, source, from);
}

void ImagingControl::paintNote(QPainter& painter, const QRect& area)
{
    const QString note = zoomNote();
    if (note.isEmpty())
        return;
    const QFontMetrics metrics(font());
    QRect box(QPoint(), metrics.size(0, note) + QSize(24, 12));
    box.moveCenter(QPoint(area.center().x(), area.bottom() - 40));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, note);
}

// Animation

void ImagingControl::setAnimationEnabled(bool on)
{
    m_animationEnabled = on;
    if (!on)
        stopAnimation();
}

int ImagingControl::animationFrame() const
{
    return m_movie ? m_movie->currentFrameNumber() : -1;
}

void ImagingControl::startAnimation()
{
    m_framesShown = 0;
    const QString path = m_document.fileName();
    if (!m_animationEnabled || !m_document.hasImage() || path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAnimationBytes)
        return;
    // Only GIF and WebP animate: other pictures are not read a second time.
    const QByteArray head = file.peek(12);
    const bool gif = head.startsWith("GIF8");
    const bool webp = head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
    if (!gif && !webp)
        return;
    auto data = std::make_unique<QBuffer>();
    data->setData(file.read(kMaxAnimationBytes));
    if (!data->open(QIODevice::ReadOnly))
        return;
    {
        QImageReader reader(data.get(), gif ? "gif" : "webp");
        // A file rewritten since the document read it would not match its first frame.
        if (!reader.supportsAnimation() || reader.imageCount() < 2 ||
            reader.size() != m_document.imageSize() ||
            qint64(reader.size().width()) * reader.size().height() > kMaxAnimationPixels)
            return;
    }
    data->seek(0);
    auto movie = std::make_unique<QMovie>(data.get(), gif ? "gif" : "webp");
    if (!movie->isValid())
        return;
    connect(movie.get(), &QMovie::frameChanged, this, &ImagingControl::takeFrame);
    m_movieData = std::move(data);
    m_movie = std::move(movie);
    m_movie->start();
    if (!isVisible() || window()->isMinimized())
        m_movie->setPaused(true);
}

void ImagingControl::stopAnimation()
{
    if (!m_movie)
        return;
    m_movie->disconnect(this);
    m_movie->stop();
    m_movie.reset();
    m_movieData.reset();
    m_frame = QImage();
    m_frameShown = QImage();
    m_frameKey = 0;
    viewport()->update();
}

void ImagingControl::takeFrame()
{
    const QImage frame = m_movie->currentImage();
    if (frame.isNull())
        return;
    m_frame = frame;
    ++m_framesShown;
    viewport()->update();
    // Hidden without a hide event reaching the control: stop until it is shown again.
    if (!isVisible() || window()->isMinimized())
        m_movie->setPaused(true);
}

const QImage& ImagingControl::displayFrame(const QSize& shown)
{
    // Reduced to the size shown before converting, so a frame costs the view's pixels; the
    // zoomed view takes the whole frame and scales only the part in view.
    QSize size = m_frame.size();
    if (!shown.isEmpty() && shown.width() < size.width())
        size = shown;
    const quint64 generation = DisplayColourGeneration();
    if (m_frameKey != m_frame.cacheKey() || m_frameShown.size() != size ||
        m_frameGeneration != generation) {
        const QImage reduced = size == m_frame.size() ? m_frame
                                                      : m_frame.scaled(size, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation);
        m_frameShown = ToDisplayColours(reduced, m_document.colourSpace());
        m_frameKey = m_frame.cacheKey();
        m_frameGeneration = generation;
    }
    return m_frameShown;
}

void ImagingControl::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_movie && m_movie->state() == QMovie::Paused)
        m_movie->setPaused(false);
}

void ImagingControl::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    if (m_movie && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
}

void ImagingControl::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT doubleClicked();
}

} // namespace ks::platform
