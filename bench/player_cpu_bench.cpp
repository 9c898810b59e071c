// CPU time of Tunmoor playing a 60-second mp3 with its meters running, against gst-play-1.0
// playing the same file to the same sink. Goal: Tunmoor no more than 1.5 x.
//
// Usage: player-cpu-bench [seconds]   (default 60; needs sox, lame and gst-play-1.0)
// The sink is TUNMOOR_AUDIO_SINK when set, else "fakesink sync=true" so the run is the same on
// machines with and without sound. Tunmoor runs on the offscreen platform: its windows still
// paint every meter tick, into memory.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    bool ok = false;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

double Seconds(const timeval& t)
{
    return t.tv_sec + t.tv_usec / 1e6;
}

pid_t Spawn(const QStringList& command)
{
    QList<QByteArray> bytes;
    for (const QString& part : command)
        bytes << part.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& part : bytes)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Runs the command; `whileRunning` (if given) is called once after `afterMs`.
Run Measure(const QStringList& command, int afterMs = -1,
            const std::function<void()>& whileRunning = {})
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = Spawn(command);
    if (pid <= 0)
        return run;
    if (whileRunning) {
        QThread::msleep(afterMs);
        whileRunning();
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = clock.elapsed() / 1000.0;
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool MakeSong(const QString& mp3, int seconds)
{
    const QString wav = mp3 + QStringLiteral(".wav");
    // Two tones and some noise, so the decoder does real work on every frame.
    if (QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                           QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
                           QString::number(seconds), QStringLiteral("sine"), QStringLiteral("440"),
                           QStringLiteral("pinknoise"), QStringLiteral("vol"),
                           QStringLiteral("0.5")}) != 0)
        return false;
    const bool ok =
        QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                                   QStringLiteral("192"), wav, mp3}) == 0;
    QFile::remove(wav);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const QString tunmoor =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tunmoor");
    if (seconds <= 0 || !QFileInfo::exists(tunmoor)) {
        std::fprintf(stderr, "usage: player-cpu-bench [seconds]; tunmoor expected at %s\n",
                     qPrintable(tunmoor));
        return 2;
    }
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("bench.mp3"));
    if (!MakeSong(song, seconds)) {
        std::fprintf(stderr, "could not make the mp3 (sox and lame needed)\n");
        return 2;
    }
    QString sink = qEnvironmentVariable("TUNMOOR_AUDIO_SINK");
    if (sink.isEmpty())
        sink = QStringLiteral("fakesink sync=true");

    // A private runtime and settings folder: no running Tunmoor of the user takes the file.
    for (const char* folder : {"runtime", "config", "cache"})
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("TUNMOOR_AUDIO_SINK", sink.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    std::printf("song: %d s mp3, sink: %s\n", seconds, qPrintable(sink));
    const Run reference =
        Measure({QStringLiteral("gst-play-1.0"), QStringLiteral("-q"),
                 QStringLiteral("--no-interactive"), QStringLiteral("--audiosink=") + sink, song});
    if (!reference.ok) {
        std::fprintf(stderr, "gst-play-1.0 failed\n");
        return 1;
    }
    // Tunmoor replays a lone song; it is told to end once the song has played through, so
    // the replay's start counts against it.
    const int endAfterMs = seconds * 1000 + 500;
    const Run player = Measure(
        {tunmoor, QStringLiteral("%cmd%%img%") + song + QStringLiteral("%img%%cmd%")}, endAfterMs,
        [&] { QProcess::execute(tunmoor, {QStringLiteral("%cmd%exit%cmd%")}); });
    if (!player.ok) {
        std::fprintf(stderr, "tunmoor failed\n");
        return 1;
    }
    const double ratio = player.cpuSeconds / qMax(reference.cpuSeconds, 0.001);
    std::printf("gst-play-1.0: %.2f s CPU over %.1f s\n", reference.cpuSeconds,
                reference.wallSeconds);
    std::printf("tunmoor:      %.2f s CPU over %.1f s (meters every 50 ms)\n", player.cpuSeconds,
                player.wallSeconds);
    std::printf("ratio: %.2f x (goal <= 1.50 x) %s\n", ratio, ratio <= 1.5 ? "met" : "NOT MET");
    return 0;
}
