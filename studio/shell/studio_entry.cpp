// The studio library's entry, called by the launcher once it holds the instance lock.

#include "studio.h"
#include "studio_state.h"
#include "suite/single_instance.h"
#include "suite/skin.h"

#include <QApplication>
#include <QIcon>

extern "C" Q_DECL_EXPORT int pixmoor_run_studio(int argc, char** argv, ks::InstanceLock* lock)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixmoor"));
    QApplication::setApplicationVersion(QStringLiteral(KELBRIN_VERSION));
    // The studio ends through its own shutdown, not when a window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ks::SuiteIcon(QStringLiteral("pixmoor")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelbrin-pixmoor"));

    QByteArray bytes;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            bytes += ' ';
        bytes += argv[i];
    }
    pixmoor::StudioState state;
    pixmoor::Studio studio(state, lock, QString::fromUtf8(bytes));
    studio.StartStudio();
    return QApplication::exec();
}
