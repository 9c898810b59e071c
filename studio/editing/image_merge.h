#pragma once
// The merge between an image window (the target) and the merge window: opening it for a
// target, handing it the second image picked in the studio, and the target's merge timer that
// blends the unchanged first image with the second whenever the merge window is marked dirty.

#include "frm_merge.h"
#include "studio/imaging/frm_image.h"

#include <QObject>
#include <QPointer>

class QImage;
class QString;
class QWidget;

namespace pixmoor {

class EditingHost;
class frmImage;
class frmMerge;
struct StudioState;

class ImageMerge : public QObject {
    Q_OBJECT
public:
    ImageMerge(StudioState& state, EditingHost& host, QObject* parent = nullptr);
    ~ImageMerge() override;

    // "&Merge Images": the merge window gets the focus when open, else opens for the target.
    void open(frmImage& target);
    bool isOpen() const;
    void unload();
    frmMerge* window() const { return m_window; }
    frmImage* target() const { return m_target; }

    // A second image picked in the studio.
    void takeFile(const QString& path);
    void takePicture(const QImage& picture);
    // An effect changed the target: the merge starts again from its new picture.
    void targetChanged(frmImage& target);

    // One tick of the target's merge timer; public for tests that do not wait for it.
    void mergeTick();
    // The zoom window: a box's picture in an image window of its displayed size at the
    // screen's top left, while a mouse button is held.
    void showZoom(ks::platform::ImagingControl* box);
    void closeZoom();
    frmImage* zoomWindow() const { return m_zoom; }

private:
    StudioState& m_state;
    EditingHost& m_host;
    QPointer<frmImage> m_zoom;
    bool m_pickingBeforeZoom = false;
    QPointer<frmMerge> m_window;
    QPointer<frmImage> m_target;
    QMetaObject::Connection m_tick;
};

} // namespace pixmoor
