/*
 * Readable-colour helpers and the CaptionSkin life cycle. attach records the window's own flags
 * and contents margins once, filters its events, creates the painting parts and makes the window
 * frameless with contents margins that leave room for the caption and frame; detach undoes all of
 * this. applyMargins keeps the client area's size by moving the size limits and the window size by
 * the change in frame width and height. The event filter re-places the parts on resize and show,
 * and repaints them on title, icon, activation, state and enabled changes.
 */
#include "caption_skin.h"
#include "caption_skin_parts.h"

#include <QEvent>
#include <QWindow>
#include <cmath>

namespace ks::platform {

namespace {

// Linearises each sRGB channel and weights the results into 0 (black) to 1 (white). A channel of
// 128 (0.502) becomes about 0.216.
double Luminance(const QColor& colour)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Example at 4.5: grey 128 on black gives 0.266 / 0.05 = 5.3 and is kept; on white it gives 1.05 /
// 0.266 = 3.95, so black wins against white, 21 to 1.
QColor ReadableOn(const QColor& preferred, const QColor& background, double minimumRatio)
{
    if (ContrastRatio(preferred, background) >= minimumRatio)
        return preferred;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // A tie goes to white.
    return ContrastRatio(black, background) > ContrastRatio(white, background) ? black : white;
}

CaptionSkin::CaptionSkin(QObject* parent) : QObject(parent)
{
}

CaptionSkin::~CaptionSkin()
{
    // The window may be going away with us; only drop what we added, never re-create its frame.
    if (m_window)
        m_window->removeEventFilter(this);
    m_parts.reset();
}

// Ordinary text needs a ratio of 4.5; both label colours need only 3.0.
QColor CaptionSkin::textColor() const
{
    return ReadableOn(m_colours[3], m_windowColor, 4.5);
}

QColor CaptionSkin::labelColor() const
{
    return ReadableOn(m_colours[2], m_windowColor, 3.0);
}

QColor CaptionSkin::secondLabelColor() const
{
    return ReadableOn(m_colours[4], m_windowColor, 3.0);
}

void CaptionSkin::setFixedBorder(bool fixed)
{
    m_fixedBorder = fixed;
    if (m_parts)
        m_parts->update();
}

// Equal minimum and maximum sizes mean a fixed-size window.
bool CaptionSkin::isSizable() const
{
    if (m_fixedBorder || !m_window)
        return false;
    return m_window->minimumSize() != m_window->maximumSize();
}

// The tool check reads the flags recorded at attach, so the caption height stays the same across
// re-attaching.
QMargins CaptionSkin::wantedMargins() const
{
    if (!m_window)
        return {};
    const bool tool = (m_nativeFlags & Qt::WindowType_Mask) == Qt::Tool;
    const int caption = tool ? kToolCaptionHeight : kCaptionHeight;
    return QMargins(kFrameWidth, caption, kFrameWidth, kFrameWidth);
}

// Example: going from no margins to 5/30/5/5 gives dw = 10 and dh = 35, so a 200x100 minimum
// becomes 210x135.
void CaptionSkin::applyMargins(const QMargins& margins)
{
    const int dw = (margins.left() + margins.right()) - (m_margins.left() + m_margins.right());
    const int dh = (margins.top() + margins.bottom()) - (m_margins.top() + m_margins.bottom());
    m_margins = margins;
    // The window's own contents margins are kept, and the frame is added inside them.
    m_window->setContentsMargins(m_nativeContents + margins);
    if (dw == 0 && dh == 0)
        return;
    // The client area keeps its size: the painted frame grows outward as a native one would.
    QSize minimum = m_window->minimumSize();
    QSize maximum = m_window->maximumSize();
    // A minimum of 0 and a maximum of QWIDGETSIZE_MAX mean no limit, so they are left unchanged.
    if (minimum.width() > 0)
        minimum.rwidth() += dw;
    if (minimum.height() > 0)
        minimum.rheight() += dh;
    if (maximum.width() < QWIDGETSIZE_MAX)
        maximum.rwidth() = std::max(0, maximum.width() + dw);
    if (maximum.height() < QWIDGETSIZE_MAX)
        maximum.rheight() = std::max(0, maximum.height() + dh);
    // When the limits grow the maximum is raised first, and when they shrink the minimum is
    // lowered first, so the minimum never exceeds the maximum between the two calls.
    if (dw > 0 || dh > 0) {
        m_window->setMaximumSize(maximum);
        m_window->setMinimumSize(minimum.expandedTo(QSize(0, 0)));
    } else {
        m_window->setMinimumSize(minimum.expandedTo(QSize(0, 0)));
        m_window->setMaximumSize(maximum);
    }
    // A window not sized yet takes its first size from its layout, frame included, when it
    // first shows; resizing it here would pin it at its minimum instead.
    const bool sized = m_window->isVisible() || m_window->testAttribute(Qt::WA_Resized);
    // Maximised and full-screen windows are sized by the window system, not here.
    if (sized && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_window->resize(m_window->width() + dw, m_window->height() + dh);
}

void CaptionSkin::attach(QWidget* window, const QPixmap& caption, const QPixmap& border, int a,
                         int b, int c, int d, int e, int f)
{
    if (!window)
        return;
    // Attaching to the same window again keeps its recorded native state and only swaps pictures
    // and layout.
    if (m_window && m_window != window)
        detach();
    m_caption = caption;
    m_border = border;
    m_layout = Layout{a, b, c, d, e, f};
    // The native flags are recorded only on the first attach; recording them later would capture
    // the frameless flags instead.
    if (!m_window) {
        m_window = window;
        m_nativeFlags = window->windowFlags();
        m_nativeContents = window->contentsMargins();
        m_margins = QMargins();
        window->installEventFilter(this);
        m_parts = std::make_unique<CaptionSkinParts>(this, window);
    }
    // Qt drops the frameless hint when title or button hints ride along with it, so the
    // frameless window keeps only its type and stacking; the caption reads the native flags.
    const Qt::WindowFlags kept = Qt::WindowType_Mask | Qt::WindowStaysOnTopHint |
                                 Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus |
                                 Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;
    const Qt::WindowFlags frameless = (m_nativeFlags & kept) | Qt::FramelessWindowHint;
    // setWindowFlags hides a visible window, so it is shown again. Skipping unchanged flags avoids
    // hiding and re-showing it on re-attach.
    if (window->windowFlags() != frameless) {
        const bool visible = window->isVisible();
        window->setWindowFlags(frameless);
        if (visible)
            window->show();
    }
    // Margins are applied first so the parts are placed within the new frame before they repaint.
    applyMargins(wantedMargins());
    placeParts();
    m_parts->update();
}

void CaptionSkin::detach()
{
    if (!m_window) {
        m_parts.reset();
        return;
    }
    QWidget* window = m_window;
    // The filter and the parts go before the size and flag changes below, so those events reach no
    // skin code.
    window->removeEventFilter(this);
    m_parts.reset();
    // Zero margins give a negative dw and dh, which shrink the limits and the window size back by
    // the frame.
    applyMargins(QMargins());
    window->setContentsMargins(m_nativeContents);
    if (window->windowFlags() != m_nativeFlags) {
        const bool visible = window->isVisible();
        window->setWindowFlags(m_nativeFlags);
        if (visible)
            window->show();
    }
    // Cleared last because applyMargins still needs the window.
    m_window = nullptr;
}

void CaptionSkin::placeParts()
{
    if (m_parts)
        m_parts->place(m_margins);
}

// Always passes the event on, so the window itself still handles it.
bool CaptionSkin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_parts) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            placeParts();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange:
        case QEvent::EnabledChange:
            m_parts->update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ks::platform
