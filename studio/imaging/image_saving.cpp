#include "image_saving.h"

#include "frm_image.h"
#include "image_saving_rules.h"
#include "image_window_host.h"
#include "platform/imaging_save.h"
#include "platform/wallpaper.h"
#include "saving_keys.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/print_target.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace pixmoor {
namespace {

QString askFileName(QWidget* owner, const QStringList& filters, const QString& proposed)
{
    // Qt's own dialog, so the file-type list shows in its order with the first preselected.
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(0));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> askText(QWidget* owner, const QString& title, const QString& prompt,
                               const QString& preset)
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, preset, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

// The desktop values kept for the style, as the table of styles gives them.
void rememberStyle(int style)
{
    const char* tile = style == 2 ? "1" : "0";
    const char* wallpaperStyle = style == 0 ? "2" : "0";
    ks::SettingsWrite(ks::app::kPixmoor, keys::kTileWallpaper, QString::fromLatin1(tile));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kWallpaperStyle,
                      QString::fromLatin1(wallpaperStyle));
}

} // namespace

ImageSaving::ImageSaving(ImageWindowHost& host) : m_host(host)
{
    m_fileDialog = [this](const QStringList& filters, const QString& proposed) {
        return askFileName(m_host.mainWindow(), filters, proposed);
    };
    m_passwordPrompt = [this](const QString& title, const QString& prompt, const QString& preset) {
        return askText(m_host.mainWindow(), title, prompt, preset);
    };
}

bool ImageSaving::saveFile(frmImage& window, const QString& name)
{
    ks::platform::ImagingControl* control = window.ImagX();
    if (!control->hasImage()) {
        m_host.showMessage(QStringLiteral("There is no image to save."), QString());
        return false;
    }
    QString target = name;
    if (target.isEmpty()) {
        target = m_fileDialog(QtFilters(SaveFilterText()), control->fileName());
        if (target.isEmpty())
            return false; // cancelled: nothing is written
    }
    QString password;
    if (IsProtectedSaveName(target)) {
        // Written straight to its ".ief" name; no unprotected file ever carries it.
        target = ProtectedSaveName(target);
        const std::optional<QString> answer = m_passwordPrompt(
            QStringLiteral("Password"), QStringLiteral("Enter Encryption Password"),
            ks::SettingsRead(ks::app::kPixmoor, keys::kPasswordPreset));
        if (!answer || answer->isEmpty())
            return false;
        password = *answer;
    }
    control->setSaveFileName(target);
    control->setSaveType(ks::platform::ImagingControl::SaveByExtension);
    control->setJpegQuality(ks::SettingsRead(ks::app::kPixmoor, keys::kJpegQuality));
    control->setSavePassword(password);
    const bool written = control->save();
    control->setSavePassword(QString());
    if (!written) {
        // The window keeps its caption, Tag and changed mark: the image is not saved.
        m_host.showMessage(control->lastSaveError(), QString());
        return false;
    }
    m_host.rereadFileViewerFolder();
    // The window now shows the file as written, under its name.
    control->setOpenPassword(password);
    window.OpenFile(target);
    return true;
}

void ImageSaving::printImage(frmImage& window)
{
    ks::platform::ImagingControl* control = window.ImagX();
    if (!control->hasImage())
        return;
    const double twips = ks::platform::ImagingControl::twipsPerPixel();
    const QSize size = control->imageSize();
    control->setPrintRect(
        PrintRect(int(std::lround(size.width() * twips)), int(std::lround(size.height() * twips))));
    QPrinter printer(QPrinter::HighResolution);
    // A letter page with quarter-inch margins leaves the 8 by 10.5 inches the geometry uses.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    printer.setDocName(window.caption());
    QPainter painter;
    if (!ks::ConfigurePrintTarget(printer) || !painter.begin(&printer)) {
        m_host.showMessage(ks::kPrinterErrorMessage, QString());
        return;
    }
    control->printInto(painter);
    if (!painter.end())
        m_host.showMessage(ks::kPrinterErrorMessage, QString());
}

QString ImageSaving::saveWallpaperCopy(frmImage& window)
{
    // Written straight from the picture: the window's own file, save name and caption stay.
    const QString path = ks::WindowsFolder(true) + QStringLiteral("Pixmoor.bmp");
    QString error;
    if (!ks::platform::SaveImageFile(window.ImagX()->picture(), path, ks::platform::SaveOptions{},
                                     &error)) {
        m_host.showMessage(QStringLiteral("The wallpaper picture could not be written.\n") + error,
                           QString());
        return {};
    }
    return path;
}

void ImageSaving::setWallpaper(frmImage& window, int style)
{
    if (!window.ImagX()->hasImage())
        return;
    if (style != 1 && style != 2)
        style = 0; // anything but centre and tiled is stretched
    const QString path = saveWallpaperCopy(window);
    if (path.isEmpty())
        return;
    rememberStyle(style);
    const auto desktopStyle = style == 1   ? ks::platform::WallpaperStyle::Center
                              : style == 2 ? ks::platform::WallpaperStyle::Tile
                                           : ks::platform::WallpaperStyle::Stretch;
    QString error;
    if (!ks::platform::SetDesktopWallpaper(path, desktopStyle, &error))
        m_host.showMessage(error, QString());
}

std::optional<QString> ImageSaving::askOpenPassword()
{
    return m_passwordPrompt(QStringLiteral("Password"), QStringLiteral("Enter Password"),
                            QString());
}

} // namespace pixmoor
