#include "relay_server.h"

#include "platform/relay_socket.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>

namespace ks {

RelayServer::RelayServer(QObject* parent) : QObject(parent)
{
}

RelayServer::~RelayServer()
{
    close();
}

bool RelayServer::listen(const QString& socketPath)
{
    close();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RelayServer::acceptPending);
    if (m_server->listen(socketPath))
        return true;
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

void RelayServer::close()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool RelayServer::isListening() const
{
    return m_server && m_server->isListening();
}

void RelayServer::setPaused(bool paused)
{
    m_paused = paused;
    while (!m_paused && !m_waiting.isEmpty()) {
        const auto [socket, payload] = m_waiting.takeFirst();
        dispatch(socket, payload);
    }
}

void RelayServer::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        // Ours, not the server's: a handler may close the server (shutdown) and must still
        // be able to answer its sender.
        socket->setParent(this);
        if (!platform::PeerIsCurrentUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // A sender that hangs up before its packet is complete leaves nothing behind.
            if (m_buffers.remove(socket))
                socket->deleteLater();
        });
        readFrom(socket);
    }
}

void RelayServer::readFrom(QLocalSocket* socket)
{
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return;
    QByteArray& buffer = found.value();
    buffer += socket->readAll();
    if (buffer.size() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0 || length > platform::kRelayMaxPayload) {
        drop(socket);
        return;
    }
    if (static_cast<quint32>(buffer.size()) < 4 + length)
        return;
    const QByteArray payload = buffer.mid(4, length);
    m_buffers.remove(socket);
    if (m_paused)
        m_waiting.append({socket, payload});
    else
        dispatch(socket, payload);
}

void RelayServer::dispatch(QLocalSocket* socket, const QByteArray& payload)
{
    // The handler may run nested event loops; the socket may be gone when it returns.
    QPointer<QLocalSocket> guard(socket);
    Q_EMIT commandReceived(QString::fromUtf8(payload));
    if (!guard)
        return;
    if (guard->state() == QLocalSocket::ConnectedState) {
        guard->write(&platform::kRelayAck, 1);
        guard->flush();
    }
    guard->disconnectFromServer();
    guard->deleteLater();
}

void RelayServer::drop(QLocalSocket* socket)
{
    m_buffers.remove(socket);
    socket->abort();
    socket->deleteLater();
}

} // namespace ks
