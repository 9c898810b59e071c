#include "runtime_folder.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {
namespace {

// Accepts the folder only when it is a real folder of ours that nobody else can enter;
// a folder planted by another user in /tmp must not receive our sockets.
bool makePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString PrivateRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray path = runtime + "/kelbrin-studio";
        if (makePrivateFolder(path))
            return QFile::decodeName(path);
    }
    const QByteArray fallback =
        QFile::encodeName(QDir::tempPath()) + "/kelbrin-studio-" + QByteArray::number(::getuid());
    if (makePrivateFolder(fallback))
        return QFile::decodeName(fallback);
    return {};
}

} // namespace ks::platform
