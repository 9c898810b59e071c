// The thumbnail view on a folder of 200 camera-size JPEGs (3000 x 2000, made at run time
// with vips) against `vipsthumbnail` with one process per core, the two by turns (A B, then
// B A) in rounds, each round on its own folder of links to the photos so every round starts
// cold. Figures: the first page (every visible cell painted, timed from choosing the folder
// in the file viewer) against vipsthumbnail over the page's files (goal at most 1.0x); the
// whole folder in the cache behind the page, timed from the same start, against vipsthumbnail
// over all the files (goal at most 1.2x); the first page again with the cache warm (goal under
// a fifth of the cold page). With --large, a folder of 100 000 files: its first page in at
// most twice the time of the 200-file folder, with the view's memory bounded by the page
// (goal under 50 MB above the file viewer holding that list).
// Usage: thumbnail-bench [--large] [--rounds N]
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
#include <sys/resource.h>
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

using Figure = bench::Timing;

Figure vipsthumbnail(const QStringList& files, const QString& out, int side)
{
    QDir().mkpath(out);
    return bench::RunDealtPerCore({QStringLiteral("vipsthumbnail"), QStringLiteral("-s"),
                                   QString::number(side), QStringLiteral("-o"),
                                   out + QStringLiteral("/%s.png")},
                                  files);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    bool large = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--large")
            large = true;
        else if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
    }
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
    std::unique_ptr<frmThumbnail> shown;
    // A new view (no pictures in its cells), followed by the file viewer from now on.
    const auto newView = [&] {
        shown.reset();
        shown = std::make_unique<frmThumbnail>(services, nullptr);
        shown->setHost(host);
        shown->resize(300, 710); // the studio's thumbnail column
        shown->show();
        waitFor([&] { return !shown->startingUp(); });
        host.following = shown.get();
    };
    newView();
    viewer.setHost(host);
    viewer.resize(1200, 300);
    viewer.show();
    const double emptyView = bench::StatusKb("VmRSS") / 1024.0;

    const auto pagePainted = [&](int entries) {
        return shown->list().size() == entries && shown->pageShown();
    };
    const QStringList sources = QDir(photos).entryList(QDir::Files, QDir::Name);
    std::vector<double> page, folder, warm, pageFloor, folderFloor;
    std::vector<double> pageCpu, folderCpu, pageFloorCpu, folderFloorCpu;
    int pageSize = 0;
    int flavourSide = 0;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        const QString folderPath = scratch.path() + QStringLiteral("/round%1").arg(round);
        QDir().mkpath(folderPath);
        QStringList files;
        for (const QString& name : sources) {
            files << folderPath + QLatin1Char('/') + name;
            if (::link(QFile::encodeName(photos + QLatin1Char('/') + name).constData(),
                       QFile::encodeName(files.last()).constData()))
                return 1;
        }
        const auto ours = [&] {
            newView();
            const double cpu = bench::ProcessorMs(RUSAGE_SELF);
            clock.start();
            viewer.OpenDirPath(folderPath);
            waitFor([&] { return pagePainted(kPhotos); });
            page.push_back(clock.nsecsElapsed() / 1e6);
            pageCpu.push_back(bench::ProcessorMs(RUSAGE_SELF) - cpu);
            // The rest of the folder goes into the cache behind the page.
            waitFor([&] { return shown->pool().cacheFilled() == kPhotos; });
            folder.push_back(clock.nsecsElapsed() / 1e6);
            folderCpu.push_back(bench::ProcessorMs(RUSAGE_SELF) - cpu);
            pageSize = shown->grid().pageSize();
            flavourSide = ks::platform::ThumbnailFlavourSide(
                ks::platform::ThumbnailFlavourFor(shown->cells().front()->width()));
            // Warm: a new view reading the same folder's list again.
            newView();
            clock.restart();
            viewer.RefreshList();
            waitFor([&] { return pagePainted(kPhotos); });
            warm.push_back(clock.nsecsElapsed() / 1e6);
            // Its own fill finds every file cached; let it end before anything else is timed.
            waitFor([&] { return shown->pool().cacheFilled() == kPhotos; });
        };
        const auto theirs = [&] {
            // The page is the list's first files, in the file viewer's order (by name).
            const int firstPage = pageSize > 0 ? pageSize : 36;
            const Figure onPage =
                vipsthumbnail(files.mid(0, firstPage), folderPath + QStringLiteral("-page"), 128);
            const Figure all = vipsthumbnail(files, folderPath + QStringLiteral("-all"),
                                             flavourSide > 0 ? flavourSide : 128);
            pageFloor.push_back(onPage.wallMs);
            pageFloorCpu.push_back(onPage.cpuMs);
            folderFloor.push_back(all.wallMs);
            folderFloorCpu.push_back(all.cpuMs);
        };
        if (round % 2 == 0) {
            ours();
            theirs();
        } else {
            theirs();
            ours();
        }
        std::printf("round %d (%s first): page %.1f / %.1f ms, folder %.1f / %.1f ms, warm page "
                    "%.1f ms\n",
                    round + 1, round % 2 == 0 ? "view" : "vipsthumbnail", page.back(),
                    pageFloor.back(), folder.back(), folderFloor.back(), warm.back());
    }
    std::vector<double> pageRatio, folderRatio, warmRatio, warmOfCold;
    for (int round = 0; round < rounds; ++round) {
        pageRatio.push_back(page[round] / pageFloor[round]);
        folderRatio.push_back(folder[round] / folderFloor[round]);
        warmRatio.push_back(warm[round] / pageFloor[round]);
        warmOfCold.push_back(warm[round] / page[round]);
    }
    const double cold = bench::Median(page);
    std::printf("first page: %d cells of %d x %d px, %d workers; %d rounds, medians "
                "(ratios: the median of each round's own)\n",
                pageSize, shown->cells().front()->width(), shown->cells().front()->height(),
                QThread::idealThreadCount(), rounds);
    std::printf("                            view      vipsthumbnail  ratio\n");
    std::printf("first page, cold cache:  %8.1f ms  %8.1f ms  %5.2fx  (goal <= 1.0x)\n", cold,
                bench::Median(pageFloor), bench::Median(pageRatio));
    std::printf("whole folder, cold:      %8.1f ms  %8.1f ms  %5.2fx  (goal <= 1.2x; "
                "vipsthumbnail -s %d)\n",
                bench::Median(folder), bench::Median(folderFloor), bench::Median(folderRatio),
                flavourSide);
    std::printf("first page, warm cache:  %8.1f ms  %8.1f ms  %5.2fx  (%.3f of the cold page; "
                "goal < 0.2)\n",
                bench::Median(warm), bench::Median(pageFloor), bench::Median(warmRatio),
                bench::Median(warmOfCold));
    // The processor time does not swing with other work on the machine as the wall clock does.
    std::printf("processor, first page:   %8.1f ms  %8.1f ms  %5.2fx\n", bench::Median(pageCpu),
                bench::Median(pageFloorCpu), bench::Median(pageCpu) / bench::Median(pageFloorCpu));
    std::printf("processor, whole folder: %8.1f ms  %8.1f ms  %5.2fx\n", bench::Median(folderCpu),
                bench::Median(folderFloorCpu),
                bench::Median(folderCpu) / bench::Median(folderFloorCpu));

    if (!large) {
        std::printf("(run with --large for the folder of %d files)\n", kLargeFolder);
        return 0;
    }
    const QString many = scratch.path() + QStringLiteral("/many");
    QDir().mkpath(many);
    std::printf("making %d files (links to the photos) ...\n", kLargeFolder);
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
    shown->RefreshTabs();
    waitFor([&] { return pagePainted(kPhotos); });
    viewer.OpenDirPath(many);
    const QString caption = QStringLiteral("File View (%1 Images)").arg(kLargeFolder);
    waitFor([&] { return viewer.windowTitle() == caption; });
    const double withList = bench::StatusKb("VmRSS") / 1024.0;
    QDir(scratch.path() + QStringLiteral("/cache/thumbnails")).removeRecursively();
    clock.restart();
    shown->RefreshTabs();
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
