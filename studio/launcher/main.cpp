// Pixmoor's entry point. A later start hands its command line to the running instance
// and ends, having loaded nothing but QtCore; the first instance loads the studio.

#include "suite/app_identity.h"
#include "suite/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

namespace {

using RunStudio = int (*)(int, char**, ks::InstanceLock*);

QString studioLibraryPath()
{
    // Beside the executable in lib/ (build tree and install prefix alike).
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe).absolutePath() + QStringLiteral("/../lib/libpixmoor-studio.so");
}

} // namespace

int main(int argc, char** argv)
{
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
