#pragma once
// What Setmoor lists and what Accept binds: the extension groups in list order, their type
// texts and row icons, the rows chosen at start, and which program takes which type.

#include <QList>
#include <QString>
#include <QStringList>

namespace setmoor {

inline const QString kImageFile = QStringLiteral("Image File");
inline const QString kTextFile = QStringLiteral("Text File");
inline const QString kAudioFile = QStringLiteral("Audio File");
inline const QString kPixmoorFile = QStringLiteral("Pixmoor File");
inline const QString kImageDatabaseFile = QStringLiteral("Image Database File");
inline const QString kImageListFile = QStringLiteral("Image List File");

struct ExtensionGroup {
    QString extensions; // "*.jpg;*.jpeg;": every piece ends in ";"
    QString typeText;   // empty: not listed
};

// ImageType2, TextType, AudioType, PixmoorExtType, DBListType, ImageListType, MusicListType,
// VideoType, in that order.
const QList<ExtensionGroup>& ExtensionGroups();

struct FileTypeRow {
    QString extension; // without "*."
    QString typeText;
    int icon = -1; // index into the window's icon list; -1 none
};

int CountAB(const QString& text); // the number of ";"
bool IsPXType(const QString& extension);
// Row icon: 0 for every image row, then jpg, jpe and jpeg 1, bmp 2, pic 3, gif 4, ief 6,
// pcx 9, tif and tiff 10.
int RowIcon(const QString& extension, const QString& typeText);
// The rows of the listed groups in order (34).
QList<FileTypeRow> FileTypeRows();
// Chosen at start: every image row and the suite's own list types.
bool Preselected(const FileTypeRow& row);

// The icon files of the window's list, by index (11; empty where an index has none).
QStringList ListIconFiles();

// The programs Accept binds, in the order it binds them.
struct SuiteProgram {
    QString executable; // file name beside Setmoor: "pixmoor"
    QString studioName; // "Pixmoor Studio"
    QString iconName;   // the program's own icon and desktop id stem: "kelbrin-pixmoor"
    QString comment;
    QString categories;
    QStringList rowTypes;
};
const QList<SuiteProgram>& SuitePrograms();
// The program that takes a row type; null for "Pixmoor File" and types no program takes.
const SuiteProgram* ProgramForType(const QString& typeText);

} // namespace setmoor
