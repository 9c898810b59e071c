// The thumbnail view on a folder of 200 camera-size JPEGs (3000 x 2000, made at run time
// with vips): time from choosing the folder in the file viewer until the first page (every
// visible cell) is painted, with a cold thumbnail cache, against `vipsthumbnail` over the
// page's files with one process per core (the floor; goal at most 1.0x); the same with the
// cache warm (goal under a fifth of the cold time). With --large, a folder of 100 000 files:
// its first page in at most twice the time of the 200-file folder, with the view's memory
// bounded by the page (goal under 50 MB above the file viewer holding that list). Also the
// whole folder going into the cache behind the first page, against `vipsthumbnail` over all
// its files (goal at most 1.2x).
// Usage: thumbnail-bench [--large]
#include "bench_tools.h"
#include "platform/desktop/thumbnail_cache.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/browsing/frm_thumbnail.h"
#include "studio/common/open_windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace pixmoor;

namespace {

constexpr int kPhotos = 200;
constexpr int kLargeFolder = 100000;

void waitFor(const std::function<bool()>& done)
{
    bench::WaitFor(done, 2);
}

// A photo's entropy: gradients under noise, one base image, then each file shifted in colour
// so no two are the same.
bool makePhotos(const QString& folder, const QString& work)
{
    if (!bench::MakePhotoBase(work, 3000, 2000, "0.08", "0.12"))
        return false;
    const QString base = work + QStringLiteral("/base.v");
    QList<QStringList> photos;
    for (int i = 0; i < kPhotos; ++i) {
        const QString name =
            folder + QStringLiteral("/DSC%1.jpg[Q=90]").arg(i, 5, 10, QLatin1Char('0'));
        photos << QStringList{QStringLiteral("vips"),
                              QStringLiteral("linear"),
                              base,
                              name,
                              QStringLiteral("1 1 1"),
                              QStringLiteral("%1 0 %2").arg(i % 40).arg(-(i % 40)),
                              QStringLiteral("--uchar")};
    }
    bench::RunAll(photos);
    return QDir(folder).entryList(QDir::Files).size() == kPhotos;
}

double vipsthumbnailMs(const QStringList& files, const QString& out, int side = 128)
{
    QDir().mkpath(out);
    const int lanes = std::max(1, QThread::idealThreadCount());
    QList<QStringList> commands;
    for (int lane = 0; lane < lanes; ++lane) {
        QStringList command{QStringLiteral("vipsthumbnail"), QStringLiteral("-s"),
                            QString::number(side), QStringLiteral("-o"),
                            out + QStringLiteral("/%s.png")};
        for (int i = lane; i < files.size(); i += lanes)
            command << files[i];
        commands << command;
    }
    QElapsedTimer clock;
    clock.start();
    bench::RunAll(commands);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const bool large = argc > 1 && QByteArray(argv[1]) == "--large";
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/cache")));
    QApplication app(argc, argv);
    const QString photos = scratch.path() + QStringLiteral("/photos");
    const QString work = scratch.path() + QStringLiteral("/work");
    QDir().mkpath(photos);
    QDir().mkpath(work);
    std::printf("making %d JPEGs of 3000 x 2000 with vips ...\n", kPhotos);
    if (!makePhotos(photos, work)) {
        std::printf("vips could not make the photos\n");
        return 1;
    }

    StudioState state;
    OpenWindows windows;
    ToolWindowServices services{state, windows, {}};
    frmFileView viewer(services, nullptr);
    // The studio's links between the file viewer and the view that follows it.
    struct Links : BrowsingHost {
        frmFileView* viewer = nullptr;
        frmThumbnail* following = nullptr;
        int imageRowCount() override { return viewer->imageList()->rowCount(); }
        QString imageFileForRow(int row) override { return viewer->FileNameForRow(row); }
        void imageListFilled(int rows) override
        {
            if (following)
                following->RefreshTabs(rows);
        }
    } host;
    host.viewer = &viewer;
    const auto newView = [&] {
        auto* made = new frmThumbnail(services, nullptr);
        made->setHost(host);
        made->resize(300, 710); // the studio's thumbnail column
        made->show();
        waitFor([made] { return !made->startingUp(); });
        return made;
    };
    std::unique_ptr<frmThumbnail> shown(newView());
    frmThumbnail* current = shown.get();
    host.following = current;
    viewer.setHost(host);
    viewer.resize(1200, 300);
    viewer.show();
    frmThumbnail& view = *current;
    const double emptyView = bench::StatusKb("VmRSS") / 1024.0;

    const auto pagePainted = [&view](int entries) {
        if (view.list().size() != entries || view.pendingPictures() != 0)
            return false;
        for (ThumbnailCell* cell : view.cells()) {
            if (!cell->isHidden() && !cell->hasPicture())
                return false;
        }
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    viewer.OpenDirPath(photos);
    waitFor([&] { return pagePainted(kPhotos); });
    const double cold = clock.nsecsElapsed() / 1e6;
    const int page = view.grid().pageSize();
    const QStringList pageFiles = view.list().mid(0, page);
    // The rest of the folder goes into the cache behind the page; timed from the same start.
    waitFor([&] { return view.pool().cacheFilled() == kPhotos; });
    const double folderFilled = clock.nsecsElapsed() / 1e6;
    const int flavourSide = ks::platform::ThumbnailFlavourSide(
        ks::platform::ThumbnailFlavourFor(view.cells().front()->width()));

    // Warm: a new view (no pictures in its cells yet) reading the same folder's list again.
    std::unique_ptr<frmThumbnail> second(newView());
    current = second.get();
    host.following = current;
    const auto warmPainted = [&] {
        if (current->list().size() != kPhotos || current->pendingPictures() != 0)
            return false;
        for (ThumbnailCell* cell : current->cells()) {
            if (!cell->isHidden() && !cell->hasPicture())
                return false;
        }
        return true;
    };
    clock.restart();
    viewer.RefreshList();
    waitFor(warmPainted);
    const double warm = clock.nsecsElapsed() / 1e6;
    second.reset();
    current = &view;
    host.following = current;
    const double floor = vipsthumbnailMs(pageFiles, scratch.path() + QStringLiteral("/floor"));
    const double folderFloor =
        vipsthumbnailMs(view.list(), scratch.path() + QStringLiteral("/all"), flavourSide);

    std::printf("first page: %d cells of %d x %d px, %d workers\n", page,
                view.cells().front()->width(), view.cells().front()->height(),
                QThread::idealThreadCount());
    std::printf("vipsthumbnail, one process a core (floor): %8.1f ms\n", floor);
    std::printf("first page, cold cache:                    %8.1f ms  (%.2fx the floor; goal <= "
                "1.0x)\n",
                cold, cold / floor);
    std::printf("first page, warm cache:                    %8.1f ms  (%.2f of cold; goal < 0.2)\n",
                warm, warm / cold);
    std::printf("vipsthumbnail -s %d, all %d, a process a core: %8.1f ms\n", flavourSide, kPhotos,
                folderFloor);
    std::printf("whole folder in the cache (page first):    %8.1f ms  (%.2fx; goal <= 1.2x)\n",
                folderFilled, folderFilled / folderFloor);

    if (!large) {
        std::printf("(run with --large for the folder of %d files)\n", kLargeFolder);
        return 0;
    }
    const QString many = scratch.path() + QStringLiteral("/many");
    QDir().mkpath(many);
    std::printf("making %d files (links to the photos) ...\n", kLargeFolder);
    const QStringList sources = QDir(photos).entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < kLargeFolder; ++i) {
        const QString target = many + QStringLiteral("/IMG%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        const QString source = photos + QLatin1Char('/') + sources[i % sources.size()];
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()))
            return 1;
    }
    // Once with the view following the file viewer, for the time from choosing the folder.
    clock.restart();
    viewer.OpenDirPath(many);
    waitFor([&] { return pagePainted(kLargeFolder); });
    const double largeCold = clock.nsecsElapsed() / 1e6;
    // Then the view's own share: the list is filled first, the view reads it afterwards.
    host.following = nullptr;
    viewer.OpenDirPath(photos);
    view.RefreshTabs();
    waitFor([&] { return pagePainted(kPhotos); });
    viewer.OpenDirPath(many);
    const QString caption = QStringLiteral("File View (%1 Images)").arg(kLargeFolder);
    waitFor([&] { return viewer.windowTitle() == caption; });
    const double withList = bench::StatusKb("VmRSS") / 1024.0;
    QDir(scratch.path() + QStringLiteral("/cache/thumbnails")).removeRecursively();
    clock.restart();
    view.RefreshTabs();
    waitFor([&] { return pagePainted(kLargeFolder); });
    const double viewShare = clock.nsecsElapsed() / 1e6;
    const double memory = bench::StatusKb("VmRSS") / 1024.0 - withList;
    std::printf("first page of %d files, cold cache:     %8.1f ms  (%.2fx the 200-file folder; "
                "goal <= 2x)\n",
                kLargeFolder, largeCold, largeCold / cold);
    std::printf("  of which the view, once the list is in:  %8.1f ms\n", viewShare);
    std::printf("file viewer's list of %d rows:         %8.1f MB\n", kLargeFolder,
                withList - emptyView);
    std::printf("thumbnail view's memory above that:        %8.1f MB  (goal < 50 MB)\n", memory);
    return 0;
}
