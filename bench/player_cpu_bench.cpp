// CPU time of Tunmoor playing an mp3 with its meters running, against gst-play-1.0 (and
// audacious, when installed) playing the same file to the same sink, per 20 s of playback.
// Goal: no more than audacious, the leanest player with a window. Where audacious is not
// installed, its figure measured beside gst-play-1.0 on a 2-core machine (0.34 s against
// 0.25 s per 20 s) gives the goal as a ratio to gst-play-1.0 in this run.
//
// Usage: player-cpu-bench [seconds]   (default 20; needs sox, lame and gst-play-1.0)
// The sink is TUNMOOR_AUDIO_SINK when set, else "fakesink sync=true" so the run is the same on
// machines with and without sound. Tunmoor runs on the offscreen platform: its windows still
// paint every meter tick, into memory.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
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
    // Recorded per 20 s on a 2-core Debian 12 machine, same null output.
    constexpr double kRecordedGstPlay = 0.25, kRecordedAudacious = 0.34, kRecordedMpv = 0.40;
    const double per20 = 20.0 / seconds;
    const double ours = player.cpuSeconds * per20;
    const double gst = reference.cpuSeconds * per20;
    std::printf("per 20 s of playback:\n");
    std::printf("  gst-play-1.0: %.2f s CPU (wall %.1f s)\n", gst, reference.wallSeconds);
    std::printf("  tunmoor:      %.2f s CPU (wall %.1f s, meters every 50 ms) -> %.2f x gst-play\n",
                ours, player.wallSeconds, ours / qMax(gst, 0.001));
    double goal = 0;
    if (!QStandardPaths::findExecutable(QStringLiteral("audacious")).isEmpty()) {
        // audacious has no "play and quit": it plays the song, then is told to quit.
        const Run peer =
            Measure({QStringLiteral("audacious"), QStringLiteral("-H"), song}, endAfterMs,
                    [] { QProcess::execute(QStringLiteral("audacious"), {QStringLiteral("-q")}); });
        goal = peer.cpuSeconds * per20;
        std::printf("  audacious:    %.2f s CPU (wall %.1f s) -> tunmoor / audacious %.2f\n", goal,
                    peer.wallSeconds, ours / qMax(goal, 0.001));
    } else {
        goal = gst * kRecordedAudacious / kRecordedGstPlay;
        std::printf("  audacious:    not installed; recorded %.2f s against gst-play's %.2f s, so "
                    "%.2f s on this machine -> tunmoor / audacious %.2f\n",
                    kRecordedAudacious, kRecordedGstPlay, goal, ours / qMax(goal, 0.001));
    }
    std::printf("  mpv:          recorded %.2f s -> tunmoor / mpv %.2f (scaled as above)\n",
                kRecordedMpv, ours / (gst * kRecordedMpv / kRecordedGstPlay));
    std::printf("goal (no more than audacious): %s\n", ours <= goal ? "met" : "NOT MET");
    return 0;
}
