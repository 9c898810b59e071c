/*
 * Holds the suite's fixed tables of extension groups, programs and row icons, and derives the
 * list's rows from them. FileTypeRows strips each group's "*." prefixes and splits the rest on
 * ";". Each resulting row carries the group's type text and a RowIcon index into ListIconFiles.
 * Preselected and ProgramForType then decide, for each row, whether it starts selected and which
 * program binds it.
 */
#include "file_types.h"

namespace setmoor {

const QList<ExtensionGroup>& ExtensionGroups()
{
    // FileTypeRows leaves out groups with an empty type text. The "Pixmoor File" group is listed,
    // but ProgramForType finds no program for it.
    static const QList<ExtensionGroup> groups{
        {QStringLiteral("*.jpg;*.jpeg;*.jpe;*.ief;*.dcx;*.dib;*.jif;*.ljp;*.pbm;*.pgm;*.pic;*.epic;"
                        "*.ppm;*.rle;*.wpg;*.gif;*.bmp;*.png;*.tif;*.pcx;*.tga;*.wmf;*.ico;"),
         kImageFile},
        {QStringLiteral("*.txt;"), kTextFile},
        {QStringLiteral("*.mp3;"), kAudioFile},
        {QStringLiteral("*.dot;*.scp;"), kPixmoorFile},
        {QStringLiteral("*.edb;"), kImageDatabaseFile},
        {QStringLiteral("*.ecf;*.elf;*.lst;*.pcf;*.icf;*.mcf;"), kImageListFile},
        {QStringLiteral("*.m3u;*.pls;"), QString()},
        {QString(), QString()},
    };
    return groups;
}

int CountAB(const QString& text)
{
    return int(text.count(QLatin1Char(';')));
}

bool IsPXType(const QString& extension)
{
    for (const char* own : {"ecf", "edb", "elf", "ief"}) {
        if (extension == QLatin1String(own))
            return true;
    }
    return false;
}

int RowIcon(const QString& extension, const QString& typeText)
{
    if (typeText != kImageFile)
        return -1;
    // Image extensions missing from this table get 0, and non-image rows never reach it because
    // they return -1 above. The indices point into ListIconFiles, so the two tables must change
    // together.
    static const QList<std::pair<const char*, int>> icons{
        {"jpg", 1}, {"jpe", 1}, {"jpeg", 1}, {"bmp", 2},  {"pic", 3},
        {"gif", 4}, {"ief", 6}, {"pcx", 9},  {"tif", 10}, {"tiff", 10}};
    for (const auto& [name, index] : icons) {
        if (extension == QLatin1String(name))
            return index;
    }
    return 0;
}

QList<FileTypeRow> FileTypeRows()
{
    QList<FileTypeRow> rows;
    for (const ExtensionGroup& group : ExtensionGroups()) {
        if (group.typeText.isEmpty())
            continue;
        QString text = group.extensions;
        text.remove(QStringLiteral("*."));
        const QStringList pieces = text.split(QLatin1Char(';'));
        // Each piece ends in ";", so split leaves one empty piece after the last one, and counting
        // the ";" stops before it. For "txt;" the pieces are "txt" and "", the count is 1, and one
        // row is added.
        for (int j = 0; j < CountAB(text); ++j) {
            const QString extension = pieces.value(j);
            rows.append({extension, group.typeText, RowIcon(extension, group.typeText)});
        }
    }
    return rows;
}

bool Preselected(const FileTypeRow& row)
{
    return IsPXType(row.extension) || row.typeText == kImageFile;
}

QStringList ListIconFiles()
{
    return {QStringLiteral("img.ico"),
            QStringLiteral("jpg.ico"),
            QStringLiteral("bmp.ico"),
            QStringLiteral("pic.ico"),
            QStringLiteral("gif.ico"),
            QString(),
            QStringLiteral("ief.ico"),
            QString(),
            QString(),
            QStringLiteral("pcx.ico"),
            QStringLiteral("tif.ico")};
}

const QList<SuiteProgram>& SuitePrograms()
{
    static const QList<SuiteProgram> programs{
        {QStringLiteral("pixmoor"),
         QStringLiteral("Pixmoor Studio"),
         QStringLiteral("kelbrin-pixmoor"),
         QStringLiteral("View, edit, convert and browse images"),
         QStringLiteral("Graphics;2DGraphics;RasterGraphics;Viewer;"),
         {kImageFile, kImageDatabaseFile, kImageListFile}},
        {QStringLiteral("inkmoor"),
         QStringLiteral("Inkmoor Studio"),
         QStringLiteral("kelbrin-inkmoor"),
         QStringLiteral("Write and print plain text"),
         QStringLiteral("Utility;TextEditor;"),
         {kTextFile}},
        {QStringLiteral("tunmoor"),
         QStringLiteral("Tunmoor Studio"),
         QStringLiteral("kelbrin-tunmoor"),
         QStringLiteral("Play audio files"),
         QStringLiteral("AudioVideo;Audio;Player;"),
         {kAudioFile}},
    };
    return programs;
}

const SuiteProgram* ProgramForType(const QString& typeText)
{
    for (const SuiteProgram& program : SuitePrograms()) {
        // The first program that lists the type wins, so a type named by two programs goes to the
        // earlier one.
        if (program.rowTypes.contains(typeText))
            return &program;
    }
    return nullptr;
}

} // namespace setmoor
