// Stepping through a folder of 30 distinct 12-megapixel JPEGs (4000 x 3000, made at run time
// with vips) in the studio's file viewer: time from choosing the next row until the image
// window has painted that image, with the neighbours decoded ahead and without (the cache
// emptied before each step: the settling wait and a decode). Compared with the figures
// recorded for qimgv (20 ms) and geeqie (23 ms), which decode ahead too; goal 20 ms.
// Usage: image-step-bench [WIDTHxHEIGHT]   (the image window's size, 1280x960 unless given)
#include "bench_tools.h"
#include "platform/image/prefetch.h"
#include "platform/ui/grid.h"
#include "platform/ui/imaging.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/imaging/frm_image.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace pixmoor;

namespace {

constexpr int kPhotos = 30;
constexpr double kQimgvMs = 20;  // recorded on a 2-core Debian 12 machine
constexpr double kGeeqieMs = 23; // the same

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    return bench::WaitFor(done, 1, timeoutMs);
}

// A photo's entropy: gradients under noise; each file shifted in colour so no two are alike.
bool makePhotos(const QString& folder, const QString& work)
{
    if (!bench::MakePhotoBase(work, 4000, 3000, "0.06", "0.08"))
        return false;
    const QString base = work + QStringLiteral("/base.v");
    for (int i = 0; i < kPhotos; ++i) {
        const QString name =
            folder + QStringLiteral("/IMG%1.jpg[Q=90]").arg(i, 4, 10, QLatin1Char('0'));
        if (!bench::RunProgram(QStringLiteral("vips"),
                               {QStringLiteral("linear"), base, name, QStringLiteral("1 1 1"),
                                QStringLiteral("%1 0 %2").arg(i * 3).arg(-i * 3),
                                QStringLiteral("--uchar")}))
            return false;
    }
    return QDir(folder).entryList(QDir::Files).size() == kPhotos;
}

// Notes when the image window first painted the expected file.
class PaintClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 paintedNs = -1;
    qint64 paintStartNs = -1;
    qint64 loadedNs = -1;
    bool painting = false;
    ks::platform::ImagingControl* control = nullptr;
    QString expected;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Timed once the paint is done: the zero timer runs after the paint event ends.
        if (event->type() == QEvent::Paint && !painting && paintedNs < 0 && control &&
            control->fileName() == expected && control->painting()) {
            painting = true;
            paintStartNs = clock.nsecsElapsed();
            QTimer::singleShot(0, this, [this] {
                paintedNs = clock.nsecsElapsed();
                painting = false;
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

void quietPlugin(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The offscreen platform cannot raise windows, and says so at every open.
    if (!text.contains(QStringLiteral("does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir scratch;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, QFile::encodeName(scratch.path() + QLatin1Char('/') + name));
    QApplication app(argc, argv);
    qInstallMessageHandler(quietPlugin);
    QSize windowSize(1280, 960);
    if (argc > 1) {
        const QList<QByteArray> parts = QByteArray(argv[1]).split('x');
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            windowSize = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QString photos = scratch.path() + QStringLiteral("/photos");
    const QString work = scratch.path() + QStringLiteral("/work");
    QDir().mkpath(photos);
    QDir().mkpath(work);
    std::printf("making %d JPEGs of 4000 x 3000 with vips ...\n", kPhotos);
    std::fflush(stdout);
    if (!makePhotos(photos, work)) {
        std::printf("vips could not make the photos\n");
        return 1;
    }

    StudioState state;
    Studio studio(state, nullptr, QString());
    studio.StartStudio();
    studio.interpreter().ExecuteCommand(QStringLiteral("selectdir:") + photos);
    frmFileView* viewer = studio.toolWindows().fileViewer();
    if (!viewer || viewer->imageList()->rowCount() != kPhotos) {
        std::printf("the file viewer did not list the photos\n");
        return 1;
    }
    auto& prefetch = ks::platform::ImagePrefetch::shared();
    ks::platform::Grid* list = viewer->imageList();
    frmImage* window = nullptr;
    PaintClock paints;

    // Chooses row and waits until the window has painted its image; milliseconds.
    const auto step = [&](int row) -> double {
        const QString path = viewer->FileNameForRow(row);
        paints.clock.start();
        paints.paintedNs = -1;
        paints.loadedNs = -1;
        list->setSelectedRow(row);
        paints.expected = path;
        const bool shown = waitFor([&] {
            if (!window) {
                window = qobject_cast<frmImage*>(state.NewestImageWindow.data());
                if (!window)
                    return false;
                paints.control = window->ImagX();
                paints.control->viewport()->installEventFilter(&paints);
                QObject::connect(&paints.control->document(), &ks::platform::ImageDocument::changed,
                                 &paints,
                                 [&paints] { paints.loadedNs = paints.clock.nsecsElapsed(); });
                paints.control->viewport()->update(); // a paint may have gone before
            }
            return paints.paintedNs >= 0;
        });
        if (getenv("STEP_TRACE"))
            std::printf("row %d loaded %.1f paint %.1f done %.1f\n", row, paints.loadedNs / 1e6,
                        paints.paintStartNs / 1e6, paints.paintedNs / 1e6);
        return shown ? paints.paintedNs / 1e6 : -1;
    };

    // The first row opens the window; then the window keeps its size.
    step(1);
    if (!window) {
        std::printf("no image window showed the first row\n");
        return 1;
    }
    window->resize(windowSize);
    waitFor([&] { return !prefetch.busy(); });
    step(2); // decoded for the new size
    step(1);
    std::vector<double> ahead;
    std::vector<double> plain;
    for (int row = 2; row <= kPhotos; ++row) {
        // As a user looks at each picture: the neighbours are decoded meanwhile.
        waitFor([&] { return !prefetch.busy(); });
        ahead.push_back(step(row));
    }
    waitFor([&] { return !prefetch.busy(); });
    const int heldCount = prefetch.heldCount();
    const double heldMb = prefetch.heldBytes() / 1048576.0;
    for (int row = kPhotos - 1; row >= kPhotos - 12; --row) {
        waitFor([&] { return !prefetch.busy(); });
        prefetch.setFolder(QString()); // nothing decoded ahead: as before
        plain.push_back(step(row));
    }
    const double withMs = bench::Median(ahead);
    const double withoutMs = bench::Median(plain);
    const QSize box = window->ImagX()->decodeBox();
    std::printf("image window %d x %d, decoded ahead for %d x %d; cache holds %d images, "
                "%.0f MB\n",
                window->width(), window->height(), box.width(), box.height(), heldCount, heldMb);
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadAverage =
        load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').first() : QByteArray("?");
    std::printf("next row shown (median of %zu steps, load average %s, %d cores)\n", ahead.size(),
                loadAverage.constData(), QThread::idealThreadCount());
    std::printf("  with decoding ahead      %7.1f ms\n", withMs);
    std::printf("  without decoding ahead   %7.1f ms  (of %zu steps; %.1f ms less the "
                "100 ms settling wait)\n",
                withoutMs, plain.size(), withoutMs - 100);
    std::printf("  qimgv (recorded)         %7.1f ms  ratio %.2f\n", kQimgvMs, withMs / kQimgvMs);
    std::printf("  geeqie (recorded)        %7.1f ms  ratio %.2f\n", kGeeqieMs, withMs / kGeeqieMs);
    std::printf("  goal                     %7.1f ms  %s\n", 20.0,
                withMs <= 20.0 ? "met" : "not met");
    return 0;
}
