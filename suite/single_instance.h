#pragma once
// First-instance test and the later instance's hand-over of its command line.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

namespace ks {

// The lock "<W>_APPLICATION_MUTEX.lock" in the private runtime folder. Held by the first
// instance until its shutdown releases it; a lock left by a killed process is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& idWord);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool tryAcquire(); // IsFirstInstance: true when this process now holds the lock
    void release();
    bool isHeld() const;

    QString idWord() const { return m_idWord; }
    QString folder() const { return m_folder; }
    // Where the first instance listens for relayed command lines; empty without a private folder.
    QString socketPath() const;

private:
    QString m_idWord;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

enum class RelayOutcome {
    Delivered,           // the running instance handled the command line
    BecameFirstInstance, // the lock came free while we waited: run as the first instance
    NoPeer,              // nobody took the command line within the time allowed
    TooLong,             // more than the relay carries (kRelayMaxPayload): nothing was sent
};

inline constexpr int kRelayTimeoutMs = 5000;

// A later start: hands the bytes to the running instance, retrying while that instance is
// still starting (lock held, nobody listening yet), all within timeoutMs.
RelayOutcome RelayToFirstInstance(InstanceLock& lock, const QByteArray& commandLine,
                                  int timeoutMs = kRelayTimeoutMs);

// A later start's hand-over of its own arguments. Empty when this process has become the first
// instance meanwhile; otherwise the exit code: 0 when the running instance took the command
// line, non-zero after saying on standard error why nothing was done.
std::optional<int> HandOverToFirstInstance(InstanceLock& lock, int argc, char** argv,
                                           const char* program);

// The start of a program that runs once per user (Pixmoor, Tunmoor): empty when this process
// is the first instance and holds the lock; otherwise the exit code of a later start that has
// handed its command line over (or said why it could not).
std::optional<int> RelayOrBecomeFirst(InstanceLock& lock, int argc, char** argv,
                                      const char* program);

} // namespace ks
