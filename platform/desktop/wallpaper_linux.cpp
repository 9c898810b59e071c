/*
 * Sets the desktop wallpaper by running the desktop's own settings tool. WallpaperBackendFor picks
 * a backend from the XDG_CURRENT_DESKTOP names and from whether that backend's tool is on PATH.
 * WallpaperCommands turns the path and style into program-and-argument lists. SetDesktopWallpaper
 * runs those lists in order and stops at the first failure. Xfce's list is built by xfceCommands,
 * which first runs the tool to list its properties. GNOME's list loses the picture-uri-dark
 * command when the installed schema does not offer that key.
 */
#include "platform/process/desktop_tool.h"
#include "wallpaper.h"

#include <QStandardPaths>
#include <QUrl>

namespace ks::platform {
namespace {

// Passed as the timeout for every run, both the listing runs and the setting runs.
constexpr int kToolTimeoutMs = 20000;

// A GVariant text string, as gsettings parses its value argument.
QString variantString(const QString& text)
{
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // before each quote would itself be doubled. Example: a'b becomes 'a\'b'.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// picture-options of the GNOME family.
QString gnomeOption(WallpaperStyle style)
{
    // The values come already quoted as GVariant strings, because gsettings parses its value
    // argument. Stretch breaks out to the final return.
    switch (style) {
    case WallpaperStyle::Center:
        return QStringLiteral("'centered'");
    case WallpaperStyle::Tile:
        return QStringLiteral("'wallpaper'");
    case WallpaperStyle::Stretch:
        break;
    }
    return QStringLiteral("'stretched'");
}

QStringList gsettings(const char* schema, const char* key, const QString& value)
{
    return {QStringLiteral("gsettings"), QStringLiteral("set"), QString::fromLatin1(schema),
            QString::fromLatin1(key), value};
}

// Xfce's image-style: 1 centred, 2 tiled, 3 stretched.
int xfceStyle(WallpaperStyle style)
{
    // Any style other than Center or Tile, that is Stretch, maps to 3.
    return style == WallpaperStyle::Center ? 1 : style == WallpaperStyle::Tile ? 2 : 3;
}

// Plasma's FillMode (Qt Quick's Image.fillMode): 0 stretch, 3 tile, 6 pad (centred).
int plasmaFill(WallpaperStyle style)
{
    return style == WallpaperStyle::Center ? 6 : style == WallpaperStyle::Tile ? 3 : 0;
}

QString modeWord(WallpaperStyle style)
{
    // The same word serves pcmanfm-qt's --wallpaper-mode= and xwallpaper's --center, --tile or
    // --stretch options.
    return style == WallpaperStyle::Center ? QStringLiteral("center")
           : style == WallpaperStyle::Tile ? QStringLiteral("tile")
                                           : QStringLiteral("stretch");
}

bool run(const QStringList& command, QString* output, QString* error)
{
    // The first element is the program and the rest are its arguments, so command must not be
    // empty. error is written only on failure. The setting runs pass a null output.
    const QString why = RunDesktopTool(command.first(), command.mid(1), output, kToolTimeoutMs);
    if (!why.isEmpty())
        *error = why;
    return why.isEmpty();
}

// Every monitor's last-image and image-style, or the first monitor's when none is set yet.
QList<QStringList> xfceCommands(const QString& path, WallpaperStyle style, QString* error)
{
    QString listing;
    // When the listing fails it is cleared, so no partial output is parsed and the single fallback
    // property below is used. The listing's message stays in error.
    if (!run({QStringLiteral("xfconf-query"), QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
              QStringLiteral("-l")},
             &listing, error))
        listing.clear();
    QStringList images;
    for (const QString& property : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only trimmed lines ending in /last-image are kept; each one names a monitor's workspace
        // picture property.
        if (property.trimmed().endsWith(QLatin1String("/last-image")))
            images.append(property.trimmed());
    }
    if (images.isEmpty())
        images.append(QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"));
    QList<QStringList> commands;
    for (const QString& image : std::as_const(images)) {
        // Dropping the 10 characters of "last-image" keeps the trailing slash. So
        // /backdrop/screen0/monitor0/workspace0/last-image gives
        // /backdrop/screen0/monitor0/workspace0/image-style.
        const QString styleProperty = image.left(image.size() - 10) + QStringLiteral("image-style");
        // -n with -t creates the property with that type when the monitor has none yet.
        commands.append({QStringLiteral("xfconf-query"), QStringLiteral("-c"),
                         QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), image,
                         QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"),
                         QStringLiteral("-s"), path});
        commands.append({QStringLiteral("xfconf-query"), QStringLiteral("-c"),
                         QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), styleProperty,
                         QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                         QStringLiteral("-s"), QString::number(xfceStyle(style))});
    }
    return commands;
}

bool installedTool(const QString& name)
{
    // findExecutable searches the directories in PATH.
    return !QStandardPaths::findExecutable(name).isEmpty();
}

QString toolOf(WallpaperBackend backend)
{
    // This is the program each backend runs, checked for on PATH before the backend is chosen.
    // None gives an empty name.
    switch (backend) {
    case WallpaperBackend::Gnome:
    case WallpaperBackend::Cinnamon:
    case WallpaperBackend::Mate:
        return QStringLiteral("gsettings");
    case WallpaperBackend::Xfce:
        return QStringLiteral("xfconf-query");
    case WallpaperBackend::Plasma:
        return QStringLiteral("dbus-send");
    case WallpaperBackend::Lxqt:
        return QStringLiteral("pcmanfm-qt");
    case WallpaperBackend::Feh:
        return QStringLiteral("feh");
    case WallpaperBackend::Xwallpaper:
        return QStringLiteral("xwallpaper");
    case WallpaperBackend::None:
        break;
    }
    return {};
}

} // namespace

WallpaperBackend WallpaperBackendFor(const QString& currentDesktop,
                                     const std::function<bool(const QString&)>& installed)
{
    // The names are lowercased and split at colons, so "ubuntu:GNOME" gives ubuntu and gnome.
    // has() matches whole names only.
    const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    auto has = [&names](const char* name) { return names.contains(QLatin1String(name)); };
    WallpaperBackend backend = WallpaperBackend::None;
    // Cinnamon and MATE first: their sessions may name GNOME too.
    if (has("x-cinnamon") || has("cinnamon"))
        backend = WallpaperBackend::Cinnamon;
    else if (has("mate"))
        backend = WallpaperBackend::Mate;
    else if (has("gnome") || has("budgie") || has("unity") || has("gnome-classic"))
        backend = WallpaperBackend::Gnome;
    else if (has("xfce"))
        backend = WallpaperBackend::Xfce;
    else if (has("kde"))
        backend = WallpaperBackend::Plasma;
    else if (has("lxqt"))
        backend = WallpaperBackend::Lxqt;
    // A recognised desktop whose tool is missing gives None. It does not fall back to feh or
    // xwallpaper.
    if (backend != WallpaperBackend::None)
        return installed(toolOf(backend)) ? backend : WallpaperBackend::None;
    // A bare window manager: a root-window setter when one is installed.
    if (installed(QStringLiteral("feh")))
        return WallpaperBackend::Feh;
    if (installed(QStringLiteral("xwallpaper")))
        return WallpaperBackend::Xwallpaper;
    return WallpaperBackend::None;
}

QList<QStringList> WallpaperCommands(WallpaperBackend backend, const QString& path,
                                     WallpaperStyle style)
{
    // GNOME and Cinnamon take this quoted URI. MATE's picture-filename takes the quoted plain path
    // instead.
    const QString uri = variantString(fileUri(path));
    switch (backend) {
    case WallpaperBackend::Gnome:
        return {gsettings("org.gnome.desktop.background", "picture-uri", uri),
                gsettings("org.gnome.desktop.background", "picture-uri-dark", uri),
                gsettings("org.gnome.desktop.background", "picture-options", gnomeOption(style))};
    case WallpaperBackend::Cinnamon:
        return {
            gsettings("org.cinnamon.desktop.background", "picture-uri", uri),
            gsettings("org.cinnamon.desktop.background", "picture-options", gnomeOption(style))};
    case WallpaperBackend::Mate:
        return {gsettings("org.mate.background", "picture-filename", variantString(path)),
                gsettings("org.mate.background", "picture-options", gnomeOption(style))};
    case WallpaperBackend::Plasma: {
        QString location = fileUri(path);
        // The URI is placed inside a double-quoted string of the script. A double quote replaced
        // by %22 cannot end that string early.
        location.replace(QLatin1Char('"'), QLatin1String("%22"));
        // The script sets every desktop to the image plugin and writes Image and FillMode into its
        // Wallpaper/org.kde.image/General group. %2 goes in unquoted, as a number.
        const QString script =
            QStringLiteral(
                "var all = desktops();"
                "for (var i = 0; i < all.length; i++) {"
                " var d = all[i]; d.wallpaperPlugin = \"org.kde.image\";"
                " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                " d.writeConfig(\"Image\", \"%1\");"
                " d.writeConfig(\"FillMode\", %2); }")
                .arg(location)
                .arg(plasmaFill(style));
        // A single dbus-send call carries the whole script as one string: argument.
        return {{QStringLiteral("dbus-send"), QStringLiteral("--session"),
                 QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("--type=method_call"),
                 QStringLiteral("/PlasmaShell"),
                 QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                 QStringLiteral("string:") + script}};
    }
    case WallpaperBackend::Lxqt:
        return {{QStringLiteral("pcmanfm-qt"), QStringLiteral("--set-wallpaper=") + path,
                 QStringLiteral("--wallpaper-mode=") + modeWord(style)}};
    case WallpaperBackend::Feh: {
        // Stretch scales the picture with --bg-scale.
        const char* option = style == WallpaperStyle::Center ? "--bg-center"
                             : style == WallpaperStyle::Tile ? "--bg-tile"
                                                             : "--bg-scale";
        return {{QStringLiteral("feh"), QString::fromLatin1(option), path}};
    }
    case WallpaperBackend::Xwallpaper:
        return {{QStringLiteral("xwallpaper"), QStringLiteral("--") + modeWord(style), path}};
    case WallpaperBackend::Xfce:
    case WallpaperBackend::None:
        break;
    }
    return {};
}

bool SetDesktopWallpaper(const QString& path, WallpaperStyle style, QString* error)
{
    // The backend is chosen on each call, from the environment and from PATH as they are at that
    // moment.
    const WallpaperBackend backend =
        WallpaperBackendFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), installedTool);
    if (backend == WallpaperBackend::None) {
        *error = QStringLiteral("The wallpaper could not be set: no supported desktop was found "
                                "(GNOME, Cinnamon, MATE, Budgie, Xfce, KDE Plasma, LXQt, or feh or "
                                "xwallpaper). The picture was saved as %1.")
                     .arg(path);
        return false;
    }
    QString problem;
    // When xfceCommands cannot list the properties, it still returns commands for the first
    // monitor. The listing's message waits in problem.
    QList<QStringList> commands = backend == WallpaperBackend::Xfce
                                      ? xfceCommands(path, style, &problem)
                                      : WallpaperCommands(backend, path, style);
    if (backend == WallpaperBackend::Gnome) {
        // GNOME before 42 has no dark picture; leave out a key its schema lacks.
        QString keys;
        // This run's success is not checked. The dark key is kept only when picture-uri-dark
        // appears as a whole line of the listed keys.
        run({QStringLiteral("gsettings"), QStringLiteral("list-keys"),
             QStringLiteral("org.gnome.desktop.background")},
            &keys, &problem);
        if (!keys.split(QLatin1Char('\n')).contains(QLatin1String("picture-uri-dark")))
            commands.removeIf([](const QStringList& command) {
                // Index 3 is the key in gsettings, set, schema, key, value.
                return command.value(3) == QLatin1String("picture-uri-dark");
            });
    }
    // Commands run in list order and stop at the first failure, so earlier ones stay applied. For
    // example, GNOME keeps its new picture-uri even when picture-options fails.
    for (const QStringList& command : commands) {
        if (!run(command, nullptr, &problem)) {
            *error = QStringLiteral("The wallpaper could not be set.\n%1").arg(problem);
            return false;
        }
    }
    return true;
}

} // namespace ks::platform
