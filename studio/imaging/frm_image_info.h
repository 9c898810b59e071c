#pragma once
// "Image Information...": a small skinned panel over an image window telling the picture's
// file, size, dimensions, format, colour profile and the camera's EXIF fields. A field the
// picture does not have is left out; an untitled picture shows no file fields. Esc and
// Close close it.

#include "platform/ui/caption_skin.h"
#include "suite/skin.h"

#include <QDialog>

namespace ks::platform {
class ImageDocument;
}

namespace pixmoor {

class frmImageInfo : public QDialog, public ks::SkinnedWindow {
    Q_OBJECT
public:
    frmImageInfo(QWidget* owner, int& skinNumber, const ks::platform::ImageDocument& document);
    void RefreshFull() override;

private:
    ks::platform::CaptionSkin m_skin;
    int& m_skinNumber;
};

} // namespace pixmoor
