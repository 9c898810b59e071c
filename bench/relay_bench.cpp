// How long a later start of Pixmoor takes to hand a path to the running instance (which
// shows the image before it answers), against starting and ending a bare Qt program.
// Usage: relay-bench [runs]   (run from the build tree; prints medians and the ratio)

#include "bench_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Wall time in milliseconds from just before the start to the end of the child, so process
// creation, loading and exit all count; a child still running after 10 s is left to the QProcess
// destructor and counts as about 10000 ms.
double runOnce(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    QProcess process;
    clock.start();
    process.start(program, arguments);
    process.waitForFinished(10000);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 5 runs, so the median rests on a few samples: "3" or a non-number gives 5, no
    // argument gives 40.
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 40;
    const QString here = QCoreApplication::applicationDirPath();
    const QString pixmoor = QDir(here).absoluteFilePath(QStringLiteral("../bin/pixmoor"));
    const QString bare = QDir(here).absoluteFilePath(QStringLiteral("bare-qt"));

    // A private world, so the benchmark never meets the user's own Pixmoor.
    QTemporaryDir world;
    for (const char* name : {"config", "runtime", "data", "cache"})
        QDir(world.path()).mkdir(QString::fromLatin1(name));
    // The runtime folder, where the instance's socket lives, is made readable only by its owner.
    QFile::setPermissions(world.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(world.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(world.filePath(QStringLiteral("runtime"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(world.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(world.filePath(QStringLiteral("cache"))));
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const QString image = world.filePath(QStringLiteral("small picture.png"));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(image);

    QProcess first;
    first.start(pixmoor, {image});
    // Its appearance is taken as the sign that the first instance is up and can take relayed
    // paths.
    const QString socket =
        world.filePath(QStringLiteral("runtime/kelbrin-studio/PixmoorSTUDIO_APPLICATION"));
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(socket) && wait.elapsed() < 10000)
        QThread::msleep(20);
    if (!QFileInfo::exists(socket)) {
        std::fprintf(stderr, "relay-bench: the first Pixmoor did not come up\n");
        return 1;
    }

    // Three unrecorded pairs first, so first-time costs such as loading libraries from disk enter
    // neither median.
    for (int i = 0; i < 3; ++i) {
        runOnce(pixmoor, {image});
        runOnce(bare, {});
    }
    std::vector<double> relayTimes;
    std::vector<double> floorTimes;
    // Relay and bare start by turns, so a change in the machine's load meets both alike.
    for (int i = 0; i < runs; ++i) {
        relayTimes.push_back(runOnce(pixmoor, {image}));
        floorTimes.push_back(runOnce(bare, {}));
    }
    // Ended only after all runs, so every timed later start found it running.
    first.terminate();
    first.waitForFinished(5000);

    const double relay = bench::Median(relayTimes);
    const double floor = bench::Median(floorTimes);
    std::printf("later start relaying a path: median %.2f ms over %d runs\n", relay, runs);
    std::printf("bare Qt program (floor):     median %.2f ms over %d runs\n", floor, runs);
    // For example, a relay median of 12 ms against a floor of 9 ms gives 1.33, within the goal.
    std::printf("ratio: %.2f (goal: at most 1.50)\n", relay / floor);
    return 0;
}
