#pragma once
// Setmoor's start-up and end: the first instance holds the lock and keeps a hidden command
// receiver; a later start ends at once without a word to the running one.

#include "frm_associate.h"

#include <QObject>
#include <QString>
#include <memory>

namespace ks {
class InstanceLock;
class RelayServer;
} // namespace ks

namespace setmoor {

SetmoorState ReadStartState(const QString& programFolder);

class SetmoorApp : public QObject {
    Q_OBJECT
public:
    explicit SetmoorApp(QObject* parent = nullptr);
    ~SetmoorApp() override;

    // Given the lock the caller holds (IsFirstInstance); shows the window.
    void start(std::unique_ptr<ks::InstanceLock> lock, const QStringList& arguments);
    // The hidden command window's handler: Setmoor takes no commands, it only keeps the text.
    void ParseCommand(const QString& text);
    QString lastCommand() const { return m_lastCommand; }
    frmAssociate* window() const { return m_window.get(); }
    void ShutdownSetmoor();

private:
    std::unique_ptr<ks::InstanceLock> m_lock;
    std::unique_ptr<ks::RelayServer> m_relay;
    SetmoorState m_state;
    std::unique_ptr<frmAssociate> m_window;
    QString m_lastCommand;
};

} // namespace setmoor
