#pragma once
// The first instance's receiving end of the relay (the hidden command window's role):
// listens on the private socket, accepts only this user's processes, hands each complete
// command text to commandReceived and answers the sender once that has returned.

#include "platform/process/relay_socket.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QLocalSocket;
class QSocketNotifier;

namespace ks {

class RelayServer : public QObject {
    Q_OBJECT
public:
    explicit RelayServer(QObject* parent = nullptr);
    ~RelayServer() override;

    // Connections read at once; further senders wait in the socket's backlog until one ends.
    // When one waits and all are taken, the unfinished connection silent for longest gives up
    // its place once it has been silent for kIdleGraceMs: a real sender's packet comes in one
    // go, so a crowd of stalled connections cannot keep it waiting for their whole timeout.
    static constexpr int kMaxConnections = 16;
    static constexpr int kIdleGraceMs = 500;
    // A connection that has not brought its whole packet by then is closed; shorter than the
    // 5 s a sender waits, so stalled connections cannot outlast a real sender's patience.
    static constexpr int kPacketTimeoutMs = 3000;
    // After a failed accept (no descriptors left) or a broken listening socket.
    static constexpr int kRetryMs = 250;

    // Listens on socketPath, replacing a socket file left by a dead instance. The caller
    // must hold the instance lock, which proves no live instance owns that file. A failed
    // accept never ends the listening: it is tried again shortly.
    bool listen(const QString& socketPath);
    void close();
    bool isListening() const;

    // While paused, complete packets wait (their senders keep waiting too) and are handed
    // on in arrival order when the pause ends: used while the program is still starting.
    void setPaused(bool paused);

Q_SIGNALS:
    void commandReceived(const QString& text);

private:
    bool openListener();
    void closeListener();
    void retry();
    void acceptPending();
    void take(int descriptor);
    void readFrom(QLocalSocket* socket);
    void dispatch(QLocalSocket* socket, const QByteArray& payload);
    void drop(QLocalSocket* socket);
    void makeRoom();

    QString m_path;
    platform::RelayListener m_listener;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_retry;
    bool m_failing = false; // said once until an accept works again
    int m_open = 0;         // accepted sockets not yet destroyed
    struct Incoming {
        QByteArray bytes;
        qint64 heardAt = 0; // m_clock's time of the last bytes
    };
    QHash<QLocalSocket*, Incoming> m_buffers;
    QElapsedTimer m_clock;
    QTimer m_roomCheck;
    QList<QPair<QLocalSocket*, QByteArray>> m_waiting;
    bool m_paused = false;
};

} // namespace ks
