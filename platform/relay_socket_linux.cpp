/*
 * Sender side of the relay, plus the peer-user check a receiver uses. SendRelayPacket connects to
 * the socket path, writes a 4-byte big-endian length and the payload, then waits for one answer
 * byte. A single steady-clock deadline bounds every write and the wait.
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
#include <sys/un.h>
#include <unistd.h>

namespace ks::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left, rounded down; 0 once the deadline has passed, which callers treat as time up.
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Closes the descriptor when it leaves scope, on every return path.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Retries partial sends and EINTR. On EAGAIN it polls for writability until the deadline.
// MSG_NOSIGNAL makes a closed peer an error rather than SIGPIPE.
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

RelaySendResult SendRelayPacket(const QString& socketPath, const QByteArray& payload, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    // Leaves room for the terminating zero byte that address{} already provides.
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return RelaySendResult::Failed;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    Fd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return RelaySendResult::Failed;
    // connect runs while the socket still blocks; non-blocking mode comes after it, for the
    // deadline-bound writes and read.
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // No socket file yet, or nobody accepting on it: the first instance may still be starting.
        if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN)
            return RelaySendResult::NoListener;
        return RelaySendResult::Failed;
    }
    ::fcntl(socket.fd, F_SETFL, ::fcntl(socket.fd, F_GETFL) | O_NONBLOCK);

    // Length header in network byte order.
    char header[4];
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), header);
    if (!writeAll(socket.fd, header, sizeof(header), deadline) ||
        !writeAll(socket.fd, payload.constData(), static_cast<size_t>(payload.size()), deadline))
        return RelaySendResult::Failed;

    // Retries EINTR and EAGAIN until the deadline and returns Unanswered once it passes.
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
        // A closed connection (zero bytes read) or a byte other than kRelayAck counts as Failed.
        return (got == 1 && answer == kRelayAck) ? RelaySendResult::Delivered
                                                 : RelaySendResult::Failed;
    }
}

// Returns false when getsockopt fails, for example on a descriptor that is not a Unix socket.
bool PeerIsCurrentUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace ks::platform
