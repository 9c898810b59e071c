/*
 * Converts "label|patterns" pairs into Qt's filter string. Example: "Text Files|*.txt|All
 * Files|*.*" becomes "Text Files (*.txt);;All Files (*)".
 */
#include "file_filter.h"

#include <QStringList>

namespace ink {

QString QtFileFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Labels and patterns are read two at a time; a trailing label with no patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // Qt's "*" also matches names without a dot, which "*.*" would miss.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(),
                                                 patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace ink
