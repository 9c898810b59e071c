// The running studio's relay socket under a flood of garbled packets from many clients at once:
// cut frames, lying lengths, invalid UTF-8, NUL bytes, huge declared sizes, connections dropped
// or reset mid-frame, stalled ones. After every burst the studio still answers a real sender
// in the time a later start waits, its memory stays level, and no text runs that was not sent
// whole. The seed is fixed and printed; KELBRIN_GARBLE_SEED replays another.

#include "platform/process/relay_socket.h"
#include "studio/pixmoor_process.h"
#include "suite/app_identity.h"
#include "suite/single_instance.h"

#include <QSet>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testing;

namespace {

constexpr int kBursts = 10;
constexpr int kClients = 50;
constexpr int kPacketsPerClient = 20; // 10 bursts x 50 clients x 20 = 10,000 packets
constexpr int kAnswerWaitMs = 15000;  // for a whole frame's answer under load

using Clock = std::chrono::steady_clock;

QByteArray header(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

// What the studio's trace shows for a payload: its UTF-8 reading, written back.
QByteArray asTraced(const QByteArray& payload)
{
    return QString::fromUtf8(payload).toUtf8();
}

enum class Ending {
    AwaitAnswer, // read until the server answers or hangs up
    Close,       // close at once, whatever the server was doing
    Reset,       // close with a reset instead of an orderly end
    HalfClose,   // stop sending, then wait for the server to hang up
};

struct Packet {
    QList<QByteArray> pieces; // written one after another, with a short pause between
    QList<QByteArray> whole;  // the payloads this packet carries whole: these may run
    Ending ending = Ending::Close;
    bool expectAnswer = false; // a single well-formed frame: it must be answered
};

class Garbler {
public:
    Garbler(quint32 seed, QByteArray tag) : m_random(seed), m_tag(std::move(tag)) {}

    Packet next()
    {
        ++m_serial;
        Packet packet;
        const QByteArray text = wordText();
        switch (pick(11)) {
        case 0: // well formed, answered
        case 1: {
            packet.pieces << header(quint32(text.size())) + text;
            packet.whole << text;
            packet.ending = Ending::AwaitAnswer;
            packet.expectAnswer = true;
            break;
        }
        case 2: { // the declared length is longer than what comes
            const int sent = pick(int(text.size()));
            packet.pieces << header(quint32(text.size() + pick(1000) + 1)) + text.left(sent);
            packet.ending = pickEnding();
            break;
        }
        case 3: { // the declared length is shorter: its part is a whole frame, the rest junk
            // Long enough to keep the word marker, so what runs stays a word the studio ignores.
            const int declared = 6 + pick(int(text.size()) - 6);
            packet.pieces << header(quint32(declared)) + text;
            packet.whole << text.left(declared);
            packet.ending = pick(2) ? Ending::AwaitAnswer : Ending::Close;
            break;
        }
        case 4: // the header itself cut short
            packet.pieces << header(quint32(text.size())).left(1 + pick(3));
            packet.ending = pickEnding();
            break;
        case 5: { // a huge declared size, then bytes as if it were true
            static const quint32 sizes[] = {ks::platform::kRelayMaxPayload + 1, 0x7fffffffu,
                                            0x80000000u, 0xffffffffu, 0x10000000u};
            packet.pieces << header(sizes[pick(5)]) + junk(pick(4096));
            packet.ending = pick(2) ? Ending::HalfClose : Ending::AwaitAnswer;
            break;
        }
        case 6: // zero length
            packet.pieces << header(0) + junk(pick(16));
            packet.ending = pickEnding();
            break;
        case 7: { // plain noise; in the rare case its first bytes make a whole frame, it may run
            const QByteArray noise = junk(pick(200));
            packet.pieces << noise;
            if (noise.size() >= 4) {
                const quint32 declared = qFromBigEndian<quint32>(noise.constData());
                if (declared > 0 && declared <= quint32(noise.size() - 4))
                    packet.whole << noise.mid(4, declared);
            }
            packet.ending = pickEnding();
            break;
        }
        case 8: { // trickled in small pieces, dropped before the end
            const QByteArray frame = header(quint32(text.size())) + text;
            const int cut = 1 + pick(int(frame.size()) - 1);
            for (int at = 0; at < cut;) {
                const int step = std::min(cut - at, 1 + pick(8));
                packet.pieces << frame.mid(at, step);
                at += step;
            }
            packet.ending = pickEnding();
            break;
        }
        case 9: { // trickled in small pieces, complete
            const QByteArray frame = header(quint32(text.size())) + text;
            for (int at = 0; at < frame.size();) {
                const int step = std::min(int(frame.size()) - at, 1 + pick(16));
                packet.pieces << frame.mid(at, step);
                at += step;
            }
            packet.whole << text;
            packet.ending = Ending::AwaitAnswer;
            packet.expectAnswer = true;
            break;
        }
        default: { // two frames on one connection: the relay carries one, the second may run
            const QByteArray second = wordText();
            packet.pieces << header(quint32(text.size())) + text + header(quint32(second.size())) +
                                 second;
            packet.whole << text << second;
            packet.ending = Ending::AwaitAnswer;
            break;
        }
        }
        return packet;
    }

private:
    int pick(int bound) { return bound <= 0 ? 0 : int(m_random() % quint32(bound)); }

    Ending pickEnding()
    {
        static const Ending endings[] = {Ending::Close, Ending::Reset, Ending::HalfClose,
                                         Ending::Close};
        return endings[pick(4)];
    }

    // Bytes a text should never hold, with some that do.
    QByteArray junk(int size)
    {
        static const QByteArray pieces[] = {QByteArray(1, '\0'),
                                            "\xff",
                                            "\xc3",
                                            "\x80",
                                            "\xed\xa0\x80",
                                            "\xf4\x90\x80\x80",
                                            "\xe2\x82",
                                            "\xc0\xaf",
                                            "\n",
                                            "\r\n",
                                            " ",
                                            "%cmd%",
                                            "\xc3\xa6\xc3\xb8",
                                            "\xf0\x9f\x99\x82"};
        QByteArray bytes;
        while (bytes.size() < size) {
            if (pick(3) == 0)
                bytes += pieces[pick(int(std::size(pieces)))];
            else
                bytes += char(pick(256));
        }
        // Never the image marker: a text holding it twice would open a picture.
        bytes.replace("%img%", "%imx%");
        return bytes.left(size);
    }

    // "%cmd%" then a word the studio does not know, unique to this packet, then junk.
    QByteArray wordText()
    {
        QByteArray text = "%cmd%g" + m_tag + '-' + QByteArray::number(m_serial) + '-' +
                          QByteArray::number(pick(1000)) + junk(pick(120));
        if (pick(2))
            text += "%cmd%";
        return text.replace("%img%", "%imx%");
    }

    std::mt19937 m_random;
    QByteArray m_tag;
    quint64 m_serial = 0;
};

int connectTo(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Never stuck on a server that stopped reading; the test fails on its checks instead.
    timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The first byte the server sends before hanging up, or -1 (none, or no end within the time).
int answerOrEnd(int fd, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return -2;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -2;
        char byte = 0;
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1 ? int(static_cast<unsigned char>(byte)) : -1;
    }
}

struct ClientLog {
    QList<QByteArray> mayRun;   // payloads sent whole (as the trace shows them)
    QList<QByteArray> answered; // whole frames the server acknowledged
    int unanswered = 0;         // well-formed frames that got no answer in time
    int connectFailures = 0;
};

void runClient(const QByteArray& socketPath, quint32 seed, const QByteArray& tag, int packets,
               ClientLog* log)
{
    Garbler garbler(seed, tag);
    for (int i = 0; i < packets; ++i) {
        const Packet packet = garbler.next();
        const int fd = connectTo(socketPath);
        if (fd < 0) {
            ++log->connectFailures;
            continue;
        }
        bool written = true;
        for (qsizetype p = 0; p < packet.pieces.size() && written; ++p) {
            if (p > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            written = writeAll(fd, packet.pieces[p]);
        }
        if (written) {
            for (const QByteArray& text : packet.whole)
                log->mayRun << asTraced(text);
        }
        switch (packet.ending) {
        case Ending::AwaitAnswer: {
            const int answer = answerOrEnd(fd, kAnswerWaitMs);
            if (packet.expectAnswer && written) {
                if (answer == ks::platform::kRelayAck)
                    log->answered << asTraced(packet.whole.first());
                else
                    ++log->unanswered;
            }
            break;
        }
        case Ending::Reset: {
            linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
            break;
        }
        case Ending::HalfClose:
            ::shutdown(fd, SHUT_WR);
            answerOrEnd(fd, kAnswerWaitMs);
            break;
        case Ending::Close:
            break;
        }
        ::close(fd);
    }
}

// Connections that send part of a header and then nothing, holding their place until the
// server gives up on them.
void runStaller(const QByteArray& socketPath, std::atomic<int>* connected)
{
    const int fd = connectTo(socketPath);
    if (fd < 0)
        return;
    writeAll(fd, QByteArray("\0\0", 2));
    ++*connected;
    answerOrEnd(fd, 30000);
    ::close(fd);
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

template <typename F> void waitServing(std::future<F>& done)
{
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(20);
}

// A later start's own send, with the time it allows itself.
ks::platform::RelaySendResult sendWhileServing(const QString& socket, const QByteArray& text)
{
    auto sent = std::async(std::launch::async, [&] {
        return ks::platform::SendRelayPacket(socket, text, ks::kRelayTimeoutMs);
    });
    waitServing(sent);
    return sent.get();
}

} // namespace

class RelayGarbleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theStudioOutlastsGarbledPacketsFromManyClients()
    {
        const quint32 seed = qEnvironmentVariableIsSet("KELBRIN_GARBLE_SEED")
                                 ? qEnvironmentVariable("KELBRIN_GARBLE_SEED").toUInt()
                                 : 20261213u;
        qInfo("garbled relay seed: %u (KELBRIN_GARBLE_SEED replays another)", seed);
        QFile::remove(traceFile());
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer holds freed blocks back (256 MB by default) to catch late uses; kept
        // small here, the resident size measures what the studio itself holds on to.
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=4");
#endif
        auto studio = startPixmoor({});
        QVERIFY(waitForTexts(1, 30000));
        const qint64 pid = studio->processId();
        const QString socket = ks::InstanceLock(ks::app::kPixmoorId).socketPath();
        const QByteArray socketPath = QFile::encodeName(socket);

        QSet<QByteArray> mayRun;
        QSet<QByteArray> answered;
        QList<QByteArray> probes;
        qint64 warmKiB = 0;
        QElapsedTimer clock;
        clock.start();
        for (int burst = 0; burst < kBursts; ++burst) {
            // Some bursts begin with every client stalled, the most the flood can hold open.
            const bool stalled = burst % 4 == 1;
            std::atomic<int> connected{0};
            std::vector<std::jthread> stallers; // joined however the test ends
            if (stalled) {
                for (int c = 0; c < kClients; ++c)
                    stallers.emplace_back(runStaller, socketPath, &connected);
                QTRY_COMPARE_WITH_TIMEOUT(connected.load(), kClients, 10000);
                // A real later start gets through within its own patience while they hold on.
                const QByteArray probe = "%cmd%stalled-" + QByteArray::number(burst) + "%cmd%";
                probes << probe;
                QCOMPARE(sendWhileServing(socket, probe), ks::platform::RelaySendResult::Delivered);
            }
            std::vector<ClientLog> logs(kClients);
            auto flood = std::async(std::launch::async, [&] {
                std::vector<std::jthread> clients;
                for (int c = 0; c < kClients; ++c)
                    clients.emplace_back(runClient, socketPath, seed + quint32(burst * 1000 + c),
                                         QByteArray::number(burst) + '.' + QByteArray::number(c),
                                         kPacketsPerClient, &logs[size_t(c)]);
                for (std::jthread& client : clients)
                    client.join();
            });
            waitServing(flood);

            int unanswered = 0;
            int connectFailures = 0;
            for (const ClientLog& log : logs) {
                for (const QByteArray& text : log.mayRun)
                    mayRun.insert(text);
                for (const QByteArray& text : log.answered)
                    answered.insert(text);
                unanswered += log.unanswered;
                connectFailures += log.connectFailures;
            }
            QCOMPARE(connectFailures, 0);
            QCOMPARE(unanswered, 0);

            // The studio still answers a real sender after the burst.
            const QByteArray probe = "%cmd%probe-" + QByteArray::number(burst) + "%cmd%";
            probes << probe;
            QCOMPARE(sendWhileServing(socket, probe), ks::platform::RelaySendResult::Delivered);
            QTRY_VERIFY_WITH_TIMEOUT(receivedTexts().contains(probe), 10000);
            for (std::jthread& staller : stallers)
                staller.join();
            qInfo("burst %d done at %lld ms", burst, clock.elapsed());
            QCOMPARE(studio->state(), QProcess::Running);

            if (burst == 2)
                warmKiB = residentKiB(pid);
        }
        const qint64 lastKiB = residentKiB(pid);
        qInfo("%d packets in %lld ms; resident %lld KiB after warm-up, %lld KiB at the end",
              kBursts * kClients * kPacketsPerClient, clock.elapsed(), warmKiB, lastKiB);
        QVERIFY(warmKiB > 0 && lastKiB > 0);
        // Seven more bursts must not pile up: a few MiB of allocator slack, not a leak.
        QVERIFY2(lastKiB - warmKiB < 24 * 1024,
                 qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(warmKiB).arg(lastKiB)));

        // Only texts that were sent whole ran; every one the server answered did.
        const QList<QByteArray> traced = receivedTexts().mid(1);
        QSet<QByteArray> ran;
        for (const QByteArray& text : traced) {
            QVERIFY2(mayRun.contains(text) || probes.contains(text),
                     qPrintable(QStringLiteral("ran a text never sent whole: %1")
                                    .arg(QString::fromLatin1(text.toHex()))));
            ran.insert(text);
        }
        for (const QByteArray& text : answered)
            QVERIFY2(ran.contains(text), qPrintable(QString::fromLatin1(text.toHex())));

        QCOMPARE(relay({QStringLiteral("%cmd%exit%cmd%")}), 0);
        QVERIFY(studio->waitForFinished(30000));
    }
};

QTEST_GUILESS_MAIN(RelayGarbleTest)
#include "relay_garble_test.moc"
