// Saves killed with SIGKILL at random moments: every writer the programs have (each image
// format, a protected picture, Inkmoor's text, the settings store, Setmoor's desktop entry and
// mimeapps.list) leaves its target holding either its old bytes or its new ones, whole, and no
// temporary file where a user would see it; the next save leaves nothing behind at all.
// The kill moments come from a seed printed at the start (KELBRIN_KILL_SEED repeats a run).

#include "platform/image/pic_container.h"
#include "platform/image/saving.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

constexpr int kKills = 100;
constexpr char kPassword[] = "kill-test"; // the victim's

QString VictimPath()
{
    return qEnvironmentVariable("KELBRIN_BIN_DIR") + QStringLiteral("/save_victim");
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A protected file is sealed afresh with a new nonce each time: what is compared is the
// picture inside, which only a whole, untouched file gives back.
// libvips writes the time of the save into a PPM's comment: the rest is compared.
QByteArray Content(const QString& kind, const QByteArray& bytes)
{
    if (kind == QLatin1String("ppm")) {
        QList<QByteArray> lines = bytes.split('\n');
        if (lines.size() > 1 && lines.at(1).startsWith("#vips2ppm"))
            lines.removeAt(1);
        return lines.join('\n');
    }
    if (kind != QLatin1String("ief"))
        return bytes;
    QString error;
    return ks::platform::OpenPic(bytes, QString::fromLatin1(kPassword), &error);
}

} // namespace

class KillDuringSaveTest : public QObject {
    Q_OBJECT
    quint32 m_seed = 0;

    // One target in folders of its own, the victim's XDG folders among them.
    struct Scene {
        QTemporaryDir root;
        QString target;
        QString journal; // for a protected file: the victim's copy of its last whole save
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

        explicit Scene(const QString& kind)
        {
            const QString config = root.filePath(QStringLiteral("config"));
            const QString data = root.filePath(QStringLiteral("data"));
            const QString noTools = root.filePath(QStringLiteral("no-tools"));
            QDir().mkpath(noTools);
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
            if (kind == QLatin1String("ief")) {
                journal = root.filePath(QStringLiteral("journal"));
                environment.insert(QStringLiteral("KELBRIN_VICTIM_JOURNAL"), journal);
            }
            // The desktop's own tools are not what is killed here, and would slow each save.
            environment.insert(QStringLiteral("PATH"), noTools);
            if (kind == QLatin1String("settings"))
                target = config + QStringLiteral("/kelbrin-studio/faultvictim.ini");
            else if (kind == QLatin1String("desktop-entry"))
                target = data + QStringLiteral("/applications/kelbrin-victim.desktop");
            else if (kind == QLatin1String("mimeapps"))
                target = config + QStringLiteral("/mimeapps.list");
            else if (kind == QLatin1String("text"))
                target = root.filePath(QStringLiteral("documents/notes.txt"));
            else
                target = root.filePath(QStringLiteral("pictures/victim.") + kind);
            QDir().mkpath(QFileInfo(target).absolutePath());
        }

        // The victim serves the scene's kind: each command is carried out by a writer of its
        // own, which ends (or is killed) before the next.
        QProcess victim;

        bool startVictim(const QString& kind)
        {
            victim.setProcessEnvironment(environment);
            victim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            victim.start(VictimPath(), {kind, target, QStringLiteral("serve")});
            return victim.waitForStarted(60000);
        }

        // The victim's next line; empty when it ended without one.
        QByteArray nextLine()
        {
            QElapsedTimer waited;
            waited.start();
            while (!victim.canReadLine() && victim.state() == QProcess::Running &&
                   waited.elapsed() < 60000)
                victim.waitForReadyRead(1000);
            return victim.readLine().trimmed();
        }

        bool saveOnce(const QString& variant)
        {
            victim.write(variant.toLatin1() + '\n');
            return nextLine() == "gone 0";
        }

        ~Scene()
        {
            victim.closeWriteChannel();
            if (!victim.waitForFinished(10000))
                victim.kill();
            victim.waitForFinished(10000);
        }

        // What a user would see beside the target: its folder without hidden files. The
        // settings store's lock files and the temporary file QSettings writes through may be
        // left by a kill, in the hidden ~/.config: the next save takes them away.
        QStringList strays(bool withHidden) const
        {
            QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
            if (withHidden)
                filters |= QDir::Hidden;
            QStringList names = QDir(QFileInfo(target).absolutePath()).entryList(filters);
            names.removeAll(QFileInfo(target).fileName());
            if (!withHidden && target.endsWith(QLatin1String(".ini"))) {
                const QRegularExpression settingsOwn(
                    QRegularExpression::escape(QFileInfo(target).fileName()) +
                    QStringLiteral("\\.(lock|save-lock|[A-Za-z0-9]{6})"));
                names.removeIf([&](const QString& name) {
                    return settingsOwn.match(name).hasMatch() &&
                           settingsOwn.match(name).capturedLength() == name.size();
                });
            }
            // Setmoor binds the type through the other program's entry as well.
            names.removeAll(QStringLiteral("kelbrin-victim-a.desktop"));
            names.removeAll(QStringLiteral("kelbrin-victim-b.desktop"));
            return names;
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(VictimPath()).isExecutable(), qPrintable(VictimPath()));
        bool given = false;
        m_seed = qEnvironmentVariableIntValue("KELBRIN_KILL_SEED", &given);
        if (!given)
            m_seed = QRandomGenerator::global()->generate();
        qInfo("kill moments seeded with %u (KELBRIN_KILL_SEED=%u repeats them)", m_seed, m_seed);
    }

    void killedSaveLeavesOldOrNewBytes_data()
    {
        QTest::addColumn<QString>("kind");
        // One extension per writer: BMP stands for the ImageMagick ones (PCX, TGA, DCX) and
        // PPM for the PBM and PGM beside it; JPEG streams into the file as it is encoded.
        for (const char* extension : {"jpg", "png", "bmp", "gif", "tif", "ppm", "webp", "heic",
                                      "avif", "jxl", "pic", "ief"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
        for (const char* kind : {"text", "settings", "desktop-entry", "mimeapps"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void killedSaveLeavesOldOrNewBytes()
    {
        QFETCH(QString, kind);
        if (ks::platform::IsWritableExtension(kind) && !ks::platform::EncoderInstalled(kind))
            QSKIP("no encoder for this format here");
        Scene scene(kind);
        QVERIFY(scene.root.isValid());
        QVERIFY2(scene.startVictim(kind), qPrintable(VictimPath()));

        // Both contents as the victim writes them, each twice to be sure they are always alike
        // (after a first round: mimeapps.list keeps the other program listed once it was).
        QVERIFY(scene.saveOnce(QStringLiteral("a")));
        QVERIFY(scene.saveOnce(QStringLiteral("b")));
        QVERIFY(scene.saveOnce(QStringLiteral("a")));
        const QByteArray a = Content(kind, ReadAll(scene.target));
        QVERIFY(scene.saveOnce(QStringLiteral("b")));
        const QByteArray b = Content(kind, ReadAll(scene.target));
        QVERIFY(scene.saveOnce(QStringLiteral("a")));
        QCOMPARE(Content(kind, ReadAll(scene.target)), a);
        QElapsedTimer timed; // a writer's start and one save
        timed.start();
        QVERIFY(scene.saveOnce(QStringLiteral("b")));
        const qint64 oneSave = qMax(timed.nsecsElapsed() / 1000, qint64(200));
        QCOMPARE(Content(kind, ReadAll(scene.target)), b);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);

        QElapsedTimer took;
        took.start();
        QRandomGenerator random(m_seed ^ qHash(kind));
        for (int kill = 0; kill < kKills; ++kill) {
            scene.victim.write("loop\n");
            const QList<QByteArray> writing = scene.nextLine().split(' ');
            QVERIFY2(writing.size() == 2 && writing.first() == "writing",
                     writing.join(' ').constData());
            // Anywhere within the writer's first save, or just after it.
            const qint64 delay = qint64(random.bounded(quint32(oneSave)));
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            QCOMPARE(::kill(pid_t(writing.at(1).toInt()), SIGKILL), 0);
            QCOMPARE(scene.nextLine(), QByteArray("gone -9"));

            const QString where = QStringLiteral("seed %1, kill %2 after %3 us (one save %4 us)")
                                      .arg(m_seed)
                                      .arg(kill)
                                      .arg(delay)
                                      .arg(oneSave);
            // What the victim wrote last, whole, needs no opening; anything else must open.
            const QByteArray bytes = ReadAll(scene.target);
            const bool whole = !bytes.isEmpty() && bytes == ReadAll(scene.journal);
            const QByteArray now = whole ? QByteArray() : Content(kind, bytes);
            QVERIFY2(whole || now == a || now == b,
                     qPrintable(QStringLiteral("%1 holds neither its old nor its new bytes: %2")
                                    .arg(scene.target, where)));
            const QStringList strays = scene.strays(false);
            QVERIFY2(strays.isEmpty(),
                     qPrintable(QStringLiteral("left beside %1: %2; %3")
                                    .arg(scene.target, strays.join(", "), where)));
        }
        // The next save tidies whatever the killed ones left, hidden or not.
        QVERIFY(scene.saveOnce(QStringLiteral("a")));
        QCOMPARE(Content(kind, ReadAll(scene.target)), a);
        QCOMPARE(scene.strays(true), QStringList());
        qInfo("%d kills in %lld ms", kKills, took.elapsed());
    }
};

int main(int argc, char** argv)
{
    // Each kind is a row of one function: the rows together outlast QtTest's five minutes
    // on a busy machine, and ctest's limit is the one that counts.
    qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    QCoreApplication app(argc, argv);
    KillDuringSaveTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "kill_during_save_test.moc"
