#pragma once
// Path and file routines shared by the suite's windows. Paths use "/"; a folder text
// "with separator" ends in "/".

#include <QDateTime>
#include <QString>
#include <functional>

namespace ks {

struct FileInfoRecord {
    QString fileName;
    QString folder;
    QString fullPath;
    qint64 size = 0;
    QDateTime created;
    QDateTime written;
    QDateTime accessed;
};

// Folders of the last copy and move targets, reused by "copy/move to last folder".
struct FileHelperState {
    QString lastCopyFolder;
    QString lastMoveFolder;
};
FileHelperState& FileHelpers();

QString AddSeparator(const QString& path);
QString FolderPart(const QString& path);
QString FileNamePart(const QString& path);
QString SplitPath(const QString& path, int mode); // 1 folder part, 2 file name part
QString ParentFolder(const QString& path);
QString ExtensionOf(const QString& path);
bool FileExists(const QString& path);
bool FolderExists(const QString& path);
bool CopyFileTo(const QString& source, const QString& target);
bool MoveFileTo(const QString& oldPath, const QString& newPath);
bool DeleteToBin(const QString& path, bool toRecycleBin);
bool GetFileInfo(const QString& path, FileInfoRecord& record);

enum class SpecialFolderId {
    Desktop = 16,
    Favorites = 6,
    Documents = 5,
    Pictures = 39,
    Music = 13
};
QString SpecialFolder(SpecialFolderId id);
QString DesktopFolder();
QString FavoritesFolder();
QString MyDocumentsFolder();
QString
WindowsFolder(bool withSeparator); // the suite's data folder ($XDG_DATA_HOME/kelbrin-studio)

// How the helpers speak to the user. Programs install their own message box; without one,
// messages are dropped and a permanent delete is refused (never done unconfirmed).
struct FileHelperUi {
    std::function<void(const QString& text)> showMessage;
    std::function<bool(const QString& question)> confirm;
};
void SetFileHelperUi(FileHelperUi ui);

} // namespace ks
