// Setmoor, the association manager. A second start ends silently, before touching the display.

#include "assoc/setmoor_app.h"
#include "suite/app_identity.h"
#include "suite/command_line_info.h"
#include "suite/single_instance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    static constexpr ks::ProgramUsage usage{
        "setmoor", "",
        "Setmoor, the file association manager of Kelbrin Studio: makes Pixmoor, Inkmoor or\n"
        "Tunmoor open the chosen file types, for the current user.",
        nullptr};
    // Help and version are answered before the lock and the QApplication, so they work while
    // another Setmoor runs.
    if (const std::optional<int> exitCode = ks::AnswerHelpOrVersion(argc, argv, usage))
        return *exitCode;
    auto lock = std::make_unique<ks::InstanceLock>(ks::app::kSetmoorId);
    // A start that cannot take the lock returns 0 without creating the QApplication.
    if (!lock->tryAcquire())
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Setmoor"));
    QApplication::setApplicationVersion(QStringLiteral(KELBRIN_VERSION));
    setmoor::SetmoorApp setmoor;
    // The lock moves into SetmoorApp and stays held until ShutdownSetmoor releases it. mid(1)
    // drops the program path from the arguments.
    setmoor.start(std::move(lock), QApplication::arguments().mid(1));
    return QApplication::exec();
}
