// Saving a 24-megapixel image: as JPEG (quality 90, chroma kept whole as our saver does from
// quality 90 up) against libjpeg-turbo's cjpeg with the same settings, and as PNG
// (compression 6) against `vips pngsave` at the same compression; a protected save against
// the key derivation plus the plain PNG save. Medians of three runs; goals 1.2 x, 1.2 x and
// 1.1 x of the PNG save over the derivation.
//
//   save-bench              (SAVE_BENCH_PARTS=1 also prints where the JPEG time goes)

#include "bench_tools.h"
#include "platform/imaging_save.h"
#include "platform/pic_container.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 3;

double medianMs(const std::function<bool()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return bench::Median(times);
}

bool runTool(const QString& program, const QStringList& arguments, const QString& output = {})
{
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// The 24-megapixel photo the savers write.
QImage makePhoto()
{
    return bench::NoisyPhoto(QImage::Format_ARGB32_Premultiplied);
}

void report(const char* what, double ours, double floor, double goal)
{
    std::printf("%-34s ours %8.1f ms   floor %8.1f ms   ratio %.2f (goal <= %.2f)\n", what, ours,
                floor, ours / floor, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage photo = makePhoto();
    const QString ppm = dir.filePath(QStringLiteral("photo.ppm"));
    const QString vipsFile = dir.filePath(QStringLiteral("photo.v"));
    if (!photo.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM") ||
        !runTool(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, vipsFile})) {
        std::fprintf(stderr, "could not make the source image\n");
        return 1;
    }
    using ks::platform::SaveImageFile;
    using ks::platform::SaveOptions;
    QString error;

    const double ourJpeg = medianMs([&] {
        return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.jpg")), SaveOptions{},
                             &error);
    });
    const double cjpeg = medianMs([&] {
        return runTool(QStringLiteral("cjpeg"),
                       {QStringLiteral("-quality"), QStringLiteral("90"), QStringLiteral("-sample"),
                        QStringLiteral("1x1"), ppm},
                       dir.filePath(QStringLiteral("cjpeg.jpg")));
    });
    report("JPEG q90 4:4:4 vs cjpeg", ourJpeg, cjpeg, 1.2);
    if (qEnvironmentVariableIsSet("SAVE_BENCH_PARTS")) {
        QByteArray encoded;
        const double encode = medianMs([&] {
            encoded =
                ks::platform::EncodeImage(photo, QStringLiteral("jpg"), SaveOptions{}, &error);
            return !encoded.isEmpty();
        });
        // The same bytes through a temporary file, its sync to the disk and the rename.
        const double write = medianMs([&] {
            QSaveFile file(dir.filePath(QStringLiteral("bytes.jpg")));
            return file.open(QIODevice::WriteOnly) && file.write(encoded) == encoded.size() &&
                   file.commit();
        });
        std::printf("  encode into memory %.1f ms; write, sync and rename %.1f ms\n", encode,
                    write);
    }

    const double ourPng = medianMs([&] {
        return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.png")), SaveOptions{},
                             &error);
    });
    const double vipsPng = medianMs([&] {
        return runTool(QStringLiteral("vips"),
                       {QStringLiteral("pngsave"), vipsFile,
                        dir.filePath(QStringLiteral("vips.png")), QStringLiteral("--compression"),
                        QStringLiteral("6")});
    });
    report("PNG c6 vs vips pngsave", ourPng, vipsPng, 1.2);

    // The key derivation alone: sealing a payload of a few bytes.
    const double derivation = medianMs(
        [&] { return !ks::platform::SealPic("x", QStringLiteral("pw"), &error).isEmpty(); });
    const double ourIef = medianMs([&] {
        return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.ief")),
                             SaveOptions{QStringLiteral("pw"), 90}, &error);
    });
    report("protected vs derivation + PNG", ourIef - derivation, ourPng, 1.1);
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return 0;
}
