#pragma once
// Saving, printing and wallpaper of an image window's picture, called by the window itself;
// one per set of image windows. The dialogs are functions so that tests can answer them
// without a person.

#include <QString>
#include <functional>
#include <optional>

namespace ks::platform {
class ImagingControl;
}

namespace pixmoor {

class ImageWindowHost;

class ImageSaving {
public:
    // Asks for a file name (filters, the one preselected, the proposed name); empty when
    // cancelled.
    using FileDialog = std::function<QString(const QStringList& filters, const QString& proposed)>;
    // Asks for a password (title, prompt, preset; hidden: typed unseen); nullopt when
    // cancelled.
    using PasswordPrompt = std::function<std::optional<QString>(
        const QString& title, const QString& prompt, const QString& preset, bool hidden)>;

    explicit ImageSaving(ImageWindowHost& host);

    void setFileDialog(FileDialog dialog) { m_fileDialog = std::move(dialog); }
    void setPasswordPrompt(PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }

    // Writes the image to name, or to a name chosen in the save dialog when name is empty.
    // The name written; empty when nothing was (cancelled, or a failure shown to the user), so
    // that the window keeps its caption, Tag and changed mark.
    QString saveFile(ks::platform::ImagingControl& image, const QString& name);
    // Prints the image centred on one page of the default printer (or KELBRIN_PRINT_PDF).
    void printImage(ks::platform::ImagingControl& image, const QString& title);
    // Writes the image as the wallpaper bitmap; empty (the user told) when it cannot.
    QString saveWallpaperCopy(ks::platform::ImagingControl& image);
    // style: 0 stretch, 1 centre, 2 tiled.
    void setWallpaper(ks::platform::ImagingControl& image, int style);

    // Asks for the password of a protected file; nullopt when cancelled.
    std::optional<QString> askOpenPassword();

private:
    std::optional<QString> askNewPassword();

    ImageWindowHost& m_host;
    FileDialog m_fileDialog;
    PasswordPrompt m_passwordPrompt;
    QString m_lastFolder; // where the dialog opens for an image without a file, once saved
};

} // namespace pixmoor
