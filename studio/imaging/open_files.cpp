/*
 * Turns a picked or dropped set of paths into the image files the studio should open. The dialog's
 * filters come from OpenFilterText through QtFilters. IsImageFileName tests only the file name
 * part against the readable patterns, so drops are filtered by name first and then checked on
 * disk. AskImagesToOpen reads and writes the kOpenFolder setting, so each accepted pick sets the
 * folder the next dialog starts in.
 */
#include "open_files.h"

#include "image_saving_rules.h"
#include "platform/image/readable_formats.h"
#include "studio/common/saving_keys.h"
#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_store.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>

namespace pixmoor {

namespace {

// Where the open dialog starts the first time: the pictures folder, as for saving.
QString firstOpenFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when the platform reports no pictures location, or names one
    // that is not an existing folder.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

} // namespace

QStringList ImageOpenFilters()
{
    return QtFilters(OpenFilterText());
}

bool IsImageFileName(const QString& name)
{
    return ks::platform::MatchesImagePattern(ks::FileNamePart(name),
                                             ks::platform::ReadableImagePatterns());
}

QStringList DroppedImageFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // The name test runs first because it needs no disk access; a folder whose name looks like
        // an image fails isFile and is left out.
        if (IsImageFileName(path) && QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

QStringList DroppedImageFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    return DroppedImageFiles(data->urls());
}

QStringList AskImagesToOpen(QWidget* owner)
{
    const QString stored = ks::SettingsRead(ks::app::kPixmoor, keys::kOpenFolder);
    // Qt's own dialog, as for saving, so the file types show in their order.
    QFileDialog dialog(owner, QStringLiteral("Open Image"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(ImageOpenFilters());
    // value(0) returns an empty string instead of failing when the filter list is empty.
    dialog.selectNameFilter(ImageOpenFilters().value(0));
    dialog.setDirectory(ks::FolderExists(stored) ? stored : firstOpenFolder());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // Only the folder of the first chosen file is stored, since the dialog picks several files
    // from one folder.
    if (!chosen.isEmpty())
        ks::SettingsWrite(ks::app::kPixmoor, keys::kOpenFolder,
                          QFileInfo(chosen.constFirst()).absolutePath());
    return chosen;
}

} // namespace pixmoor
