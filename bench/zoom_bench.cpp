// Zooming and panning a 24-megapixel photo (6000 x 4000, held whole) in the imaging control,
// frame by frame: the wheel steps from the fitted view up to 8x and back down to 1/16 about a
// point off centre, then drags of 40 frames each at 1/2, 1/1, 2x and 8x. Each frame is the
// step plus painting the control's 1920 x 1080 view into an image (QWidget::render, the
// control's own paint path). Beside each frame, the same picture drawn the naive way: the whole
// photo scaled to the zoom by QImage::scaled (smooth), or, enlarged, drawn whole through a
// scaling QPainter. Prints the median and worst frame of both, in time and in processor time
// of the whole process, and the ratios; goal 16 ms a frame.
// Usage: zoom-bench [WIDTHxHEIGHT]   (the view, 1920x1080 unless given; ZOOM_BENCH_TRACE=1
// prints each frame of the control)
#include "bench_tools.h"
#include "platform/ui/imaging.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <ctime>
#include <functional>

using ks::platform::ImagingControl;

namespace {

struct Frame {
    const char* kind;
    std::function<void()> step;
};

// The naive frame: the whole photo scaled for every frame, drawn at the control's place.
void paintNaive(QImage& frame, const QImage& photo, double scale, const QPointF& origin)
{
    QPainter painter(&frame);
    painter.fillRect(frame.rect(), Qt::white);
    if (scale < 1) {
        const QImage scaled = photo.scaled(qMax(1, qRound(photo.width() * scale)),
                                           qMax(1, qRound(photo.height() * scale)),
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(origin, scaled);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 2);
        painter.drawImage(QRectF(origin, QSizeF(photo.size()) * scale), photo);
    }
}

// Mean difference of the two frames in levels of 255, over every 7th pixel: both show the same.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); y += 7) {
        for (int x = 0; x < a.width(); x += 7) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return count ? sum / count : 0;
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

// Processor time of the whole process (every thread) in ms: the work a frame took, which a
// loaded machine's waits do not lengthen.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
    std::vector<double> wall, cpu;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSize view(1920, 1080);
    if (argc > 1) {
        const QStringList parts = QString::fromLatin1(argv[1]).split(QLatin1Char('x'));
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            view = QSize(parts[0].toInt(), parts[1].toInt());
    }

    const QImage photo = bench::NoisyPhoto(QImage::Format_ARGB32_Premultiplied);
    QWidget window;
    window.resize(view);
    ImagingControl control(&window);
    control.setZoomEnabled(true);
    control.setGeometry(window.rect());
    control.setPicture(photo);
    window.show();
    QCoreApplication::processEvents();
    if (control.holdsReducedCopy() || control.imageSize() != photo.size()) {
        std::fprintf(stderr, "the photo is not held whole\n");
        return 1;
    }

    std::vector<Frame> frames;
    const QPointF pointer(view.width() * 0.6, view.height() * 0.4);
    frames.push_back({"zoom", [&] { control.zoomAt(ImagingControl::zoomStep(0.1, 1), pointer); }});
    for (int i = 0; i < 12; ++i)
        frames.push_back({"zoom", [&] { control.wheelZoom(pointer, 120); }});
    for (int i = 0; i < 24; ++i)
        frames.push_back({"zoom", [&] { control.wheelZoom(pointer, -120); }});
    for (const double scale : {0.5, 1.0, 2.0, 8.0}) {
        frames.push_back({"pan", [&control, scale] { control.zoomAt(scale); }});
        for (int i = 0; i < 40; ++i)
            frames.push_back({"pan", [&control] {
                                  // A drag: both scroll values move, as the mouse does.
                                  control.horizontalScrollBar()->setValue(
                                      control.horizontalScrollBar()->value() + 23);
                                  control.verticalScrollBar()->setValue(
                                      control.verticalScrollBar()->value() + 13);
                              }});
    }

    QImage ours(view, QImage::Format_ARGB32_Premultiplied);
    QImage naive(view, QImage::Format_ARGB32_Premultiplied);
    Figures oursZoom, oursPan, naiveZoom, naivePan;
    double difference = 0;
    control.render(&ours); // the fitted view the user starts from, not timed
    QElapsedTimer clock;
    for (const Frame& frame : frames) {
        // What the event loop delivers between two frames (the halved copies when made).
        QCoreApplication::processEvents();
        double cpu = cpuMs();
        clock.start();
        frame.step();
        control.render(&ours);
        const double oursMs = ms(clock.nsecsElapsed());
        const double oursCpu = cpuMs() - cpu;
        if (qEnvironmentVariableIsSet("ZOOM_BENCH_TRACE"))
            std::printf("%s %.3f %.1f\n", frame.kind, control.zoom(), oursMs);
        // The same picture, drawn the naive way.
        const double scale = control.zoom();
        const QPointF origin = -control.imagePointAt(QPointF(0, 0)) * scale;
        cpu = cpuMs();
        clock.start();
        paintNaive(naive, photo, scale, origin);
        const double naiveMs = ms(clock.nsecsElapsed());
        const double naiveCpu = cpuMs() - cpu;
        difference = qMax(difference, meanDifference(ours, naive));
        const bool zoom = QLatin1String(frame.kind) == QLatin1String("zoom");
        Figures& ourFigures = zoom ? oursZoom : oursPan;
        Figures& naiveFigures = zoom ? naiveZoom : naivePan;
        ourFigures.wall.push_back(oursMs);
        ourFigures.cpu.push_back(oursCpu);
        naiveFigures.wall.push_back(naiveMs);
        naiveFigures.cpu.push_back(naiveCpu);
    }

    const auto worst = [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    };
    std::printf("24-megapixel photo, view %dx%d, %zu frames\n", view.width(), view.height(),
                frames.size());
    std::printf("%-34s %10s %10s %10s %10s\n", "", "zoom med", "zoom worst", "pan med",
                "pan worst");
    const auto row = [&worst](const char* name, const Figures& zoom, const Figures& pan, bool cpu) {
        const auto& z = cpu ? zoom.cpu : zoom.wall;
        const auto& p = cpu ? pan.cpu : pan.wall;
        std::printf("%-34s %7.1f ms %7.1f ms %7.1f ms %7.1f ms\n", name, bench::Median(z), worst(z),
                    bench::Median(p), worst(p));
    };
    row("imaging control, frame", oursZoom, oursPan, false);
    row("naive (whole photo scaled), frame", naiveZoom, naivePan, false);
    row("imaging control, processor", oursZoom, oursPan, true);
    row("naive, processor", naiveZoom, naivePan, true);
    const auto ratio = [&worst](const char* name, const Figures& zoom, const Figures& pan,
                                const Figures& naiveZoom, const Figures& naivePan, bool cpu) {
        const auto& z = cpu ? zoom.cpu : zoom.wall;
        const auto& p = cpu ? pan.cpu : pan.wall;
        const auto& nz = cpu ? naiveZoom.cpu : naiveZoom.wall;
        const auto& np = cpu ? naivePan.cpu : naivePan.wall;
        const auto over = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-34s %10.2f %10.2f %10.2f %10.2f\n", name,
                    over(bench::Median(z), bench::Median(nz)), over(worst(z), worst(nz)),
                    over(bench::Median(p), bench::Median(np)), over(worst(p), worst(np)));
    };
    ratio("ratio control / naive, frame", oursZoom, oursPan, naiveZoom, naivePan, false);
    ratio("ratio control / naive, processor", oursZoom, oursPan, naiveZoom, naivePan, true);
    std::printf("largest mean difference between the two frames: %.1f levels of 255\n", difference);
    std::printf("goal 16 ms a frame: %s\n",
                qMax(worst(oursZoom.wall), worst(oursPan.wall)) <= 16 ? "met" : "missed");
    return 0;
}
