#include "suite/settings_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <csignal>

using namespace ks;

namespace {

QString writerPath()
{
    return qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/settings_writer");
}

void writeRawFile(const QString& application, const QByteArray& content)
{
    QDir().mkpath(SettingsFolder());
    QFile file(SettingsFilePath(application));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        for (const char* app : {"Pixmoor", "Tunmoor", "Stress"})
            SettingsDeleteApplication(QString::fromLatin1(app));
    }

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

    void saveCreatesTheBranchAndReadsBack()
    {
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("SettingsPath"),
                             QStringLiteral("pExplorer"), QStringLiteral("/home/me/My Pics, 2024")));
        QCOMPARE(SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("SettingsPath"),
                             QStringLiteral("pExplorer")),
                 QStringLiteral("/home/me/My Pics, 2024"));
        QCOMPARE(SettingsFilePath(QStringLiteral("Pixmoor")),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kelbrin-studio/pixmoor.ini"));
    }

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

    void deleteApplicationRemovesEverythingOnce()
    {
        QVERIFY(SettingsSave(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 1));
        QVERIFY(SettingsSave(QStringLiteral("Tunmoor"), QStringLiteral("B"), QStringLiteral("k"), 2));
        QVERIFY(SettingsDeleteApplication(QStringLiteral("tunmoor")));
        QCOMPARE(SettingsGet(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 7),
                 QStringLiteral("7"));
        QVERIFY(!SettingsDeleteApplication(QStringLiteral("Tunmoor")));
        // The branch can be made again afterwards.
        QVERIFY(SettingsSave(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 3));
        QCOMPARE(SettingsGetInt(QStringLiteral("Tunmoor"), QStringLiteral("A"), QStringLiteral("k"), 0), 3);
    }

    void unreachableFolderFailsCleanly()
    {
        // A settings folder that cannot be made (a file stands in its way) is a failed save.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const QString blocker = QDir::tempPath() + QStringLiteral("/config-is-a-file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        const bool result = SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("k"), 1);
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(!result);
    }

    void unwritableFolderFailsWithoutLosingSettings()
    {
        if (geteuid() == 0)
            QSKIP("root writes through folder permissions");
        QVERIFY(SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("kept"), 1));
        QFile::setPermissions(SettingsFolder(), QFile::ReadOwner | QFile::ExeOwner);
        const bool saved = SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("new"), 2);
        QFile::setPermissions(SettingsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!saved);
        QCOMPARE(SettingsGetInt(QStringLiteral("Pixmoor"), QStringLiteral("S"), QStringLiteral("kept"), 0), 1);
    }

    void namesThatWouldNestAreRefused()
    {
        QVERIFY(!SettingsSave(QStringLiteral("Pixmoor"), QStringLiteral("a/b"), QStringLiteral("k"), 1));
        QVERIFY(!SettingsSave(QStringLiteral("../evil"), QStringLiteral("S"), QStringLiteral("k"), 1));
        QVERIFY(!QFile::exists(SettingsFolder() + QStringLiteral("/../evil.ini")));
    }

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

    void killedWriterNeverTearsTheFile()
    {
        QVERIFY(SettingsSave(QStringLiteral("Stress"), QStringLiteral("Keep"), QStringLiteral("sentinel"),
                             QStringLiteral("still here")));
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(writerPath(), {QStringLiteral("Stress"), QStringLiteral("w"),
                                        QStringLiteral("30"), QStringLiteral("--forever")});
            QVERIFY(writer.waitForStarted());
            QVERIFY(writer.waitForReadyRead(20000)); // at least one full cycle written
            QTest::qWait(7 * round);
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            writer.waitForFinished();
            QCOMPARE(SettingsGet(QStringLiteral("Stress"), QStringLiteral("Keep"),
                                 QStringLiteral("sentinel")),
                     QStringLiteral("still here"));
            QVERIFY(SettingsGet(QStringLiteral("Stress"), QStringLiteral("Section"),
                                QStringLiteral("w0"))
                        .startsWith(QStringLiteral("xxxx")));
        }
        // A lock left behind by the killed writer does not block the next save.
        QVERIFY(SettingsSave(QStringLiteral("Stress"), QStringLiteral("Keep"), QStringLiteral("after"), 1));
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "settings_store_test.moc"
