/*
 * Checks the suite's path and file helpers against real files. It covers splitting a path into
 * folder, name and extension, adding separators and finding parents, and testing whether files and
 * folders exist. It also covers copying and moving with the remembered last folders, deleting to
 * the trash or after a confirmation, reading file information, and locating special folders. The
 * trash tests read the files and info folders under XDG_DATA_HOME to see exactly what the helpers
 * wrote there. SetFileHelperUi installs a message callback and a confirmation callback, and each
 * test that sets one puts back an empty pair before it ends, so later tests inherit no callback
 * that captures a dead local.
 */
#include "platform/files/folder_stat.h"
#include "suite/file_helpers.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

using namespace ks;

// Each private slot is a QtTest test function, and a slot ending in _data fills the table that its
// namesake without the suffix runs once per row.
class FileHelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows expect the folder to keep its trailing slash, and the extension to be the text
    // after the last dot of the name alone, without the dot. A name whose only dot leads it
    // (.bashrc) or ends it has no extension, and a dot in the folder ('/my.pics/scan') gives none
    // either.
    void pathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/pics/holiday/a.jpg"
                               << "/pics/holiday/"
                               << "a.jpg"
                               << "jpg";
        QTest::newRow("short name") << "a.gif"
                                    << ""
                                    << "a.gif"
                                    << "gif";
        QTest::newRow("long extension") << "/p/photo.jpeg"
                                        << "/p/"
                                        << "photo.jpeg"
                                        << "jpeg";
        QTest::newRow("longer extension") << "/p/scan.tiff2"
                                          << "/p/"
                                          << "scan.tiff2"
                                          << "tiff2";
        QTest::newRow("two dots") << "/p/x.a.bc"
                                  << "/p/"
                                  << "x.a.bc"
                                  << "bc";
        QTest::newRow("hidden file") << "/home/me/.bashrc"
                                     << "/home/me/"
                                     << ".bashrc"
                                     << "";
        QTest::newRow("hidden with extension") << "/h/.config.ini"
                                               << "/h/"
                                               << ".config.ini"
                                               << "ini";
        QTest::newRow("no extension") << "/p/README"
                                      << "/p/"
                                      << "README"
                                      << "";
        QTest::newRow("dot in folder only") << "/my.pics/scan"
                                            << "/my.pics/"
                                            << "scan"
                                            << "";
        QTest::newRow("trailing dot") << "/p/name."
                                      << "/p/"
                                      << "name."
                                      << "";
        // A path ending in a separator is all folder, with an empty name and extension, and '/'
        // alone is the root folder.
        QTest::newRow("folder") << "/pics/"
                                << "/pics/"
                                << ""
                                << "";
        QTest::newRow("root") << "/"
                              << "/"
                              << ""
                              << "";
        // The extension keeps its case as written ('PNG'), and spaces and non-ASCII letters pass
        // through the name untouched.
        QTest::newRow("non-ASCII") << "/bilder/Å ö.PNG"
                                   << "/bilder/"
                                   << "Å ö.PNG"
                                   << "PNG";
    }
    // SplitPath mode 1 must agree with FolderPart and mode 2 with FileNamePart, so each row checks
    // both routes to the same parts.
    void pathParts()
    {
        QFETCH(QString, path);
        QTEST(FolderPart(path), "folder");
        QTEST(FileNamePart(path), "name");
        QTEST(ExtensionOf(path), "extension");
        QTEST(SplitPath(path, 1), "folder");
        QTEST(SplitPath(path, 2), "name");
    }

    void splitPathWithAnotherModeSaysSo()
    {
        QString told;
        // The lambda holds told by reference, which is why the UI is reset before the function
        // returns. The mode 3 call must return an empty string and report through this callback.
        SetFileHelperUi({[&](const QString& text) { told = text; }, {}});
        QCOMPARE(SplitPath(QStringLiteral("/a/b"), 3), QString());
        QVERIFY(told.contains(QStringLiteral("0026")));
        SetFileHelperUi({});
    }

    // The rows pin ParentFolder as given. For '/pics/holiday/a.jpg' it is '/pics/', a path with
    // one folder level ('/a/b.jpg') comes back unchanged, and '/' stays '/'. AddSeparator appends
    // a slash even to a name that looks like a file.
    void separatorAndParent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("withSeparator");
        QTest::addColumn<QString>("parent");
        QTest::newRow("deep") << "/pics/holiday/a.jpg"
                              << "/pics/holiday/a.jpg/"
                              << "/pics/";
        QTest::newRow("top-level folder") << "/a/b.jpg"
                                          << "/a/b.jpg/"
                                          << "/a/b.jpg";
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
        QTest::newRow("second level") << "/ab/c/d.png"
                                      << "/ab/c/d.png/"
                                      << "/ab/";
    }
    void separatorAndParent()
    {
        QFETCH(QString, path);
        QTEST(AddSeparator(path), "withSeparator");
        QTEST(ParentFolder(path), "parent");
    }

    // FileExists is true only for an existing regular file, and false for a folder, an empty
    // string or a missing name. FolderExists accepts a folder with or without its trailing
    // separator, and rejects files, blank text and relative names.
    void existence()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a b.txt"));
        testfiles::WriteFile(file, "x");
        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(dir.path())); // a folder is no file
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(file + QStringLiteral(".missing")));
        QVERIFY(FolderExists(dir.path()));
        QVERIFY(FolderExists(AddSeparator(dir.path())));
        QVERIFY(!FolderExists(file));
        QVERIFY(!FolderExists(QStringLiteral("   ")));
        // Making the temporary folder current lets 'relative' really exist relative to it, so the
        // false result shows that relative names are refused, not merely missing.
        QDir::setCurrent(dir.path());
        QDir().mkdir(QStringLiteral("relative"));
        QVERIFY(!FolderExists(QStringLiteral("relative"))); // relative names never count
    }

    // CopyFileTo and MoveFileTo record in FileHelpers() the destination folder of their last
    // successful call, with a trailing separator.
    void copyAndMoveRememberTheirFolders()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.jpg"));
        testfiles::WriteFile(source, "image bytes");
        QDir(dir.path()).mkdir(QStringLiteral("copies"));
        const QString copy = dir.filePath(QStringLiteral("copies/a.jpg"));
        QVERIFY(CopyFileTo(source, copy));
        QCOMPARE(testfiles::ReadFile(copy), QByteArray("image bytes"));
        QCOMPARE(FileHelpers().lastCopyFolder,
                 AddSeparator(dir.filePath(QStringLiteral("copies"))));

        // Copying over an existing file replaces it whole.
        testfiles::WriteFile(source, "newer");
        QVERIFY(CopyFileTo(source, copy));
        QCOMPARE(testfiles::ReadFile(copy), QByteArray("newer"));
        // A copy from a missing source fails and leaves the existing target's content unchanged.
        QVERIFY(!CopyFileTo(dir.filePath(QStringLiteral("missing.jpg")), copy));
        QCOMPARE(testfiles::ReadFile(copy), QByteArray("newer"));

        const QString moved = dir.filePath(QStringLiteral("moved.jpg"));
        QVERIFY(MoveFileTo(source, moved));
        QVERIFY(!FileExists(source));
        // moved.jpg lies directly in the temporary folder, so that folder plus a separator is the
        // remembered move folder.
        QCOMPARE(FileHelpers().lastMoveFolder, AddSeparator(dir.path()));
        // A move never overwrites another file.
        QVERIFY(!MoveFileTo(moved, copy));
        QCOMPARE(testfiles::ReadFile(copy), QByteArray("newer"));
        QVERIFY(FileExists(moved));
    }

    void deleteToTrashOrForGood()
    {
        // The trash location is built from XDG_DATA_HOME, so this test depends on the environment
        // setting that variable. Passing true moves the file into Trash/files and writes a
        // matching .trashinfo into Trash/info.
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        const QString file = home + QStringLiteral("/trash me.png");
        testfiles::WriteFile(file, "x");
        QVERIFY(DeleteToBin(file, true));
        QVERIFY(!FileExists(file));
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
        QVERIFY(QFile::exists(trash + QStringLiteral("/files/trash me.png")));
        QVERIFY(QFile::exists(trash + QStringLiteral("/info/trash me.png.trashinfo")));

        testfiles::WriteFile(file, "x");
        SetFileHelperUi({});
        // With false, the file is removed only when a confirmation callback exists and answers
        // true. The question it receives must name the file.
        QVERIFY(!DeleteToBin(file, false)); // nobody to confirm: nothing is deleted
        QVERIFY(FileExists(file));
        QString asked;
        SetFileHelperUi({{}, [&](const QString& q) {
                             asked = q;
                             return false;
                         }});
        QVERIFY(!DeleteToBin(file, false));
        QVERIFY(FileExists(file));
        QVERIFY(asked.contains(QStringLiteral("trash me.png")));
        SetFileHelperUi({{}, [](const QString&) { return true; }});
        QVERIFY(DeleteToBin(file, false));
        QVERIFY(!FileExists(file));
        SetFileHelperUi({});
    }

    // Other desktops restore a trashed file to the Path of its information file, which is
    // percent-encoded byte for byte; a name taken in the trash leaves the first entry alone.
    void trashEntriesArePercentEncoded_data()
    {
        // The names cover a literal percent sign, which must itself be escaped so decoding returns
        // it, spaces and bracket characters with a UTF-8 accent, and a byte that is not valid
        // UTF-8.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("percent sign") << QByteArray("a%41.png");
        QTest::newRow("spaces and accents") << QByteArray("my caf\xc3\xa9 #1 [x].png");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.png");
    }
    void trashEntriesArePercentEncoded()
    {
        QFETCH(QByteArray, name);
        QTemporaryDir folder;
        // The path is built from bytes, so a name that is not UTF-8 keeps its exact bytes on disk,
        // and platform::PathFromNative turns them into the QString that the helpers take.
        const QByteArray file = QFile::encodeName(folder.path()) + '/' + name;
        const QString path = platform::PathFromNative(file);
        // Trashing the same name twice forces the second entry to take a different name inside the
        // trash, while both must still record the original path.
        for (int i = 0; i < 2; ++i) {
            std::ofstream(file.constData()) << "x";
            QVERIFY(FileExists(path));
            QVERIFY(DeleteToBin(path, true));
            QVERIFY(!FileExists(path));
        }
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
        const QByteArray nativeTrash = platform::NativePath(trash);
        int entries = 0;
        for (const QString& info :
             platform::FolderStat(trash + QStringLiteral("/info")).fileNames()) {
            std::ifstream in((nativeTrash + "/info/" + platform::NativePath(info)).constData());
            std::string line;
            QByteArray written;
            // Only the last Path= line of an info file counts, and its value starts after the
            // five-character key.
            while (std::getline(in, line)) {
                if (line.rfind("Path=", 0) == 0)
                    written = QByteArray::fromStdString(line.substr(5));
            }
            // Info files for other names or from earlier rows are skipped by comparing the decoded
            // Path with this file's bytes.
            if (QByteArray::fromPercentEncoding(written) != file)
                continue;
            ++entries;
            // Every byte of the stored Path must pass isalnum or be one of '-._~/%', so no raw
            // space, accent or other byte is left unescaped.
            for (const char c : written)
                QVERIFY2(std::isalnum(static_cast<unsigned char>(c)) ||
                             QByteArray("-._~/%").contains(c),
                         written.constData());
            // The trashed file is named like its info file without the .trashinfo suffix, and
            // lstat checks that it exists without following a link.
            const QByteArray inTrash =
                nativeTrash + "/files/" +
                platform::NativePath(info.chopped(int(strlen(".trashinfo"))));
            struct stat trashed {};
            QVERIFY(::lstat(inTrash.constData(), &trashed) == 0);
        }
        // Exactly two matches means the second trashing did not replace the first entry.
        QCOMPARE(entries, 2);
    }

    void fileInformation()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sizes past 4 GiB must survive: a sparse file costs no disk.
        const qint64 size = (qint64(5) << 30) + 3;
        QVERIFY(file.resize(size));
        file.close();
        FileInfoRecord record;
        QVERIFY(GetFileInfo(path, record));
        QCOMPARE(record.size, size);
        QCOMPARE(record.fileName, QStringLiteral("big.bin"));
        QCOMPARE(record.folder, AddSeparator(dir.path()));
        QCOMPARE(record.fullPath, path);
        QVERIFY(record.written.isValid());
        QVERIFY(record.created.isValid());
        QVERIFY(record.accessed.isValid());

        // For a missing file GetFileInfo returns false but still fills in the record's file name.
        FileInfoRecord missing;
        QVERIFY(!GetFileInfo(dir.filePath(QStringLiteral("nope")), missing));
        QCOMPARE(missing.fileName, QStringLiteral("nope"));
    }

    // MyDocumentsFolder and DesktopFolder end in a separator. WindowsFolder(true) adds one and
    // WindowsFolder(false) leaves it off, and the folder it names must exist once called.
    void specialFolders()
    {
        QCOMPARE(MyDocumentsFolder(),
                 AddSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        QCOMPARE(WindowsFolder(true),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/kelbrin-studio/"));
        QCOMPARE(WindowsFolder(false),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/kelbrin-studio"));
        QVERIFY(QFileInfo(WindowsFolder(false)).isDir());
        QVERIFY(DesktopFolder().endsWith(QLatin1Char('/')));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, and the .moc include supplies the
// meta-object code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(FileHelpersTest)
#include "file_helpers_test.moc"
