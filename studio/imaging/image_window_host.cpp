/*
 * Default bodies for the two host calls that do real work: a message goes through the shared
 * message box, and text goes onto the system clipboard.
 */
#include "image_window_host.h"

#include "suite/message_box.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pixmoor {

int ImageWindowHost::showMessage(const QString& text, const QString& buttons)
{
    return ks::ShowMessage(text, buttons);
}

void ImageWindowHost::copyText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace pixmoor
