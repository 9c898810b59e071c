/*
 * Filters the registry's loaded windows down to the image windows, in the same order, and can keep
 * only the visible or only the hidden ones.
 */
#include "image_windows.h"

#include "studio/imaging/frm_image.h"
#include "window_registry.h"

namespace pixmoor {

bool IsImageWindow(const QWidget* window)
{
    return qobject_cast<const frmImage*>(window) != nullptr;
}

QList<QWidget*> ImageWindows(WindowRegistry& registry, ImageWindowFilter filter)
{
    QList<QWidget*> found;
    for (QWidget* window : registry.loaded()) {
        if (!IsImageWindow(window))
            continue;
        // All keeps every image window, Visible drops the hidden ones and Hidden drops the visible
        // ones.
        if ((filter == ImageWindowFilter::Visible && !window->isVisible()) ||
            (filter == ImageWindowFilter::Hidden && window->isVisible()))
            continue;
        found.append(window);
    }
    return found;
}

} // namespace pixmoor
