/*
 * Builds and reads the text of a desktop entry. DesktopEntryText writes the [Desktop Entry] group
 * for a program and passes the executable through ExecArgument, so the Exec line survives both
 * field-code and string-value escaping. It then appends the MimeType list, which MimeTypesOfEntry
 * reads back from an entry's text.
 */
#include "xdg_desktop_entry.h"

namespace ks::platform {

QString ExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = argument;
    // Percent signs are doubled first, so a literal percent is not read as a field code such as
    // the %f appended after the executable.
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    const bool quote =
        std::any_of(arg.begin(), arg.end(), [](QChar c) { return reserved.contains(c); });
    if (quote) {
        QString quoted;
        for (QChar c : arg) {
            // Inside double quotes only these four characters keep a special meaning, so each gets
            // a backslash. Example: /opt/a b$ becomes "/opt/a b\$", and the final escaping below
            // then turns that backslash into two.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value itself is a string: its backslashes are escaped as well.
    arg.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return arg;
}

QString DesktopEntryText(const DesktopProgram& program, const QStringList& mimeTypes)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + program.name + QLatin1Char('\n');
    if (!program.comment.isEmpty())
        text += QStringLiteral("Comment=") + program.comment + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + ExecArgument(program.executable) + QStringLiteral(" %f\n");
    if (!program.icon.isEmpty())
        text += QStringLiteral("Icon=") + program.icon + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    if (!program.categories.isEmpty())
        text += QStringLiteral("Categories=") + program.categories + QLatin1Char('\n');
    // The types are joined with ';' and ended by one, e.g. image/png;image/x-foo; and an empty
    // list writes no line at all.
    if (!mimeTypes.isEmpty())
        text +=
            QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    return text;
}

QStringList MimeTypesOfEntry(const QString& text)
{
    bool inMain = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Every group header decides whether the lines after it belong to [Desktop Entry], so a
        // MimeType key in another group is ignored. The first match wins, and mid(9) drops the
        // nine characters of "MimeType=".
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.startsWith(QLatin1String("MimeType=")))
            return line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace ks::platform
