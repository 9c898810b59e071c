// The real pixmoor and tunmoor started over settings files damaged in many ways. Each starts,
// answers and ends as usual on its defaults. A file that cannot be settings (prose, a cut
// section, a sparse 2 GB file) is kept byte for byte and the refused save is said once; one
// that reads as settings with wild values is used where it can be and written anew. The
// neighbouring program's settings are never touched.

#include "suite/settings_store.h"
#include "traced_program.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <memory>
#include <optional>
#include <tuple>

namespace {

using traced::handledCount;
using traced::start;
using traced::traceFile;

// Starts the program, waits until it has handled its own command line, relays "exit" and
// returns what it wrote to standard error; nothing when a step fails.
std::optional<QByteArray> startAndExit(const QString& name, const QString& traceName)
{
    auto first = start(name, {});
    // Each step says where it stopped, with what the program said.
    const auto stopped = [&first](const char* step) {
        qWarning("%s; the program said:\n%s", step, first->readAllStandardError().constData());
        return std::nullopt;
    };
    if (!QTest::qWaitFor([&] { return handledCount(traceName) == 1; }, 60000))
        return stopped("its own start was not handled");
    auto later = start(name, {QStringLiteral("%cmd%exit%cmd%")});
    if (!later->waitForFinished(60000) || later->exitCode() != 0)
        return stopped("the later start relaying exit did not end well");
    if (!first->waitForFinished(60000) || first->exitStatus() != QProcess::NormalExit ||
        first->exitCode() != 0)
        return stopped("the program did not end well after exit");
    return first->readAllStandardError();
}

// The size and a digest of the first megabyte and the last: enough to tell a 2 GB file apart
// from one rewritten, without reading it all.
QByteArray fingerprint(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(file.read(1 << 20));
    if (file.size() > (2 << 20) && file.seek(file.size() - (1 << 20)))
        hash.addData(file.read(1 << 20));
    return QByteArray::number(file.size()) + ':' + hash.result().toHex();
}

// How the settings file is left for the program: its content, or a size for a sparse file.
struct Damage {
    QByteArray content;
    qint64 sparseSize = 0;
};

} // namespace

Q_DECLARE_METATYPE(Damage)

class DamagedSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QFile::remove(traceFile());
        QDir(ks::SettingsFolder()).removeRecursively();
    }

    void eachProgramStartsOnDefaultsAndLosesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("traceName");
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("savesOnExit");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("kept"); // unusable: left byte for byte, saves refused

        const Damage prose{"Dear diary,\nthe settings were saved over with this letter.\n"
                           "It has no sections and no keys.\n"};
        const Damage cutSection{"[SettingsColor]\nSkinDesign=3\n[SettingsWindows]\nsMainLeft=15\n"
                                "[SettingsWin"};
        const Damage sparse{{}, qint64(2) << 30};
        const Damage empty{};
        const Damage wild{"[SettingsColor]\nSkinDesign=\xff\xfe\xc3\n[SettingsWindows]\n"
                          "sMainLeft=1e308\nsMainTop=-99999999999999\nsMainWidth=nan\n"
                          "sMainHeight=\xed\xa0\x80\n[General]\n\xc3\x28=\xf0\x28\x8c\x28\n"};
        for (const auto& [name, traceName, application, savesOnExit] :
             {std::tuple{"pixmoor", "pixmoor", "Pixmoor", false},
              std::tuple{"tunmoor", "Tunmoor", "Tunmoor", true}}) {
            QTest::addRow("%s, prose", name)
                << name << traceName << application << savesOnExit << prose << true;
            QTest::addRow("%s, cut in a section name", name)
                << name << traceName << application << savesOnExit << cutSection << true;
            QTest::addRow("%s, sparse 2 GB", name)
                << name << traceName << application << savesOnExit << sparse << true;
            QTest::addRow("%s, empty", name)
                << name << traceName << application << savesOnExit << empty << false;
            QTest::addRow("%s, invalid UTF-8 and wild values", name)
                << name << traceName << application << savesOnExit << wild << false;
        }
    }
    void eachProgramStartsOnDefaultsAndLosesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, traceName);
        QFETCH(QString, application);
        QFETCH(bool, savesOnExit);
        QFETCH(Damage, damage);
        QFETCH(bool, kept);
        const QString path = ks::SettingsFilePath(application);
        QVERIFY(QDir().mkpath(ks::SettingsFolder()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(damage.content), damage.content.size());
            if (damage.sparseSize > 0)
                QVERIFY(file.resize(damage.sparseSize));
        }
        const QByteArray before = fingerprint(path);
        // Another program's settings beside it.
        const QString neighbour = ks::SettingsFilePath(QStringLiteral("Inkmoor"));
        const QByteArray neighbourText = "[SettingsColor]\nSkinDesign=4\n";
        {
            QFile file(neighbour);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(neighbourText);
        }

        const std::optional<QByteArray> ran = startAndExit(name, traceName);
        QVERIFY2(ran, "the program did not get through its start-up and a relayed exit");
        const QByteArray errors = *ran;
        const qsizetype refusals = errors.count("Settings cannot be saved: " + path.toUtf8());
        if (kept) {
            QCOMPARE(fingerprint(path), before);
            QVERIFY2(refusals == (savesOnExit ? 1 : 0), errors.constData());
        } else {
            QVERIFY2(refusals == 0, errors.constData());
            if (savesOnExit) {
                // Its window place went into the file, as a sane number.
                const int left = ks::SettingsGetInt(application, QStringLiteral("SettingsWindows"),
                                                    QStringLiteral("sMainLeft"), -1);
                QVERIFY2(left >= 0 && left < 1000000, qPrintable(QString::number(left)));
            }
        }
        QFile other(neighbour);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), neighbourText);
    }
};

QTEST_GUILESS_MAIN(DamagedSettingsTest)
#include "damaged_settings_test.moc"
