// Saving a 24-megapixel image: as JPEG (quality 90, chroma kept whole as our saver does from
// quality 90 up) against libjpeg-turbo's cjpeg with the same settings, and as PNG
// (compression 6) against `vips pngsave` at the same compression; as WebP (quality 75)
// against `vips webpsave` at the same quality, where libvips has the encoder; a protected
// save against the key derivation plus the plain PNG save. Five turns each, ours and the floor
// by turns; goals 1.2 x, 1.2 x, 1.2 x and 1.1 x of the PNG save over the derivation.
//
//   save-bench              (SAVE_BENCH_PARTS=1 also prints where the JPEG time goes)

#include "bench_tools.h"
#include "platform/image/pic_container.h"
#include "platform/image/saving.h"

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

constexpr int kRuns = 5;

double timeMs(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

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

bool installed(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Ours and the floor run by turns, so that a change in the machine's load meets both alike;
// the ratio is the median of each turn's own ratio.
void compare(const char* what, const std::function<double()>& ours,
             const std::function<double()>& floor, double goal)
{
    std::vector<double> oursTimes, floorTimes, ratios;
    for (int i = 0; i < kRuns; ++i) {
        const double a = ours();
        const double b = floor();
        if (a < 0 || b <= 0) {
            std::printf("%-34s failed\n", what);
            return;
        }
        oursTimes.push_back(a);
        floorTimes.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("%-34s ours %8.1f ms   floor %8.1f ms   ratio %.2f (goal <= %.2f)\n", what,
                bench::Median(oursTimes), bench::Median(floorTimes), bench::Median(ratios), goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage photo = makePhoto();
    const QString ppm = dir.filePath(QStringLiteral("photo.ppm"));
    const QString vipsFile = dir.filePath(QStringLiteral("photo.v"));
    const bool haveVips = installed("vips");
    if (!photo.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM") ||
        (haveVips && !runTool(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, vipsFile}))) {
        std::fprintf(stderr, "could not make the source image\n");
        return 1;
    }
    using ks::platform::SaveImageFile;
    using ks::platform::SaveOptions;
    QString error;

    if (!installed("cjpeg"))
        std::printf("%-34s cjpeg: not installed (apt-get install libjpeg-turbo-progs)\n",
                    "JPEG q90 4:4:4 vs cjpeg");
    else
        compare(
            "JPEG q90 4:4:4 vs cjpeg",
            [&] {
                return timeMs([&] {
                    return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.jpg")),
                                         SaveOptions{}, &error);
                });
            },
            [&] {
                return timeMs([&] {
                    return runTool(QStringLiteral("cjpeg"),
                                   {QStringLiteral("-quality"), QStringLiteral("90"),
                                    QStringLiteral("-sample"), QStringLiteral("1x1"), ppm},
                                   dir.filePath(QStringLiteral("cjpeg.jpg")));
                });
            },
            1.2);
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

    auto ourPng = [&] {
        return timeMs([&] {
            return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.png")), SaveOptions{},
                                 &error);
        });
    };
    if (!haveVips)
        std::printf("%-34s vips: not installed (apt-get install libvips-tools)\n",
                    "PNG c6 vs vips pngsave");
    else
        compare(
            "PNG c6 vs vips pngsave", ourPng,
            [&] {
                return timeMs([&] {
                    return runTool(QStringLiteral("vips"),
                                   {QStringLiteral("pngsave"), vipsFile,
                                    dir.filePath(QStringLiteral("vips.png")),
                                    QStringLiteral("--compression"), QStringLiteral("6")});
                });
            },
            1.2);

    if (!haveVips) {
        std::printf("%-34s vips: not installed (apt-get install libvips-tools)\n",
                    "WebP q75 vs vips webpsave");
    } else if (ks::platform::EncoderInstalled(QStringLiteral("webp"))) {
        SaveOptions webp;
        webp.webpQuality = 75;
        compare(
            "WebP q75 vs vips webpsave",
            [&] {
                return timeMs([&] {
                    return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.webp")), webp,
                                         &error);
                });
            },
            [&] {
                return timeMs([&] {
                    return runTool(QStringLiteral("vips"),
                                   {QStringLiteral("webpsave"), vipsFile,
                                    dir.filePath(QStringLiteral("vips.webp")),
                                    QStringLiteral("--Q"), QStringLiteral("75")});
                });
            },
            1.2);
    } else {
        std::printf("%-34s skipped: libvips has no WebP encoder here\n",
                    "WebP q75 vs vips webpsave");
    }

    // Each turn times the key derivation alone (sealing a payload of a few bytes) and then the
    // protected save, so that both meet the same load.
    compare(
        "protected vs derivation + PNG",
        [&] {
            const double derivation = timeMs([&] {
                return !ks::platform::SealPic("x", QStringLiteral("pw"), &error).isEmpty();
            });
            const double whole = timeMs([&] {
                return SaveImageFile(photo, dir.filePath(QStringLiteral("ours.ief")),
                                     SaveOptions{QStringLiteral("pw"), 90}, &error);
            });
            return whole < 0 || derivation < 0 ? -1 : whole - derivation;
        },
        ourPng, 1.1);
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return 0;
}
