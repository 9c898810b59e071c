// Inkmoor opening large files: a 50 MB file of many lines and a 5 MB file of one line.
// Each file is opened by a fresh copy of this program (so peak memory is its own), which
// prints when the start shows, when the whole text is in, what the first undo snapshot and
// a later one after one typed letter cost, how long a key press takes to show, and the peak
// memory against the file size. The ratios are against the figures measured for the peers
// (gedit, l3afpad, featherpad) on a 2-core machine. With an X display and xdotool, Inkmoor and
// every peer installed here (gedit, l3afpad, mousepad, featherpad) are then started fresh on
// the same file and watched from outside the same way, once each.
// Usage: textpad-open-bench [runs]   (default 3; medians; needs an X display or offscreen;
//        the peers need an X display: xvfb-run -a env QT_QPA_PLATFORM=xcb ...)

#include "bench_tools.h"
#include "textpad/frm_textpad.h"
#include "textpad/text_file.h"
#include "textpad/textpad_state.h"
#include "textpad/undo_recorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

struct Figures {
    double fromStartMs = 0, readMs = 0, shownMs = 0, loadedMs = 0, firstSnapshotMs = 0,
           letterSnapshotMs = 0, keyMs = 0, peakMb = 0;
};

// Peak resident memory of a process ("self" or a pid), MiB.
double peakMb(const QString& process = QStringLiteral("self"))
{
    const qint64 kb = bench::StatusKb("VmHWM", process);
    return kb < 0 ? -1 : kb / 1024.0;
}

// The fields of /proc/<process>/stat after the command name (which may hold spaces).
QList<QByteArray> statFields(const QString& process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Milliseconds since this process started (Linux /proc, to the kernel's clock tick).
double sinceProcessStartMs()
{
    QFile uptime(QStringLiteral("/proc/uptime"));
    const QList<QByteArray> fields = statFields(QStringLiteral("self"));
    if (fields.size() < 20 || !uptime.open(QIODevice::ReadOnly))
        return -1;
    // starttime is the stat line's field 22.
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return (now - started) * 1000.0;
}

void settle(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

int runOne(const QString& path)
{
    QElapsedTimer clock;
    Figures f;
    ink::TextpadState state;
    state.startFile = path; // no empty new document first
    ink::frmTextpad pad(state);
    PaintWatch watch;
    pad.editor()->viewport()->installEventFilter(&watch);
    pad.resize(800, 600);
    clock.start();
    pad.show();
    if (!pad.OpenText(path))
        return 1;
    watch.painted = false;
    settle([&] { return watch.painted; });
    f.shownMs = clock.nsecsElapsed() / 1e6;
    f.fromStartMs = sinceProcessStartMs();
    settle([&] { return !pad.isLoading(); });
    f.loadedMs = clock.nsecsElapsed() / 1e6;
    QElapsedTimer step;
    step.start();
    pad.undoRecorder().tick();
    f.firstSnapshotMs = step.nsecsElapsed() / 1e6;

    // A key press in the middle of the file, until painted.
    QTextCursor cursor = pad.editor()->textCursor();
    cursor.setPosition(pad.editor()->document()->characterCount() / 2);
    pad.editor()->setTextCursor(cursor);
    QApplication::processEvents();
    watch.painted = false;
    step.restart();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(pad.editor(), &press);
    settle([&] { return watch.painted; });
    f.keyMs = step.nsecsElapsed() / 1e6;
    step.restart();
    pad.undoRecorder().tick();
    f.letterSnapshotMs = step.nsecsElapsed() / 1e6;
    f.peakMb = peakMb();
    step.restart();
    if (!ink::ReadTextFile(path).ok)
        return 1;
    f.readMs = step.nsecsElapsed() / 1e6;
    std::printf("%.1f %.1f %.1f %.1f %.2f %.2f %.2f %.1f\n", f.fromStartMs, f.readMs, f.shownMs,
                f.loadedMs, f.firstSnapshotMs, f.letterSnapshotMs, f.keyMs, f.peakMb);
    pad.editor()->document()->setModified(false);
    return 0;
}

void makeFiles(const QString& manyLines, const QString& oneLine)
{
    QFile many(manyLines);
    many.open(QIODevice::WriteOnly);
    QByteArray line;
    for (int n = 0; many.size() < 50LL * 1000 * 1000; ++n) {
        line = QByteArray::number(n) + ": the quick brown fox jumps over the lazy dog, "
                                       "and the studio keeps its notes in plain text.\n";
        many.write(line);
    }
    QFile one(oneLine);
    one.open(QIODevice::WriteOnly);
    QByteArray words;
    while (words.size() < 5 * 1000 * 1000)
        words += "a single line of words without a break ";
    one.write(words);
}

// Figures measured for the peers on a 2-core Debian 12 machine (time to show, MB peak),
// used for the ratio when the peer is not installed here.
struct Peer {
    const char* file;
    const char* name;
    double shownMs;
    double idleMs;
    double peakMb;
};
const Peer kRecorded[] = {
    {"50 MB, many lines", "gedit", 170, -1, 72},
    {"50 MB, many lines", "l3afpad", 900, -1, 212},
    {"5 MB, one line", "featherpad", 300, 600, -1},
};

// A program started fresh on a file, watched from outside: when its window is mapped (xdotool),
// when it last used processor time before a quiet second (idle), and its peak memory.
struct OutsideRun {
    double windowMs = -1, idleMs = -1, peakMb = -1;
};

double processorSeconds(qint64 pid)
{
    const QList<QByteArray> fields = statFields(QString::number(pid));
    if (fields.size() < 13)
        return -1;
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

bool windowMapped(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid)});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

OutsideRun runOutside(const QString& program, const QString& path, const QString& home)
{
    OutsideRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home); // no remembered sessions or recent files
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, {path});
    if (!child.waitForStarted(10000))
        return run;
    const qint64 pid = child.processId();
    double used = processorSeconds(pid);
    qint64 lastUse = clock.elapsed();
    while (clock.elapsed() < 120000 && child.state() == QProcess::Running) {
        usleep(10000);
        if (run.windowMs < 0 && windowMapped(pid))
            run.windowMs = clock.elapsed();
        const double now = processorSeconds(pid);
        if (now != used) {
            used = now;
            lastUse = clock.elapsed();
        }
        if (run.windowMs >= 0 && clock.elapsed() - lastUse > 1000) {
            run.idleMs = double(lastUse);
            break;
        }
    }
    run.peakMb = peakMb(QString::number(pid));
    child.kill();
    child.waitForFinished(10000);
    return run;
}

// Inkmoor and every peer installed here, each started fresh and watched the same way.
void compareOutside(const QString& path, double mib)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("  (no X display or no xdotool: the peers are not run)\n");
        return;
    }
    QTemporaryDir home;
    const QString ours = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/inkmoor");
    std::printf(
        "  started fresh, same run: window mapped / idle (no processor time for 1 s) / peak\n");
    const OutsideRun inkmoor = runOutside(ours, path, home.path());
    std::printf("    %-11s %7.0f ms %8.0f ms %7.1f MiB (%.2f x the file)\n", "inkmoor",
                inkmoor.windowMs, inkmoor.idleMs, inkmoor.peakMb, inkmoor.peakMb / mib);
    for (const char* name : {"gedit", "l3afpad", "mousepad", "featherpad"}) {
        if (QStandardPaths::findExecutable(QLatin1String(name)).isEmpty())
            continue;
        const OutsideRun peer = runOutside(QLatin1String(name), path, home.path());
        if (peer.idleMs < 0) {
            std::printf("    %-11s %7.0f ms  still busy after 120 s, %7.1f MiB by then\n", name,
                        peer.windowMs, peer.peakMb);
            continue;
        }
        std::printf(
            "    %-11s %7.0f ms %8.0f ms %7.1f MiB -> Inkmoor / %s: window %.2f, idle %.2f, "
            "peak %.2f\n",
            name, peer.windowMs, peer.idleMs, peer.peakMb, name, inkmoor.windowMs / peer.windowMs,
            inkmoor.idleMs / peer.idleMs, inkmoor.peakMb / peer.peakMb);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--one")
        return runOne(QString::fromLocal8Bit(argv[2]));

    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many-lines.txt"));
    const QString one = dir.filePath(QStringLiteral("one-line.txt"));
    makeFiles(many, one);
    for (const auto& [path, label] :
         {std::pair{many, "50 MB, many lines"}, std::pair{one, "5 MB, one line"}}) {
        // The peak is read in MiB, so the file is measured in them too.
        const double mib = QFileInfo(path).size() / 1048576.0;
        std::vector<double> col[8];
        for (int r = 0; r < runs; ++r) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), path});
            child.waitForFinished(600000);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() != 8) {
                std::printf("%s: run failed\n", label);
                continue;
            }
            for (int i = 0; i < 8; ++i)
                col[(i + 7) % 8].push_back(parts[i].toDouble());
        }
        const double shown = bench::Median(col[1]), loaded = bench::Median(col[2]),
                     peak = bench::Median(col[6]);
        std::printf("Inkmoor, %s (median of %d):\n", label, runs);
        std::printf("  read and decoded   %8.1f ms\n", bench::Median(col[0]));
        std::printf("  start shown        %8.1f ms (%.0f ms from the process start, to 10 ms)\n",
                    shown, bench::Median(col[7]));
        std::printf("  whole text in      %8.1f ms\n", loaded);
        std::printf("  first snapshot     %8.2f ms\n", bench::Median(col[3]));
        std::printf("  snapshot, 1 letter %8.2f ms\n", bench::Median(col[4]));
        std::printf("  key press shown    %8.2f ms\n", bench::Median(col[5]));
        std::printf("  peak memory        %8.1f MiB (%.2f x the file's %.1f MiB)\n", peak,
                    peak / mib, mib);
        for (const Peer& peer : kRecorded) {
            if (QByteArray(peer.file) != label)
                continue;
            const bool here = !QStandardPaths::findExecutable(QLatin1String(peer.name)).isEmpty();
            // The peers' figures count from their start, as the second figure above does.
            std::printf("  %s (%s): shown %.0f ms -> ratio %.2f", peer.name,
                        here ? "recorded; measured below too" : "recorded", peer.shownMs,
                        bench::Median(col[7]) / peer.shownMs);
            if (peer.idleMs > 0)
                std::printf(", idle %.0f ms -> ratio %.2f", peer.idleMs,
                            (bench::Median(col[7]) - shown + loaded) / peer.idleMs);
            if (peer.peakMb > 0)
                std::printf(", peak %.0f MB -> ratio %.2f", peer.peakMb, peak / peer.peakMb);
            std::printf("\n");
        }
        compareOutside(path, mib);
    }
    return 0;
}
