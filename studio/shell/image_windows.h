#pragma once
// The image windows among the loaded windows, in load order.

#include "shell_export.h"

#include <QList>

class QWidget;

namespace pixmoor {

class WindowRegistry;

enum class ImageWindowFilter { All, Visible, Hidden };

PIXMOOR_EXPORT bool IsImageWindow(const QWidget* window);
PIXMOOR_EXPORT QList<QWidget*> ImageWindows(WindowRegistry& registry, ImageWindowFilter filter);

} // namespace pixmoor
