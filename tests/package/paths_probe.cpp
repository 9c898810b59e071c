// Prints where the running program keeps temp files and finds the readme, for the package
// test to run from inside an unpacked install.

#include "suite/app_paths.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%s\n%s\n", qPrintable(ks::TempFolder()),
                qPrintable(ks::ProgramFile(QStringLiteral("Documents/Readme.txt"))));
    return 0;
}
