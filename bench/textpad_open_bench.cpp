// Inkmoor opening large files: a 50 MB file of many lines and a 5 MB file of one line.
// Each file is opened by a fresh copy of this program (so peak memory is its own), which
// prints when the start shows, when the whole text is in, what the first undo snapshot and
// a later one after one typed letter cost, how long a key press takes to show, and the peak
// memory against the file size. With an X display, Inkmoor and every peer installed here
// (gedit, l3afpad, mousepad, featherpad) are then started fresh on the same file, by turns,
// and watched from outside the same way: when the window is mapped, when the file's first
// line is on screen (the window's pixels read back from the X server until a line of dark
// glyphs runs across a light text area), when it goes idle, and its peak memory.
// Usage: textpad-open-bench [runs [rounds]]   (default 3 runs in process, medians, and 1 round
//        from outside; needs an X display or offscreen; the peers need a 24-bit X display:
//        xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb ...)

#include "bench_tools.h"
#include "textpad/frm_textpad.h"
#include "textpad/text_file.h"
#include "textpad/textpad_state.h"
#include "textpad/undo_recorder.h"
#include "x_connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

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

// A program started fresh on a file, watched from outside: when its window is mapped, when the
// file's first line is on screen, when it last used processor time before a quiet second
// (idle), and its peak memory. -1 for what was not seen.
struct OutsideRun {
    double windowMs = -1, textMs = -1, idleMs = -1, peakMb = -1;
};

double processorSeconds(qint64 pid)
{
    const QList<QByteArray> fields = statFields(QString::number(pid));
    if (fields.size() < 13)
        return -1;
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

// The X server the programs show on, read back directly: no helper process per look.
class Screen : public bench::XConnection {
public:
    Screen()
    {
        if (xcb_connection_has_error(m_x))
            return;
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 1, sizeof name - 1, name), nullptr);
        if (atom)
            m_pidAtom = atom->atom;
        free(atom);
    }
    // Glyphs are read as 8-bit red, green, blue in 32-bit pixels.
    bool usable() const
    {
        return !xcb_connection_has_error(m_x) && m_pidAtom != XCB_ATOM_NONE && m_depth >= 24;
    }

    // The largest viewable window of the process (looked for under the root and, for a window
    // manager's frames, one level down); 0 while there is none.
    xcb_window_t windowOf(qint64 pid)
    {
        xcb_window_t best = 0;
        int bestArea = 0;
        const auto consider = [&](xcb_window_t window, int depth, const auto& self) -> void {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_x, xcb_get_window_attributes(m_x, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!viewable)
                return;
            if (propertyPid(window) == pid) {
                const QSize size = sizeOf(window);
                if (size.width() * size.height() > bestArea) {
                    best = window;
                    bestArea = size.width() * size.height();
                }
            } else if (depth < 1) {
                for (xcb_window_t child : children(window))
                    self(child, depth + 1, self);
            }
        };
        for (xcb_window_t child : children(m_root))
            consider(child, 0, consider);
        return best;
    }

    // Whether the window shows a line of text: a band a line high, mostly light, in which dark
    // glyphs reach across most of the window's width. A menu, a title or a row of buttons
    // leaves wide gaps; an unpainted (black) window is not light.
    bool showsTextLine(xcb_window_t window, QImage* copy = nullptr)
    {
        const QSize size = sizeOf(window);
        const int width = size.width(), height = size.height();
        if (width < 200 || height < 60)
            return false;
        std::vector<uint8_t> image;
        bool found = false;
        if (readPixels(window, width, height, image)) {
            const uint8_t* pixels = image.data();
            if (copy)
                *copy = QImage(pixels, width, height, QImage::Format_RGB32).copy();
            constexpr int kBin = 24, kBand = 16;
            const int bins = width / kBin;
            const int firstBin = bins / 10, lastBin = bins - bins / 10; // the middle 80 %
            std::vector<std::vector<uint8_t>> darkBins(height, std::vector<uint8_t>(bins));
            std::vector<int> light(height);
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = pixels + size_t(y) * width * 4;
                for (int x = 0; x < bins * kBin; ++x) {
                    const uint8_t* p = row + x * 4; // blue, green, red
                    const int luma = (p[2] * 3 + p[1] * 6 + p[0]) / 10;
                    if (luma < 100)
                        darkBins[y][x / kBin] = 1;
                    else if (luma > 200)
                        ++light[y];
                }
            }
            for (int top = 0; top + kBand <= height && !found; ++top) {
                int lit = 0, reached = 0;
                for (int y = top; y < top + kBand; ++y)
                    lit += light[y];
                for (int bin = firstBin; bin < lastBin; ++bin) {
                    for (int y = top; y < top + kBand; ++y) {
                        if (darkBins[y][bin]) {
                            ++reached;
                            break;
                        }
                    }
                }
                found = lit > 0.6 * kBand * bins * kBin && reached >= 0.7 * (lastBin - firstBin);
            }
        }
        return found;
    }

private:
    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        std::vector<xcb_window_t> found;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_x, xcb_query_tree(m_x, window), nullptr);
        if (tree) {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            found.assign(list, list + xcb_query_tree_children_length(tree));
        }
        free(tree);
        return found;
    }
    qint64 propertyPid(xcb_window_t window)
    {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (property && xcb_get_property_value_length(property) == 4)
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(property));
        free(property);
        return pid;
    }
    QSize sizeOf(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr);
        const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
        free(geometry);
        return size;
    }

    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

OutsideRun runOutside(Screen& screen, const QString& program, const QString& path,
                      const QString& home)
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
    xcb_window_t window = 0;
    const QString shots = qEnvironmentVariable("TEXTPAD_SHOTS");
    QImage before;
    while (clock.elapsed() < 120000 && child.state() == QProcess::Running) {
        usleep(5000);
        if (!window) {
            window = screen.windowOf(pid);
            if (window)
                run.windowMs = clock.elapsed();
        }
        if (window && run.textMs < 0) {
            // TEXTPAD_SHOTS=<folder> keeps the look that found the line and the one before.
            QImage look;
            if (screen.showsTextLine(window, shots.isEmpty() ? nullptr : &look)) {
                run.textMs = clock.elapsed();
                if (!shots.isEmpty()) {
                    const QString name = shots + QLatin1Char('/') + QFileInfo(program).fileName();
                    before.save(name + QStringLiteral("-before.png"));
                    look.save(name + QStringLiteral("-shown.png"));
                }
            }
            before = look;
        }
        const double now = processorSeconds(pid);
        if (now != used) {
            used = now;
            lastUse = clock.elapsed();
        }
        if (run.textMs >= 0 && clock.elapsed() - lastUse > 1000) {
            run.idleMs = double(lastUse);
            break;
        }
    }
    run.peakMb = peakMb(QString::number(pid));
    child.kill();
    child.waitForFinished(10000);
    return run;
}

// Inkmoor and every peer installed here, each started fresh and watched the same way, by
// turns for `rounds` rounds; the medians.
void compareOutside(const QString& path, double mib, int rounds)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("  (no X display: the peers are not run)\n");
        return;
    }
    Screen screen;
    if (!screen.usable()) {
        std::printf("  (the X display cannot be read back at 24 bits: the peers are not run)\n");
        return;
    }
    QTemporaryDir home;
    std::vector<std::pair<QString, QString>> programs{
        {QStringLiteral("inkmoor"),
         QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/inkmoor")}};
    for (const char* name : {"gedit", "l3afpad", "mousepad", "featherpad"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (found.isEmpty())
            std::printf("  %s: not installed (apt-get install %s)\n", name, name);
        else
            programs.emplace_back(QLatin1String(name), found);
    }
    std::vector<std::vector<OutsideRun>> runs(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i)
            runs[i].push_back(runOutside(screen, programs[i].second, path, home.path()));
    }
    const auto median = [](const std::vector<OutsideRun>& all, double OutsideRun::*field) {
        std::vector<double> values;
        for (const OutsideRun& run : all)
            values.push_back(run.*field);
        return bench::Median(values);
    };
    std::printf("  started fresh, by turns, median of %d: window mapped / first line on screen / "
                "idle (no processor time for 1 s) / peak\n",
                rounds);
    OutsideRun ours;
    for (size_t i = 0; i < programs.size(); ++i) {
        OutsideRun run;
        run.windowMs = median(runs[i], &OutsideRun::windowMs);
        run.textMs = median(runs[i], &OutsideRun::textMs);
        run.idleMs = median(runs[i], &OutsideRun::idleMs);
        run.peakMb = median(runs[i], &OutsideRun::peakMb);
        const QByteArray name = programs[i].first.toUtf8();
        std::printf("    %-11s %7.0f ms ", name.constData(), run.windowMs);
        if (run.textMs < 0)
            std::printf("not in 120 s ");
        else
            std::printf("%7.0f ms ", run.textMs);
        if (run.idleMs < 0)
            std::printf("busy > 120 s ");
        else
            std::printf("%8.0f ms ", run.idleMs);
        std::printf("%7.1f MiB (%.2f x the file)", run.peakMb, run.peakMb / mib);
        if (i == 0) {
            ours = run;
        } else {
            const auto ratio = [](double mine, double theirs) {
                return mine > 0 && theirs > 0 ? QString::number(mine / theirs, 'f', 2)
                                              : QStringLiteral("-");
            };
            std::printf(" -> Inkmoor / %s: first line %s, window %s, idle %s, peak %s",
                        name.constData(), qPrintable(ratio(ours.textMs, run.textMs)),
                        qPrintable(ratio(ours.windowMs, run.windowMs)),
                        qPrintable(ratio(ours.idleMs, run.idleMs)),
                        qPrintable(ratio(ours.peakMb, run.peakMb)));
        }
        std::printf("\n");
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
    const int rounds = argc >= 3 ? std::max(1, atoi(argv[2])) : 1;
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
        compareOutside(path, mib, rounds);
    }
    return 0;
}
