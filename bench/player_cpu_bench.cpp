// CPU time of Tunmoor playing an mp3 with its meters running, against gst-play-1.0, audacious
// and mpv playing the same file in the same run, by turns, per 20 s of playback.
// Goal: no more than audacious, the leanest player with a window. A peer not installed is
// named as such and gets no ratio.
//
// Usage: player-cpu-bench [seconds [runs]]   (default 20 s, 2 runs each, by turns; needs sox,
//        lame and gst-play-1.0; audacious and mpv when installed)
// The sink is TUNMOOR_AUDIO_SINK when set. Otherwise, where pulseaudio is installed, every
// player plays to the null sink of a PulseAudio server the bench starts; elsewhere each plays
// to its own null output in real time: "fakesink sync=true" for gst-play-1.0 and Tunmoor,
// audacious' SDL output on SDL's dummy driver (set in a private settings folder), mpv's
// --ao=null.
// With a display (xvfb-run), Tunmoor and audacious paint their windows through it; without
// one, Tunmoor paints into memory and audacious runs headless.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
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

// A PulseAudio server of the bench's own with a null sink that plays in real time: the one
// output audacious, gst-play-1.0 and Tunmoor can all be given. Socket under `runtime`.
class NullPulse {
public:
    bool start(const QString& runtime)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return false;
        const QString socket = runtime + QStringLiteral("/pulse/native");
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("-Lmodule-null-sink sink_name=null"),
                        QStringLiteral("-Lmodule-native-protocol-unix")});
        if (!m_server.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(socket) && clock.elapsed() < 10000 &&
               m_server.state() == QProcess::Running)
            QThread::msleep(50);
        if (!QFileInfo::exists(socket))
            return false;
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
        return true;
    }
    ~NullPulse()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

private:
    QProcess m_server;
};

// Points audacious (run with this process's settings folder) at its SDL output, with SDL's
// dummy driver: it takes the sound in real time and plays it nowhere, as the machine may have
// no sound card and Debian's audacious has no null output. audacious writes its plugin list on
// a first, empty start; the output chosen is the one marked enabled there.
bool AudaciousNullOutput(const QString& configHome)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    const QString folder = configHome + QStringLiteral("/audacious");
    QProcess first;
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(QStringLiteral("audacious"), {QStringLiteral("-H")});
    if (!first.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(folder + QStringLiteral("/playlists")) && clock.elapsed() < 30000)
        QThread::msleep(50);
    QThread::msleep(500);
    first.terminate(); // it saves its settings as it quits
    if (!first.waitForFinished(15000)) {
        first.kill();
        first.waitForFinished(5000);
    }
    QFile registry(folder + QStringLiteral("/plugin-registry"));
    if (!registry.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = registry.readAll().split('\n');
    registry.close();
    // Each plugin's entry starts with its kind and path and ends with "enabled".
    QByteArray entry;
    bool found = false;
    for (QByteArray& line : lines) {
        if (!line.isEmpty() && !line.startsWith(' ') && line.contains(".so"))
            entry = line;
        if (line.startsWith("enabled ") && entry.startsWith("output ")) {
            const bool sdl = entry.endsWith("/sdlout.so");
            found = found || sdl;
            line = sdl ? "enabled 1" : "enabled 0";
        }
    }
    if (!found || !registry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    registry.write(lines.join('\n'));
    return true;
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
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2;
    const QString tunmoor =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tunmoor");
    if (seconds <= 0 || !QFileInfo::exists(tunmoor)) {
        std::fprintf(stderr, "usage: player-cpu-bench [seconds [runs]]; tunmoor expected at %s\n",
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

    // A private runtime and settings folder: no running Tunmoor of the user takes the file.
    for (const char* folder : {"runtime", "config", "cache"})
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    // GStreamer's plugin registry lives in the cache folder: built once here, as a user's
    // already is, rather than inside the first measured run.
    QProcess inspect;
    inspect.setStandardOutputFile(QProcess::nullDevice());
    inspect.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("fakesink")});
    inspect.waitForFinished(120000);

    const bool audaciousHere =
        !QStandardPaths::findExecutable(QStringLiteral("audacious")).isEmpty();
    const bool mpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
    NullPulse pulse;
    const bool withPulse = sink.isEmpty() && pulse.start(dir.filePath("runtime"));
    if (sink.isEmpty())
        sink = withPulse ? QStringLiteral("pulsesink") : QStringLiteral("fakesink sync=true");
    qputenv("TUNMOOR_AUDIO_SINK", sink.toUtf8());
    // Without a null output of its own it would play nowhere and stop at once: not run then.
    const bool audacious =
        audaciousHere && (withPulse || AudaciousNullOutput(dir.filePath(QStringLiteral("config"))));
    if (audaciousHere && !audacious)
        std::printf("audacious: could not be set to a null output; not run\n");
    // With a display, Tunmoor and audacious both paint their windows through it.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::printf("song: %d s mp3, sink: %s%s\n", seconds, qPrintable(sink),
                withPulse ? " (a null sink of the bench's own PulseAudio server, for all)"
                          : " (audacious and mpv: their own null outputs, in real time)");
    std::fflush(stdout);
    // Each program runs `runs` times by turns and counts its leanest run, so caches one of them
    // fills (fonts, plugins) favour none.
    QStringList audaciousCommand{QStringLiteral("audacious"), QStringLiteral("-q"), song};
    if (!display) // it quits when the song has played; without a display, without its window
        audaciousCommand.insert(1, QStringLiteral("-H"));
    const QStringList mpvCommand{QStringLiteral("mpv"),
                                 QStringLiteral("--no-config"),
                                 QStringLiteral("--really-quiet"),
                                 QStringLiteral("--no-video"),
                                 withPulse ? QStringLiteral("--ao=pulse")
                                           : QStringLiteral("--ao=null"),
                                 song};
    // Tunmoor replays a lone song; it is told to end once the song has played through, so
    // the replay's start counts against it.
    const int endAfterMs = seconds * 1000 + 500;
    Run reference, player, leanest, console;
    const auto keepLeaner = [](Run& best, const Run& run) {
        if (run.ok && (!best.ok || run.cpuSeconds < best.cpuSeconds))
            best = run;
    };
    for (int run = 0; run < runs; ++run) {
        keepLeaner(reference, Measure({QStringLiteral("gst-play-1.0"), QStringLiteral("-q"),
                                       QStringLiteral("--no-interactive"),
                                       QStringLiteral("--audiosink=") + sink, song}));
        keepLeaner(
            player,
            Measure({tunmoor, QStringLiteral("%cmd%%img%") + song + QStringLiteral("%img%%cmd%")},
                    endAfterMs,
                    [&] { QProcess::execute(tunmoor, {QStringLiteral("%cmd%exit%cmd%")}); }));
        if (audacious)
            keepLeaner(leanest, Measure(audaciousCommand));
        if (mpv)
            keepLeaner(console, Measure(mpvCommand));
    }
    if (!reference.ok) {
        std::fprintf(stderr, "gst-play-1.0 failed\n");
        return 1;
    }
    if (!player.ok) {
        std::fprintf(stderr, "tunmoor failed\n");
        return 1;
    }
    const double per20 = 20.0 / seconds;
    const double ours = player.cpuSeconds * per20;
    const double gst = reference.cpuSeconds * per20;
    std::printf("per 20 s of playback, the leanest of %d runs each, same run:\n", runs);
    std::printf("  tunmoor:      %.2f s CPU (wall %.1f s, meters every 50 ms)\n", ours,
                player.wallSeconds);
    std::printf("  gst-play-1.0: %.2f s CPU (wall %.1f s) -> tunmoor / gst-play %.2f\n", gst,
                reference.wallSeconds, ours / qMax(gst, 0.001));
    // A peer's line: its figure and the ratio, or why there is none.
    const auto report = [&](const char* name, bool installed, const Run& run, const char* how) {
        std::printf("  %-13s ", (QByteArray(name) + ':').constData());
        if (!installed) {
            std::printf("not installed (apt-get install %s)\n", name);
        } else if (!run.ok) {
            std::printf("failed to play the song\n");
        } else {
            const double cpu = run.cpuSeconds * per20;
            std::printf("%.2f s CPU (wall %.1f s, %s) -> tunmoor / %s %.2f\n", cpu, run.wallSeconds,
                        how, name, ours / qMax(cpu, 0.001));
        }
    };
    if (audaciousHere == audacious)
        report("audacious", audacious, leanest, display ? "with its window" : "headless");
    report("mpv", mpv, console, "no video");
    if (audacious && leanest.ok)
        std::printf("goal (no more than audacious): %s\n",
                    ours <= leanest.cpuSeconds * per20 ? "met" : "NOT MET");
    else
        std::printf("goal (no more than audacious): not measured\n");
    return 0;
}
