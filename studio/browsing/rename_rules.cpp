/*
 * Checks a typed name and renames the file on disk. NameRefusal turns away empty or impossible
 * names, and a changed extension is put to the user through RenameUi.ask. The rename itself
 * refuses to replace an existing file. Messages go out through RenameUi.tell, and RenameOutcome
 * says what the cell should now show.
 */
#include "rename_rules.h"

#include "platform/files/folder_stat.h"
#include "suite/file_helpers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace pixmoor {
namespace {

void tell(const RenameUi& ui, const QString& text)
{
    // A RenameUi without tell stays silent; the returned result still says what happened.
    if (ui.tell)
        ui.tell(text);
}

} // namespace

QString ExtensionChangePrompt(const QString& oldExtension, const QString& newExtension)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("You are changing the file extension from \"") + oldExtension +
           QStringLiteral("\" to \"") + newExtension +
           QStringLiteral("\". What would you like to do?") + crlf + crlf +
           QStringLiteral("Change: Will change extension without changing the file") + crlf +
           QStringLiteral("Convert: Will try and convert the file to the new extension") + crlf +
           QStringLiteral("Restore: Will keep your new file name, only change old extension");
}

QString ExtensionChangeButtons()
{
    return QStringLiteral("Change, Convert, Restore, Cancel");
}

QString RestoreExtension(const QString& typed, const QString& oldExtension)
{
    QString base = typed;
    // Only when ExtensionOf reports an extension is everything from the last dot dropped. For
    // "a.b.png" with old extension "jpg" that leaves "a.b" and gives "a.b.jpg".
    if (!ks::ExtensionOf(typed).isEmpty())
        base = typed.left(typed.lastIndexOf(QLatin1Char('.')));
    // A file that had no extension gets none back, and no trailing dot is added.
    if (oldExtension.isEmpty())
        return base;
    return base + QLatin1Char('.') + oldExtension;
}

QString NameRefusal(const QString& typed)
{
    // Blank or all-space names are refused; spaces around a real name are kept as typed.
    if (typed.trimmed().isEmpty())
        return QStringLiteral("Please type a file name.");
    if (typed.contains(QLatin1Char('/')) || typed.contains(QChar(0)))
        return QStringLiteral("A file name cannot contain \"/\" or a null character.");
    if (typed == QLatin1String(".") || typed == QLatin1String(".."))
        return QStringLiteral("\"%1\" cannot be used as a file name.").arg(typed);
    return {};
}

RenameOutcome RenameWithExtensionCheck(const QString& fullPath, const QString& oldExtension,
                                       const QString& typed, const RenameUi& ui)
{
    RenameOutcome out;
    out.finalName = typed;
    if (ks::FileNamePart(fullPath).isEmpty()) {
        // The row went away while the name was typed (the list was read again).
        tell(ui, QStringLiteral("The file is no longer in the list; nothing was renamed."));
        out.result = RenameResult::Failed;
        return out;
    }
    // A refused name returns with the default result Refused, so the caller keeps the edit open.
    if (const QString why = NameRefusal(typed); !why.isEmpty()) {
        tell(ui, why);
        return out;
    }
    const QString newExtension = ks::ExtensionOf(typed);
    // Letter case counts: JPG to jpg asks too.
    if (newExtension != oldExtension) {
        // Without an ask callback the answer is 3, which falls to default and ends like Cancel. A
        // closed box (-1) ends the same way.
        const int answer = ui.ask ? ui.ask(ExtensionChangePrompt(oldExtension, newExtension),
                                           ExtensionChangeButtons())
                                  : 3;
        switch (answer) {
        case 0:
            // Change: the typed name is used exactly as typed.
            break;
        case 1:
            tell(ui, QStringLiteral("Sorry, Pixmoor Studio can convert this file to desired "
                                    "format."));
            return out;
        case 2:
            // Restore: the typed base keeps the old extension, and that restored name is the one
            // checked and used below.
            out.finalName = RestoreExtension(typed, oldExtension);
            break;
        default:
            return out;
        }
    }
    out.newPath = ks::AddSeparator(ks::FolderPart(fullPath)) + out.finalName;
    // The file's own bytes: a name that is not UTF-8 is renamed too.
    const QByteArray from = ks::platform::NativePath(fullPath);
    const QByteArray to = ks::platform::NativePath(out.newPath);
    struct stat taken {};
    // lstat looks at the name itself, so even a dangling symbolic link at the target counts as
    // taken.
    if (::lstat(to.constData(), &taken) == 0) {
        tell(ui, QStringLiteral("A file by that name already exists, please select a diffrent "
                                "filename."));
        out.result = RenameResult::NameExists;
        return out;
    }
    // Never over another file, even one made since the look above.
    int renamed =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL) // a file system that cannot promise that
        renamed = ::rename(from.constData(), to.constData());
    if (renamed != 0) {
        const int error = errno;
        // ENOENT gets a plain wording, since the file can vanish between the edit and the rename.
        // Other errors use the system's own text.
        const QString reason = error == ENOENT ? QStringLiteral("the file is no longer there")
                                               : QString::fromLocal8Bit(std::strerror(error));
        tell(ui, QStringLiteral("\"%1\" could not be renamed: %2.")
                     .arg(ks::platform::ReadableName(ks::FileNamePart(fullPath)), reason));
        out.result = RenameResult::Failed;
        return out;
    }
    out.result = RenameResult::Renamed;
    return out;
}

} // namespace pixmoor
