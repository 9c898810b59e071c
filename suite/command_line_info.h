#pragma once
// "--help" and "--version", answered on standard output before a program touches the display
// or the single-instance lock, so they work without a desktop and never reach a running copy.

#include <optional>

namespace ks {

struct ProgramUsage {
    const char* program;  // file name, as typed
    const char* synopsis; // what follows the name on the usage line
    const char* about;    // what the program is, one or two lines
    const char* words;    // the command words it takes, or nullptr
};

// The exit code when the only argument is --help, -h or --version; nothing otherwise.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const ProgramUsage& usage);

} // namespace ks
