// The studio library's entry, called by the launcher once it holds the instance lock.

#include "studio.h"
#include "studio/studio_state.h"
#include "suite/command_text.h"
#include "suite/message_box.h"
#include "suite/settings_store.h"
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
    ks::SetSettingsSaveReporter([](const QString& text) { ks::ShowMessage(text); });

    // The studio's own command line is empty when there is none, not the relay's zero byte.
    QString commandLine = QString::fromUtf8(ks::CommandLineBytes(argc, argv));
    if (ks::IsEmptyStartText(commandLine))
        commandLine.clear();
    pixmoor::StudioState state;
    pixmoor::Studio studio(state, lock, commandLine);
    studio.StartStudio();
    return QApplication::exec();
}
