/*
 * Supplies the host's one real default, the platform folder dialog, and a shared do-nothing host.
 */
#include "browsing_host.h"

#include <QFileDialog>

namespace pixmoor {

QString BrowsingHost::browseFolder(QWidget* over, const QString& start)
{
    return QFileDialog::getExistingDirectory(over, QString(), start);
}

BrowsingHost& BrowsingHost::none()
{
    static BrowsingHost host;
    return host;
}

} // namespace pixmoor
