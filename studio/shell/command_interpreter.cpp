#include "command_interpreter.h"

#include "studio.h"

namespace pixmoor {

void CommandInterpreter::ExecuteCommand(const QString& word)
{
    // The full word table arrives with the main window's menus; the start-up spine needs "exit".
    if (word.compare(QLatin1String("exit"), Qt::CaseInsensitive) == 0)
        m_studio.ShutdownStudio();
}

} // namespace pixmoor
