#pragma once
// The first instance's receiving end of the relay (the hidden command window's role):
// listens on the private socket, accepts only this user's processes, hands each complete
// command text to commandReceived and answers the sender once that has returned.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace ks {

class RelayServer : public QObject {
    Q_OBJECT
public:
    explicit RelayServer(QObject* parent = nullptr);
    ~RelayServer() override;

    // Listens on socketPath, replacing a socket file left by a dead instance. The caller
    // must hold the instance lock, which proves no live instance owns that file.
    bool listen(const QString& socketPath);
    void close();
    bool isListening() const;

    // While paused, complete packets wait (their senders keep waiting too) and are handed
    // on in arrival order when the pause ends: used while the program is still starting.
    void setPaused(bool paused);

Q_SIGNALS:
    void commandReceived(const QString& text);

private:
    void acceptPending();
    void readFrom(QLocalSocket* socket);
    void dispatch(QLocalSocket* socket, const QByteArray& payload);
    void drop(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_buffers;
    QList<QPair<QLocalSocket*, QByteArray>> m_waiting;
    bool m_paused = false;
};

} // namespace ks
