/*
 * Finds the suite's read-only data and a writable temp folder. A relative data path is looked up
 * beside the executable first, then under ../share/kelbrin-studio/ relative to it. Whether Skins
 * sits beside the executable or only in share decides whether the program counts as installed, and
 * that choice picks the temp folder.
 */
#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ks {
namespace {

QString WithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString SharedData(const QString& programFolder, const QString& relative)
{
    // cleanPath folds the "../" away: program folder /opt/ks/bin/ with Skins gives
    // /opt/ks/share/kelbrin-studio/Skins, without a trailing separator.
    return QDir::cleanPath(WithSeparator(programFolder) +
                           QStringLiteral("../share/kelbrin-studio/") + relative);
}

} // namespace

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString DataFile(const QString& programFolder, const QString& relative)
{
    const QString beside = WithSeparator(programFolder) + relative;
    if (QFileInfo::exists(beside))
        return beside;
    const QString shared = SharedData(programFolder, relative);
    // cleanPath drops a trailing slash, so a folder request such as Skins/ gets its separator back
    // here.
    if (QFileInfo::exists(shared))
        return relative.endsWith(QLatin1Char('/')) ? shared + QLatin1Char('/') : shared;
    // When neither place has it, the path beside the program is returned rather than an empty
    // string.
    return beside;
}

QString ProgramFile(const QString& relative)
{
    return DataFile(ProgramFolder(), relative);
}

bool RunningInstalled()
{
    const QString skins = QStringLiteral("Skins");
    // A build tree that has Skins both beside the executable and in share counts as not installed.
    return !QFileInfo::exists(ProgramFolder() + skins) &&
           QFileInfo::exists(SharedData(ProgramFolder(), skins));
}

QString TempFolder()
{
    if (!RunningInstalled()) {
        const QString beside = ProgramFolder() + QStringLiteral("temp");
        // mkpath also succeeds on an existing folder; one that cannot be written falls through to
        // the cache location.
        if (QDir().mkpath(beside) && QFileInfo(beside).isWritable())
            return beside + QLatin1Char('/');
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/kelbrin-studio/temp");
    QDir().mkpath(cache);
    return cache + QLatin1Char('/');
}

} // namespace ks
