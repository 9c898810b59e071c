#include "relay_server.h"

#include "platform/process/relay_socket.h"

#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ks {

RelayServer::RelayServer(QObject* parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &RelayServer::retry);
}

RelayServer::~RelayServer()
{
    close();
}

bool RelayServer::listen(const QString& socketPath)
{
    close();
    m_path = socketPath;
    return openListener();
}

void RelayServer::close()
{
    m_retry.stop();
    closeListener();
    m_path.clear();
}

bool RelayServer::isListening() const
{
    return m_listener.fd >= 0;
}

bool RelayServer::openListener()
{
    m_listener = platform::ListenRelaySocket(m_path);
    if (m_listener.fd < 0)
        return false;
    m_notifier = new QSocketNotifier(m_listener.fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RelayServer::acceptPending);
    return true;
}

void RelayServer::closeListener()
{
    if (m_notifier) {
        // Not deleted at once: this may run inside the notifier's own signal (a handler that
        // shuts the program down).
        m_notifier->setEnabled(false);
        m_notifier->disconnect(this);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    platform::CloseRelaySocket(m_listener, m_path);
}

void RelayServer::retry()
{
    if (m_path.isEmpty())
        return;
    if (m_listener.fd < 0 && !openListener()) {
        m_retry.start();
        return;
    }
    acceptPending();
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
    while (m_notifier && m_open < kMaxConnections) {
        int descriptor = -1;
        const platform::RelayAcceptResult result =
            platform::AcceptRelayConnection(m_listener.fd, &descriptor);
        const int error = errno;
        switch (result) {
        case platform::RelayAcceptResult::Accepted:
            m_failing = false;
            take(descriptor);
            continue;
        case platform::RelayAcceptResult::NoneWaiting:
            m_notifier->setEnabled(true);
            return;
        case platform::RelayAcceptResult::OutOfResources:
        case platform::RelayAcceptResult::Broken:
            break;
        }
        if (!m_failing)
            qWarning("Relayed command lines cannot be accepted now (%s); trying again.",
                     std::strerror(error));
        m_failing = true;
        // The connection stays queued; a notifier left on would fire again at once.
        if (result == platform::RelayAcceptResult::Broken)
            closeListener();
        else
            m_notifier->setEnabled(false);
        m_retry.start();
        return;
    }
    // Full: the rest wait in the backlog until a connection ends.
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void RelayServer::take(int descriptor)
{
    if (!platform::PeerIsCurrentUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    // Outlives close(): a handler may close the server (shutdown) and must still be able to
    // answer its sender.
    auto* socket = new QLocalSocket(this);
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this] {
        --m_open;
        if (m_notifier && !m_retry.isActive())
            m_notifier->setEnabled(true);
    });
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor)); // not taken over by the socket
        socket->deleteLater();
        return;
    }
    m_buffers.insert(socket, {});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        // A sender that hangs up before its packet is complete leaves nothing behind.
        if (m_buffers.remove(socket))
            socket->deleteLater();
    });
    // Silent or half-sent connections must not hold a place for good.
    QTimer::singleShot(kPacketTimeoutMs, socket, [this, socket] {
        if (m_buffers.contains(socket))
            drop(socket);
    });
    readFrom(socket);
}

void RelayServer::readFrom(QLocalSocket* socket)
{
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return;
    QByteArray& buffer = found.value();
    buffer += socket->readAll();
    QByteArray payload;
    switch (platform::TakeRelayPacket(buffer, &payload)) {
    case platform::RelayPacketState::Incomplete:
        return;
    case platform::RelayPacketState::Refused:
        drop(socket);
        return;
    case platform::RelayPacketState::Complete:
        break;
    }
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
