#pragma once
// The first instance's hidden command window: it owns the relay socket and hands every
// relayed command text, and the process's own command line, to the studio's ParseCommand.

#include "suite/relay_server.h"

#include <QObject>
#include <functional>

namespace pixmoor {

class CommandReceiver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString&)>;
    explicit CommandReceiver(Handler handler, QObject* parent = nullptr);

    // Starts listening and parses the process's own command line, once.
    void load(const QString& socketPath, const QString& ownCommandLine);
    // Relayed texts wait while the studio is still coming up, then run in order.
    void setHolding(bool holding) { m_server.setPaused(holding); }
    void unload();

private:
    Handler m_handler;
    ks::RelayServer m_server;
    bool m_loaded = false;
};

} // namespace pixmoor
