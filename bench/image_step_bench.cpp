// Stepping through a folder of 30 distinct 12-megapixel JPEGs (4000 x 3000, made at run time
// with vips):
// 1. in the studio's file viewer: time from choosing the next row until the image window has
//    painted that image, with the neighbours decoded ahead and without (the cache emptied
//    before each step: the settling wait and a decode);
// 2. in the image window itself: the Right key pressed on the window until it has painted the
//    next picture of the folder, its neighbours decoded ahead while the user looks;
// 3. with an X display, xdotool and xprop (run under openbox in Xvfb): Pixmoor's quick viewer,
//    qimgv and geeqie (those installed) started alike on the first photo, by turns, their
//    windows 1280 x 960, each sent its key for the next picture (Right; geeqie: space) by
//    xdotool once it is idle, timed until its window title names the next file (watched by
//    xprop -spy). All pay the same xdotool start, measured on its own.
// Goal: 20 ms for the next row in the file viewer.
// Usage: image-step-bench [WIDTHxHEIGHT]   (the image window's size, 1280x960 unless given)
#include "bench_tools.h"
#include "platform/image/prefetch.h"
#include "platform/image/readable_formats.h"
#include "platform/ui/grid.h"
#include "platform/ui/imaging.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/imaging/frm_image.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace pixmoor;

namespace {

constexpr int kPhotos = 30;

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    return bench::WaitFor(done, 1, timeoutMs);
}

// A photo's entropy: gradients under noise; each file shifted in colour so no two are alike.
bool makePhotos(const QString& folder, const QString& work)
{
    if (!bench::MakePhotoBase(work, 4000, 3000, "0.06", "0.08"))
        return false;
    const QString base = work + QStringLiteral("/base.v");
    for (int i = 0; i < kPhotos; ++i) {
        const QString name =
            folder + QStringLiteral("/IMG%1.jpg[Q=90]").arg(i, 4, 10, QLatin1Char('0'));
        if (!bench::RunProgram(QStringLiteral("vips"),
                               {QStringLiteral("linear"), base, name, QStringLiteral("1 1 1"),
                                QStringLiteral("%1 0 %2").arg(i * 3).arg(-i * 3),
                                QStringLiteral("--uchar")}))
            return false;
    }
    return QDir(folder).entryList(QDir::Files).size() == kPhotos;
}

// Notes when the image window first painted the expected file.
class PaintClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 paintedNs = -1;
    qint64 paintStartNs = -1;
    qint64 loadedNs = -1;
    bool painting = false;
    ks::platform::ImagingControl* control = nullptr;
    QString expected;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Timed once the paint is done: the zero timer runs after the paint event ends.
        if (event->type() == QEvent::Paint && !painting && paintedNs < 0 && control &&
            control->fileName() == expected && control->painting()) {
            painting = true;
            paintStartNs = clock.nsecsElapsed();
            QTimer::singleShot(0, this, [this] {
                paintedNs = clock.nsecsElapsed();
                painting = false;
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

// ---- watched from outside: a program started on the first photo, stepped by xdotool ----

QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// Processor time of the whole process, its threads included (the decode-ahead worker).
qint64 processorTicks(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() < 13 ? -1 : fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Waits until the process has used no processor time for quietMs.
bool waitIdle(qint64 pid, int quietMs = 600, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    qint64 used = processorTicks(pid);
    qint64 since = 0;
    while (clock.elapsed() < timeoutMs) {
        usleep(20000);
        const qint64 now = processorTicks(pid);
        if (now < 0)
            return false;
        if (now != used) {
            used = now;
            since = clock.elapsed();
        } else if (clock.elapsed() - since >= quietMs) {
            return true;
        }
    }
    return false;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The median time xdotool takes to start, send a key and end: part of every figure below.
double xdotoolMs()
{
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer clock;
        clock.start();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
        runs.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::Median(runs);
}

// Starts program on the first of paths, sizes its window, then steps with nextKey through
// steps pictures; the median time from sending the key to the title naming the next file.
double stepOutside(const QString& program, const QString& nextKey, const QStringList& paths,
                   int steps, const QSize& windowSize)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Its own runtime folder: no instance of the bench's studio to relay the path to.
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(program, {paths.first()});
    if (!child.waitForStarted(10000))
        return -1;
    const qint64 pid = child.processId();
    const QString firstName = QFileInfo(paths.first()).fileName();
    QString window;
    QElapsedTimer clock;
    clock.start();
    while (window.isEmpty() && clock.elapsed() < 30000 && child.state() == QProcess::Running) {
        usleep(50000);
        window = runTool(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                          firstName})
                     .split(QLatin1Char('\n'))
                     .value(0);
    }
    std::vector<double> times;
    if (!window.isEmpty()) {
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowsize"), window, QString::number(windowSize.width()),
                 QString::number(windowSize.height())});
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QProcess spy;
        spy.start(QStringLiteral("xprop"), {QStringLiteral("-spy"), QStringLiteral("-id"), window,
                                            QStringLiteral("_NET_WM_NAME")});
        spy.waitForStarted(5000);
        QByteArray pending;
        for (int i = 1; i <= steps && i < paths.size(); ++i) {
            waitIdle(pid);
            spy.readAll();
            pending.clear();
            const QByteArray expected = QFileInfo(paths.at(i)).fileName().toUtf8();
            QElapsedTimer step;
            step.start();
            QProcess key;
            key.start(QStringLiteral("xdotool"), {QStringLiteral("key"), nextKey});
            bool seen = false;
            while (!seen && step.elapsed() < 20000) {
                spy.waitForReadyRead(20);
                pending += spy.readAll();
                seen = pending.contains(expected);
            }
            key.waitForFinished(5000);
            if (!seen)
                break;
            times.push_back(step.nsecsElapsed() / 1e6);
        }
        spy.kill();
        spy.waitForFinished(5000);
    }
    child.kill();
    child.waitForFinished(10000);
    return times.size() + 1 >= size_t(steps) ? bench::Median(times) : -1;
}

void quietPlugin(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The offscreen platform cannot raise windows, and says so at every open.
    if (!text.contains(QStringLiteral("does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir scratch;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, QFile::encodeName(scratch.path() + QLatin1Char('/') + name));
    QApplication app(argc, argv);
    qInstallMessageHandler(quietPlugin);
    QSize windowSize(1280, 960);
    if (argc > 1) {
        const QList<QByteArray> parts = QByteArray(argv[1]).split('x');
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            windowSize = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QString photos = scratch.path() + QStringLiteral("/photos");
    const QString work = scratch.path() + QStringLiteral("/work");
    QDir().mkpath(photos);
    QDir().mkpath(work);
    std::printf("making %d JPEGs of 4000 x 3000 with vips ...\n", kPhotos);
    std::fflush(stdout);
    if (!makePhotos(photos, work)) {
        std::printf("vips could not make the photos\n");
        return 1;
    }

    StudioState state;
    Studio studio(state, nullptr, QString());
    studio.StartStudio();
    studio.interpreter().ExecuteCommand(QStringLiteral("selectdir:") + photos);
    frmFileView* viewer = studio.toolWindows().fileViewer();
    if (!viewer || viewer->imageList()->rowCount() != kPhotos) {
        std::printf("the file viewer did not list the photos\n");
        return 1;
    }
    auto& prefetch = ks::platform::ImagePrefetch::shared();
    ks::platform::Grid* list = viewer->imageList();
    frmImage* window = nullptr;
    PaintClock paints;

    // Chooses row and waits until the window has painted its image; milliseconds.
    const auto step = [&](int row) -> double {
        const QString path = viewer->FileNameForRow(row);
        paints.clock.start();
        paints.paintedNs = -1;
        paints.loadedNs = -1;
        list->setSelectedRow(row);
        paints.expected = path;
        const bool shown = waitFor([&] {
            if (!window) {
                window = qobject_cast<frmImage*>(state.NewestImageWindow.data());
                if (!window)
                    return false;
                paints.control = window->ImagX();
                paints.control->viewport()->installEventFilter(&paints);
                QObject::connect(&paints.control->document(), &ks::platform::ImageDocument::changed,
                                 &paints,
                                 [&paints] { paints.loadedNs = paints.clock.nsecsElapsed(); });
                paints.control->viewport()->update(); // a paint may have gone before
            }
            return paints.paintedNs >= 0;
        });
        if (getenv("STEP_TRACE"))
            std::printf("row %d loaded %.1f paint %.1f done %.1f\n", row, paints.loadedNs / 1e6,
                        paints.paintStartNs / 1e6, paints.paintedNs / 1e6);
        return shown ? paints.paintedNs / 1e6 : -1;
    };

    // The first row opens the window; then the window keeps its size.
    step(1);
    if (!window) {
        std::printf("no image window showed the first row\n");
        return 1;
    }
    window->resize(windowSize);
    waitFor([&] { return !prefetch.busy(); });
    step(2); // decoded for the new size
    step(1);
    std::vector<double> ahead;
    std::vector<double> plain;
    for (int row = 2; row <= kPhotos; ++row) {
        // As a user looks at each picture: the neighbours are decoded meanwhile.
        waitFor([&] { return !prefetch.busy(); });
        ahead.push_back(step(row));
    }
    waitFor([&] { return !prefetch.busy(); });
    const int heldCount = prefetch.heldCount();
    const double heldMb = prefetch.heldBytes() / 1048576.0;
    for (int row = kPhotos - 1; row >= kPhotos - 12; --row) {
        waitFor([&] { return !prefetch.busy(); });
        prefetch.setFolder(QString()); // nothing decoded ahead: as before
        plain.push_back(step(row));
    }
    // The Right key on the image window: the next picture of the folder in the same window.
    // The first key reads the folder; from then on the window decodes its neighbours ahead.
    const QStringList folderOrder = ks::platform::ImageFolderNames(photos);
    std::vector<double> keyed;
    const auto pressRight = [&](int index) -> double {
        const QString path = QDir(photos).filePath(folderOrder.at(index % kPhotos));
        paints.clock.start();
        paints.paintedNs = -1;
        paints.loadedNs = -1;
        paints.expected = path;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QApplication::sendEvent(window, &release);
        const bool shown = waitFor([&] { return paints.paintedNs >= 0; });
        return shown ? paints.paintedNs / 1e6 : -1;
    };
    const int shownIndex = int(folderOrder.indexOf(QFileInfo(window->tag()).fileName()));
    waitFor([&] { return !prefetch.busy() && !window->keyThrottleActive(); });
    pressRight(shownIndex + 1); // reads the folder
    for (int i = 2; i <= kPhotos; ++i) {
        waitFor([&] { return !prefetch.busy() && !window->keyThrottleActive(); });
        keyed.push_back(pressRight(shownIndex + i));
    }
    const double keyedMs = bench::Median(keyed);

    const double withMs = bench::Median(ahead);
    const double withoutMs = bench::Median(plain);
    const QSize box = window->ImagX()->decodeBox();
    std::printf("image window %d x %d, decoded ahead for %d x %d; cache holds %d images, "
                "%.0f MB\n",
                window->width(), window->height(), box.width(), box.height(), heldCount, heldMb);
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadAverage =
        load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').first() : QByteArray("?");
    std::printf("next row shown (median of %zu steps, load average %s, %d cores)\n", ahead.size(),
                loadAverage.constData(), QThread::idealThreadCount());
    std::printf("  with decoding ahead      %7.1f ms\n", withMs);
    std::printf("  without decoding ahead   %7.1f ms  (of %zu steps; %.1f ms less the "
                "100 ms settling wait)\n",
                withoutMs, plain.size(), withoutMs - 100);
    std::printf("  goal                     %7.1f ms  %s\n", 20.0,
                withMs <= 20.0 ? "met" : "not met");
    std::printf("next picture by the Right key in the image window (median of %zu steps)\n",
                keyed.size());
    std::printf("  with decoding ahead      %7.1f ms\n", keyedMs);

    // Side by side from outside, the same way for each program.
    if (qgetenv("DISPLAY").isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        std::printf("(no X display, xdotool or xprop: the programs are not compared from "
                    "outside)\n");
        return 0;
    }
    QStringList paths;
    for (const QString& name : folderOrder)
        paths << QDir(photos).filePath(name);
    const int steps = 15;
    const double xdotool = xdotoolMs();
    std::printf(
        "from outside: the next-picture key sent by xdotool until the title names the next file, "
        "window %d x %d, median of %d steps\n",
        windowSize.width(), windowSize.height(), steps - 1);
    std::printf("  xdotool alone (start, key, end)  %7.1f ms (in every figure below)\n", xdotool);
    const QString pixmoor =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/pixmoor");
    // The peers installed here, each with its key for the next picture.
    struct Peer {
        const char* name;
        QString key;
        QString program;
        std::vector<double> times, ratios;
    };
    std::vector<Peer> peers{{"qimgv", QStringLiteral("Right"), {}, {}, {}},
                            {"geeqie", QStringLiteral("space"), {}, {}, {}}};
    for (Peer& peer : peers) {
        peer.program = QStandardPaths::findExecutable(QLatin1String(peer.name));
        if (peer.program.isEmpty())
            std::printf("  %s: not installed (apt-get install %s)\n", peer.name, peer.name);
    }
    // By turns, so that all meet the same load; each round's own ratio counts.
    std::vector<double> ours;
    for (int round = 1; round <= 3; ++round) {
        const double mine = stepOutside(pixmoor, QStringLiteral("Right"), paths, steps, windowSize);
        ours.push_back(mine);
        std::printf("  round %d: Pixmoor quick viewer %7.1f ms", round, mine);
        for (Peer& peer : peers) {
            if (peer.program.isEmpty())
                continue;
            const double theirs = stepOutside(peer.program, peer.key, paths, steps, windowSize);
            peer.times.push_back(theirs);
            if (mine > 0 && theirs > 0)
                peer.ratios.push_back(mine / theirs);
            std::printf(", %s %7.1f ms", peer.name, theirs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("  Pixmoor quick viewer             %7.1f ms (median of the rounds)\n",
                bench::Median(ours));
    for (const Peer& peer : peers) {
        if (peer.program.isEmpty())
            continue;
        std::printf("  %-32s %7.1f ms", peer.name, bench::Median(peer.times));
        if (peer.ratios.empty())
            std::printf("  (no round stepped through: no ratio)\n");
        else
            std::printf("  Pixmoor / %s %.2f (median of the rounds' ratios)\n", peer.name,
                        bench::Median(peer.ratios));
    }
    return 0;
}
