#pragma once
// The relay's wire: a 4-byte big-endian length, then the command line's bytes; the receiver
// answers one byte once it has handled them. The client side is plain POSIX so that a later
// start relays without loading Qt's network or GUI libraries.

#include <QByteArray>
#include <QString>

namespace ks::platform {

inline constexpr quint32 kRelayMaxPayload = 1024 * 1024;
inline constexpr char kRelayAck = 0x06;

enum class RelaySendResult {
    Delivered,  // the receiver handled the text and answered
    Unanswered, // sent, but no answer came before the deadline
    NoListener, // nobody listens on the socket (yet)
    Failed,     // the connection broke or the receiver refused the packet
};

RelaySendResult SendRelayPacket(const QString& socketPath, const QByteArray& payload,
                                int timeoutMs);

// True when the process at the other end of a connected local socket runs as this user.
bool PeerIsCurrentUser(qintptr socketDescriptor);

} // namespace ks::platform
