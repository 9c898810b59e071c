// Pixmoor's entry point. A later start hands its command line to the running instance
// and ends, having loaded nothing but QtCore; the first instance loads the studio.

#include "suite/app_identity.h"
#include "suite/command_line_info.h"
#include "suite/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

namespace {

using RunStudio = int (*)(int, char**, ks::InstanceLock*);

constexpr ks::ProgramUsage kUsage{
    "pixmoor", "[IMAGE | '%cmd%WORD%cmd%']...",
    "Pixmoor, the image studio of Kelbrin Studio. Started with an image path it is a quick\n"
    "viewer; a later start hands its command line to the running Pixmoor.",
    "  exit hideimg showimg hidepro showpro alignwin nextwindow mainfocus\n"
    "  playaudio pauseaudio resumeaudio stopaudio closeaudio nextaudio preaudio\n"
    "  showaudiolist hideaudiolist playfor playstop\n"
    "  url:ADDRESS caption:TEXT openaudio:FILE selectdir:FOLDER selectimg:FILE\n"
    "  effect:WORD saveimg:FILE resize:W,H crop:X,Y,W,H canvas:W,H"};

QString studioLibraryPath()
{
    // Found from the executable's own place, so a moved install works: lib/ in the build tree,
    // the private lib/kelbrin-studio/ of an install.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString lib = QFileInfo(exe).absolutePath() + QStringLiteral("/../lib/");
    const QString built = lib + QStringLiteral("libpixmoor-studio.so");
    if (QFileInfo::exists(built))
        return built;
    return lib + QStringLiteral("kelbrin-studio/libpixmoor-studio.so");
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = ks::AnswerHelpOrVersion(argc, argv, kUsage))
        return *exitCode;
    ks::InstanceLock lock(ks::app::kPixmoorId);
    if (const std::optional<int> exitCode = ks::RelayOrBecomeFirst(lock, argc, argv, "pixmoor"))
        return *exitCode;

    QLibrary studio(studioLibraryPath());
    auto run = reinterpret_cast<RunStudio>(studio.resolve("pixmoor_run_studio"));
    if (!run) {
        std::fprintf(stderr, "pixmoor: cannot load the studio: %s\n",
                     qPrintable(studio.errorString()));
        return 1;
    }
    return run(argc, argv, &lock);
}
