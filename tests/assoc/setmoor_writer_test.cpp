// The association writer against the real freedesktop tools (xdg-mime, update-mime-database,
// update-desktop-database, desktop-file-validate), in the private XDG folders of the run.

#include "assoc/association_plan.h"
#include "assoc/file_types.h"
#include "platform/desktop/file_associations.h"
#include "without_permission_override.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace setmoor;
using ks::platform::BindExtensions;
using ks::platform::BindResult;

namespace {

// Runs a tool with stdout and stderr merged, waiting up to 60 seconds for it to finish. If the
// process crashed, the exit code is reported as -1.
QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The output is trimmed so it can be compared with a bare desktop entry name or MIME type.
    return QString::fromLocal8Bit(process.readAll()).trimmed();
}

QString DefaultFor(const QString& mimeType)
{
    // Asks xdg-mime for the default desktop entry of the given MIME type.
    return Run(QStringLiteral("xdg-mime"), {"query", "default", mimeType});
}

QString Read(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes any missing parent folders first. A failed open records the failure and returns from this
// helper only.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Makes one listed row for each file-type row, in the list's order, marked selected where chosen
// returns true.
QList<ListedRow> Rows(const std::function<bool(const FileTypeRow&)>& chosen)
{
    QList<ListedRow> rows;
    for (const FileTypeRow& row : FileTypeRows())
        rows.append({row.extension, row.typeText, chosen(row)});
    return rows;
}

} // namespace

class SetmoorWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void acceptedRowsAnswerThroughTheDesktop_data();
    void acceptedRowsAnswerThroughTheDesktop();
    void otherProgramsEntriesAreKept();
    void nothingSelectedWritesNothing();
    void failuresAreReported_data();
    void failuresAreReported();
    void unreadableListStopsTheBinding_data();
    void unreadableListStopsTheBinding();
    void otherLinesKeepTheirBytes();

private:
    // Both XDG folders come from the environment, so every write lands in the run's own folders.
    QString dataHome() const { return qEnvironmentVariable("XDG_DATA_HOME"); }
    QString configHome() const { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    QString mimeApps() const { return configHome() + QStringLiteral("/mimeapps.list"); }
    // Setmoor's folder: the three programs (stand-ins that run) and the shipped icons.
    QString programFolder(const QString& name)
    {
        // Returns an empty path when a folder or program file cannot be made, so callers can check
        // the result with QVERIFY.
        const QString folder = m_programs.filePath(name);
        const QString icons = folder + "/Applaction Data/Icons/";
        if (!QDir().mkpath(icons))
            return {};
        for (const char* program : {"pixmoor", "inkmoor", "tunmoor"}) {
            const QString path = folder + '/' + program;
            // Copies /bin/true only when the program is not there yet, because the folder is
            // reused across cases.
            if (!QFile::exists(path) && !QFile::copy(QStringLiteral("/bin/true"), path))
                return {};
        }
        // The shipped .ico files come from the build's binary folder. A failed copy, including one
        // onto a file that already exists, is ignored.
        const QDir shipped(qEnvironmentVariable("KELBRIN_BIN_DIR") + "/Applaction Data/Icons");
        for (const QString& icon : shipped.entryList({"*.ico"}))
            QFile::copy(shipped.filePath(icon), icons + icon);
        return folder;
    }
    // Plans bindings from the rows and a program folder, then writes them. With no folder given,
    // it uses the "Kelbrin" folder.
    BindResult bind(const QList<ListedRow>& rows, const QString& folder = {})
    {
        return BindExtensions(
            PlanBindings(rows, folder.isEmpty() ? programFolder("Kelbrin") : folder));
    }
    // Counts files only, including hidden ones, at any depth. Empty folders count as zero, so the
    // tests use this to show that nothing was written.
    int filesUnder(const QString& folder) const
    {
        int count = 0;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++count;
        return count;
    }

    QTemporaryDir m_programs;
};

void SetmoorWriterTest::init()
{
    // The run's own folders; each case starts from none of the files written before.
    QVERIFY(!dataHome().isEmpty() && dataHome() != QDir::homePath() + "/.local/share");
    for (const QString& folder : {dataHome(), configHome()}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

void SetmoorWriterTest::acceptedRowsAnswerThroughTheDesktop_data()
{
    QTest::addColumn<bool>("withText");
    QTest::addColumn<QString>("folder");
    QTest::newRow("rows chosen at start") << false << "Kelbrin";
    QTest::newRow("and txt, from a folder with a space") << true << "Kelbrin Studio";
}

void SetmoorWriterTest::acceptedRowsAnswerThroughTheDesktop()
{
    QFETCH(bool, withText);
    QFETCH(QString, folder);
    // The second data row uses a folder name with a space, which tests how Exec quotes the path.
    const QString programs = programFolder(folder);
    QVERIFY(!programs.isEmpty());
    // Selects the preselected rows, plus txt in the second data row.
    const BindResult result =
        bind(Rows([&](const FileTypeRow& row) {
                 return Preselected(row) || (withText && row.extension == QLatin1String("txt"));
             }),
             programs);
    QCOMPARE(result.errors, QStringList());
    // Binding the preselected rows gives 26 entries, and adding txt gives 27.
    QCOMPARE(result.bound.size(), withText ? 27 : 26);

    QCOMPARE(DefaultFor("image/jpeg"), QStringLiteral("kelbrin-pixmoor.desktop"));
    QCOMPARE(DefaultFor("image/png"), QStringLiteral("kelbrin-pixmoor.desktop"));
    QCOMPARE(DefaultFor("text/plain") == QLatin1String("kelbrin-inkmoor.desktop"), withText);
    // No preselected row makes Tunmoor's entry the default for audio/mpeg.
    QVERIFY(DefaultFor("audio/mpeg") != QLatin1String("kelbrin-tunmoor.desktop"));

    // Each bound extension is read by the desktop as the type it was bound through: the
    // database's own where it has one (ief is image/ief there), ours where it has none.
    QTemporaryDir files;
    for (const auto& [name, type] :
         {std::pair{"a.ief", "image/ief"}, std::pair{"a.pic", "image/x-kelbrin-pic"},
          std::pair{"a.edb", "application/x-kelbrin-edb"},
          std::pair{"a.jif", "image/x-kelbrin-jif"}}) {
        const QString path = files.filePath(QString::fromLatin1(name));
        Write(path, "x");
        // xdg-mime must resolve each sample file's extension to the listed type. That type's
        // default must then be Pixmoor's entry.
        QCOMPARE(Run("xdg-mime", {"query", "filetype", path}), QString::fromLatin1(type));
        QCOMPARE(DefaultFor(QString::fromLatin1(type)), QStringLiteral("kelbrin-pixmoor.desktop"));
    }
    // The bound record for ief must carry the database's own type, not a type made up by the
    // writer.
    const auto ief = std::find_if(result.bound.begin(), result.bound.end(), [](const auto& b) {
        return b.extension == QLatin1String("ief");
    });
    QVERIFY(ief != result.bound.end());
    QCOMPARE(ief->mimeType, QStringLiteral("image/ief"));

    // Every entry is valid and opens the program from its full path.
    const QDir applications(dataHome() + "/applications");
    const QStringList entries = applications.entryList({"*.desktop"});
    const QStringList expected =
        withText ? QStringList{"kelbrin-inkmoor.desktop", "kelbrin-pixmoor.desktop"}
                 : QStringList{"kelbrin-pixmoor.desktop"};
    // entryList returns names in sorted order. So inkmoor's entry is listed first, and it appears
    // only when txt was bound.
    QCOMPARE(entries, expected);
    for (const QString& entry : entries) {
        int code = -1;
        const QString said = Run("desktop-file-validate", {applications.filePath(entry)}, &code);
        // The validator must exit with code 0 and print nothing, so even warnings fail the case.
        QVERIFY2(code == 0 && said.isEmpty(), qPrintable(entry + ": " + said));
    }
    const QString pixmoor = Read(applications.filePath("kelbrin-pixmoor.desktop"));
    // With a space in the folder only the program path is quoted. For "Kelbrin Studio" this gives
    // Exec="<folder>/pixmoor" %f.
    const QString exec =
        folder.contains(' ') ? '"' + programs + "/pixmoor\" %f" : programs + "/pixmoor %f";
    QVERIFY2(pixmoor.contains("\nExec=" + exec + '\n'), qPrintable(pixmoor));

    // Type icons: an image row's own icon, the image icon, the program's icon for a list
    // type; none for a text row without one.
    const QString icons = Read(dataHome() + "/mime/icons");
    for (const char* line : {"image/jpeg:kelbrin-image-jpeg", "image/png:kelbrin-image-png",
                             "application/x-kelbrin-edb:kelbrin-application-x-kelbrin-edb"})
        QVERIFY2(icons.contains(QLatin1String(line)), line);
    QVERIFY(!icons.contains(QLatin1String("text/plain")));
    const QString mimeIcons = dataHome() + "/icons/hicolor/48x48/mimetypes/";
    const QImage jpeg(mimeIcons + "kelbrin-image-jpeg.png");
    QCOMPARE(jpeg.size(), QSize(48, 48));
    // The 48-pixel MIME icon must match jpg.ico pixel for pixel once both images are in the same
    // format.
    QCOMPARE(jpeg,
             QImage(programs + "/Applaction Data/Icons/jpg.ico").convertToFormat(jpeg.format()));
    QVERIFY(QFile::exists(dataHome() + "/icons/hicolor/64x64/apps/kelbrin-pixmoor.png"));
}

void SetmoorWriterTest::otherProgramsEntriesAreKept()
{
    // The list already holds other programs' defaults and added associations. Among them is
    // image/png, which is about to be bound.
    const QByteArray before = "[Default Applications]\n"
                              "text/html=firefox.desktop\n"
                              "image/png=gimp.desktop\n"
                              "\n"
                              "[Added Associations]\n"
                              "image/png=gimp.desktop;eog.desktop;\n"
                              "application/pdf=evince.desktop;\n";
    Write(mimeApps(), before);
    // The other programs' entries exist, as xdg-mime only names installed ones.
    for (const char* other : {"firefox", "gimp", "eog"})
        Write(dataHome() + "/applications/" + other + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + QByteArray(other) + "\nExec=true %f\n");
    // Binds png and mp3 only.
    const BindResult result = bind(Rows([](const FileTypeRow& row) {
        return row.extension == QLatin1String("png") || row.extension == QLatin1String("mp3");
    }));
    QCOMPARE(result.errors, QStringList());
    const QString after = Read(mimeApps());
    // Lines for other types stay unchanged. The png added list gets the suite's entry put first,
    // with the earlier entries after it.
    for (const char* kept : {"text/html=firefox.desktop\n", "application/pdf=evince.desktop;\n",
                             "image/png=kelbrin-pixmoor.desktop;gimp.desktop;eog.desktop;\n"})
        QVERIFY2(after.contains(QLatin1String(kept)), kept);
    QCOMPARE(DefaultFor("text/html"), QStringLiteral("firefox.desktop"));
    QCOMPARE(DefaultFor("image/png"), QStringLiteral("kelbrin-pixmoor.desktop"));
    QCOMPARE(DefaultFor("audio/mpeg"), QStringLiteral("kelbrin-tunmoor.desktop"));
    QCOMPARE(result.bound.size(), 2);
    QCOMPARE(result.bound[0].extension, QStringLiteral("png"));
    // The default that binding png replaced is reported as the previous default.
    QCOMPARE(result.bound[0].previousDefault, QStringLiteral("gimp.desktop"));

    // Bound again later: the entry still lists the types bound before.
    bind(Rows([](const FileTypeRow& row) { return row.extension == QLatin1String("gif"); }));
    const QString entry = Read(dataHome() + "/applications/kelbrin-pixmoor.desktop");
    QVERIFY(entry.contains(QLatin1String("MimeType=image/png;image/gif;\n")));
}

void SetmoorWriterTest::nothingSelectedWritesNothing()
{
    // Only Pixmoor-file rows are selected, and those rows map to no program.
    const BindResult result = bind(Rows([](const FileTypeRow& row) {
        return row.typeText == kPixmoorFile; // dot and scp belong to no program
    }));
    QVERIFY(result.errors.isEmpty());
    QVERIFY(result.bound.isEmpty());
    // Neither XDG folder receives a single file.
    QCOMPARE(filesUnder(dataHome()) + filesUnder(configHome()), 0);
}

void SetmoorWriterTest::failuresAreReported_data()
{
    // Each data row sets up one fault, and said is a piece of text that some error must contain.
    QTest::addColumn<bool>("listUnwritable");
    QTest::addColumn<bool>("noTools");
    QTest::addColumn<bool>("noTunmoor");
    QTest::addColumn<QString>("said");
    QTest::newRow("mimeapps.list cannot be written") << true << false << false << "mimeapps.list";
    QTest::newRow("tools missing")
        << false << true << false << "update-mime-database is not installed";
    QTest::newRow("a program missing")
        << false << false << true << "Tunmoor Studio could not be located: ";
}

void SetmoorWriterTest::failuresAreReported()
{
    QFETCH(bool, listUnwritable);
    QFETCH(bool, noTools);
    QFETCH(bool, noTunmoor);
    QFETCH(QString, said);
    // The folder is made with all three programs, and then tunmoor is removed only in its data
    // row.
    const QString programs = programFolder("Without Tunmoor");
    if (noTunmoor)
        QVERIFY(QFile::remove(programs + "/tunmoor"));
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    // Points PATH at an empty folder so that none of the tools can be found.
    if (noTools)
        qputenv("PATH", emptyPath.path().toLocal8Bit());
    // Saved so the config folder's permissions can be given back before the checks below.
    const QFileDevice::Permissions open = QFile::permissions(configHome());
    BindResult result;
    {
        // Nothing can be made in the folder the list goes into.
        std::optional<WithoutPermissionOverride> asUser;
        if (listUnwritable) {
            asUser.emplace();
            // Read and execute are left, but write is removed, so no file can be created in the
            // folder.
            QVERIFY(QFile::setPermissions(configHome(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        result = bind(Rows([](const FileTypeRow& row) {
                          return Preselected(row) || row.extension == QLatin1String("mp3");
                      }),
                      programs);
        // Permissions are given back inside the scope so that later reads and the next init()
        // work.
        QFile::setPermissions(configHome(), open);
    }
    // PATH is restored before any check, because a failing QVERIFY returns at once and would
    // otherwise leave PATH empty.
    qputenv("PATH", path);
    QVERIFY2(std::any_of(result.errors.begin(), result.errors.end(),
                         [&](const QString& e) { return e.contains(said); }),
             qPrintable(result.errors.join('\n')));
    // A failure must keep the closing message from reporting completion.
    QVERIFY(!ClosingMessage(result).contains(QLatin1String("Complete")));
    // The steps after the failing one still ran; a missing program's rows were passed over.
    QVERIFY(QFile::exists(dataHome() + "/applications/kelbrin-pixmoor.desktop"));
    QCOMPARE(QFile::exists(dataHome() + "/applications/kelbrin-tunmoor.desktop"), !noTunmoor);
    // audio/mpeg reaches the list only when Tunmoor exists and the list could be written.
    QCOMPARE(Read(mimeApps()).contains(QLatin1String("audio/mpeg")), !noTunmoor && !listUnwritable);
}

void SetmoorWriterTest::unreadableListStopsTheBinding_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no read permission") << false;
    // In the second data row, a folder with a file inside it stands where the list should be.
    QTest::newRow("a folder in its place") << true;
}

void SetmoorWriterTest::unreadableListStopsTheBinding()
{
    QFETCH(bool, folder);
    const QByteArray before = "[Default Applications]\ntext/html=firefox.desktop\n";
    if (folder) {
        QVERIFY(QDir().mkpath(mimeApps()));
        Write(mimeApps() + "/inside", before);
    } else {
        Write(mimeApps(), before);
    }
    BindResult result;
    {
        WithoutPermissionOverride asUser;
        // The first data row removes every permission from the list.
        if (!folder)
            QVERIFY(QFile::setPermissions(mimeApps(), {}));
        result = bind(Rows(Preselected));
        // Permissions are given back inside the scope so that the list's bytes can be compared
        // below.
        if (!folder)
            QFile::setPermissions(mimeApps(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Said, naming the file; the user's lines would have been lost, so nothing at all is
    // written.
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors[0].contains(mimeApps()), qPrintable(result.errors[0]));
    QVERIFY(result.bound.isEmpty());
    const QString message = ClosingMessage(result);
    QVERIFY2(!message.contains(QLatin1String("Complete")) && message.contains(mimeApps()),
             qPrintable(message));
    // The data folder stays empty. The config folder holds only the one file written before the
    // binding.
    QCOMPARE(filesUnder(dataHome()), 0);
    QCOMPARE(filesUnder(configHome()), 1);
    // In the folder case the folder stays in place, and in both cases the original bytes are
    // unchanged.
    QCOMPARE(QFileInfo(mimeApps()).isDir(), folder);
    QFile list(folder ? mimeApps() + "/inside" : mimeApps());
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), before);
}

void SetmoorWriterTest::otherLinesKeepTheirBytes()
{
    // Latin-1 (not UTF-8) in a comment, another type's default, and the list of the very
    // type that is bound.
    const QByteArray before = "# caf\xe9\n"
                              "[Default Applications]\n"
                              "text/plain=\xe9"
                              "diteur.desktop\n"
                              "image/png=gimp.desktop\n"
                              "\n"
                              "[Added Associations]\n"
                              "image/png=gimp.desktop;\xe9"
                              "diteur.desktop;\n";
    // The list holds bytes that are not valid UTF-8, so any decode and re-encode of the file would
    // change them.
    Write(mimeApps(), before);
    const BindResult result =
        bind(Rows([](const FileTypeRow& row) { return row.extension == QLatin1String("png"); }));
    QCOMPARE(result.errors, QStringList());
    QFile list(mimeApps());
    QVERIFY(list.open(QIODevice::ReadOnly));
    // Only the two png lines change: the default becomes the suite's entry, and the added list
    // gets that entry first. Every other byte, including the Latin-1 ones, is kept exactly.
    QCOMPARE(list.readAll(), QByteArray("# caf\xe9\n"
                                        "[Default Applications]\n"
                                        "text/plain=\xe9"
                                        "diteur.desktop\n"
                                        "image/png=kelbrin-pixmoor.desktop;\n"
                                        "\n"
                                        "[Added Associations]\n"
                                        "image/png=kelbrin-pixmoor.desktop;gimp.desktop;"
                                        "\xe9"
                                        "diteur.desktop;\n"));
}

QTEST_MAIN(SetmoorWriterTest)
#include "setmoor_writer_test.moc"
