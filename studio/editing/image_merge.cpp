/*
 * Connects an image window (the target) with the merge window and blends the two on the target's
 * own merge timer. open creates the frmMerge window, hooks up its zoom signals, and moves the
 * timer connection m_tick from any previous target to the new one. mergeTick then blends each time
 * the merge window's tag is empty. The StudioState flags are shared with the rest of the studio:
 * isOpen reads MergeOpen, unload clears it along with MergePicking, and the zoom window saves and
 * restores MergePicking for as long as it is shown.
 */
#include "image_merge.h"

#include "editing_host.h"
#include "frm_merge.h"
#include "platform/image/effects/blend.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_window_rules.h"
#include "studio/studio_state.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

namespace pixmoor {

using ks::platform::ImagingControl;

ImageMerge::ImageMerge(StudioState& state, EditingHost& host, QObject* parent)
    : QObject(parent), m_state(state), m_host(host)
{
    // Installs, on ImagingControl as a class, the blend its merge uses; it passes the style and
    // the two percentages from the settings to BlendImages.
    ImagingControl::setBlender([](const QImage& base, const QImage& incoming,
                                  const ImagingControl::MergeSettings& settings) {
        return ks::platform::BlendImages(base, incoming, settings.style, settings.maxPercent,
                                         settings.minPercent);
    });
}

ImageMerge::~ImageMerge()
{
    unload();
}

bool ImageMerge::isOpen() const
{
    return m_state.MergeOpen && m_window;
}

void ImageMerge::open(frmImage& target)
{
    // isOpen needs both the MergeOpen flag and a live window; if either is missing, a new merge
    // window is made.
    if (isOpen()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window = new frmMerge(m_state, m_host);
    connect(m_window, &frmMerge::zoomPressed, this, &ImageMerge::showZoom);
    connect(m_window, &frmMerge::zoomReleased, this, &ImageMerge::closeZoom);
    m_window->show();
    // Only a different previous target has its timer stopped; the disconnect below also covers
    // reopening for the same target, so the tick is never connected twice.
    if (m_target && m_target != &target) {
        disconnect(m_tick);
        m_target->mergeTimer().stop();
    }
    m_target = &target;
    disconnect(m_tick);
    m_tick = connect(&target.mergeTimer(), &QTimer::timeout, this, &ImageMerge::mergeTick);
    target.mergeTimer().start();
    m_window->ImagXHome()->setPicture(target.ImagX()->picture());
}

void ImageMerge::showZoom(ImagingControl* box)
{
    if (m_zoom || !box)
        return;
    m_zoom = m_host.newImageWindow();
    if (!m_zoom)
        return;
    // The zoom window is no pick.
    m_pickingBeforeZoom = m_state.MergePicking;
    m_state.MergePicking = false;
    m_zoom->setZoomView(true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint corner = screen ? screen->availableGeometry().topLeft() : QPoint();
    // Sized to the box's displayed size but never below the window's minimum. Placed at the top
    // left of the primary screen's available area, or at (0, 0) when there is no screen.
    m_zoom->setGeometry(QRect(corner, box->displayedSize().expandedTo(m_zoom->minimumSize())));
    m_zoom->ImagX()->setPicture(box->picture());
    m_zoom->show();
    m_zoom->RefreshFull();
}

void ImageMerge::closeZoom()
{
    if (!m_zoom)
        return;
    m_state.MergePicking = m_pickingBeforeZoom;
    // The flag is restored and m_zoom cleared before the close, so any call made while the window
    // closes already sees no zoom.
    QPointer<frmImage> zoom = m_zoom;
    m_zoom = nullptr;
    if (zoom && zoom->isVisible())
        zoom->close();
}

void ImageMerge::unload()
{
    closeZoom();
    if (m_window)
        m_window->close();
    // Both flags are cleared even when no merge window was open.
    m_state.MergeOpen = false;
    m_state.MergePicking = false;
}

void ImageMerge::takeFile(const QString& path)
{
    if (isOpen())
        m_window->takeFile(path);
}

void ImageMerge::takePicture(const QImage& picture)
{
    if (isOpen())
        m_window->takePicture(picture);
}

void ImageMerge::targetChanged(frmImage& target)
{
    if (!isOpen() || &target != m_target)
        return;
    // An empty tag lets the next mergeTick pass its check, so the merge blends again from the
    // target's new picture.
    m_window->ImagXHome()->setPicture(target.ImagX()->picture());
    m_window->setTag(QString());
}

void ImageMerge::mergeTick()
{
    frmImage* target = m_target;
    if (!target)
        return;
    ImagingControl* control = target->ImagX();
    // Once the merge window is gone, the timer stops itself and forgets the target.
    if (!isOpen()) {
        // The last blend stays as the window's image.
        control->setMerge(false);
        target->mergeTimer().stop();
        disconnect(m_tick);
        m_target = nullptr;
        return;
    }
    frmMerge* merge = m_window;
    // Blends only when the merge window's image is done, a second image is tagged and the window's
    // own tag is empty; the tag is set to "Working..." at the end, so each change blends once.
    if (!merge->ImageDone() || merge->secondTag().isEmpty() || !merge->tag().isEmpty())
        return;
    // Always from the unchanged first image, never from the last blend.
    control->setMerge(false);
    // The home picture goes in with merge off, and ImagX2's picture goes in with merge on, using
    // the combo index and the two slider values. Merge is switched off again afterwards, so
    // pictures set on the target later are not blended.
    control->setPicture(merge->ImagXHome()->picture());
    control->setMerge(true, merge->Combo1()->currentIndex(), merge->Slider1()->value(),
                      merge->Slider2()->value());
    control->setPicture(merge->ImagX2()->picture());
    control->setMerge(false);
    // The caption is set to the changed mark followed by "Untitled".
    target->setCaption(QLatin1String(kChangedMark) + QStringLiteral("Untitled"));
    merge->MakePreviews();
    // The preview box follows the blend only while it is shown.
    if (!merge->fP()->isHidden())
        merge->ImagX3()->setPicture(control->picture());
    merge->setTag(QStringLiteral("Working..."));
}

} // namespace pixmoor
