// The file viewer on a folder of 100 000 images: time until the list shows them with their
// file information, against `ls -l --time-style=full-iso` of the same folder (the floor;
// goal at most 2x), three rounds by turns; sorting by size and by date (goal under a quarter of the
// fill); CPU used while the list sits idle on that folder (goal under 1 %), once the dates
// taken it reads behind the list are in. Usage: file-view-bench
// [--distinct] [folder]   (the folder is filled with 100 000 small files if empty; with --distinct
// each gets a size and modification time of its own, the case where no two rows share a text)
#include "bench_tools.h"
#include "platform/ui/grid.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/common/open_windows.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace pixmoor;

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 3;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double lsMilliseconds(const QString& folder)
{
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    ls.start(QStringLiteral("ls"),
             {QStringLiteral("-l"), QStringLiteral("--time-style=full-iso"), folder});
    ls.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

void waitFor(const std::function<bool()>& done)
{
    bench::WaitFor(done, 10);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir scratch;
    // Settings of a run of its own, never the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/config")));
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool distinct = args.removeAll(QStringLiteral("--distinct")) > 0;
    const QString folder = !args.isEmpty() ? args.first() : scratch.path();
    QDir().mkpath(folder);
    if (QDir(folder).entryList(QDir::Files).size() < kFiles) {
        std::printf("making %d files in %s ...\n", kFiles, qPrintable(folder));
        for (int i = 0; i < kFiles; ++i) {
            QFile file(folder + QStringLiteral("/img%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            if (!distinct) {
                file.write(QByteArray(i % 4096, 'x'));
                continue;
            }
            file.resize((qint64(i) * 7919) % 200000); // sparse: sizes without the disk
            file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000LL + qint64(i) * 37),
                             QFileDevice::FileModificationTime);
        }
    }
    lsMilliseconds(folder); // warm the caches for both

    StudioState state;
    OpenWindows windows;
    ToolWindowServices services{state, windows, {}};
    const QString caption = QStringLiteral("File View (%1 Images)").arg(kFiles);
    // The floor and a fresh viewer's fill by turns, so that a change of load meets both alike.
    std::vector<double> floors, fills, ratios;
    std::unique_ptr<frmFileView> last;
    for (int round = 0; round < kRounds; ++round) {
        last.reset(); // its dates-taken reader stops with it, before the floor runs
        floors.push_back(lsMilliseconds(folder));
        auto viewer = std::make_unique<frmFileView>(services, nullptr);
        viewer->resize(1200, 400);
        viewer->show();
        QElapsedTimer clock;
        clock.start();
        viewer->OpenDirPath(folder);
        waitFor([&] { return viewer->windowTitle() == caption; });
        fills.push_back(clock.nsecsElapsed() / 1e6);
        ratios.push_back(fills.back() / floors.back());
        std::printf("round %d: ls -l %8.1f ms   fill %8.1f ms   ratio %.2f\n", round + 1,
                    floors.back(), fills.back(), ratios.back());
        std::fflush(stdout);
        last = std::move(viewer);
    }
    const double floor = bench::Median(floors);
    const double fill = bench::Median(fills);
    frmFileView& viewer = *last;
    QElapsedTimer clock;

    ks::platform::Grid* grid = viewer.imageList();
    clock.start();
    viewer.sortByColumn(grid->columnOfKey(QStringLiteral("Size")));
    const double bySize = clock.nsecsElapsed() / 1e6;
    clock.restart();
    viewer.sortByColumn(grid->columnOfKey(QStringLiteral("Mdate")));
    const double byDate = clock.nsecsElapsed() / 1e6;

    // The dates taken are read from every file once, behind the list: timed apart, and the idle
    // figure is taken once they are in (the process quiet for a whole second, at most 5 min).
    clock.restart();
    double settled = -1;
    while (clock.elapsed() < 300'000) {
        const double before = cpuSeconds();
        QElapsedTimer second;
        second.start();
        QEventLoop quiet;
        QTimer::singleShot(1000, &quiet, &QEventLoop::quit);
        quiet.exec();
        if ((cpuSeconds() - before) / (second.elapsed() / 1000.0) < 0.01) {
            settled = (clock.elapsed() - second.elapsed()) / 1000.0;
            break;
        }
    }

    const double cpuBefore = cpuSeconds();
    clock.restart();
    QEventLoop idleLoop;
    QTimer::singleShot(5000, &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    const double idle = (cpuSeconds() - cpuBefore) / (clock.elapsed() / 1000.0) * 100.0;

    std::printf("medians of %d rounds, the floor and a fresh viewer by turns\n", kRounds);
    std::printf("ls -l --time-style=full-iso (floor): %8.1f ms\n", floor);
    std::printf("file viewer fill with file info:     %8.1f ms  (%.2fx the floor, median of the "
                "rounds' ratios; goal <= 2x)\n",
                fill, bench::Median(ratios));
    std::printf("sort by size:                        %8.1f ms  (%.2f of the fill; goal < 0.25)\n",
                bySize, bySize / fill);
    std::printf("sort by date:                        %8.1f ms  (%.2f of the fill; goal < 0.25)\n",
                byDate, byDate / fill);
    if (settled < 0)
        std::printf("dates taken read behind the list:    still busy after 300 s\n");
    else
        std::printf("dates taken read behind the list:    %8.1f s   (once per folder)\n", settled);
    std::printf("idle CPU on that folder, then:       %8.2f %%   (goal < 1 %%)\n", idle);
    return 0;
}
