/*
 * Keeps one running copy of a program per id word. A lock file in the private runtime folder marks
 * the first copy, and any later copy sends its command line to a socket in the same folder instead
 * of starting. RelayOrBecomeFirst tries the lock first. Failing that, HandOverToFirstInstance
 * relays the bytes and turns the outcome into an exit status, or into nullopt when the caller
 * should go on as the first instance. While relaying, a missing listener leads to another try at
 * the lock, so a start that races the owner's exit can take over. Without a private folder,
 * tryAcquire reports success without holding anything, and nothing is relayed.
 */
#include "single_instance.h"

#include "app_identity.h"
#include "command_text.h"
#include "platform/process/relay_socket.h"
#include "platform/process/runtime_folder.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QThread>
#include <cstdio>

namespace ks {

InstanceLock::InstanceLock(const QString& idWord)
    : m_idWord(idWord), m_folder(platform::PrivateRuntimeFolder())
{
    if (!m_folder.isEmpty()) {
        m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + app::MutexName(idWord) +
                                             QStringLiteral(".lock"));
        // Held for the life of the program: only a dead owner makes it stale, never its age.
        m_lock->setStaleLockTime(0);
    }
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryAcquire()
{
    if (m_held)
        return true;
    // Without a private folder there is no safe place to meet a peer: run alone.
    if (!m_lock)
        return true;
    // Zero wait: a later copy learns at once that the lock is taken, rather than blocking behind
    // the owner.
    m_held = m_lock->tryLock(0);
    return m_held;
}

void InstanceLock::release()
{
    if (m_lock && m_held)
        m_lock->unlock();
    // Reset even when there is no lock file, so isHeld stays false for a program running alone.
    m_held = false;
}

bool InstanceLock::isHeld() const
{
    return m_held;
}

QString InstanceLock::socketPath() const
{
    if (m_folder.isEmpty())
        return {};
    return m_folder + QLatin1Char('/') + app::PropertyName(m_idWord);
}

RelayOutcome RelayToFirstInstance(InstanceLock& lock, const QByteArray& commandLine, int timeoutMs)
{
    // The receiver drops such a packet unread; refusing it here lets the start say so.
    if (commandLine.size() > static_cast<qsizetype>(platform::kRelayMaxPayload))
        return RelayOutcome::TooLong;
    QElapsedTimer clock;
    clock.start();
    const QString socket = lock.socketPath();
    if (socket.isEmpty())
        return RelayOutcome::NoPeer;
    for (;;) {
        // One budget covers every try. With a 1000 ms timeout and 300 ms already spent, the next
        // send may wait at most 700 ms.
        const int left = timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0)
            return RelayOutcome::NoPeer;
        switch (platform::SendRelayPacket(socket, commandLine, left)) {
        case platform::RelaySendResult::Delivered:
        // Treated like a delivery, so the caller exits rather than starting a second copy.
        case platform::RelaySendResult::Unanswered:
            return RelayOutcome::Delivered;
        case platform::RelaySendResult::Failed:
            return RelayOutcome::NoPeer;
        case platform::RelaySendResult::NoListener:
            // No one is listening on the socket yet; the loop checks the lock and tries again
            // until the time runs out.
            break;
        }
        // The owner may have died or finished its shutdown while we waited.
        if (lock.tryAcquire())
            return RelayOutcome::BecameFirstInstance;
        QThread::msleep(20);
    }
}

std::optional<int> HandOverToFirstInstance(InstanceLock& lock, int argc, char** argv,
                                           const char* program)
{
    const QByteArray commandLine = CommandLineBytes(argc, argv);
    switch (RelayToFirstInstance(lock, commandLine)) {
    case RelayOutcome::BecameFirstInstance:
        // The lock is now held, so the caller starts as the first instance.
        return std::nullopt;
    case RelayOutcome::Delivered:
        return 0;
    case RelayOutcome::TooLong:
        std::fprintf(stderr,
                     "%s: the command line is %lld bytes long, more than the %u bytes (1 MiB) a "
                     "running %s accepts; nothing was sent to it.\n",
                     program, static_cast<long long>(commandLine.size()),
                     platform::kRelayMaxPayload, program);
        return 2;
    case RelayOutcome::NoPeer:
        break;
    }
    std::fprintf(stderr,
                 "%s: the running %s holds the instance lock but did not take the command line; "
                 "nothing was done.\n",
                 program, program);
    return 1;
}

std::optional<int> RelayOrBecomeFirst(InstanceLock& lock, int argc, char** argv,
                                      const char* program)
{
    // Lock first: an uncontested start never touches the socket.
    if (lock.tryAcquire())
        return std::nullopt;
    return HandOverToFirstInstance(lock, argc, argv, program);
}

} // namespace ks
