// Opening a 24-megapixel JPEG and showing it fitted in a window, against decoding the same
// file with libjpeg-turbo's djpeg (the floor). Each side runs in its own process, five times;
// the medians and the peak memory of each are printed with the ratio. The same file with an
// Adobe RGB profile embedded (the same compressed pixels, one APP2 segment more) is opened in
// the same turns: it is shown converted into the display's colours, the untagged one as it is.
//
//   imaging-open-bench [jpeg]     (without a file, a 6000 x 4000 photo-like JPEG is made)

#include "bench_tools.h"
#include "platform/ui/imaging.h"

#include <QApplication>
#include <QColorSpace>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 5;
const QSize kWindow(960, 540); // half of a 1920 x 1080 screen, as quick view opens

struct Run {
    double ms = 0;
    long peakKb = 0;
};

long medianLong(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A 24-megapixel photo as a JPEG of quality 90.
bool makePhoto(const QString& path)
{
    return bench::NoisyPhoto(QImage::Format_RGB32).save(path, "JPEG", 90);
}

// The JPEG with an ICC profile segment (APP2 "ICC_PROFILE") right after its start marker.
bool writeTagged(const QString& from, const QString& to, const QByteArray& profile)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray jpeg = in.readAll();
    if (!jpeg.startsWith("\xFF\xD8") || profile.size() > 65000)
        return false;
    QByteArray segment("\xFF\xE2", 2);
    const int length = 2 + 12 + 2 + int(profile.size());
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append("ICC_PROFILE", 12).append(char(1)).append(char(1)).append(profile);
    return out.write(jpeg.left(2) + segment + jpeg.mid(2)) == jpeg.size() + segment.size();
}

// Opens the file in a child process; false when the open failed.
bool openInChild(const QString& path, double* ms, long* baseKb, long* peakKb)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-once"), path});
    child.waitForFinished(120000);
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld %ld", ms, baseKb, peakKb) ==
        3)
        return true;
    std::printf("the open failed: %s\n", child.readAllStandardError().constData());
    return false;
}

// Runs a program and returns its wall time and peak resident memory.
Run timeProcess(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<QByteArray> owned;
        owned.push_back(program.toLocal8Bit());
        for (const QString& argument : arguments)
            owned.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& bytes : owned)
            argv.push_back(bytes.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.ms = -1;
    return run;
}

// The measured side: a control the size of a quick-view window opens the file and paints.
int openOnce(const QString& path)
{
    ks::platform::ImagingControl control;
    bench::ResetPeakMemory();
    const long before = long(bench::StatusKb("VmHWM"));
    control.resize(kWindow);
    control.setFitMode(ks::platform::ImagingControl::FitAspectRatio);
    QElapsedTimer timer;
    timer.start();
    control.setFileName(path);
    const QImage shown = control.grab().toImage();
    const double ms = timer.nsecsElapsed() / 1e6;
    const long after = long(bench::StatusKb("VmHWM"));
    if (!control.hasImage() || shown.isNull())
        return 1;
    std::printf("%.2f %ld %ld\n", ms, before, after);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs on machines without a display too; the child opens inherit the choice.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--open-once") == 0) {
        QApplication app(argc, argv);
        return openOnce(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("photo.jpg"));
    if (argc <= 1) {
        std::printf("making a 6000 x 4000 JPEG...\n");
        if (!makePhoto(path))
            return 1;
    }
    const bool haveDjpeg = !QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty();

    const QString tagged = dir.filePath(QStringLiteral("photo-adobe-rgb.jpg"));
    if (!writeTagged(path, tagged, QColorSpace(QColorSpace::AdobeRgb).iccProfile())) {
        std::printf("cannot write the tagged copy\n");
        return 1;
    }

    std::vector<double> floorMs, openMs, openWallMs, taggedMs, taggedRatios;
    std::vector<long> floorKb, openKb, openBaseKb, taggedKb;
    for (int i = 0; i < kRuns; ++i) {
        if (haveDjpeg) {
            const Run floor =
                timeProcess(QStringLiteral("djpeg"),
                            {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path});
            if (floor.ms < 0) {
                std::printf("djpeg could not decode %s\n", qPrintable(path));
                return 1;
            }
            floorMs.push_back(floor.ms);
            floorKb.push_back(floor.peakKb);
        }

        double ms = 0, taggedOpenMs = 0;
        long baseKb = 0, peakKb = 0, taggedBaseKb = 0, taggedPeakKb = 0;
        // Untagged and tagged by turns, so that both meet the same load.
        if (!openInChild(path, &ms, &baseKb, &peakKb) ||
            !openInChild(tagged, &taggedOpenMs, &taggedBaseKb, &taggedPeakKb))
            return 1;
        openMs.push_back(ms);
        openBaseKb.push_back(baseKb);
        openKb.push_back(peakKb);
        taggedMs.push_back(taggedOpenMs);
        taggedKb.push_back(taggedPeakKb);
        taggedRatios.push_back(taggedOpenMs / ms);
    }
    const double ours = bench::Median(openMs);
    std::printf("file: %s (%lld bytes), window %d x %d\n", qPrintable(path),
                static_cast<long long>(QFileInfo(path).size()), kWindow.width(), kWindow.height());
    if (haveDjpeg)
        std::printf("djpeg full decode (process, floor): %8.1f ms   peak %6.1f MB\n",
                    bench::Median(floorMs), medianLong(floorKb) / 1024.0);
    else
        std::printf("djpeg: not installed (apt-get install libjpeg-turbo-progs)\n");
    std::printf("open and show fitted (control):     %8.1f ms   peak %6.1f MB (%.1f MB above the "
                "bare process)\n",
                ours, medianLong(openKb) / 1024.0,
                (medianLong(openKb) - medianLong(openBaseKb)) / 1024.0);
    if (haveDjpeg)
        std::printf("ratio: %.2f x the floor (goal <= 1.30)\n", ours / bench::Median(floorMs));
    std::printf("same, Adobe RGB profile embedded:   %8.1f ms   peak %6.1f MB\n",
                bench::Median(taggedMs), medianLong(taggedKb) / 1024.0);
    std::printf("tagged / untagged: %.2f (median of the turns' ratios; goal <= 1.15)\n",
                bench::Median(taggedRatios));
    return 0;
}
