// "Find Files" over a tree of 200 000 files in 20 000 folders, made at bench time: the
// finder's walk with its finds handed to the window thread in batches, against
// `find TREE -name '*.jpg'` on the same tree (the floor; goal at most 1.5x). Both run warm,
// median of 5.
// Usage: finder-bench [folder]   (the folder is filled when it holds no tree yet)
#include "bench_tools.h"
#include "studio/browsing/file_finder.h"
#include "studio/browsing/find_walk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace pixmoor;

namespace {

constexpr int kTop = 100;
constexpr int kSub = 199; // 100 + 100 x 199 = 20 000 folders
constexpr int kFilesPerFolder = 10;

// Ten files per folder, one of them a .jpg: 200 000 files, 20 000 to find.
int makeTree(const QString& root)
{
    int folders = 0;
    const auto fill = [&folders](const QString& folder) {
        QDir().mkpath(folder);
        ++folders;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const QString name = folder + (i == 0 ? QStringLiteral("/photo%1.jpg").arg(i)
                                                  : QStringLiteral("/note%1.txt").arg(i));
            const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    };
    for (int top = 0; top < kTop; ++top) {
        const QString topFolder = root + QStringLiteral("/t%1").arg(top);
        fill(topFolder);
        for (int sub = 0; sub < kSub; ++sub)
            fill(topFolder + QStringLiteral("/s%1").arg(sub));
    }
    return folders;
}

double findMs(const QString& root)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    find.start(QStringLiteral("find"), {root, QStringLiteral("-name"), QStringLiteral("*.jpg")});
    find.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

// Until the last batch has reached this thread, as the file viewer sees it.
double finderMs(const QString& root, int& found)
{
    FileFinder finder;
    QEventLoop loop;
    found = 0;
    QObject::connect(&finder, &FileFinder::found, &loop,
                     [&found](const QStringList& paths) { found += int(paths.size()); });
    QObject::connect(&finder, &FileFinder::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    finder.start(root, {QStringLiteral("*.jpg")});
    loop.exec();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    if (!QDir(root + QStringLiteral("/t0")).exists()) {
        std::printf("making %d folders of %d files in %s ...\n", kTop * (kSub + 1), kFilesPerFolder,
                    qPrintable(root));
        std::fflush(stdout);
        makeTree(root);
    }
    int found = 0;
    findMs(root); // both warm
    finderMs(root, found);
    std::vector<double> ours;
    std::vector<double> floor;
    for (int run = 0; run < 5; ++run) {
        floor.push_back(findMs(root));
        ours.push_back(finderMs(root, found));
    }
    const double median = bench::Median(ours);
    const double floorMedian = bench::Median(floor);
    std::printf("finder: %d found, %.0f ms (median of 5)\n", found, median);
    std::printf("find -name '*.jpg': %.0f ms (median of 5)\n", floorMedian);
    std::printf("ratio: %.2f (goal at most 1.5)\n", median / floorMedian);
    return 0;
}
