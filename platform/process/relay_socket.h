#pragma once
// The relay's wire: a 4-byte big-endian length, then the command line's bytes; the receiver
// answers one byte once it has handled them. The client side is plain POSIX so that a later
// start relays without loading Qt's network or GUI libraries.

#include <QByteArray>
#include <QByteArrayView>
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

// What a receiver has read from one connection so far, taken apart: the packet is complete
// once the length and that many bytes have come; a length of 0 or over kRelayMaxPayload is
// refused at once, without waiting for bytes that would never be handled.
enum class RelayPacketState { Incomplete, Complete, Refused };
RelayPacketState TakeRelayPacket(QByteArrayView received, QByteArray* payload);

RelaySendResult SendRelayPacket(const QString& socketPath, const QByteArray& payload,
                                int timeoutMs);

// True when the process at the other end of a connected local socket runs as this user.
bool PeerIsCurrentUser(qintptr socketDescriptor);

struct RelayListener {
    int fd = -1; // non-blocking; -1 when listening failed
    quint64 device = 0;
    quint64 inode = 0; // of the socket file, to know it is still ours when closing
};
// The receiving end's listening socket at socketPath, reachable by this user only (0600),
// put in place of whatever was there in one step.
RelayListener ListenRelaySocket(const QString& socketPath);
// Closes the listener and removes its socket file, unless a later listener has put its own
// there since.
void CloseRelaySocket(RelayListener& listener, const QString& socketPath);

enum class RelayAcceptResult {
    Accepted,
    NoneWaiting,
    OutOfResources, // no descriptor or memory left now: the connection waits in the backlog
    Broken,         // the listening socket is unusable and must be made again
};
// Takes one waiting connection: *connection is then a non-blocking descriptor.
RelayAcceptResult AcceptRelayConnection(int listener, int* connection);

} // namespace ks::platform
