#pragma once
// File dialog filters are written "label|patterns|label|patterns"; Qt wants
// "label (patterns);;label (patterns)". "*.*" means every file, with or without a dot.

#include <QString>

namespace ink {

inline const QString kTextFilter = QStringLiteral("Text Files|*.txt|All Files|*.*");

QString QtFileFilter(const QString& pairs);

} // namespace ink
