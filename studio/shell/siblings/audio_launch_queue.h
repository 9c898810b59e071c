#pragma once
// Starts Tunmoor once per text, one start at a time, so the texts reach the player in the
// order they were sent: the file before its count and place, even when the first start is
// the one that becomes the running instance.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace pixmoor {

class AudioLaunchQueue : public QObject {
    Q_OBJECT
public:
    // A start that has not ended by then is the new running instance: the next start relays
    // to it (its relay waits while the instance is still starting).
    static constexpr int kSettleMs = 1500;

    explicit AudioLaunchQueue(QObject* parent = nullptr);

    void push(const QString& program, const QStringList& arguments);
    bool isIdle() const { return !m_current && m_pending.isEmpty(); }

Q_SIGNALS:
    void idle();

private:
    void startNext();
    void advance(QProcess* finished);

    struct Launch {
        QString program;
        QStringList arguments;
    };
    QList<Launch> m_pending;
    QPointer<QProcess> m_current;
    QTimer m_settle;
};

} // namespace pixmoor
