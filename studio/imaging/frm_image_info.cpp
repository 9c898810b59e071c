/*
 * Builds the "Image Information" dialog from an ImageDocument as a form of selectable label rows,
 * filled from the file on disk, the decoded size, the colour space and an EXIF summary, with a
 * Close button that rejects the dialog. The row helper drops any field whose text is empty.
 * RefreshFull repaints the skin with the current shared skin number and shrinks the dialog to its
 * rows.
 */
#include "frm_image_info.h"

#include "platform/image/document.h"
#include "platform/image/metadata.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace pixmoor {

// m_skinNumber refers to the caller's int, so that int must outlive the dialog; each RefreshFull
// reads its value at that moment.
frmImageInfo::frmImageInfo(QWidget* owner, int& skinNumber,
                           const ks::platform::ImageDocument& document)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_skinNumber(skinNumber)
{
    setWindowTitle(QStringLiteral("Image Information"));
    // Beside the picture, not over its keys: a command word typed in the window may hold an
    // "i", and the rest of the word must still reach the window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QFormLayout;
    layout->addLayout(rows);
    // Empty text adds no row, which is how absent EXIF fields vanish; the object names let tests
    // find each value label.
    auto row = [this, rows](const char* name, const QString& caption, const QString& text) {
        if (text.isEmpty())
            return;
        auto* value = new QLabel(text, this);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addRow(caption, value);
    };

    const QString path = document.fileName();
    const QFileInfo file(path);
    // An untitled picture, or a file deleted since it was opened, gets no file, folder or size
    // rows.
    if (!path.isEmpty() && file.exists()) {
        row("file", QStringLiteral("File:"), file.fileName());
        row("folder", QStringLiteral("Folder:"), file.absolutePath());
        row("fileSize", QStringLiteral("File size:"), QLocale().formattedDataSize(file.size()));
    }
    const QSize size = document.imageSize();
    if (size.isValid())
        row("dimensions", QStringLiteral("Dimensions:"),
            QStringLiteral("%1 \u00d7 %2 pixels").arg(size.width()).arg(size.height()));
    // Unlike the file rows, this also runs for a path that no longer exists; the reader then finds
    // no format and the suffix is shown.
    if (!path.isEmpty()) {
        // The decoder's name when Qt knows the file, else its extension (HEIF, JPEG XL...).
        QString format = QString::fromLatin1(QImageReader::imageFormat(path));
        if (format.isEmpty())
            format = file.suffix();
        row("format", QStringLiteral("Format:"), format.toUpper());
    }
    const QColorSpace space = document.colourSpace();
    const QString profile = space.isValid() ? space.description() : QString();
    // The profile row is never skipped: an invalid or undescribed colour space shows "none".
    row("profile", QStringLiteral("Colour profile:"),
        profile.isEmpty() ? QStringLiteral("none") : profile);

    const ks::platform::ExifSummary exif = ks::platform::ReadExifSummary(document.metadata().exif);
    row("camera", QStringLiteral("Camera:"), exif.camera);
    row("lens", QStringLiteral("Lens:"), exif.lens);
    row("exposure", QStringLiteral("Exposure:"), exif.exposure);
    row("aperture", QStringLiteral("Aperture:"), exif.aperture);
    row("iso", QStringLiteral("ISO:"), exif.iso);
    row("focalLength", QStringLiteral("Focal length:"), exif.focalLength);
    row("dateTaken", QStringLiteral("Date taken:"), exif.dateTaken);
    row("gps", QStringLiteral("GPS position:"), exif.gps);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Called last so adjustSize measures every row already added.
    RefreshFull();
}

void frmImageInfo::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_skinNumber);
    adjustSize();
}

} // namespace pixmoor
