/*
 * Shows one image in a scroll area and keeps its state: the pixels held (possibly a reduced
 * decode), the file's true size, an undo stack and a selection band in image pixels. Loading
 * decodes only as many pixels as a fitted view needs. picture() and ensureFull() decode the rest
 * before anything reads or changes the image, and paintEvent() asks decodeLarger() for a bigger
 * copy when the image is shown larger than it is held. New images go through replaceImage(), and
 * undo() ends the same way: both reset the scaled cache and band, update the scroll bars, resize
 * the control at actual size and emit imageChanged. Mouse events leave as signals with positions
 * in twips, and save() can park a copy in a process-wide table that loadFromMemory() on another
 * control reads by handle.
 */
#include "imaging.h"
#include "imaging_codec.h"
#include "imaging_save.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

namespace ks::platform {
namespace {

// Memory copies waiting for another control to load them, by handle.
struct MemoryCopies {
    // Entries stay until the saving control frees its handle or is destroyed; loadFromMemory()
    // reads without removing, so one copy can be loaded by several controls.
    QHash<qintptr, QImage> images;
    // Starts at 1 because a handle of 0 in m_memoryHandle means no copy is held.
    qintptr next = 1;
};
// Function-local static, so there is one table for the whole process, shared by all controls.
MemoryCopies& memoryCopies()
{
    static MemoryCopies copies;
    return copies;
}

// One blender for all controls, set by setBlender(). While it is empty, setPicture() replaces
// instead of merging.
ImagingControl::Blender& blender()
{
    static ImagingControl::Blender function;
    return function;
}

// Maps Qt buttons to the control's own bits; left and right held together give LeftButton |
// RightButton.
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

// Modifiers other than Shift, Control and Alt are dropped.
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

// Scroll bars start off and appear only through setScrollBars(); mouse tracking lets mouseMove
// fire with no button held.
ImagingControl::ImagingControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ImagX"));
    // Keys belong to the window that holds the control.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    // paintEvent() fills the whole viewport with m_background itself, so an automatic fill would
    // only be painted over.
    viewport()->setAutoFillBackground(false);
}

// Removes this control's parked memory copy so the shared table does not keep it after the control
// is gone.
ImagingControl::~ImagingControl()
{
    freeMemory();
}

// 1440 twips make an inch, so at 96 dpi each pixel is 15 twips, and at 144 dpi it is 10. With no
// screen or a zero dpi, 96 is assumed.
double ImagingControl::twipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// Resets all per-image state before decoding, including undo history and the record of a failed
// larger decode. An empty path leaves the control blank with no message.
void ImagingControl::setFileName(const QString& path)
{
    m_fileName = path;
    m_message.clear();
    m_warning.clear();
    m_history.clear();
    m_bandShown = false;
    m_effectArea = QRect();
    m_scaled = QImage();
    m_image = QImage();
    m_fullSize = QSize();
    m_full = true;
    m_noLargerCopy = false;
    if (!path.isEmpty()) {
        // A fitted view needs no more pixels than the screen has; the rest are decoded only
        // when the image is shown at actual size or changed.
        // A fitted image is never shown larger than the window that holds the control.
        QSize box;
        // At actual size or with scroll bars no box is given, since every pixel may be shown.
        // Otherwise the box is the window in device pixels: a 1000x700 window at ratio 2 gives
        // 2000x1400.
        if (!showsActualSize())
            box = window()->size() * devicePixelRatio();
        DecodedImage decoded = DecodeImageFile(path, box);
        if (decoded.ok()) {
            m_image = std::move(decoded.image);
            // m_fullSize is the file's true size even when fewer pixels are held; layout,
            // scrolling and the band all use it.
            m_fullSize = decoded.fullSize;
            m_full = !decoded.reduced;
            m_warning = decoded.warning;
        } else {
            // With no image, this message is drawn in its place, sized by messageBoxSize().
            m_message = QStringLiteral("Cannot show %1\n%2").arg(path, decoded.error);
        }
    }
    // Scroll ranges and autoSize come before changed(), so listeners of imageChanged read the new
    // displayed size.
    updateScrollBars();
    autoSize();
    changed();
}

// Swaps a reduced copy for the whole file once. Afterwards m_full is true whether or not the
// decode worked, so it never retries.
void ImagingControl::ensureFull()
{
    if (m_full || m_fileName.isEmpty())
        return;
    // A result with other dimensions, for instance a file replaced on disk, is refused; the
    // reduced copy then counts as full size, keeping m_fullSize true to the pixels held.
    DecodedImage decoded = DecodeImageFile(m_fileName);
    // Should the file have gone since, the reduced copy stays the picture.
    if (decoded.ok() && decoded.image.size() == m_fullSize)
        m_image = std::move(decoded.image);
    else
        m_fullSize = m_image.size();
    m_full = true;
    // The scaled cache was built from the reduced copy.
    m_scaled = QImage();
}

void ImagingControl::decodeLarger(const QSize& shown)
{
    // Shown larger than the copy held (a bigger window, full screen): decode again at the
    // screen's size, which also covers any later growth of the window.
    if (m_full || m_noLargerCopy || m_fileName.isEmpty())
        return;
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // The screen's pixel size, grown to the shown size where that is larger: a 2560x1440 screen at
    // ratio 1 and a 3000x1000 view give 3000x1440.
    const QSize box =
        (shownOn ? shownOn->size() * shownOn->devicePixelRatio() : shown).expandedTo(shown);
    DecodedImage decoded = DecodeImageFile(m_fileName, box);
    // Taken only when it is the same picture (same full size) and wider than what is held;
    // anything else would not sharpen the view.
    if (decoded.ok() && decoded.fullSize == m_fullSize && decoded.image.width() > m_image.width()) {
        m_image = std::move(decoded.image);
        m_full = !decoded.reduced;
    } else {
        m_noLargerCopy = true; // nothing better to be had; stop asking until the next file
    }
    m_scaled = QImage();
}

// Savers, the clipboard, printing and edits all read through here, so they get the full decode
// whenever one can be made.
QImage ImagingControl::picture()
{
    ensureFull();
    return m_image;
}

// A null image is ignored. With keepUndo the current picture is first made full and then pushed,
// so undo restores every pixel rather than a reduced copy; without it the history is emptied.
void ImagingControl::replaceImage(const QImage& image, bool keepUndo)
{
    if (image.isNull())
        return;
    if (keepUndo) {
        ensureFull();
        m_history.push(m_image);
    } else {
        m_history.clear();
    }
    m_image = image;
    // The new image is held entirely in memory, so there is nothing more to decode.
    m_full = true;
    m_fullSize = image.size();
    m_message.clear();
    m_warning.clear();
    m_scaled = QImage();
    m_bandShown = false;
    updateScrollBars();
    autoSize();
    changed();
}

void ImagingControl::setPicture(const QImage& image)
{
    if (image.isNull())
        return;
    // Merging needs an armed merge, a blender and an image already shown. The blend becomes an
    // undoable step, and a null blend leaves everything unchanged.
    if (m_merge.armed && blender() && hasImage()) {
        const QImage blended = blender()(picture(), image, m_merge);
        if (!blended.isNull())
            replaceImage(blended, true);
        return;
    }
    // Undoable only when there was a picture to go back to.
    replaceImage(image, hasImage());
}

// Unlike setPicture(), this never merges.
void ImagingControl::setImageHandle(const QImage& image)
{
    replaceImage(image, hasImage());
}

void ImagingControl::setPainting(bool on)
{
    // With painting off, updates are suspended and paintEvent() draws only the background.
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
    // Any value other than the three modes is ignored.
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
    // Any code other than ScrollBarsBoth means none.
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
    // In these cases the image is laid out at its full size; otherwise it is fitted into the view
    // area.
    return m_scrollBars == ScrollBarsBoth || m_fitMode == ActualSize || m_fitMode == Crop;
}

QSize ImagingControl::messageBoxSize() const
{
    const QFontMetrics metrics(font());
    // Wraps the text at 420 pixels; the 32 added leave a 16-pixel margin on each side, which
    // paintEvent() draws inside.
    const QRect text = metrics.boundingRect(QRect(0, 0, 420, 2000), Qt::TextWordWrap, m_message);
    return text.size() + QSize(32, 32);
}

QSize ImagingControl::displayedSize() const
{
    if (!hasImage())
        return m_message.isEmpty() ? QSize(0, 0) : messageBoxSize();
    if (showsActualSize())
        return m_fullSize;
    const QSize area = viewArea();
    if (m_fullSize.width() <= area.width() && m_fullSize.height() <= area.height())
        return m_fullSize;
    // Fitting only shrinks: a 4000x3000 image in an 800x800 area shows at 800x600, while a 600x400
    // one stays as it is. expandedTo keeps a very thin image at least one pixel across.
    return m_fullSize.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

int ImagingControl::displayedWidth() const
{
    // For example, 800 pixels at 96 dpi are 12000 twips.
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

// With scroll bars, an image smaller than the viewport is centred and a larger one is shifted by
// the scroll position. ActualSize starts at the top left. Other modes centre, so a Crop image
// bigger than the area gets a negative origin and loses its edges evenly.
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

// A 4000-wide image shown 800 wide from x=0 maps viewport x=100 to 500. Points off the image map
// outside 0..size, and bandRect() clips them. With nothing shown the result is (0,0).
QPointF ImagingControl::toImage(const QPointF& point) const
{
    const QRectF shown = imageRectInViewport();
    if (shown.isEmpty() || m_fullSize.isEmpty())
        return {};
    return QPointF((point.x() - shown.left()) * m_fullSize.width() / shown.width(),
                   (point.y() - shown.top()) * m_fullSize.height() / shown.height());
}

void ImagingControl::updateScrollBars()
{
    if (m_scrollBars != ScrollBarsBoth || !hasImage()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize area = viewport()->size();
    // Scrolls over the part that does not fit: a 3000-wide image in a 1000-wide viewport scrolls
    // 0..2000.
    horizontalScrollBar()->setRange(0, qMax(0, m_fullSize.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, m_fullSize.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(20);
}

void ImagingControl::autoSize()
{
    // At actual size without scroll bars the control takes the image's size; its window
    // decides where it sits.
    if (m_fitMode == ActualSize && m_scrollBars == ScrollBarsNone && parentWidget()) {
        // An empty size (no image and no message) leaves the control's size alone.
        const QSize shown = displayedSize();
        if (!shown.isEmpty())
            resize(shown);
    }
}

void ImagingControl::changed()
{
    viewport()->update();
    Q_EMIT imageChanged();
}

void ImagingControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Ranges and page steps depend on the viewport size.
    updateScrollBars();
}

void ImagingControl::scrollContentsBy(int, int)
{
    // The scroll position is read while painting, so a repaint is all scrolling needs.
    viewport()->update();
}

void ImagingControl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, m_background);
    // With painting off, only the background is drawn.
    if (!m_painting)
        return;
    if (!hasImage()) {
        if (!m_message.isEmpty()) {
            QRect box(QPoint(), messageBoxSize());
            box.moveCenter(area.center());
            // Black text on light backgrounds (lightness above 128), white on dark.
            painter.setPen(m_background.lightness() > 128 ? Qt::black : Qt::white);
            painter.drawText(box.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                             m_message);
        }
        return;
    }
    const QRectF target = imageRectInViewport();
    // Shown pixels per file pixel against held pixels per file pixel. A 4000-wide file held at
    // 1000 and shown at 1600 gives 0.4 against 0.25, so a larger decode is requested; the 1%
    // margin ignores rounding.
    const double shownScale = target.width() / qMax(1, m_fullSize.width());
    const double heldScale = double(m_image.width()) / qMax(1, m_fullSize.width());
    if (shownScale > heldScale * 1.01)
        decodeLarger(target.size().toSize());
    const QSize size = target.size().toSize();
    // At exactly the held size it is drawn one to one.
    if (size == m_image.size()) {
        painter.drawImage(target.topLeft(), m_image);
    } else if (size.width() < m_image.width()) {
        // Scaled down: keep one smooth copy at the shown size rather than scaling each paint.
        if (m_scaled.size() != size || m_scaledKey != m_image.cacheKey()) {
            m_scaled = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // cacheKey changes whenever m_image gets other pixels, so an edit rebuilds the cache
            // even at the same size.
            m_scaledKey = m_image.cacheKey();
        }
        painter.drawImage(target.topLeft(), m_scaled);
    } else {
        // Otherwise the image is scaled while drawing, with smoothing, and nothing is cached.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
    if (!m_warning.isEmpty()) {
        // A 25-pixel translucent strip along the bottom of the viewport.
        const QRect strip(area.left(), area.bottom() - 24, area.width(), 25);
        painter.fillRect(strip, QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        painter.drawText(strip, Qt::AlignCenter, m_warning);
    }
    if (m_bandShown) {
        const QRect band = bandRect();
        // The band is in full-size image pixels and is mapped with the image's own scale.
        const double sx = target.width() / m_fullSize.width();
        const double sy = target.height() / m_fullSize.height();
        const QRectF shown(target.left() + band.left() * sx, target.top() + band.top() * sy,
                           band.width() * sx, band.height() * sy);
        // Solid white under a black dash keeps the outline visible on both light and dark pixels.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(shown);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(shown);
    }
    // Look 1 draws a sunken border (dark top and left, light bottom and right), 2 a raised one,
    // and any other value none.
    if (m_cellLook == 1 || m_cellLook == 2) {
        const bool pressed = m_cellLook == 1;
        painter.setPen(pressed ? palette().dark().color() : palette().light().color());
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(pressed ? palette().light().color() : palette().dark().color());
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
}

bool ImagingControl::save()
{
    // Cleared first, so m_saveError describes only this call.
    m_saveError.clear();
    if (!hasImage()) {
        m_saveError = QStringLiteral("There is no image to save.");
        return false;
    }
    // Parking replaces this control's earlier copy and takes a new handle from the shared counter;
    // another control loads it by that handle.
    if (m_saveToMemory && m_saveType == SaveMemoryCopy) {
        freeMemory();
        MemoryCopies& copies = memoryCopies();
        m_memoryHandle = copies.next++;
        copies.images.insert(m_memoryHandle, picture());
        return true;
    }
    // Otherwise the image is written to m_saveFileName in the format its extension names, and
    // m_saveError is filled on failure.
    return SaveImageFile(picture(), m_saveFileName, m_savePassword, &m_saveError);
}

bool ImagingControl::loadFromMemory(qintptr handle)
{
    // An unknown or freed handle yields a null image, so the call returns false and the control is
    // left unchanged.
    const QImage image = memoryCopies().images.value(handle);
    if (image.isNull())
        return false;
    m_fileName.clear();
    replaceImage(image, false);
    return true;
}

void ImagingControl::freeMemory()
{
    // Does nothing when no copy is held.
    if (m_memoryHandle != 0)
        memoryCopies().images.remove(m_memoryHandle);
    m_memoryHandle = 0;
}

bool ImagingControl::undo()
{
    if (m_history.isEmpty())
        return false;
    // Pushed pictures were made full first, so m_full and m_fullSize follow from the image itself.
    // Unlike replaceImage(), m_message and m_warning are kept.
    m_image = m_history.takeLast();
    m_full = true;
    m_fullSize = m_image.size();
    m_scaled = QImage();
    m_bandShown = false;
    updateScrollBars();
    autoSize();
    changed();
    return true;
}

void ImagingControl::copyToClipboard()
{
    // Copies the full picture, not the reduced copy.
    if (hasImage())
        QGuiApplication::clipboard()->setImage(picture());
}

bool ImagingControl::pasteFromClipboard()
{
    const QImage image = QGuiApplication::clipboard()->image();
    // An image beyond SizeWithinLimits is refused.
    if (image.isNull() || !SizeWithinLimits(image.size()))
        return false;
    m_fileName.clear();
    // Undoable only when an image was already shown.
    replaceImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), hasImage());
    return true;
}

void ImagingControl::startBand(int x, int y)
{
    if (!hasImage())
        return;
    // Corners are kept in full-size image pixels, so the band stays on the same pixels as the view
    // scales or scrolls.
    m_bandStart = m_bandEnd =
        toImage(QPointF(x, y)); // no frame: the viewport starts at the control's origin
    m_bandShown = true;
    viewport()->update();
}

void ImagingControl::removeBand()
{
    m_bandShown = false;
    viewport()->update();
}

void ImagingControl::dragBandTo(int x, int y)
{
    // Ignored until startBand() has shown a band.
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
    const QRect whole(QPoint(), m_fullSize);
    // Covers every pixel the band touches, clipped to the image. Corners (10.4, 5.2) and (20.1,
    // 9.0) give pixels 10..20 by 5..8, which is QRect(10,5,11,4). A band wholly outside the image
    // is empty.
    return QRect(QPoint(int(std::floor(band.left())), int(std::floor(band.top()))),
                 QPoint(int(std::ceil(band.right())) - 1, int(std::ceil(band.bottom())) - 1))
        .intersected(whole);
}

QImage ImagingControl::bandImage()
{
    const QRect band = bandRect();
    if (band.isEmpty())
        return {};
    // The copy comes from the full picture.
    return picture().copy(band);
}

void ImagingControl::setEffectArea(bool on, const QRect& area)
{
    // Off clears the area, so operations then cover the whole image.
    m_effectArea = on ? area.normalized() : QRect();
}

bool ImagingControl::applyOperation(const Operation& operation)
{
    // Returns false with no image or no operation set.
    if (!hasImage() || !operation)
        return false;
    const QImage before = picture();
    const QRect area = m_effectArea.intersected(QRect(QPoint(), before.size()));
    // An effect area lying wholly outside the image falls through to the whole-image path.
    if (!m_effectArea.isNull() && !area.isEmpty()) {
        const QImage changedPart = operation(before.copy(area));
        if (changedPart.isNull())
            return false;
        // Source composition replaces alpha instead of blending, and the clip keeps a part larger
        // than the area from spilling outside it.
        QImage result = before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRect(area);
        painter.drawImage(area.topLeft(), changedPart);
        painter.end();
        replaceImage(result, true);
        return true;
    }
    // On the whole image the result may change size, within SizeWithinLimits; a null result
    // changes nothing.
    const QImage result = operation(before);
    if (result.isNull() || !SizeWithinLimits(result.size()))
        return false;
    replaceImage(result, true);
    return true;
}

void ImagingControl::setMerge(bool armed, int style, int maxPercent, int minPercent)
{
    m_merge = MergeSettings{armed, style, maxPercent, minPercent};
}

void ImagingControl::setBlender(Blender function)
{
    // Shared by all controls in the process, not only this one.
    blender() = std::move(function);
}

void ImagingControl::printInto(QPainter& painter)
{
    if (!hasImage() || !painter.device())
        return;
    // m_printRect is in twips, and device dpi / 1440 turns twips into device pixels: 1440 twips at
    // 600 dpi are 600 pixels. An empty rect prints at the image's pixel size from the origin.
    const double sx = painter.device()->logicalDpiX() / 1440.0;
    const double sy = painter.device()->logicalDpiY() / 1440.0;
    QRectF target(m_printRect.left() * sx, m_printRect.top() * sy, m_printRect.width() * sx,
                  m_printRect.height() * sy);
    if (target.isEmpty())
        target = QRectF(QPointF(0, 0), QSizeF(m_fullSize));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture());
}

bool ImagingControl::capture(QWidget* window)
{
    if (!window)
        return false;
    const QImage shot = window->grab().toImage();
    if (shot.isNull())
        return false;
    m_fileName.clear();
    // Undoable only when an image was already shown.
    replaceImage(shot, hasImage());
    return true;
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
    // Presses and releases report the one button that changed, while moves report every button
    // held. At 96 dpi, viewport (10,20) becomes 150, 300 twips.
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
    // No position or buttons are passed.
    Q_EMIT doubleClicked();
}

} // namespace ks::platform
