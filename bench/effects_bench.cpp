// Every effect of the effects menu on a 12-megapixel photo, the operation alone, against the
// nearest operation of the vips command-line tool and of ImageMagick's convert in the same run.
// The vips tool has no ripple, twist or swirl: its mapim reads the same coordinates, worked
// out beforehand; its colour depths are palette PNGs written without compression.
// A peer's operation time is its time for the operation minus its time for a plain copy of
// the same file. Prints one ratio per effect (ours / the fastest peer; goal: at most 1), then
// the peak memory of one effect on a 24-megapixel image in image copies (goal: under 3).
//
//   build/bench/effects-bench [photo]     (without a photo, one is drawn)
//   EFFECTS_BENCH_ONLY=flip,negative build/bench/effects-bench     (only those effects)
//   EFFECTS_BENCH_NO_PEERS=1 ...     (our times alone, for profiling)
//   KELBRIN_REFERENCE_PIXELS=1 ...   (every effect in its libvips form)
//   KELBRIN_NO_VECTOR=1 ...          (the plain form of our vectorised loops)
//
// Each time is the best of five runs, ours and the peers' by turns; the spread of the runs is
// printed beside it.

#include "bench_tools.h"
#include "platform/image/effects/operations.h"
#include "platform/image/vips_bridge.h"
#include "studio/editing/effect_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

using namespace pixmoor;

namespace {

QImage DrawnPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 80, 160));
    sky.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        const int size = 20 + int(random.bounded(300));
        painter.drawEllipse(int(random.bounded(width)), int(random.bounded(height)), size, size);
    }
    return image;
}

double Milliseconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Wall time of one run of a command; negative when it fails or is missing.
double CommandTime(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return Milliseconds(clock);
}

// The best and the worst of a set of times.
struct Times {
    double best = -1;
    double worst = -1;
    void add(double time)
    {
        best = best < 0 ? time : std::min(best, time);
        worst = std::max(worst, time);
    }
    double spread() const { return worst - best; }
};

constexpr int Runs = 5;

// A peer's time for an operation less its time for a plain copy of the same file, each the
// best of five runs; every run of ours is followed by one of the peer's copy and operation
// (copy first, then operation first), so that a change of load meets all three alike. The
// spread is the larger of the two sets' worst less best.
struct PeerTime {
    double operation = -1; // negative when the peer has no such operation or it failed
    double spread = 0;
};

class PeerTimer {
public:
    PeerTimer(bool installed, QString program, QStringList copy, QStringList operation)
        : program_(std::move(program)), copy_(std::move(copy)), operation_(std::move(operation)),
          usable_(installed && !operation_.isEmpty())
    {
    }

    void turn(int run)
    {
        for (int step = 0; usable_ && step < 2; ++step) {
            const bool copyNow = (step == 0) == (run % 2 == 0);
            const double time = CommandTime(program_, copyNow ? copy_ : operation_);
            if (time < 0)
                usable_ = false;
            else
                (copyNow ? copies_ : operations_).add(time);
        }
    }

    PeerTime result() const
    {
        if (!usable_ || operations_.best < 0)
            return {};
        return {std::max(0.0, operations_.best - copies_.best),
                std::max(copies_.spread(), operations_.spread())};
    }

private:
    QString program_;
    QStringList copy_, operation_;
    bool usable_;
    Times copies_, operations_;
};

bool Installed(const char* program, const char* package)
{
    if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
        return true;
    std::printf("%s: not installed (apt-get install %s)\n", program, package);
    return false;
}

struct Peer {
    QStringList vips;    // arguments after "vips", with IN and OUT
    QStringList convert; // arguments between the input and output file
};

QStringList Filled(QStringList arguments, const QString& in, const QString& out)
{
    for (QString& argument : arguments) {
        if (argument == QLatin1String("IN"))
            argument = in;
        else if (argument == QLatin1String("OUT"))
            argument = out;
    }
    return arguments;
}

// The source coordinates of a warp, worked out by libvips arithmetic and saved in its own
// format, for `vips mapim` (the vips tool has no ripple, twist or swirl of its own); empty for
// any other effect.
QString CoordinateFile(const QString& word, const QList<double>& args, QSize size,
                       const QString& folder)
{
    using vips::VImage;
    if (!ks::platform::vipsbridge::Ready())
        return {};
    const VImage xy = VImage::xyz(size.width(), size.height()).cast(VIPS_FORMAT_FLOAT);
    const VImage x = xy.extract_band(0);
    const VImage y = xy.extract_band(1);
    const double reach = std::hypot(size.width(), size.height()) / 2;
    const auto radial = [&](const std::function<VImage(const VImage&)>& turn) {
        const double cx = (size.width() - 1) / 2.0, cy = (size.height() - 1) / 2.0;
        const VImage dx = x - cx, dy = y - cy;
        const VImage radius = (dx * dx + dy * dy).pow(0.5);
        const VImage angle = dy.atan2(dx) + turn(radius);
        return (radius * angle.cos() + cx).bandjoin(radius * angle.sin() + cy);
    };
    VImage index;
    if (word == QLatin1String("ripple")) {
        const double wavelength = std::max(size.width(), size.height()) / args.value(1, 1);
        index = (x + (y * (360.0 / wavelength)).sin() * args.value(0))
                    .bandjoin(y + (x * (360.0 / wavelength)).sin() * args.value(0));
    } else if (word == QLatin1String("twist")) {
        index = radial([&](const VImage& r) {
            return (r * (180.0 * args.value(1, 1) / reach)).sin() * (args.value(0) * 10);
        });
    } else if (word == QLatin1String("swirl")) {
        index = radial([&](const VImage& r) { return (1 - r / reach) * args.value(0); });
    } else {
        return {};
    }
    const QString path = folder + QLatin1Char('/') + word + QStringLiteral(".v");
    index.write_to_file(path.toLocal8Bit().constData());
    return path;
}

Peer PeerFor(const QString& word, const QString& folder, const QString& coordinates)
{
    const QString png = folder + QStringLiteral("/out.png");
    // A palette PNG of that depth, written with libimagequant, stored without compression.
    auto palette = [&](const char* bits) {
        return QStringList{"pngsave",       "IN", png,        "--palette", "--bitdepth", bits,
                           "--compression", "0",  "--filter", "none"};
    };
    const QStringList mapim =
        coordinates.isEmpty() ? QStringList{} : QStringList{"mapim", "IN", "OUT", coordinates};
    auto matrix = [&](const QString& name, const QString& text) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toLatin1());
        return path;
    };
    const QString emboss = matrix("emboss.mat", "3 3 1 128\n-1 -1 0\n-1 0 1\n0 1 1\n");
    const QString laplace = matrix("outline.mat", "3 3 1 0\n-1 -1 -1\n-1 8 -1\n-1 -1 -1\n");
    const QString sharp = matrix("matrix.mat", "3 3 1 5\n-1 -1 -1\n-1 9 -1\n-1 -1 -1\n");
    const QString streak = matrix("motion.mat", "5 7 4 0\n0 0 0 0 1\n0 0 0 1 0\n0 0 1 0 0\n"
                                                "0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n");
    const QMap<QString, Peer> peers{
        {"flip", {{"flip", "IN", "OUT", "vertical"}, {"-flip"}}},
        {"mirror", {{"flip", "IN", "OUT", "horizontal"}, {"-flop"}}},
        {"rotate90", {{"rot", "IN", "OUT", "d90"}, {"-rotate", "90"}}},
        {"rotate180", {{"rot", "IN", "OUT", "d180"}, {"-rotate", "180"}}},
        {"rotate270", {{"rot", "IN", "OUT", "d270"}, {"-rotate", "270"}}},
        {"rotateany", {{"rotate", "IN", "OUT", "45"}, {"-rotate", "45"}}},
        {"negative", {{"invert", "IN", "OUT"}, {"-negate"}}},
        {"emboss", {{"conv", "IN", "OUT", emboss}, {"-emboss", "0x1"}}},
        {"sharpen", {{"sharpen", "IN", "OUT"}, {"-sharpen", "0x1"}}},
        {"soften", {{"gaussblur", "IN", "OUT", "0.8"}, {"-blur", "0x0.8"}}},
        {"outline", {{"conv", "IN", "OUT", laplace}, {"-edge", "1"}}},
        {"matrix",
         {{"conv", "IN", "OUT", sharp},
          {"-morphology", "Convolve", "3x3:-1,-1,-1,-1,9,-1,-1,-1,-1"}}},
        {"adjustrgb",
         {{"linear", "IN", "OUT", "1 1 1", "20 -20 -20"},
          {"-channel", "R", "-evaluate", "add", "8%"}}},
        {"median", {{"rank", "IN", "OUT", "3", "3", "4"}, {"-median", "3"}}},
        {"equalize", {{"hist_equal", "IN", "OUT"}, {"-equalize"}}},
        {"mosaic", {{"shrink", "IN", "OUT", "4", "4"}, {"-scale", "25%", "-scale", "400%"}}},
        {"ripple", {mapim, {"-wave", "10x200"}}},
        {"noise", {{}, {"+noise", "Gaussian"}}},
        {"twist", {mapim, {"-swirl", "40"}}},
        {"motionblur", {{"conv", "IN", "OUT", streak}, {"-motion-blur", "0x3+56"}}},
        {"perspective",
         {{},
          {"-distort", "Perspective",
           "0,0,500,0 4000,0,3500,0 0,3000,0,3000 4000,3000,4000,3000"}}},
        {"swirl", {mapim, {"-swirl", "90"}}},
        {"buttonize", {{}, {"-raise", "32"}}},
        {"brightness", {{"linear", "IN", "OUT", "1", "20"}, {"-evaluate", "add", "8%"}}},
        // A number led by a space: with its minus first, the tool would take it for an option.
        {"contrast", {{"linear", "IN", "OUT", "1.15", " -19.2"}, {"-brightness-contrast", "0x15"}}},
        {"tile", {{"replicate", "IN", "OUT", "2", "2"}, {}}},
        {"convert1bit", {palette("1"), {"-colors", "2"}}},
        {"convert4bit", {palette("4"), {"-colors", "16"}}},
        {"convert8bit", {palette("8"), {"-colors", "256"}}},
        {"convert24bit", {{"flatten", "IN", "OUT"}, {"-alpha", "off"}}},
    };
    return peers.value(word);
}

} // namespace

// Run in a process of its own, so that the figure is the effect's and not an earlier one's.
int MeasureMemory()
{
    const QImage large = DrawnPhoto(6000, 4000);
    bench::ResetPeakMemory();
    const long before = long(bench::StatusKb("VmRSS"));
    const QImage result = ks::platform::RunImageOp(ks::platform::ImageOp::Median, {}, large);
    const long after = long(bench::StatusKb("VmHWM"));
    const double copies = double(after - before) * 1024.0 / double(large.sizeInBytes());
    std::printf("median on 6000 x 4000: peak %.0f MB above the open image = %.2f image copies "
                "(goal: under 3)\n",
                double(after - before) / 1024.0, copies);
    return result.isNull() ? 1 : 0;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--memory") == 0)
        return MeasureMemory();
    QTemporaryDir folder;
    QImage photo = argc > 1 ? QImage(QString::fromLocal8Bit(argv[1])) : DrawnPhoto(4000, 3000);
    if (photo.isNull()) {
        std::fprintf(stderr, "cannot read the photo\n");
        return 1;
    }
    photo = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString in = folder.filePath("photo.ppm");
    const QString out = folder.filePath("out.ppm");
    photo.convertToFormat(QImage::Format_RGB888).save(in);
    const bool noPeers = qEnvironmentVariableIsSet("EFFECTS_BENCH_NO_PEERS");
    const bool haveVips = !noPeers && Installed("vips", "libvips-tools");
    const bool haveConvert = !noPeers && Installed("convert", "imagemagick");
    if (!noPeers) {
        std::printf("%d x %d; each time the best of %d, in brackets the spread (worst less best);\n"
                    "a peer's time is its operation less its plain copy, run by turns\n",
                    photo.width(), photo.height(), Runs);
        std::printf("%-13s %13s %13s %13s %7s\n", "effect", "ours ms", "vips ms", "convert ms",
                    "ratio");
    }

    EffectInputs inputs;
    inputs.customValue = QStringLiteral("45");
    inputs.clientWidth = photo.width() * 2;
    inputs.clientHeight = photo.height() * 2;
    const QStringList only =
        qEnvironmentVariable("EFFECTS_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const EffectRow& row : EffectTable()) {
        if (row.kind != EffectKind::Operation ||
            (!only.isEmpty() && !only.contains(QLatin1String(row.word))))
            continue;
        const QList<double> args = EffectArguments(row, inputs);
        const QString word = QString::fromLatin1(row.word);
        const Peer peer = noPeers
                              ? Peer{}
                              : PeerFor(word, folder.path(),
                                        CoordinateFile(word, args, photo.size(), folder.path()));
        PeerTimer vipsTimer(haveVips, QStringLiteral("vips"), {"copy", in, out},
                            Filled(peer.vips, in, out));
        PeerTimer convertTimer(haveConvert, QStringLiteral("convert"), {in, out},
                               peer.convert.isEmpty()
                                   ? QStringList{}
                                   : QStringList{in} + peer.convert + QStringList{out});
        Times ours, oursCpu;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            const std::clock_t cpuStart = std::clock();
            const QImage result = ks::platform::RunImageOp(row.op, args, photo);
            const double time = Milliseconds(clock);
            const double cpu = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
            if (result.isNull())
                break;
            ours.add(time);
            oursCpu.add(cpu);
            vipsTimer.turn(run);
            convertTimer.turn(run);
        }
        if (noPeers) {
            // The processor time of every thread: what the work costs whatever the load.
            std::printf("%-13s %9.0f ms, processor %6.0f ms  %s\n", row.word, ours.best,
                        oursCpu.best,
                        ks::platform::RunsOwnLoop(row.op, args, photo) ? "our loop" : "libvips");
            std::fflush(stdout);
            continue;
        }
        const PeerTime vips = vipsTimer.result();
        const PeerTime convert = convertTimer.result();
        double fastest = -1;
        for (double peerTime : {vips.operation, convert.operation}) {
            if (peerTime >= 0)
                fastest = fastest < 0 ? peerTime : std::min(fastest, peerTime);
        }
        // A peer that streams the operation inside its copy costs next to nothing: 1 ms.
        const QByteArray ratio =
            fastest >= 0 && ours.best >= 0
                ? QByteArray::number(ours.best / std::max(1.0, fastest), 'f', 2)
                : QByteArray("-");
        auto cell = [](double time, double spread) {
            return time < 0 ? QByteArray("-")
                            : QByteArray::number(time, 'f', 0) + " (" +
                                  QByteArray::number(spread, 'f', 0) + ')';
        };
        std::printf("%-13s %13s %13s %13s %7s\n", row.word,
                    cell(ours.best, ours.spread()).constData(),
                    cell(vips.operation, vips.spread).constData(),
                    cell(convert.operation, convert.spread).constData(), ratio.constData());
        std::fflush(stdout);
    }

    if (noPeers)
        return 0;
    // Peak memory of one effect on 24 megapixels, above the open image.
    QProcess memory;
    memory.setProcessChannelMode(QProcess::ForwardedChannels);
    memory.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory")});
    memory.waitForFinished(600000);
    return memory.exitCode();
}
