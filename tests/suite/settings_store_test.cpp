/*
 * Tests the per-application INI settings store: SettingsGet and its Int and Bool forms read with
 * defaults, SettingsSave writes, SettingsDeleteApplication removes an application's file, and
 * ToWholeNumber and ToTruthValue convert stored text. All tests share the folder from
 * SettingsFolder, which cleanup deletes after each one together with the save reporter, so nothing
 * carries over. Failures are reported through the callback set by SetSettingsSaveReporter as
 * queued calls, so tests drain the queue with runQueuedCalls before counting reports. Behaviour
 * across processes is driven by a separate writer program started with QProcess.
 */
#include "suite/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace ks;

namespace {

// Helper program that saves keys from another process; its folder comes from the environment and
// is empty if unset.
QString writerPath()
{
    return qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/settings_writer");
}

// Writes bytes exactly where the store expects the file, bypassing the store so tests can plant
// case variants, damage or bulk; a failing QVERIFY here returns only from this helper.
void writeRawFile(const QString& application, const QByteArray& content)
{
    QDir().mkpath(SettingsFolder());
    QFile file(SettingsFilePath(application));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Something that is not a regular file, where the store keeps a file or a lock.
bool makeSpecial(const QString& path, const QString& kind)
{
    // Clears a regular file left at the path; QFile::remove does not remove a folder.
    QFile::remove(path);
    // Any kind other than fifo makes a folder.
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    return QDir().mkpath(path);
}

// Shows the store did not replace the entry with a regular file: a FIFO must still exist as
// neither file nor folder.
bool stillSpecial(const QString& path, const QString& kind)
{
    const QFileInfo info(path);
    return kind == QLatin1String("fifo") ? info.exists() && !info.isFile() && !info.isDir()
                                         : info.isDir();
}

// Runs work on another thread. Work stuck opening the FIFO at path is freed by opening its other
// end, so that a store that waits on one fails here instead of hanging the whole test.
template <typename Work> bool finishesWithoutHanging(const QString& fifo, Work work)
{
    // A real thread, so a store stuck in an open does not stop this one.
    auto done = std::async(std::launch::async, work);
    // Far more than a save needs on a loaded machine, and less than QLockFile's 30 s stale age.
    if (done.wait_for(std::chrono::seconds(15)) == std::future_status::ready)
        return true;
    const QByteArray name = QFile::encodeName(fifo);
    // Each round opens both ends non-blocking; a write-only open without a reader simply fails and
    // is retried next round, so this thread never blocks.
    for (int tries = 0; done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready;
         ++tries) {
        // 2400 rounds of at least 50 ms is about two minutes; the process is stopped then, since
        // returning would destroy the future, and its destructor would wait for the stuck thread.
        if (tries > 2400)
            qFatal("still waiting on %s", name.constData());
        for (const int mode : {O_WRONLY, O_RDONLY}) {
            const int fd = ::open(name.constData(), mode | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Work that finished only with help counts as hanging.
    return false;
}

// Replaces text of the same length inside the file, then puts its modification time back:
// size, time and inode all stay as they were.
bool editKeepingStamp(const QString& path, const QByteArray& from, const QByteArray& to)
{
    // Texts of different length would shift the rest and change the size, so they are refused.
    QFile file(path);
    if (from.size() != to.size() || !file.open(QIODevice::ReadWrite))
        return false;
    struct stat before {};
    // readAll leaves the position at the end; seek(at) returns to the match, and the stat is taken
    // before the write so the old times can be restored.
    const qsizetype at = file.readAll().indexOf(from);
    if (at < 0 || ::fstat(file.handle(), &before) != 0 || !file.seek(at) ||
        file.write(to) != to.size() || !file.flush())
        return false;
    // futimens takes access then modification time; flush has already handed the bytes over, so no
    // later write moves mtime. Editing "SkinDesign=3" to "=4" keeps 12 bytes, the size and the
    // stamp.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return ::futimens(file.handle(), times) == 0;
}

// Queued reports run in order: once this marker has run, every report queued before it has too.
void runQueuedCalls()
{
    bool reached = false;
    // Posted to the application object; QTRY_VERIFY_WITH_TIMEOUT processes events while it waits,
    // which is what lets this marker run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(reached, 30000);
}

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, so each starts with no settings folder
    // and no reporter.
    void cleanup()
    {
        SetSettingsSaveReporter({});
        // Also whatever a failed test left standing in the way (FIFOs, folders, locks).
        QVERIFY(QDir(SettingsFolder()).removeRecursively());
    }

    // Nothing saved: defaults come back as text, 6 as "6" and true as "True", a missing key
    // without default gives an empty string, and reading creates no file.
    void freshAccountYieldsDefaults()
    {
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                             QStringLiteral("SkinDesign"), 6),
                 QStringLiteral("6"));
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("Settings"),
                             QStringLiteral("StayWithAI"), true),
                 QStringLiteral("True"));
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("Settings"),
                             QStringLiteral("Nothing")),
                 QString());
        QVERIFY(!QFile::exists(SettingsFilePath(QStringLiteral("Pixmoor"))));
    }

    // The value has spaces and a comma and must come back unchanged; the file lies under
    // XDG_CONFIG_HOME, named by the lower-cased application plus .ini.
    void saveCreatesTheBranchAndReadsBack()
    {
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("SettingsPath"),
                             QStringLiteral("pExplorer"),
                             QStringLiteral("/home/me/My Pics, 2024")));
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("SettingsPath"),
                             QStringLiteral("pExplorer")),
                 QStringLiteral("/home/me/My Pics, 2024"));
        QCOMPARE(SettingsFilePath(QStringLiteral("Pixmoor")),
                 qEnvironmentVariable("XDG_CONFIG_HOME") +
                     QStringLiteral("/kelbrin-studio/pixmoor.ini"));
    }

    // The file is planted in a case unlike every name used later: reads match whatever the case,
    // and a save keeps the spelling already on disk.
    void namesIgnoreLetterCaseWhateverTheFileHolds()
    {
        writeRawFile(QStringLiteral("Pixmoor"), "[settingscolor]\nSKINDESIGN=3\n");
        QCOMPARE(SettingsGetInt(QStringLiteral("PIXMOOR"), QStringLiteral("SettingsColor"),
                                QStringLiteral("SkinDesign"), 6),
                 3);
        // Saving under another case replaces the stored key instead of adding a twin.
        QVERIFY(SettingsSave(QStringLiteral("pixmoor"), QStringLiteral("SETTINGSCOLOR"),
                             QStringLiteral("skindesign"), 9));
        QSettings raw(SettingsFilePath(QStringLiteral("Pixmoor")), QSettings::IniFormat);
        QCOMPARE(raw.childGroups(), QStringList{QStringLiteral("settingscolor")});
        raw.beginGroup(QStringLiteral("settingscolor"));
        QCOMPARE(raw.childKeys(), QStringList{QStringLiteral("SKINDESIGN")});
        QCOMPARE(raw.value(QStringLiteral("SKINDESIGN")).toString(), QStringLiteral("9"));
    }

    // Rows show the rules: fractions round to even with point or comma (1234.5 gives 1234, 1235,5
    // gives 1236), padding is ignored, any number but zero is true, True and False match in any
    // case, and 99999999999 is too large for a number yet still true.
    void conversions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asNumber"); // -99 = does not convert
        QTest::addColumn<int>("asTruth");  // -1 = does not convert, else 0/1
        QTest::newRow("12") << "12" << 12 << 1;
        QTest::newRow("negative") << "-7" << -7 << 1;
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("minus one") << "-1" << -1 << 1;
        QTest::newRow("True") << "True" << -99 << 1;
        QTest::newRow("tRUE") << "tRUE" << -99 << 1;
        QTest::newRow("False") << "False" << -99 << 0;
        QTest::newRow("FALSE") << "FALSE" << -99 << 0;
        QTest::newRow("abc") << "abc" << -99 << -1;
        QTest::newRow("empty") << "" << -99 << -1;
        QTest::newRow("twips fraction") << "1234.5" << 1234 << 1;
        QTest::newRow("comma fraction") << "1235,5" << 1236 << 1;
        QTest::newRow("padded") << " 42 " << 42 << 1;
        QTest::newRow("too large") << "99999999999" << -99 << 1;
    }
    // Presence is compared first, the value only when there is one.
    void conversions()
    {
        QFETCH(QString, stored);
        QFETCH(int, asNumber);
        QFETCH(int, asTruth);
        const auto number = ToWholeNumber(stored);
        QCOMPARE(number.has_value(), asNumber != -99);
        if (number)
            QCOMPARE(*number, asNumber);
        const auto truth = ToTruthValue(stored);
        QCOMPARE(truth.has_value(), asTruth != -1);
        if (truth)
            QCOMPARE(int(*truth), asTruth);
    }

    // Saved text that does not convert yields the caller's default from the typed getters, and a
    // later numeric save reads normally.
    void storedTextThatDoesNotConvertCountsAsAbsent()
    {
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                             QStringLiteral("SkinDesign"), QStringLiteral("abc")));
        QCOMPARE(SettingsGetInt(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                                QStringLiteral("SkinDesign"), 6),
                 6);
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("Settings"),
                             QStringLiteral("StayWithAI"), QStringLiteral("maybe")));
        QCOMPARE(SettingsGetBool(QStringLiteral("Pixmoor"), QStringLiteral("Settings"),
                                 QStringLiteral("StayWithAI"), true),
                 true);
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                             QStringLiteral("SkinDesign"), 12));
        QCOMPARE(SettingsGetInt(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                                QStringLiteral("SkinDesign"), 6),
                 12);
    }

    // Deletion matches the name in any case, returns true only when something was removed, and the
    // application can be saved again afterwards.
    void deleteApplicationRemovesEverythingOnce()
    {
        QVERIFY(
            SettingsSave(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 1));
        QVERIFY(
            SettingsSave(QStringLiteral("Tunmoor"), QStringLiteral("B"), QStringLiteral("k"), 2));
        QVERIFY(SettingsDeleteApplication(QStringLiteral("tunmoor")));
        QCOMPARE(
            SettingsGet(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 7),
            QStringLiteral("7"));
        QVERIFY(!SettingsDeleteApplication(QStringLiteral("Tunmoor")));
        // The branch can be made again afterwards.
        QVERIFY(
            SettingsSave(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 3));
        QCOMPARE(
            SettingsGetInt(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 0),
            3);
    }

    // XDG_CONFIG_HOME pointed at a regular file means the folder beneath it cannot be created.
    void unreachableFolderFailsCleanly()
    {
        // A settings folder that cannot be made (a file stands in its way) is a failed save.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const QString blocker = QDir::tempPath() + QStringLiteral("/config-is-a-file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        const bool result =
            SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("k"), 1);
        // Restored before the check, so a failing QVERIFY leaves the environment as found for
        // later tests.
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(!result);
    }

    // After one good save the folder is made read and search only, so no new file can be created
    // there; the refused save must leave the earlier value readable.
    void unwritableFolderFailsWithoutLosingSettings()
    {
        if (geteuid() == 0)
            QSKIP("root writes through folder permissions");
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("kept"),
                             1));
        QFile::setPermissions(SettingsFolder(), QFile::ReadOwner | QFile::ExeOwner);
        const bool saved =
            SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("new"), 2);
        // Write permission comes back before any check can return early, so cleanup can remove the
        // folder.
        QFile::setPermissions(SettingsFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!saved);
        QCOMPARE(SettingsGetInt(QStringLiteral("Pixmoor"), QStringLiteral("S"),
                                QStringLiteral("kept"), 0),
                 1);
    }

    // A FIFO or folder at the settings path makes reads give the default; at either lock path,
    // reads still find the stored value but saves fail.
    void onlyRegularFilesAreReadOrReplaced_data()
    {
        QTest::addColumn<QString>("suffix"); // appended to the settings file's path
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expectedRead");
        QTest::newRow("settings file is a FIFO") << ""
                                                 << "fifo"
                                                 << "default";
        QTest::newRow("settings file is a folder") << ""
                                                   << "folder"
                                                   << "default";
        QTest::newRow("save lock is a FIFO") << ".save-lock"
                                             << "fifo"
                                             << "stored";
        QTest::newRow("save lock is a folder") << ".save-lock"
                                               << "folder"
                                               << "stored";
        QTest::newRow("QSettings lock is a FIFO") << ".lock"
                                                  << "fifo"
                                                  << "stored";
    }
    void onlyRegularFilesAreReadOrReplaced()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(QString, expectedRead);
        const QString app = QStringLiteral("Pixmoor");
        QVERIFY(
            SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("stored")));
        // An empty suffix targets the settings file itself.
        const QString special = SettingsFilePath(app) + suffix;
        QVERIFY(makeSpecial(special, kind));
        QStringList reports;
        SetSettingsSaveReporter([&](const QString& message) { reports << message; });

        QString read;
        // A FIFO at the settings path could block a plain open until a writer appears, hence the
        // guarded thread.
        QVERIFY(finishesWithoutHanging(special, [&] {
            read = SettingsGet(app, QStringLiteral("S"), QStringLiteral("k"), "default");
        }));
        QCOMPARE(read, expectedRead);
        // Two saves, so the single report below shows repeated failures are reported once.
        bool saved[2] = {true, true};
        QVERIFY(finishesWithoutHanging(special, [&] {
            for (bool& result : saved)
                result = SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 2);
        }));
        QVERIFY(!saved[0]);
        QVERIFY(!saved[1]);
        QVERIFY(stillSpecial(special, kind));

        // Said once, naming what stands in the way.
        runQueuedCalls();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).contains(special + QStringLiteral(" is not a regular file")),
                 qPrintable(reports.at(0)));
    }

    // Repeated failures report once; after a save succeeds, the next failure reports again, here
    // with a different cause.
    void aFailingSaveIsSaidAgainOnlyAfterOneWorked()
    {
        const QString app = QStringLiteral("Tunmoor");
        const QString path = SettingsFilePath(app);
        QStringList reports;
        SetSettingsSaveReporter([&](const QString& message) { reports << message; });
        QVERIFY(makeSpecial(path, QStringLiteral("folder")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), i));
        runQueuedCalls();
        QCOMPARE(reports.size(), 1);

        // Removing the folder in the way lets the next save succeed, which resets reporting.
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 7));
        QVERIFY(makeSpecial(SettingsFilePath(app) + QStringLiteral(".save-lock"),
                            QStringLiteral("folder")));
        QVERIFY(!SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 8));
        runQueuedCalls();
        QCOMPARE(reports.size(), 2);
        // The failed save left 7 in place.
        QCOMPARE(SettingsGetInt(app, QStringLiteral("S"), QStringLiteral("k"), 0), 7);
    }

    // The file is made write-only so it cannot be read; the save must fail with a report instead
    // of rewriting the file without what it held.
    void anUnreadableFileIsReportedNotSilentlyLost()
    {
        if (geteuid() == 0)
            QSKIP("root reads through file permissions");
        const QString app = QStringLiteral("Pixmoor");
        QVERIFY(SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 1));
        QStringList reports;
        SetSettingsSaveReporter([&](const QString& message) { reports << message; });
        QFile::setPermissions(SettingsFilePath(app), QFile::WriteOwner);
        const bool saved = SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 2);
        // Read permission restored before the checks, so the file can be inspected and cleanup can
        // proceed.
        QFile::setPermissions(SettingsFilePath(app), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!saved);
        runQueuedCalls();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).contains(SettingsFilePath(app) + QStringLiteral(" cannot be read")),
                 qPrintable(reports.at(0)));
        // The file keeps what it held (QSettings still shows the new value within this process).
        QFile file(SettingsFilePath(app));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("k=1"));
    }

    void locksLeftByAKilledWriterDoNotHoldUpTheNextSave_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("content");
        // A writer killed while making its lock leaves it empty or half written.
        QTest::newRow("empty save lock") << ".save-lock" << QByteArray();
        QTest::newRow("garbled save lock") << ".save-lock" << QByteArray("12\x01\xff");
        QTest::newRow("empty QSettings lock") << ".lock" << QByteArray();
        QTest::newRow("garbled QSettings lock") << ".lock" << QByteArray("\xfe\xfe");
    }
    // A leftover lock with empty or garbled content must not block: the save succeeds, the value
    // is written, and the lock file is gone afterwards.
    void locksLeftByAKilledWriterDoNotHoldUpTheNextSave()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, content);
        const QString app = QStringLiteral("Pixmoor");
        QVERIFY(SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 1));
        QFile lock(SettingsFilePath(app) + suffix);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        bool saved = false;
        QVERIFY(finishesWithoutHanging(lock.fileName(), [&] {
            saved = SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 2);
        }));
        QVERIFY(saved);
        QCOMPARE(SettingsGetInt(app, QStringLiteral("S"), QStringLiteral("k"), 0), 2);
        QVERIFY(!lock.exists());
    }

    // A slash in a group name would nest groups, and ".." in an application name would place the
    // file outside the settings folder; both saves are refused and no file appears there.
    void namesThatWouldNestAreRefused()
    {
        QVERIFY(!SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("a/b"), QStringLiteral("k"),
                              1));
        QVERIFY(
            !SettingsSave(QStringLiteral("../evil"), QStringLiteral("S"), QStringLiteral("k"), 1));
        QVERIFY(!QFile::exists(SettingsFolder() + QStringLiteral("/../evil.ini")));
    }

    void aLargeFileIsParsedOnceYetAnotherProgramsSaveIsSeen()
    {
        // Below the size limit, but slow to parse again on every read.
        QByteArray content = "[SettingsColor]\nSkinDesign=3\n[Bulk]\n";
        // Each line is about 70 bytes, so the loop writes roughly 45,000 keys to pass 3 MiB.
        for (int i = 0; content.size() < 3 * 1024 * 1024; ++i)
            content += "key" + QByteArray::number(i) + '=' + QByteArray(60, 'x') + '\n';
        writeRawFile(QStringLiteral("Pixmoor"), content);
        const auto skin = [] {
            return SettingsGetInt(QStringLiteral("Pixmoor"), QStringLiteral("SettingsColor"),
                                  QStringLiteral("SkinDesign"), 6);
        };
        QCOMPARE(skin(), 3);

        // Edited with size, time and inode kept: later reads come from the copy parsed first.
        const QString path = SettingsFilePath(QStringLiteral("Pixmoor"));
        QVERIFY(editKeepingStamp(path, "SkinDesign=3", "SkinDesign=4"));
        // Still 3: nothing the store compares changed, so it answered from its parsed copy.
        QCOMPARE(skin(), 3);
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("bulk"),
                             QStringLiteral("KEY1000")),
                 QString(60, QLatin1Char('x')));

        // Another program's save makes a new file, and the store reads that.
        QProcess writer;
        // Application, key prefix and count; reading other1 back as "1" shows keys are the prefix
        // plus an index, valued with that index.
        writer.start(writerPath(),
                     {QStringLiteral("Pixmoor"), QStringLiteral("other"), QStringLiteral("2")});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);
        // 4 now: the writer rewrote the file, keeping the edit made behind the store's back, and
        // the store read the new file.
        QCOMPARE(skin(), 4);
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("Section"),
                             QStringLiteral("other1")),
                 QStringLiteral("1"));
    }

    // Each row changes one of size, modification time or file identity and keeps the others, so
    // the store must notice each.
    void everyChangeOnDiskIsSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("edited in place, same size, later time") << "in place";
        QTest::newRow("replaced, same size and time") << "replaced";
        QTest::newRow("grown, same time") << "grown";
    }
    void everyChangeOnDiskIsSeen()
    {
        QFETCH(QString, change);
        const QString app = QStringLiteral("Tunmoor");
        const QString path = SettingsFilePath(app);
        writeRawFile(app, "[S]\nk=1\n");
        QCOMPARE(SettingsGet(app, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        // The old times are reused; only the in-place row moves mtime one second later.
        timespec times[2] = {before.st_atim, before.st_mtim};
        const QString written =
            change == QLatin1String("replaced") ? path + QStringLiteral(".new") : path;
        QFile file(written);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(change == QLatin1String("grown") ? "[S]\nk=2\nj=3\n" : "[S]\nk=2\n");
        QVERIFY(file.flush());
        if (change == QLatin1String("in place"))
            times[1].tv_sec += 1;
        // Set through the handle after the flush, so closing does not move mtime again.
        QCOMPARE(::futimens(file.handle(), times), 0);
        file.close();
        // rename puts a new file at the path whose size and times match the old one.
        if (change == QLatin1String("replaced"))
            QCOMPARE(::rename(QFile::encodeName(written).constData(),
                              QFile::encodeName(path).constData()),
                     0);
        QCOMPARE(SettingsGet(app, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("2"));
    }

    void aDamagedFileGivesDefaultsAndIsNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QByteArray large = "[SettingsColor]\nSkinDesign=3\n[Bulk]\n";
        // Loops until the size passes 4 MiB, so the file is just over the limit.
        for (int i = 0; large.size() <= 4 * 1024 * 1024; ++i)
            large += "key" + QByteArray::number(i) + '=' + QByteArray(60, 'x') + '\n';
        QByteArray binary = "[SettingsColor]\nSkinDesign=3\n";
        // i * 7 cut to a char cycles through all 256 byte values, zero and control bytes included.
        for (int i = 0; i < 4096; ++i)
            binary += char(i * 7);
        QTest::newRow("over 4 MB") << large << " is larger than 4 MB";
        QTest::newRow("binary") << binary << " cannot be read as settings";
        QTest::newRow("unclosed section")
            << QByteArray("[SettingsColor\nSkinDesign=3\n[Other]\nk=1\n")
            << " cannot be read as settings";
        // QSettings finds this one only once the section's keys are asked for.
        QTest::newRow("line without a value")
            << QByteArray("[SettingsColor]\nSkinDesign=3\n[Other]\nk=1\nno value here\n")
            << " cannot be read as settings";
    }
    void aDamagedFileGivesDefaultsAndIsNeverWritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        const QString app = QStringLiteral("Pixmoor");
        // A file that saves fine first: earlier failures there have been said and are over.
        QVERIFY(SettingsSave(app, QStringLiteral("S"), QStringLiteral("k"), 1));
        writeRawFile(app, content);
        QStringList reports;
        SetSettingsSaveReporter([&](const QString& message) { reports << message; });
        const auto skin = [&] {
            return SettingsGetInt(app, QStringLiteral("SettingsColor"),
                                  QStringLiteral("SkinDesign"), 6);
        };
        QCOMPARE(skin(), 6);
        // Two rounds into two groups: repeated failures stay silent and neither group is written.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!SettingsSave(app, QStringLiteral("SettingsColor"),
                                  QStringLiteral("SkinDesign"), 9));
            QVERIFY(!SettingsSave(app, QStringLiteral("Other"), QStringLiteral("k"), 2));
        }
        QCOMPARE(skin(), 6);
        QFile file(SettingsFilePath(app));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte unchanged: the damaged file was never rewritten.
        QVERIFY(file.readAll() == content);

        // Said once, with the file named.
        runQueuedCalls();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).contains(SettingsFilePath(app) + said), qPrintable(reports.at(0)));
    }

    // Five writer processes each save 40 keys into one group at the same time; every key must be
    // present afterwards, so no rewrite dropped another process's keys.
    void fiveProcessesSavingAtOnceLoseNothing()
    {
        constexpr int kProcesses = 5;
        constexpr int kKeys = 40;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int p = 0; p < kProcesses; ++p) {
            auto writer = std::make_unique<QProcess>();
            writer->start(writerPath(), {QStringLiteral("Stress"), QStringLiteral("p%1_").arg(p),
                                         QString::number(kKeys)});
            writers.push_back(std::move(writer));
        }
        for (auto& writer : writers) {
            QVERIFY(writer->waitForFinished(60000));
            QCOMPARE(writer->exitCode(), 0);
        }
        for (int p = 0; p < kProcesses; ++p) {
            for (int k = 0; k < kKeys; ++k) {
                QCOMPARE(SettingsGet(QStringLiteral("Stress"), QStringLiteral("Section"),
                                     QStringLiteral("p%1_%2").arg(p).arg(k)),
                         QString::number(k));
            }
        }
    }

    // Kills a writer that loops forever at varying moments; the file must never be torn: the
    // sentinel saved first survives and w0 still holds a whole value.
    void killedWriterNeverTearsTheFile()
    {
        QVERIFY(SettingsSave(QStringLiteral("Stress"), QStringLiteral("Keep"),
                             QStringLiteral("sentinel"), QStringLiteral("still here")));
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(writerPath(), {QStringLiteral("Stress"), QStringLiteral("w"),
                                        QStringLiteral("30"), QStringLiteral("--forever")});
            QVERIFY(writer.waitForStarted());
            // At least one full cycle written; the killed writer before it must not hold it up.
            QVERIFY(writer.waitForReadyRead(90000));
            // 0, 7, 14 up to 35 ms extra, so the kill lands at different points of a save cycle.
            QTest::qWait(7 * round);
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            writer.waitForFinished();
            QCOMPARE(SettingsGet(QStringLiteral("Stress"), QStringLiteral("Keep"),
                                 QStringLiteral("sentinel")),
                     QStringLiteral("still here"));
            // w0 is expected to start with "xxxx", which a truncated or empty value would not.
            QVERIFY(SettingsGet(QStringLiteral("Stress"), QStringLiteral("Section"),
                                QStringLiteral("w0"))
                        .startsWith(QStringLiteral("xxxx")));
        }
        // A lock left behind by the killed writer does not block the next save.
        QVERIFY(SettingsSave(QStringLiteral("Stress"), QStringLiteral("Keep"),
                             QStringLiteral("after"), 1));
    }
};

// Creates a QCoreApplication and runs each slot; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "settings_store_test.moc"
