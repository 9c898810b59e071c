#pragma once
// Setting the desktop wallpaper on a Linux desktop: one backend per desktop, chosen by
// XDG_CURRENT_DESKTOP, each talking to the desktop's own settings tool.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ks::platform {

enum class WallpaperStyle { Stretch, Center, Tile };

enum class WallpaperBackend { Gnome, Cinnamon, Mate, Xfce, Plasma, Lxqt, Feh, Xwallpaper, None };

// The backend for a desktop (XDG_CURRENT_DESKTOP, colon-separated names) given which tools
// are installed; a bare window manager gets feh or xwallpaper when present.
WallpaperBackend WallpaperBackendFor(const QString& currentDesktop,
                                     const std::function<bool(const QString&)>& installed);

// The commands (program and arguments) that set the picture on that backend; for Xfce the
// properties of every monitor are listed first, so its commands come from SetWallpaperOn.
QList<QStringList> WallpaperCommands(WallpaperBackend backend, const QString& path,
                                     WallpaperStyle style);

// Sets the wallpaper on the running desktop. False with a sentence for the user in error
// when no supported desktop is found or its tool fails.
bool SetDesktopWallpaper(const QString& path, WallpaperStyle style, QString* error);

} // namespace ks::platform
