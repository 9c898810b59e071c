// Pixmoor's reach to its sibling programs, with the real executables: Tunmoor started and
// relayed to three times per song, the end of a song coming back to a running Pixmoor,
// Inkmoor started with a path, and the shell-out window waiting for a program.

#include "audio_fixtures.h"
#include "pixmoor_stand_in.h"
#include "studio/shell/siblings/frm_shell.h"
#include "studio/shell/siblings/sibling_programs.h"
#include "suite/app_identity.h"
#include "suite/flat_button.h"
#include "suite/program_words.h"
#include "suite/relay_server.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using pixmoor::AudioListPlace;
using pixmoor::frmShell;
using pixmoor::SiblingPrograms;

// Stands in for the desktop's handlers inside this process (Qt's own hook for that).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were asked to be opened, so the last test can compare the whole
    // sequence at once.
    QList<QUrl> urls;
public Q_SLOTS:
    // The slot name must match the "open" passed to QDesktopServices::setUrlHandler below; a slot
    // of another name would never be called.
    void open(const QUrl& url) { urls << url; }
};

// Each test drives the built executables found through KELBRIN_BIN_DIR and reads back what they
// received from the trace file that every started program appends to.
class SiblingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void threeStartsDeliverFileCountAndPlace();
    void openAudioWordOfPixmoorStartsThePlayer();
    void singleFileRepeatsAndSendsNothingBack();
    void wordsWithoutAPlayerLeaveNothingBehind();
    void missingProgramsAreSaid();
    void readmeOpensInInkmoor();
    void shellOutWaitsForTheProgram();
    void overrideReturnsAtOnce();
    void associateFilesHandsOverTheSkin();
    void associateFilesWaitsForSetmoor();
    void documentsAndAddressesGoToTheDesktop();

private:
    // Empty when KELBRIN_BIN_DIR is unset, and then initTestCase fails on the missing tunmoor.
    QString bin() const { return qEnvironmentVariable("KELBRIN_BIN_DIR"); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QStringList tunmoorTrace() const;
    static bool tunmoorRuns();
    // Polls tunmoorRuns until the instance lock is free or ms pass; true only if it became free in
    // time.
    static bool waitTunmoorEnded(int ms);
    QString windowNames(const QString& pattern) const;
    bool writeScript(const QString& path, const QString& body) const;

    // Holds the tone, the trace file and the scripts written by the shell-out tests, and is
    // removed with the test object.
    QTemporaryDir m_dir;
    // Never written to, so a SiblingPrograms built on its path finds none of its programs.
    QTemporaryDir m_empty;
    QString m_trace;
    // Collects what SiblingPrograms and frmShell report through the callback each test hands them;
    // most tests end by requiring it empty.
    QStringList m_messages;
};

void SiblingsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(bin() + QStringLiteral("/tunmoor")));
    // The 2 sets the tone's length; the 4.5 s wait in singleFileRepeatsAndSendsNothingBack is
    // taken as two song lengths of it.
    QVERIFY(tunmoor_test::MakeTone(file("song.mp3"), 2));
    // Set once in this process's environment, so every program started later, directly or through
    // SiblingPrograms, inherits the trace path.
    m_trace = file("trace.txt");
    // Every program started from here appends what it receives.
    qputenv("KELBRIN_TRACE_COMMANDS", m_trace.toUtf8());
}

void SiblingsTest::init()
{
    // Each test reads the trace from its first line, so entries from the test before must go; a
    // missing file reads as an empty trace.
    QFile::remove(m_trace);
    m_messages.clear();
    // A player left from before would take the first start as a relay and shift every expected
    // trace line.
    QVERIFY(!tunmoorRuns());
}

void SiblingsTest::cleanup()
{
    // A failed test must not leave its player to the next one.
    if (tunmoorRuns()) {
        // Starting tunmoor while one runs hands the exit word to the running player; the wait then
        // sees its lock freed.
        QProcess::execute(bin() + QStringLiteral("/tunmoor"), {QStringLiteral("%cmd%exit%cmd%")});
        waitTunmoorEnded(8000);
    }
}

// Keeps only lines of exactly two space-separated parts whose first is "Tunmoor", decoding the
// second from hex as UTF-8; other programs' lines and malformed lines are skipped, and an
// unreadable file gives an empty list.
QStringList SiblingsTest::tunmoorTrace() const
{
    QFile trace(m_trace);
    QStringList texts;
    if (!trace.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "Tunmoor")
            texts << QString::fromUtf8(QByteArray::fromHex(parts[1]));
    }
    return texts;
}

// Judges a running player by its instance lock: if the probe cannot take it, another process holds
// it.
bool SiblingsTest::tunmoorRuns()
{
    ks::InstanceLock probe(ks::app::kTunmoorId);
    if (!probe.tryAcquire())
        return true;
    // Released at once so the probe never blocks the very player it tests for.
    probe.release();
    return false;
}

bool SiblingsTest::waitTunmoorEnded(int ms)
{
    // tunmoorRuns is static, so this lambda needs no capture.
    return QTest::qWaitFor([] { return !tunmoorRuns(); }, ms);
}

// Lists the titles of all windows whose name matches the pattern, one per line; empty when none
// match or xdotool is absent, and bounded by a five-second wait.
QString SiblingsTest::windowNames(const QString& pattern) const
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), pattern,
                   QStringLiteral("getwindowname"), QStringLiteral("%@")});
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput());
}

// Writes a /bin/sh script runnable by its owner only; false if the file cannot be opened or its
// permissions not set, so callers can QVERIFY it.
bool SiblingsTest::writeScript(const QString& path, const QString& body) const
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void SiblingsTest::threeStartsDeliverFileCountAndPlace()
{
    // This process stands in for the running Pixmoor, so the player's word comes back here.
    PixmoorStandIn pixmoor;
    QVERIFY(pixmoor.start());
    QSignalSpy& received = pixmoor.received;

    // Every message the siblings report lands in m_messages, which must stay empty while all
    // programs are found.
    SiblingPrograms siblings(bin(), [this](const QString& text) { m_messages << text; });
    // Tunmoor is not running: the first start becomes the player, the later two relay to it.
    siblings.SendAudioFile(file("song.mp3"), AudioListPlace{true, 3, 1});
    // With AudioListPlace's first field true, three deliveries are expected: the file, then the
    // count 3 and the place 1 from the other two fields. The trace is read again until it has
    // three lines, since the player may append after the starts are done.
    QVERIFY(QTest::qWaitFor([&] { return siblings.audioStartsDone(); }, 15000));
    QVERIFY(QTest::qWaitFor([&] { return tunmoorTrace().size() >= 3; }, 5000));
    // The first start carries the full path between %img% marks, the two relays carry songcount
    // and currentsong; the order must match exactly.
    QCOMPARE(tunmoorTrace(), QStringList({QStringLiteral("%cmd%%img%") + file("song.mp3") +
                                              QStringLiteral("%img%%cmd%"),
                                          QStringLiteral("%cmd%songcount:3%cmd%"),
                                          QStringLiteral("%cmd%currentsong:1%cmd%")}));
    // KELBRIN_VERSION is pasted into the literal, so it must expand to a string literal; the
    // caption names the file without its folder.
    const QString caption = QStringLiteral("Tunmoor Studio - v" KELBRIN_VERSION " (song.mp3)");
    QVERIFY(QTest::qWaitFor(
        [&] { return windowNames(QStringLiteral("Tunmoor Studio")).contains(caption); }, 5000));

    // At the end of the song the player starts pixmoor, which relays to the running one.
    if (QFile::exists(bin() + QStringLiteral("/pixmoor"))) {
        // Checked only when pixmoor is built, since the player starts it at the song's end; the
        // spy's first argument must be the NextAudio word.
        QVERIFY(received.wait(8000));
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("%cmd%NextAudio%cmd%"));
    }

    // Exit is relayed like any word; once the lock is free the player must have stored a positive
    // main width in the Tunmoor settings.
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kExit));
    QVERIFY(waitTunmoorEnded(8000));
    QVERIFY(ks::SettingsGetInt(QStringLiteral("Tunmoor"), QStringLiteral("SettingsWindows"),
                               QStringLiteral("sMainWidth"), 0) > 0);
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::openAudioWordOfPixmoorStartsThePlayer()
{
    // The real studio, then a later start carrying the word: Pixmoor lowercases its words, so
    // the song lives under a lower-case path.
    const QString folder = QStringLiteral("/tmp/kelbrin-openaudio-%1").arg(getpid());
    QVERIFY(QDir().mkpath(folder));
    const QString song = folder + QStringLiteral("/song.mp3");
    QVERIFY(QFile::copy(file("song.mp3"), song));
    QProcess studio;
    // The studio's own output goes straight into the test's log.
    studio.setProcessChannelMode(QProcess::ForwardedChannels);
    studio.start(bin() + QStringLiteral("/pixmoor"), {});
    QVERIFY(studio.waitForStarted());
    // The word is sent only after the studio's window exists, so the later start finds a running
    // studio to carry it to.
    QVERIFY(QTest::qWaitFor(
        [&] { return windowNames(QStringLiteral("Pixmoor Studio")).contains("Pixmoor Studio"); },
        30000));
    QProcess::execute(bin() + QStringLiteral("/pixmoor"),
                      {QStringLiteral("%cmd%openaudio:") + song + QStringLiteral("%cmd%")});
    const QString caption = QStringLiteral("Tunmoor Studio - v" KELBRIN_VERSION " (song.mp3)");
    // Results are held in bools rather than verified at once, so the studio is stopped and the
    // folder removed even when one fails; the verifications come last.
    const bool shown = QTest::qWaitFor(
        [&] { return windowNames(QStringLiteral("Tunmoor Studio")).contains(caption); }, 10000);
    QCOMPARE(tunmoorTrace().value(0),
             QStringLiteral("%cmd%%img%") + song + QStringLiteral("%img%%cmd%"));
    // "closeaudio" ends the player.
    QProcess::execute(bin() + QStringLiteral("/pixmoor"), {QStringLiteral("%cmd%closeaudio%cmd%")});
    const bool ended = waitTunmoorEnded(10000);
    // terminate asks the studio to close; kill follows only if it is still there after five
    // seconds.
    studio.terminate();
    if (!studio.waitForFinished(5000))
        studio.kill();
    QDir(folder).removeRecursively();
    QVERIFY(shown);
    QVERIFY(ended);
}

void SiblingsTest::singleFileRepeatsAndSendsNothingBack()
{
    PixmoorStandIn pixmoor;
    QVERIFY(pixmoor.start());
    QSignalSpy& received = pixmoor.received;

    SiblingPrograms siblings(bin(), [this](const QString& text) { m_messages << text; });
    // The file viewer is closed: only the file goes.
    siblings.SendAudioFile(file("song.mp3"), AudioListPlace{false, 12, 5});
    // With the first field false the trace must reach exactly one line, the file; neither 12 nor 5
    // is delivered.
    QVERIFY(QTest::qWaitFor([&] { return tunmoorTrace().size() == 1; }, 8000));
    // Two song lengths later it is still playing that song and has asked for nothing.
    QTest::qWait(4500);
    // The spy counts words coming back from the player; zero means it asked for no next song.
    QCOMPARE(received.count(), 0);
    QVERIFY(tunmoorRuns());
    // Words sent meanwhile reach it in order.
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kAudioPause));
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kAudioResume));
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kAudioStop));
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kExit));
    QVERIFY(waitTunmoorEnded(15000));
    QCOMPARE(tunmoorTrace().mid(1),
             QStringList(
                 {QStringLiteral("%cmd%audiopause%cmd%"), QStringLiteral("%cmd%audioresume%cmd%"),
                  QStringLiteral("%cmd%audiostop%cmd%"), QStringLiteral("%cmd%exit%cmd%")}));
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::wordsWithoutAPlayerLeaveNothingBehind()
{
    SiblingPrograms siblings(bin(), [this](const QString& text) { m_messages << text; });
    // "stopaudio" with no player running starts one that waits, unseen, for a file...
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kAudioStop));
    // The word alone starts a player, shown by its lock. The 300 ms pause gives a window time to
    // appear before checking that none is titled Tunmoor Player.
    QVERIFY(QTest::qWaitFor([] { return tunmoorRuns(); }, 5000));
    QTest::qWait(300);
    QVERIFY(!windowNames(QStringLiteral("Tunmoor")).contains(QLatin1String("Tunmoor Player")));
    // ..."closeaudio" ends it, and a first start with "exit" ends at once.
    siblings.SendToAudioPlayer(QLatin1String(ks::words::kExit));
    QVERIFY(waitTunmoorEnded(8000));
    // Started directly, not through SiblingPrograms: with no player running this start is the
    // first one and must end by itself with code 0, leaving the lock free.
    QProcess exitOnly;
    exitOnly.start(bin() + QStringLiteral("/tunmoor"), {QStringLiteral("%cmd%exit%cmd%")});
    QVERIFY(exitOnly.waitForFinished(8000));
    QCOMPARE(exitOnly.exitCode(), 0);
    QVERIFY(!tunmoorRuns());
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::missingProgramsAreSaid()
{
    // Built on the empty folder, so every program lookup fails.
    SiblingPrograms siblings(m_empty.path(), [this](const QString& text) { m_messages << text; });
    // Both calls must return false, each reporting one message.
    QVERIFY(!siblings.SendToAudioPlayer(QStringLiteral("audioplay")));
    QVERIFY(!siblings.OpenInTextPad(file("notes.txt")));
    // A missing player stops the whole song: no counts follow the file.
    siblings.SendAudioFile(file("song.mp3"), AudioListPlace{true, 3, 2});
    // Three messages in call order, one per call: the audio start reports once although its place
    // would also ask for a count and a place.
    QCOMPARE(m_messages,
             QStringList({QStringLiteral("Tunmoor Studio could not be located in the Pixmoor "
                                         "Directory, please re-install Pixmoor Studio..."),
                          QStringLiteral("Inkmoor Studio could not be located in the Pixmoor "
                                         "Directory, please re-install Pixmoor Studio..."),
                          QStringLiteral("Tunmoor Studio could not be located in the Pixmoor "
                                         "Directory, please re-install Pixmoor Studio...")}));
}

void SiblingsTest::readmeOpensInInkmoor()
{
    // The readme sits under Documents beside the executables and must mention Tunmoor before any
    // launch is tried.
    const QString readme = bin() + QStringLiteral("/Documents/Readme.txt");
    QVERIFY(QFile::exists(readme));
    QFile text(readme);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(text.readAll().contains("Tunmoor"));
    // Without inkmoor only the readme checks above run; QSKIP ends the test there.
    if (!QFile::exists(bin() + QStringLiteral("/inkmoor")))
        QSKIP("inkmoor is not built");

    SiblingPrograms siblings(bin(), [this](const QString& t) { m_messages << t; });
    // As the main window's "&Readme File" asks for it.
    QVERIFY(
        siblings.OpenInTextPad(bin() + QLatin1Char('/') + SiblingPrograms::ReadmeRelativePath()));
    // The started Inkmoor got the readme's path as its one argument.
    const QByteArray wanted =
        (bin() + QStringLiteral("/inkmoor")).toUtf8() + '\0' + readme.toUtf8() + '\0';
    // /proc/<pid>/cmdline holds each argument ended by a NUL byte, so matching the whole content
    // means exactly the program path and the readme path, nothing more.
    qint64 found = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Entries of /proc that are not processes have no cmdline file and never match.
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
                if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == wanted) {
                    // The matching pid; it is signalled only after QVERIFY has passed, so a zero
                    // is never used.
                    found = entry.toLongLong();
                    return true;
                }
            }
            return false;
        },
        5000));
    ::kill(pid_t(found), SIGTERM);
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::shellOutWaitsForTheProgram()
{
    const QString program = file("slow-tool");
    QVERIFY(writeScript(program, QStringLiteral("sleep 1.5")));
    // Messages the shell window reports must stay empty.
    frmShell shell([this](const QString& t) { m_messages << t; });
    shell.ShellOutPath = program;
    // The script sleeps 1.5 s, so exec must block at least that long; 1400 ms leaves slack for
    // timer granularity and 6000 ms bounds a hang.
    QElapsedTimer clock;
    clock.start();
    // exec runs a modal loop; the test relies on it returning once the program has ended.
    shell.exec();
    QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() < 6000);
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::overrideReturnsAtOnce()
{
    const QString pidFile = file("tool.pid");
    const QString program = file("long-tool");
    // The script writes its own pid and then replaces itself with sleep through exec, so the
    // recorded pid stays that of the running sleep.
    QVERIFY(writeScript(program, QStringLiteral("echo $$ > '%1'\nexec sleep 30").arg(pidFile)));
    frmShell shell([this](const QString& t) { m_messages << t; });
    shell.ShellOutPath = program;
    // Fires inside shell.exec's loop 800 ms in, while the 30 s program still runs, and clicks the
    // centre of the override button's caption.
    QTimer::singleShot(800, &shell, [&] {
        ks::uButton* button = shell.overrideButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->parts().caption.center());
    });
    QElapsedTimer clock;
    clock.start();
    shell.exec();
    // Returning long before 30 s shows Override ended the wait without ending the program.
    QVERIFY(clock.elapsed() < 5000);
    // The pid file may be written just after the click, hence the short wait.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 2000));
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const pid_t tool = pid_t(pid.readAll().trimmed().toLongLong());
    QVERIFY(tool > 0);
    // The program keeps running after Override.
    QVERIFY(::kill(tool, 0) == 0);
    ::kill(tool, SIGTERM);
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::associateFilesHandsOverTheSkin()
{
    // Without Setmoor beside Pixmoor the launch is refused with the path, and the wait ends.
    SiblingPrograms siblings(m_empty.path(), [this](const QString& t) { m_messages << t; });
    // Skin 9 must be stored as "9" under Setmoor's SkinDesign even though the launch fails; the
    // message ends with the executable path SiblingPrograms builds.
    siblings.AssociateFiles(9, nullptr);
    QCOMPARE(ks::SettingsGet(QStringLiteral("Setmoor"), QStringLiteral("SettingsColor"),
                             QStringLiteral("SkinDesign")),
             QStringLiteral("9"));
    QCOMPARE(m_messages, QStringList(QStringLiteral("Unable to open this file: \n ") +
                                     siblings.executable(QStringLiteral("setmoor"))));
}

void SiblingsTest::associateFilesWaitsForSetmoor()
{
    // With the real Setmoor beside Pixmoor: its window shows while the studio waits, and the
    // wait ends when Setmoor has ended.
    QVERIFY(QFile::exists(bin() + QStringLiteral("/setmoor")));
    SiblingPrograms siblings(bin(), [this](const QString& t) { m_messages << t; });
    // Filled with Setmoor's pid the first time a visible window of it is seen, and never changed
    // after.
    QString shown;
    QTimer watch;
    watch.setInterval(100);
    // Every 100 ms while AssociateFiles waits, asks xdotool for the pid of the first visible
    // window whose title begins with Setmoor Studio; the timer fires only if that wait keeps the
    // event loop running.
    connect(&watch, &QTimer::timeout, this, [&] {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("^Setmoor Studio"),
                       QStringLiteral("getwindowpid"), QStringLiteral("%1")});
        xdotool.waitForFinished(5000);
        const qint64 pid = xdotool.readAllStandardOutput().trimmed().toLongLong();
        // Zero when no window matched yet; once one was seen later ticks do nothing.
        if (pid <= 0 || !shown.isEmpty())
            return;
        shown = QString::number(pid);
        ::kill(pid_t(pid), SIGTERM);
    });
    watch.start();
    // Returns only once Setmoor has ended, here because the watch sent it SIGTERM.
    siblings.AssociateFiles(3, nullptr);
    watch.stop();
    QVERIFY(!shown.isEmpty());
    // Signal 0 only probes; a failure shows the process no longer exists.
    QVERIFY(::kill(pid_t(shown.toLongLong()), 0) != 0);
    QVERIFY(m_messages.isEmpty());
}

void SiblingsTest::documentsAndAddressesGoToTheDesktop()
{
    UrlCatcher catcher;
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    // The handlers route QDesktopServices::openUrl to the catcher, so nothing reaches the real
    // desktop; an address with an escaped query must arrive unchanged.
    SiblingPrograms::OpenWithPlatform(QStringLiteral("https://example.org/page?BugDes=a%20b"));
    SiblingPrograms::OpenWithPlatform(QStringLiteral("www.example.org"));
    SiblingPrograms::OpenWithPlatform(file("song.mp3"));
    SiblingPrograms::OpenWithPlatform(QStringLiteral("   "));
    // Handlers are removed before comparing, so a failed QCOMPARE does not leave them set.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QCOMPARE(catcher.urls,
             QList<QUrl>({QUrl(QStringLiteral("https://example.org/page?BugDes=a%20b")),
                          QUrl(QStringLiteral("http://www.example.org")),
                          QUrl::fromLocalFile(file("song.mp3"))}));
}

// A full GUI application, which the shell windows and the button click need.
QTEST_MAIN(SiblingsTest)
#include "siblings_test.moc"
