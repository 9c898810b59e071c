/*
 * Prints usage or version text and returns exit code 0 when --help, -h or --version is the only
 * argument. Any other command line, including one of these words alongside further arguments,
 * returns nothing, and the caller goes on starting up.
 */
#include "command_line_info.h"

#include <cstdio>
#include <cstring>

namespace ks {

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const ProgramUsage& usage)
{
    // argc counts the program name, so 2 means exactly one argument.
    if (argc != 2)
        return std::nullopt;
    const char* arg = argv[1];
    if (std::strcmp(arg, "--version") == 0) {
        std::printf("%s (Kelbrin Studio) %s\n", usage.program, KELBRIN_VERSION);
        return 0;
    }
    if (std::strcmp(arg, "--help") != 0 && std::strcmp(arg, "-h") != 0)
        return std::nullopt;
    // An empty synopsis also drops the space, giving "Usage: prog" with no trailing blank.
    std::printf("Usage: %s%s%s\n\n%s\n", usage.program, *usage.synopsis ? " " : "", usage.synopsis,
                usage.about);
    if (usage.words)
        std::printf(
            "\nCommand words, each inside %%cmd%% markers (e.g. '%%cmd%%exit%%cmd%%'):\n%s\n",
            usage.words);
    std::printf("\nOptions:\n"
                "  --help     show this text and exit\n"
                "  --version  show the version and exit\n\n"
                "More in the %s(1) manual page and the suite's readme\n"
                "(share/kelbrin-studio/Documents/Readme.txt, or Help > Readme File in Pixmoor).\n",
                usage.program);
    return 0;
}

} // namespace ks
