// Writes keys into the settings store from its own process, for the store's
// cross-process tests. Usage: settings_writer APP PREFIX COUNT [--forever]
#include "suite/settings_store.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString application = args.at(1);
    const QString prefix = args.at(2);
    const int count = args.at(3).toInt();
    const bool forever = args.contains(QStringLiteral("--forever"));
    // A long value makes each save take long enough to be interrupted part-way.
    const QString filler(4096, QLatin1Char('x'));
    int failures = 0;
    do {
        for (int i = 0; i < count; ++i) {
            const QString value = forever ? filler + QString::number(i) : QString::number(i);
            if (!ks::SettingsSave(application, QStringLiteral("Section"),
                                  prefix + QString::number(i), value))
                ++failures;
        }
        if (forever) {
            std::puts("cycle");
            std::fflush(stdout);
        }
    } while (forever);
    return failures == 0 ? 0 : 1;
}
