// The batch window's work, headless: 200 twelve-megapixel camera JPEGs (4000 x 3000, made at
// run time with vips) resized to half their size as JPEGs (quality 90) into another folder by
// the batch pipeline the window uses, against `vipsthumbnail` doing the same with one process
// per core (the floor; goal at most 1.3x). The two run in turn, three rounds each by default;
// the medians and their ratio are printed, for the wall clock and for the processor time
// (ours: this process's threads; theirs: the finished vipsthumbnail processes), which a machine
// loaded by other work stretches far less.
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
#include <sys/resource.h>

using namespace pixmoor;

namespace {

using Figure = bench::Timing;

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
    bench::RunAll(photos);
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

Figure vipsthumbnail(const QStringList& files, const QString& out)
{
    emptyFolder(out);
    // The photos are 4000 x 3000: half is exactly 2000 x 1500.
    const Figure figure = bench::RunDealtPerCore(
        {QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("2000x1500"),
         QStringLiteral("-o"), out + QStringLiteral("/%s.jpg[Q=90]")},
        files);
    if (QDir(out).entryList(QDir::Files).size() != files.size())
        return {};
    return figure;
}

Figure batch(const QStringList& files, const QString& out, QString* failure)
{
    emptyFolder(out);
    BatchSettings settings;
    settings.resize = BatchResize::Percent;
    settings.percent = 50;
    settings.outputFolder = out;
    settings.jpegQuality = 90;
    BatchRun run;
    const double cpu = bench::ProcessorMs(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    run.start(
        PlanBatch(files, settings, [](const QString& path) { return QFileInfo::exists(path); }),
        settings);
    bench::WaitFor([&run] { return !run.running(); }, 2);
    const Figure figure{clock.nsecsElapsed() / 1e6, bench::ProcessorMs(RUSAGE_SELF) - cpu};
    for (const BatchItemResult& result : run.results()) {
        if (result.outcome != BatchOutcome::Done) {
            *failure = result.source + QStringLiteral(": ") + result.reason;
            return {};
        }
    }
    return figure;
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
    std::fflush(stdout);
    const QStringList files = makePhotos(photos, work, count);
    if (files.isEmpty()) {
        std::printf("vips could not make the photos\n");
        return 1;
    }
    QDir(work).removeRecursively();
    std::vector<double> wallA, wallB, cpuA, cpuB, pairs;
    for (int round = 0; round < rounds; ++round) {
        QString failure;
        const Figure a = batch(files, ours, &failure);
        if (a.wallMs < 0) {
            std::printf("the batch failed: %s\n", qPrintable(failure));
            return 1;
        }
        const Figure b = vipsthumbnail(files, theirs);
        if (b.wallMs < 0) {
            std::printf("vipsthumbnail did not make every file\n");
            return 1;
        }
        std::printf("round %d: batch %8.1f ms (processor %8.1f)   vipsthumbnail %8.1f ms "
                    "(processor %8.1f)   ratio %.2f\n",
                    round + 1, a.wallMs, a.cpuMs, b.wallMs, b.cpuMs, a.wallMs / b.wallMs);
        std::fflush(stdout);
        wallA.push_back(a.wallMs);
        wallB.push_back(b.wallMs);
        cpuA.push_back(a.cpuMs);
        cpuB.push_back(b.cpuMs);
        pairs.push_back(a.wallMs / b.wallMs);
    }
    std::printf("%d files to half size, %d workers, medians:\n", count,
                QThread::idealThreadCount());
    std::printf("  wall       batch %9.1f ms   vipsthumbnail %9.1f ms   ratio %.2f (median of "
                "the rounds' ratios %.2f; goal <= 1.30)\n",
                bench::Median(wallA), bench::Median(wallB),
                bench::Median(wallA) / bench::Median(wallB), bench::Median(pairs));
    std::printf("  processor  batch %9.1f ms   vipsthumbnail %9.1f ms   ratio %.2f\n",
                bench::Median(cpuA), bench::Median(cpuB),
                bench::Median(cpuA) / bench::Median(cpuB));
    return 0;
}
