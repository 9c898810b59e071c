#include "rename_rules.h"

#include "suite/file_helpers.h"

#include <QFile>
#include <QFileInfo>

namespace pixmoor {
namespace {

void tell(const RenameUi& ui, const QString& text)
{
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
    if (!ks::ExtensionOf(typed).isEmpty())
        base = typed.left(typed.lastIndexOf(QLatin1Char('.')));
    if (oldExtension.isEmpty())
        return base;
    return base + QLatin1Char('.') + oldExtension;
}

QString NameRefusal(const QString& typed)
{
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
    if (const QString why = NameRefusal(typed); !why.isEmpty()) {
        tell(ui, why);
        return out;
    }
    const QString newExtension = ks::ExtensionOf(typed);
    // Letter case counts: JPG to jpg asks too.
    if (newExtension != oldExtension) {
        const int answer = ui.ask ? ui.ask(ExtensionChangePrompt(oldExtension, newExtension),
                                           ExtensionChangeButtons())
                                  : 3;
        switch (answer) {
        case 0:
            break;
        case 1:
            tell(ui, QStringLiteral("Sorry, Pixmoor Studio can convert this file to desired "
                                    "format."));
            return out;
        case 2:
            out.finalName = RestoreExtension(typed, oldExtension);
            break;
        default:
            return out;
        }
    }
    out.newPath = ks::AddSeparator(ks::FolderPart(fullPath)) + out.finalName;
    const QFileInfo target(out.newPath);
    if (target.exists() || target.isSymLink()) {
        tell(ui, QStringLiteral("A file by that name already exists, please select a diffrent "
                                "filename."));
        out.result = RenameResult::NameExists;
        return out;
    }
    QFile file(fullPath);
    // QFile::rename never replaces an existing file.
    if (!file.rename(out.newPath)) {
        const QString reason = QFileInfo::exists(fullPath)
                                   ? file.errorString()
                                   : QStringLiteral("the file is no longer there");
        tell(ui, QStringLiteral("\"%1\" could not be renamed: %2.")
                     .arg(ks::FileNamePart(fullPath), reason));
        out.result = RenameResult::Failed;
        return out;
    }
    out.result = RenameResult::Renamed;
    return out;
}

} // namespace pixmoor
