#include "harnesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace ks::fuzz {

void Require(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken rule: %s\n", rule);
    std::fflush(stderr);
    std::abort();
}

void Start(int argc, char** argv)
{
    Q_UNUSED(argc);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // One worker: a run of the same inputs takes the same paths.
    qputenv("VIPS_CONCURRENCY", "1");
    // Settings land in a folder of this process, removed when it ends.
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kelbrin-fuzz-XXXXXX"));
    Require(scratch.isValid(), "a scratch folder can be made");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("config"))));
    static int count = 1;
    static char* arguments[] = {argv[0], nullptr};
    static QCoreApplication* application = new QCoreApplication(count, arguments);
    Q_UNUSED(application);
}

} // namespace ks::fuzz
