#pragma once
// What the benchmarks share: the median of a run's figures, a 24-megapixel photo drawn at run
// time (gradients with fine noise: a photo's entropy rather than a flat card's), the same kind
// of photo made by the vips tool for folders of files, waiting on the event loop, and a
// process's memory as Linux tells it.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace bench {

// A memory line of /proc/<process>/status ("self" or a pid) in kB: "VmRSS" the resident memory
// now, "VmHWM" its peak. -1 when it cannot be read.
inline qint64 StatusKb(const char* field, const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts a new peak (VmHWM) from the memory held now (Linux 4.0 and later).
inline void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline QImage NoisyPhoto(QImage::Format format)
{
    QImage image(6000, 4000, format);
    QRandomGenerator random(24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / 6000 + noise) & 255, (y * 255 / 4000 + noise) & 255,
                           ((x + y) * 255 / 10000 + noise / 2) & 255);
        }
    }
    return image;
}

// Runs the event loop (sleeping while nothing happens) until done, checked every checkMs; with a
// timeout, gives up after timeoutMs. Answers whether it is done.
inline bool WaitFor(const std::function<bool()>& done, int checkMs, int timeoutMs = -1)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (timeoutMs >= 0)
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(checkMs);
    if (!done())
        loop.exec();
    return done();
}

// Runs the commands, as many at a time as there are cores.
inline void RunAll(const QList<QStringList>& commands)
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

// Processor time in ms of this process's threads (RUSAGE_SELF), or of its children that have
// ended (RUSAGE_CHILDREN).
inline double ProcessorMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Timing {
    double wallMs = -1;
    double cpuMs = -1;
};

// One run of the command a core, the files dealt round them, all at once: the wall time and
// the children's processor time.
inline Timing RunDealtPerCore(const QStringList& command, const QStringList& files)
{
    const int lanes = std::max(1, QThread::idealThreadCount());
    QList<QStringList> commands;
    for (int lane = 0; lane < lanes; ++lane) {
        QStringList dealt = command;
        for (qsizetype i = lane; i < files.size(); i += lanes)
            dealt << files[i];
        commands << dealt;
    }
    const double cpu = ProcessorMs(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    RunAll(commands);
    return {clock.nsecsElapsed() / 1e6, ProcessorMs(RUSAGE_CHILDREN) - cpu};
}

inline bool RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

// work/base.v: a photo of width x height made by the vips tool, gradients (slopes per pixel)
// under noise; benches shift its colours to make files that are all different.
inline bool MakePhotoBase(const QString& work, int width, int height, const char* xSlope,
                          const char* ySlope)
{
    const auto v = [&work](const char* name) { return work + QLatin1Char('/') + name; };
    const QString w = QString::number(width);
    const QString h = QString::number(height);
    const QList<QStringList> steps{
        {"gaussnoise", v("n.v"), w, h, "--sigma", "40", "--mean", "128"},
        {"xyz", v("xy.v"), w, h},
        {"extract_band", v("xy.v"), v("x.v"), "0"},
        {"extract_band", v("xy.v"), v("y.v"), "1"},
        {"linear", v("x.v"), v("xr.v"), xSlope, "0"},
        {"linear", v("y.v"), v("yg.v"), ySlope, "0"},
        {"add", v("xr.v"), v("n.v"), v("r.v")},
        {"add", v("yg.v"), v("n.v"), v("g.v")},
        {"bandjoin", v("r.v") + QLatin1Char(' ') + v("g.v") + QLatin1Char(' ') + v("n.v"),
         v("rgb.v")},
        {"cast", v("rgb.v"), v("base.v"), "uchar"}};
    for (const QStringList& step : steps) {
        if (!RunProgram(QStringLiteral("vips"), step))
            return false;
    }
    return true;
}

} // namespace bench
