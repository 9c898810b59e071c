#pragma once
// Saving, printing and wallpaper of an image window. The studio's answer to the window's
// saveFile, printImage and setWallpaper; the dialogs are functions so that tests can answer
// them without a person.

#include <QString>
#include <functional>
#include <optional>

namespace pixmoor {

class ImageWindowHost;
class frmImage;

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

    // Writes the window's image to name, or to a name chosen in the save dialog when name is
    // empty. True only when the file was written; a failure is shown to the user and leaves
    // the window's caption, Tag and changed mark as they were.
    bool saveFile(frmImage& window, const QString& name);
    // Prints the image centred on one page of the default printer (or KELBRIN_PRINT_PDF).
    void printImage(frmImage& window);
    // Writes the image as the wallpaper bitmap; empty (the user told) when it cannot.
    QString saveWallpaperCopy(frmImage& window);
    // style: 0 stretch, 1 centre, 2 tiled.
    void setWallpaper(frmImage& window, int style);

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
