#pragma once
// Names that identify the suite's programs: settings application names and the
// identity words their single-instance lock and relay socket are built from.

#include <QString>

namespace ks::app {

inline const QString kPixmoor = QStringLiteral("Pixmoor");
inline const QString kSetmoor = QStringLiteral("Setmoor");
inline const QString kInkmoor = QStringLiteral("Inkmoor");
inline const QString kTunmoor = QStringLiteral("Tunmoor");
// The association manager's older name; its settings may still exist under it.
inline const QString kHubmoor = QStringLiteral("Hubmoor");

inline const QString kPixmoorId = QStringLiteral("PixmoorSTUDIO");
inline const QString kSetmoorId = QStringLiteral("HubmoorSTUDIO");
inline const QString kInkmoorId = QStringLiteral("InkmoorSTUDIO");
inline const QString kTunmoorId = QStringLiteral("TunmoorSTUDIO");

inline QString MutexName(const QString& idWord)
{
    return idWord + QStringLiteral("_APPLICATION_MUTEX");
}
inline QString PropertyName(const QString& idWord)
{
    return idWord + QStringLiteral("_APPLICATION");
}

} // namespace ks::app
