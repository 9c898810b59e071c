#pragma once
// Diagnostics: when KELBRIN_TRACE_COMMANDS names a file, every command text a program
// receives is appended to it as one line "<program> <hex of the UTF-8 bytes>", so the
// relay can be followed byte for byte from outside (tests, bug reports).

#include <QString>

namespace ks {

void TraceCommand(const QString& program, const QString& text);

} // namespace ks
