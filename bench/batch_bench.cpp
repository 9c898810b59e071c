// The batch window's work, headless: 200 twelve-megapixel camera JPEGs (4000 x 3000, made at
// run time with vips) resized to half their size as JPEGs (quality 90) into another folder by
// the batch pipeline the window uses, against `vipsthumbnail` doing the same with one process
// per core (the floor; goal at most 1.3x). The two run in turn, three rounds each by default;
// the medians and their ratio are printed.
// Usage: batch-bench [--files N] [--rounds N]
#include "bench_tools.h"
#include "studio/browsing/batch_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace pixmoor;

namespace {

// Runs the commands, as many at a time as there are cores.
void runAll(const QList<QStringList>& commands)
{
    const int lanes = std::max(1, QThread::idealThreadCount());
    QList<QProcess*> running;
    for (const QStringList& command : commands) {
        while (running.size() >= lanes) {
            running.first()->waitForFinished(-1);
            delete running.takeFirst();
        }
        auto* process = new QProcess;
        process->start(command.first(), command.mid(1));
        running << process;
    }
    for (QProcess* process : running) {
        process->waitForFinished(-1);
        delete process;
    }
}

// Gradients under noise, each file shifted in colour so no two are the same.
QStringList makePhotos(const QString& folder, const QString& work, int count)
{
    if (!bench::MakePhotoBase(work, 4000, 3000, "0.06", "0.08"))
        return {};
    const QString base = work + QStringLiteral("/base.v");
    QList<QStringList> photos;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        files << name;
        photos << QStringList{QStringLiteral("vips"),
                              QStringLiteral("linear"),
                              base,
                              name + QStringLiteral("[Q=92]"),
                              QStringLiteral("1 1 1"),
                              QStringLiteral("%1 0 %2").arg(i % 40).arg(-(i % 40)),
                              QStringLiteral("--uchar")};
    }
    runAll(photos);
    for (const QString& file : files) {
        if (!QFileInfo::exists(file))
            return {};
    }
    return files;
}

void emptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

double vipsthumbnailMs(const QStringList& files, const QString& out)
{
    emptyFolder(out);
    const int lanes = std::max(1, QThread::idealThreadCount());
    QList<QStringList> commands;
    for (int lane = 0; lane < lanes; ++lane) {
        // The photos are 4000 x 3000: half is exactly 2000 x 1500.
        QStringList command{QStringLiteral("vipsthumbnail"), QStringLiteral("--size"),
                            QStringLiteral("2000x1500"), QStringLiteral("-o"),
                            out + QStringLiteral("/%s.jpg[Q=90]")};
        for (int i = lane; i < files.size(); i += lanes)
            command << files[i];
        commands << command;
    }
    QElapsedTimer clock;
    clock.start();
    runAll(commands);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (QDir(out).entryList(QDir::Files).size() != files.size())
        return -1;
    return ms;
}

double batchMs(const QStringList& files, const QString& out, QString* failure)
{
    emptyFolder(out);
    BatchSettings settings;
    settings.resize = BatchResize::Percent;
    settings.percent = 50;
    settings.outputFolder = out;
    settings.jpegQuality = 90;
    BatchRun run;
    QElapsedTimer clock;
    clock.start();
    run.start(PlanBatch(files, settings, [](const QString& path) { return QFileInfo::exists(path); }),
              settings);
    bench::WaitFor([&run] { return !run.running(); }, 2);
    const double ms = clock.nsecsElapsed() / 1e6;
    for (const BatchItemResult& result : run.results()) {
        if (result.outcome != BatchOutcome::Done) {
            *failure = result.source + QStringLiteral(": ") + result.reason;
            return -1;
        }
    }
    return ms;
}

int argument(const QStringList& arguments, const char* name, int fallback)
{
    const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = std::max(1, argument(app.arguments(), "--files", 200));
    const int rounds = std::max(1, argument(app.arguments(), "--rounds", 3));
    QTemporaryDir scratch;
    const QString photos = scratch.path() + QStringLiteral("/photos");
    const QString work = scratch.path() + QStringLiteral("/work");
    const QString ours = scratch.path() + QStringLiteral("/ours");
    const QString theirs = scratch.path() + QStringLiteral("/theirs");
    QDir().mkpath(photos);
    QDir().mkpath(work);
    std::printf("making %d JPEGs of 4000 x 3000 with vips ...\n", count);
    const QStringList files = makePhotos(photos, work, count);
    if (files.isEmpty()) {
        std::printf("vips could not make the photos\n");
        return 1;
    }
    QDir(work).removeRecursively();
    std::vector<double> batch;
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) {
        QString failure;
        const double a = batchMs(files, ours, &failure);
        if (a < 0) {
            std::printf("the batch failed: %s\n", qPrintable(failure));
            return 1;
        }
        const double b = vipsthumbnailMs(files, theirs);
        if (b < 0) {
            std::printf("vipsthumbnail did not make every file\n");
            return 1;
        }
        std::printf("round %d: batch %8.1f ms   vipsthumbnail %8.1f ms\n", round + 1, a, b);
        batch.push_back(a);
        floor.push_back(b);
    }
    const double a = bench::Median(batch);
    const double b = bench::Median(floor);
    std::printf("%d files to half size, %d workers: batch %.1f ms, vipsthumbnail %.1f ms, "
                "ratio %.2f (goal <= 1.30)\n",
                count, QThread::idealThreadCount(), a, b, a / b);
    return 0;
}
