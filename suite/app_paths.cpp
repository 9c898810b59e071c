#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ks {

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString ProgramFile(const QString& relative)
{
    return ProgramFolder() + relative;
}

QString TempFolder()
{
    const QString beside = ProgramFile(QStringLiteral("temp"));
    if (QDir().mkpath(beside) && QFileInfo(beside).isWritable())
        return beside + QLatin1Char('/');
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/kelbrin-studio/temp");
    QDir().mkpath(cache);
    return cache + QLatin1Char('/');
}

} // namespace ks
