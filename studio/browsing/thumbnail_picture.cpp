/*
 * Paints the cell's picture according to the kind last given to display: the thumbnail fitted and
 * centred, a drawn padlock, or a small "cannot read" note, then a one-pixel bevel when the look is
 * 1 or 2. The fitted copy is cached in m_scaled together with the device size it was made for.
 * Because display clears the cache, the image is rescaled only after a new image or a change in
 * size or pixel ratio. The Empty and Pending kinds draw nothing but the bevel.
 */
#include "thumbnail_picture.h"

#include <QPainter>

namespace pixmoor {

void ThumbnailPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The two-pixel inset keeps the picture, lock and note clear of the bevel lines drawn on the
    // outer edge.
    const QRect area = rect().adjusted(2, 2, -2, -2);
    if (m_kind == Kind::Picture && !m_image.isNull()) {
        // Scaled to the screen's pixels, so a high-density screen gets a sharp picture.
        const qreal ratio = devicePixelRatioF();
        const QSize device = (QSizeF(area.size()) * ratio).toSize();
        // This is the cache test: a resize or a move to a screen with another pixel ratio changes
        // the device size and forces a rescale.
        if (m_scaled.isNull() || m_scaledFor != device) {
            const QSize fitted = m_image.size().scaled(device, Qt::KeepAspectRatio);
            // Images are only ever shrunk. A 100x80 image in a 196x196 device area fits as
            // 196x157, but since 100 is not wider than 196, it is kept as it is and drawn at its
            // own size.
            m_scaled = m_image.size().width() > fitted.width()
                           ? m_image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : m_image;
            // Tagging the ratio makes deviceIndependentSize logical: 196 device pixels at ratio 2
            // take 98 logical pixels.
            m_scaled.setDevicePixelRatio(ratio);
            m_scaledFor = device;
        }
        const QRectF target(QPointF(), m_scaled.deviceIndependentSize());
        // The rectangle is shifted by the difference of the two centres, which centres the picture
        // in both directions.
        painter.drawImage(target.translated(QRectF(area).center() - target.center()), m_scaled);
    } else if (m_kind == Kind::Locked) {
        paintLock(painter, area);
    } else if (m_kind == Kind::Unreadable) {
        painter.setPen(palette().color(QPalette::WindowText));
        QFont small = font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
        painter.setFont(small);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("cannot read"));
    }
    // Any look other than 1 (pressed) or 2 (raised) draws no edge.
    if (m_look == 1 || m_look == 2) {
        // Pressed: dark above and left; raised: light there.
        const QColor light(255, 255, 255), dark(64, 64, 64);
        const QRect edge = rect().adjusted(0, 0, -1, -1);
        painter.setPen(m_look == 1 ? dark : light);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(m_look == 1 ? light : dark);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }
}

// The lock's side is two thirds of the shorter side of the area. For a 96x96 area, side is 64, the
// body is 64x42 and starts 10 above the centre, and the shackle pen is 8 wide.
void ThumbnailPicture::paintLock(QPainter& painter, const QRect& area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(area.width(), area.height()) * 2 / 3;
    const QRect body(area.center().x() - side / 2, area.center().y() - side / 6, side,
                     side * 2 / 3);
    QPen shackle(QColor(90, 90, 90), std::max(2, side / 8));
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    const QRect loop(body.left() + side / 5, body.top() - side / 2, side * 3 / 5, side * 2 / 3);
    // Qt angles are in sixteenths of a degree, so this draws the upper half circle from 0 to 180
    // degrees.
    painter.drawArc(loop, 0, 180 * 16);
    painter.drawLine(loop.left(), loop.center().y(), loop.left(), body.top());
    painter.drawLine(loop.right(), loop.center().y(), loop.right(), body.top());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 160, 40));
    painter.drawRoundedRect(body, 3, 3);
    painter.setBrush(QColor(60, 40, 0));
    // The max(1, …) keeps the keyhole dot at least one pixel in very small cells.
    painter.drawEllipse(body.center(), std::max(1, side / 12), std::max(1, side / 12));
}

} // namespace pixmoor
