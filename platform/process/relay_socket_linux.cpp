/*
 * Linux side of the relay, covering both the sender and the receiver. The sender connects to a
 * Unix stream socket, writes the length-prefixed packet and waits for the one-byte answer, with
 * every wait bounded by a single steady-clock deadline. The receiver makes a listening socket,
 * accepts non-blocking connections, can check the peer's user, and parses what it has read with
 * TakeRelayPacket. ListenRelaySocket records the socket file's device and inode, and
 * CloseRelaySocket compares them before removing the file, so a listener must be closed with the
 * RelayListener it was given.
 */
#include "relay_socket.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ks::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds left, rounded down and never negative. A result of 0 means the time is up;
// callers check it before polling, so they never pass poll a negative, endless wait.
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Closes its descriptor on every early return. Setting fd to -1 hands ownership on without
// closing.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// sun_path must keep one zeroed byte after the path as its terminator. With Linux's 108-byte
// sun_path, a 107-byte path fits and a 108-byte one is refused.
bool toAddress(const QByteArray& path, sockaddr_un* address)
{
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof(address->sun_path)))
        return false;
    *address = {};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// Loops over partial sends until every byte is out. MSG_NOSIGNAL turns a closed peer into an error
// return instead of SIGPIPE. EAGAIN waits for writability only until the shared deadline, and any
// other outcome, including a zero-byte send, returns false.
bool writeAll(int fd, const char* data, size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            const int wait = remainingMs(deadline);
            if (wait == 0 || ::poll(&pfd, 1, wait) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

// Example: received holds 00 00 00 05 then 4 bytes, so 8 < 4 + 5 and the result is Incomplete; one
// more byte makes it Complete with the 5 bytes as payload. Any bytes after the packet are ignored.
RelayPacketState TakeRelayPacket(QByteArrayView received, QByteArray* payload)
{
    if (received.size() < 4)
        return RelayPacketState::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.data());
    if (length == 0 || length > kRelayMaxPayload)
        return RelayPacketState::Refused;
    // Compared in 64 bits so 4 + length cannot wrap.
    if (static_cast<quint64>(received.size()) < 4 + quint64(length))
        return RelayPacketState::Incomplete;
    *payload = received.sliced(4, length).toByteArray();
    return RelayPacketState::Complete;
}

// The deadline covers writing the packet and waiting for the answer.
RelaySendResult SendRelayPacket(const QString& socketPath, const QByteArray& payload, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address{};
    if (!toAddress(QFile::encodeName(socketPath), &address))
        return RelaySendResult::Failed;

    Fd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return RelaySendResult::Failed;
    // The connect happens while the socket still blocks; O_NONBLOCK is set only after it, so the
    // writes and the read below are bounded by poll and the deadline.
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // No socket file yet, or nobody accepting on it: the first instance may still be starting.
        if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN)
            return RelaySendResult::NoListener;
        return RelaySendResult::Failed;
    }
    ::fcntl(socket.fd, F_SETFL, ::fcntl(socket.fd, F_GETFL) | O_NONBLOCK);

    char header[4];
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), header);
    if (!writeAll(socket.fd, header, sizeof(header), deadline) ||
        !writeAll(socket.fd, payload.constData(), static_cast<size_t>(payload.size()), deadline))
        return RelaySendResult::Failed;

    // Waits for the single answer byte. Interrupted polls and reads are retried within the same
    // deadline.
    for (;;) {
        pollfd pfd{socket.fd, POLLIN, 0};
        const int wait = remainingMs(deadline);
        if (wait == 0)
            return RelaySendResult::Unanswered;
        const int ready = ::poll(&pfd, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return RelaySendResult::Unanswered;
        char answer = 0;
        const ssize_t got = ::recv(socket.fd, &answer, 1, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A zero-byte read (the receiver closed without answering) or any byte other than
        // kRelayAck counts as Failed.
        return (got == 1 && answer == kRelayAck) ? RelaySendResult::Delivered
                                                 : RelaySendResult::Failed;
    }
}

// SO_PEERCRED reports the credentials the peer had when it connected. A failing getsockopt yields
// false.
bool PeerIsCurrentUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Example: path "/dir/relay" is bound first as "/dir/.new4242" for process 4242.
RelayListener ListenRelaySocket(const QString& socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    // Bound under a name of its own (no longer than the final one) and renamed into place:
    // the socket is never reachable before it is 0600.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray fresh = path.left(slash + 1) + ".new" + QByteArray::number(::getpid());
    sockaddr_un address{};
    if (!toAddress(fresh, &address))
        return {};
    Fd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return {};
    ::unlink(fresh.constData());
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return {};
    // The stat is taken under the temporary name; rename keeps the inode, so device and inode
    // identify the file at its final path.
    struct stat info {};
    // rename replaces whatever is at path in one step, including a socket left by an earlier run.
    if (::chmod(fresh.constData(), 0600) != 0 || ::listen(socket.fd, SOMAXCONN) != 0 ||
        ::stat(fresh.constData(), &info) != 0 ||
        ::rename(fresh.constData(), path.constData()) != 0) {
        ::unlink(fresh.constData());
        return {};
    }
    RelayListener listener{socket.fd, static_cast<quint64>(info.st_dev),
                           static_cast<quint64>(info.st_ino)};
    // The descriptor now belongs to the returned listener, so Fd must not close it.
    socket.fd = -1;
    return listener;
}

// Removes the file only while its device and inode still match the recorded ones; a file another
// listener has renamed there since is left alone. Clearing listener makes a second call return at
// once.
void CloseRelaySocket(RelayListener& listener, const QString& socketPath)
{
    if (listener.fd < 0)
        return;
    const QByteArray path = QFile::encodeName(socketPath);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 &&
        static_cast<quint64>(info.st_dev) == listener.device &&
        static_cast<quint64>(info.st_ino) == listener.inode)
        ::unlink(path.constData());
    ::close(listener.fd);
    listener = {};
}

// The listener is non-blocking, so EAGAIN means the backlog is empty. Aborted handshakes and
// EPROTO skip to the next waiting connection.
RelayAcceptResult AcceptRelayConnection(int listener, int* connection)
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            *connection = fd;
            return RelayAcceptResult::Accepted;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED: // the sender gave up while waiting: take the next one
        case EPROTO:
            continue;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return RelayAcceptResult::NoneWaiting;
        // On these errors the connection stays queued, so the caller can try again later.
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            return RelayAcceptResult::OutOfResources;
        default:
            return RelayAcceptResult::Broken;
        }
    }
}

} // namespace ks::platform
