#include "image_saving.h"

#include "image_saving_rules.h"
#include "image_window_host.h"
#include "platform/ui/imaging.h"
#include "studio/common/saving_keys.h"
#include "studio/common/wallpaper_routine.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/print_target.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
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
                               const QString& preset, bool hidden)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(
        owner, title, prompt, hidden ? QLineEdit::Password : QLineEdit::Normal, preset, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

// Where "Save Image As..." opens for a picture that has no file and nothing saved yet: the
// user's pictures folder, as xdg-user-dir names it, else home.
QString firstSaveFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

// The encoders' settings as stored; the password and the metadata are the document's.
ks::platform::SaveOptions StoredSaveOptions()
{
    using ks::SettingsRead;
    const QString app = ks::app::kPixmoor;
    ks::platform::SaveOptions options;
    options.jpegQuality = SettingsRead(app, keys::kJpegQuality);
    options.webpQuality = SettingsRead(app, keys::kWebpQuality);
    options.webpLossless = SettingsRead(app, keys::kWebpLossless);
    options.heicQuality = SettingsRead(app, keys::kHeicQuality);
    options.avifQuality = SettingsRead(app, keys::kAvifQuality);
    options.jxlQuality = SettingsRead(app, keys::kJxlQuality);
    options.jxlLossless = SettingsRead(app, keys::kJxlLossless);
    options.stripMetadata = SettingsRead(app, keys::kStripMetadata);
    return options;
}

} // namespace

ImageSaving::ImageSaving(ImageWindowHost& host) : m_host(host)
{
    m_fileDialog = [this](const QStringList& filters, const QString& proposed) {
        return askFileName(m_host.mainWindow(), filters, proposed);
    };
    m_passwordPrompt = [this](const QString& title, const QString& prompt, const QString& preset,
                              bool hidden) {
        return askText(m_host.mainWindow(), title, prompt, preset, hidden);
    };
}

QString ImageSaving::saveFile(ks::platform::ImagingControl& image, const QString& name)
{
    ks::platform::ImagingControl* control = &image;
    if (!control->hasImage()) {
        m_host.showMessage(QStringLiteral("There is no image to save."), QString());
        return {};
    }
    QString target = name;
    if (target.isEmpty()) {
        const QString current = control->fileName();
        const QString folder = m_lastFolder.isEmpty() ? firstSaveFolder() : m_lastFolder;
        target = m_fileDialog(QtFilters(SaveFilterText()),
                              current.isEmpty() ? ks::AddSeparator(folder) : current);
        if (target.isEmpty())
            return {}; // cancelled: nothing is written
        m_lastFolder = ks::FolderPart(target);
    }
    QString password;
    if (IsProtectedSaveName(target)) {
        // Written straight to its ".ief" name; no unprotected file ever carries it.
        target = ProtectedSaveName(target);
        const std::optional<QString> answer = askNewPassword();
        if (!answer)
            return {};
        password = *answer;
    }
    control->setSaveFileName(target);
    control->setSaveType(ks::platform::ImagingControl::SaveByExtension);
    control->document().setSaveOptions(StoredSaveOptions());
    control->setSavePassword(password);
    const bool written = control->save();
    control->setSavePassword(QString());
    if (!written) {
        // The window keeps its caption, Tag and changed mark: the image is not saved.
        m_host.showMessage(control->lastSaveError(), QString());
        return {};
    }
    m_host.rereadFileViewerFolder();
    // The window opens the file as written; a protected one with the password just given.
    control->setOpenPassword(password);
    return target;
}

void ImageSaving::printImage(ks::platform::ImagingControl& image, const QString& title)
{
    ks::platform::ImagingControl* control = &image;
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
    printer.setDocName(title);
    QPainter painter;
    if (!ks::ConfigurePrintTarget(printer) || !painter.begin(&printer)) {
        m_host.showMessage(ks::kPrinterErrorMessage, QString());
        return;
    }
    control->printInto(painter);
    if (!painter.end())
        m_host.showMessage(ks::kPrinterErrorMessage, QString());
}

QString ImageSaving::saveWallpaperCopy(ks::platform::ImagingControl& image)
{
    // Written straight from the picture: the window's own file, save name and caption stay.
    QString error;
    const QString path = SaveWallpaperCopy(image.picture(), &error);
    if (path.isEmpty())
        m_host.showMessage(error, QString());
    return path;
}

void ImageSaving::setWallpaper(ks::platform::ImagingControl& image, int style)
{
    if (!image.hasImage())
        return;
    const QString path = saveWallpaperCopy(image);
    QString error;
    if (!path.isEmpty() && !SetWallpaper(path, style, &error))
        m_host.showMessage(error, QString());
}

std::optional<QString> ImageSaving::askNewPassword()
{
    // Typed unseen and twice. The box starts empty unless the user stored a preset of their
    // own: the built-in one is in the public source, so a file sealed with it is not private.
    const QString stored = ks::SettingsRead(ks::app::kPixmoor, keys::kPasswordPreset);
    const QString preset =
        stored == QLatin1String(keys::kPasswordPreset.defaultValue) ? QString() : stored;
    for (;;) {
        const std::optional<QString> first = m_passwordPrompt(
            QStringLiteral("Password"), QStringLiteral("Enter Encryption Password"), preset, true);
        if (!first || first->isEmpty())
            return std::nullopt;
        const std::optional<QString> again =
            m_passwordPrompt(QStringLiteral("Password"),
                             QStringLiteral("Confirm Encryption Password"), QString(), true);
        if (!again)
            return std::nullopt;
        if (*again == *first)
            return first;
        m_host.showMessage(QStringLiteral("The two passwords differ. Please type them again."),
                           QString());
    }
}

std::optional<QString> ImageSaving::askOpenPassword()
{
    return m_passwordPrompt(QStringLiteral("Password"), QStringLiteral("Enter Password"), QString(),
                            true);
}

} // namespace pixmoor
