/*
 * Routes relayed texts, and once the process's own command line, to one handler. m_loaded guards
 * load, and an empty socket path skips listening but still runs the command line.
 */
#include "command_receiver.h"

namespace pixmoor {

CommandReceiver::CommandReceiver(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
    connect(&m_server, &ks::RelayServer::commandReceived, this,
            [this](const QString& text) { m_handler(text); });
}

void CommandReceiver::load(const QString& socketPath, const QString& ownCommandLine)
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!socketPath.isEmpty())
        m_server.listen(socketPath);
    m_handler(ownCommandLine);
}

void CommandReceiver::unload()
{
    m_server.close();
}

} // namespace pixmoor
