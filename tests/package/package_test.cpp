// The Debian package, built by cpack from the built tree: what lintian, appstreamcli and
// desktop-file-validate say of it, and every program started from an unpacked copy, finding
// its data in share/kelbrin-studio and writing nothing under the tree.

#include "x_window_tools.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the Debian package with cpack once in initTestCase and unpacks it with dpkg-deb into a
// temporary root, so initTestCase must succeed before any other slot can pass. Every later slot
// inspects or runs that unpacked copy through m_deb and m_root. RunProgram is the one way the
// Debian tools and the packaged programs are started and judged. Snapshot records the unpacked
// tree before the window slot starts any program and again after all of them have exited.
// kPrograms drives each per-program check, and its size is also the number of entries bin/ may
// hold.
const QStringList kPrograms{"pixmoor", "tunmoor", "inkmoor", "setmoor", "purgano"};

// Result of one child process. exitCode stays -1 when the process did not finish in time, crashed
// or could not start, so every check against 0 fails in each of those cases.
struct Run {
    int exitCode = -1;
    QString output; // standard output and error together
};

// Waits up to timeoutMs, where a negative value waits without limit as QProcess allows, and takes
// the exit code only for a normal exit. Output is read once after the wait, so whatever the child
// wrote on both channels arrives as one string decoded with the local 8-bit codec.
Run RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Merged so that a failure message carries both streams, and so the help checks can match text
    // on whichever channel the program wrote it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// Every file and folder under the tree with its size and change time.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    // Hidden and System entries are included so that dot-files, FIFOs or sockets created under the
    // tree also show up.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Each entry is path, size and modification time in milliseconds, so a file rewritten with
        // the same size still gives a different entry.
        entries << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                       QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorted because the iteration order is not guaranteed, while an unchanged tree must give an
    // equal list.
    entries.sort();
    return entries;
}

// Returns the process id as text. Callers paste it into a /proc path and into kill, so an empty
// result makes both of those fail rather than hit another process.
QString WindowPid(const QString& window)
{
    return xtools::RunText(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window});
}

// The frame the window manager drew around the window, once it has said; a skinned window is
// frameless and paints its own caption and border ("0, 0, 0, 0").
QString FrameExtents(const QString& window)
{
    QString extents;
    const bool told = QTest::qWaitFor(
        [&] {
            const QString out =
                xtools::RunText(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                          QStringLiteral("_NET_FRAME_EXTENTS")});
            // Only the text after the first '=' is kept, for example "0, 0, 0, 0". Output without
            // '=' gives an empty section, and the wait polls again.
            extents = out.section(QLatin1Char('='), 1).trimmed();
            return !extents.isEmpty();
        },
        10000);
    // An empty string means the extents did not appear within ten seconds, so the comparison with
    // "0, 0, 0, 0" fails instead of the test hanging.
    return told ? extents : QString();
}

} // namespace

class PackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    // Path of the single .deb that cpack wrote into m_work.
    QString m_deb;
    QString m_root; // the unpacked package
    // Root of the installed file layout inside the unpacked copy. Every path check in the slots
    // starts from here.
    QString usr() const { return m_root + QStringLiteral("/usr"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // KELBRIN_BUILD_DIR must name the configured build tree. cpack reads its CPackConfig.cmake
        // there and writes into the work folder given by -B.
        const QString build = qEnvironmentVariable("KELBRIN_BUILD_DIR");
        const Run cpack = RunProgram(
            QStringLiteral("cpack"),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), m_work.path()},
            QProcessEnvironment::systemEnvironment(),
            -1); // sanitized programs pack slowly on a busy machine; the test's own limit holds
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
        const QStringList debs = QDir(m_work.path()).entryList({QStringLiteral("*.deb")});
        // Exactly one .deb is allowed, named from KELBRIN_VERSION and amd64. A second package or
        // another name fails here, before debs.first() is used.
        QCOMPARE(debs, QStringList{QStringLiteral("kelbrin-studio_") +
                                   QStringLiteral(KELBRIN_VERSION) + QStringLiteral("_amd64.deb")});
        m_deb = m_work.filePath(debs.first());
        // Unpacked with dpkg-deb -x rather than installed, so no root rights are needed and the
        // whole tree is removed along with m_work.
        m_root = m_work.filePath(QStringLiteral("root"));
        const Run unpack =
            RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
    }

    void packageHoldsTheStandardFolders()
    {
        for (const QString& program : kPrograms) {
            // Each program needs an executable in bin, a gzipped man page in section 1, a desktop
            // entry and icons at three sizes.
            QVERIFY2(QFileInfo(usr() + "/bin/" + program).isExecutable(), qPrintable(program));
            QVERIFY(QFile::exists(usr() + "/share/man/man1/" + program + ".1.gz"));
            QVERIFY(QFile::exists(usr() + "/share/applications/kelbrin-" + program + ".desktop"));
            for (const char* size : {"16x16", "48x48", "256x256"})
                QVERIFY(QFile::exists(usr() + "/share/icons/hicolor/" + size + "/apps/kelbrin-" +
                                      program + ".png"));
        }
        QVERIFY(QFile::exists(usr() + "/lib/kelbrin-studio/libpixmoor-studio.so"));
        const QString share = usr() + QStringLiteral("/share/kelbrin-studio/");
        // QFileInfo::exists accepts folders as well as files, so "Plug-ins/Export Templates" may
        // be either.
        for (const char* data : {"Skins/waiting.gif", "Documents/Readme.txt",
                                 "Plug-ins/Export Templates", "Applaction Data/Icons/pic.ico"})
            QVERIFY2(QFileInfo::exists(share + data), data);
        QVERIFY(QFile::exists(usr() + "/share/mime/packages/kelbrin-studio.xml"));
        QVERIFY(QFile::exists(usr() + "/share/doc/kelbrin-studio/copyright"));
        // Only the programs in bin/; nothing from the build tree's data or temp/.
        QCOMPARE(QDir(usr() + "/bin").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
                 kPrograms.size());

        // dpkg-shlibdeps found the libraries the binaries link.
        const Run depends = RunProgram(QStringLiteral("dpkg-deb"),
                                       {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
        // Each name is matched as a substring of the whole Depends field, so a version constraint
        // written after a name does not matter.
        for (const char* library : {"libqt6widgets6", "libvips42", "libgstreamer1.0-0", "libc6"})
            QVERIFY2(depends.output.contains(QLatin1String(library)), qPrintable(depends.output));
    }

    void debianToolsAcceptIt()
    {
        // Errors fail; warnings are either mended or explained in the installed overrides.
        const Run lintian = RunProgram(QStringLiteral("lintian"), {m_deb},
                                       QProcessEnvironment::systemEnvironment(), 240000);
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.output));
        // The exit code alone is not enough. With MultilineOption the anchor applies to each line,
        // so any line tagged E: or W: fails the test, and warnings fail it as well as errors.
        QVERIFY2(!lintian.output.contains(QRegularExpression(QStringLiteral("^[EW]: "),
                                                             QRegularExpression::MultilineOption)),
                 qPrintable(lintian.output));

        const QString metainfo = usr() + "/share/metainfo/org.kelbrin.Studio.metainfo.xml";
        const Run appstream = RunProgram(QStringLiteral("appstreamcli"),
                                         {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                          QStringLiteral("--pedantic"), metainfo});
        QVERIFY2(appstream.exitCode == 0, qPrintable(appstream.output));

        for (const QString& program : kPrograms) {
            const Run entry =
                RunProgram(QStringLiteral("desktop-file-validate"),
                           {usr() + "/share/applications/kelbrin-" + program + ".desktop"});
            // The validator must succeed and also print nothing at all.
            QVERIFY2(entry.exitCode == 0 && entry.output.isEmpty(), qPrintable(entry.output));
        }

        // The MIME package compiles, and names a saved container by its signature alone.
        const QString mime = m_work.filePath(QStringLiteral("mime"));
        QVERIFY(QDir().mkpath(mime + "/packages"));
        QVERIFY(QFile::copy(usr() + "/share/mime/packages/kelbrin-studio.xml",
                            mime + "/packages/kelbrin-studio.xml"));
        const Run update = RunProgram(QStringLiteral("update-mime-database"), {mime});
        // "rror" matches both "Error" and "error" in the tool's messages.
        QVERIFY2(update.exitCode == 0 && !update.output.contains(QLatin1String("rror")),
                 qPrintable(update.output));
        QFile globs(mime + "/globs2");
        QVERIFY(globs.open(QIODevice::ReadOnly));
        // globs2 lines read weight:type:pattern. Finding the type paired with *.pic shows that the
        // package's glob was compiled.
        QVERIFY(globs.readAll().contains(":image/x-kelbrin-pic:*.pic"));
    }

    void helpAndVersionNeedNoDisplay()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display variables and the xcb platform forced, a program that opened its GUI
        // before handling --help or --version could not connect. An exit code of 0 therefore shows
        // that these options are handled first.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& program : kPrograms) {
            const QString path = usr() + "/bin/" + program;
            const Run help = RunProgram(path, {QStringLiteral("--help")}, env, 10000);
            QCOMPARE(help.exitCode, 0);
            QVERIFY2(help.output.startsWith(QStringLiteral("Usage: ") + program),
                     qPrintable(help.output));
            QVERIFY(help.output.contains(program + QStringLiteral("(1)")));
            const Run version = RunProgram(path, {QStringLiteral("--version")}, env, 10000);
            QCOMPARE(version.exitCode, 0);
            // The output must be exactly the program name, " (Kelbrin Studio) " and
            // KELBRIN_VERSION, with only surrounding whitespace allowed.
            QCOMPARE(version.output.trimmed(), program + QStringLiteral(" (Kelbrin Studio) ") +
                                                   QStringLiteral(KELBRIN_VERSION));
        }
        // Run with the default two-minute limit, so that pixmoor's help can also be checked for
        // its %cmd% and saveimg: wording.
        const Run words = RunProgram(usr() + "/bin/pixmoor", {QStringLiteral("--help")}, env);
        QVERIFY(words.output.contains(QLatin1String("%cmd%")));
        QVERIFY(words.output.contains(QLatin1String("saveimg:")));
    }

    void installedProgramKeepsTempInTheCacheEvenAsRoot()
    {
        // A program of ours dropped into the unpacked bin/, whose folder is writable here.
        const QString probe = usr() + QStringLiteral("/bin/paths-probe");
        // The probe from KELBRIN_BIN_DIR is copied beside the packaged programs, so its path
        // lookup sees an installed bin/ folder.
        QVERIFY(QFile::copy(qEnvironmentVariable("KELBRIN_BIN_DIR") + "/paths-probe", probe));
        const Run run = RunProgram(probe, {});
        // Removed before the checks, so a failing comparison still leaves bin/ holding only the
        // programs.
        QFile::remove(probe);
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // lines.value returns an empty string when output is short, so a missing line fails the
        // comparison instead of crashing. Temp files must live under XDG_CACHE_HOME, not beside
        // the binary.
        QCOMPARE(lines.value(0),
                 qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/kelbrin-studio/temp/"));
        QCOMPARE(lines.value(1),
                 usr() + QStringLiteral("/share/kelbrin-studio/Documents/Readme.txt"));
        // No temp folder may have been created beside the binary in bin/.
        QVERIFY(!QFileInfo::exists(usr() + QStringLiteral("/bin/temp")));
    }

    void programsRunFromTheUnpackedTreeAndWriteNothingThere()
    {
        // FrameExtents waits for a property that a window manager sets, so one is started before
        // any window appears.
        xtools::WindowManager wm;
        QVERIFY(wm.start());
        // Taken before any program runs, as the baseline that the final comparison checks against.
        const QStringList before = Snapshot(m_root);

        struct Window {
            QString program;
            QString caption;
            bool skinned; // Purgano keeps the native frame
        };
        // Captions are regular expressions: each is anchored with ^, and inkmoor's untitled
        // document is also anchored with $.
        const QList<Window> windows{
            {QStringLiteral("tunmoor"), QStringLiteral("^Tunmoor Player"), true},
            {QStringLiteral("inkmoor"), QStringLiteral("^Untitled\\.txt$"), true},
            {QStringLiteral("setmoor"), QStringLiteral("^Setmoor Studio - Associate Manager"),
             true},
            {QStringLiteral("purgano"), QStringLiteral("^Settings Manager"), false},
        };
        for (const Window& expected : windows) {
            QProcess process;
            // Forwarded channels send the programs' output straight to the test log, so nothing is
            // buffered here.
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start(usr() + "/bin/" + expected.program, {});
            const QString window = xtools::WaitForWindowNamed(expected.caption, 30000);
            QVERIFY2(!window.isEmpty(), qPrintable(expected.program));
            // Only skinned windows must report zero extents. purgano keeps a native frame, whose
            // size depends on the window manager.
            if (expected.skinned)
                QCOMPARE(FrameExtents(window), QStringLiteral("0, 0, 0, 0"));
            // Each program must exit within ten seconds of terminate before the next one starts,
            // so their windows never overlap.
            process.terminate();
            QVERIFY(process.waitForFinished(10000));
        }

        // The studio loads its library from lib/kelbrin-studio and its readme opens from the
        // Help menu in Inkmoor, from share/kelbrin-studio.
        QProcess studio;
        studio.setProcessChannelMode(QProcess::ForwardedChannels);
        studio.start(usr() + QStringLiteral("/bin/pixmoor"), {});
        const QString main = xtools::WaitForWindowNamed(
            QStringLiteral("^Pixmoor Studio v") + QStringLiteral(KELBRIN_VERSION), 60000);
        QVERIFY2(!main.isEmpty(), "the studio comes up");
        QCOMPARE(FrameExtents(main), QStringLiteral("0, 0, 0, 0"));
        QString readme;
        // Retried as a whole because the menu may not take keys at once. Each round activates the
        // window, sends Alt+H then R, and waits up to 15 s for a caption containing
        // "(Readme.txt)".
        QVERIFY(QTest::qWaitFor(
            [&] {
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                              QStringLiteral("--sync"), main});
                QProcess::execute(
                    QStringLiteral("xdotool"),
                    {QStringLiteral("key"), QStringLiteral("alt+h"), QStringLiteral("r")});
                readme = xtools::WaitForWindowNamed(QStringLiteral("\\(Readme\\.txt\\)"), 15000);
                return !readme.isEmpty();
            },
            60000));
        // The readme window's owner is the inkmoor process the studio started, found through the
        // window's pid.
        const QString inkmoor = WindowPid(readme);
        QFile cmdline(QStringLiteral("/proc/") + inkmoor + QStringLiteral("/cmdline"));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        // /proc cmdline holds the arguments ended by NUL bytes. The expected bytes are the
        // unpacked inkmoor path, NUL, the readme path and NUL, meaning exactly one argument taken
        // from share/kelbrin-studio.
        const QByteArray wanted = (usr() + "/bin/inkmoor").toUtf8() + '\0' +
                                  (usr() + "/share/kelbrin-studio/Documents/Readme.txt").toUtf8() +
                                  '\0';
        QCOMPARE(cmdline.readAll(), wanted);
        // These Inkmoor processes were started by the studio, not by a QProcess here, so they are
        // ended by pid.
        for (const QString& window : xtools::WindowsNamed(QStringLiteral("^Inkmoor Studio")))
            QProcess::execute(QStringLiteral("kill"), {WindowPid(window)});
        studio.terminate();
        QVERIFY(studio.waitForFinished(10000));

        // Compared after every program has exited. Any file created, resized or touched under the
        // unpacked root shows up as a differing entry.
        QCOMPARE(Snapshot(m_root), before);
    }
};

QTEST_GUILESS_MAIN(PackageTest)
#include "package_test.moc"
