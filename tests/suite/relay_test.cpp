/*
 * Exercises the single-instance machinery end to end. InstanceLock decides which process is first
 * and where its socket lives. RelayServer listens on that socket and emits commandReceived for
 * each well-formed length-prefixed packet. SendRelayPacket and RelayToFirstInstance deliver from a
 * second party, and they block until answered, so senders run on std::async threads while the test
 * thread keeps the Qt event loop turning with QTest::qWait so the server can accept, read and
 * reply. Each test uses its own lock name, so sockets and lock files of different tests never
 * meet.
 */
#include "platform/process/relay_socket.h"
#include "suite/app_identity.h"
#include "suite/command_text.h"
#include "suite/relay_server.h"
#include "suite/single_instance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ks;

namespace {

// Sends from another thread while this one runs the server's event loop.
platform::RelaySendResult sendWhileServing(const QString& socket, const QByteArray& payload,
                                           int timeoutMs = 3000)
{
    // std::launch::async forces a real thread; a deferred future would run only inside get() and
    // block the event loop the server depends on.
    auto sent = std::async(std::launch::async,
                           [=] { return platform::SendRelayPacket(socket, payload, timeoutMs); });
    // Polls with zero wait and pumps events in 5 ms steps; blocking on the future instead would
    // freeze this thread, the server could never accept, and the send would time out.
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return sent.get();
}

// Builds a raw relay packet, a 4-byte big-endian length and then the body, with the length free to
// disagree with the body; frame(100, "only ten b") declares 100 bytes but carries 10.
QByteArray frame(quint32 length, const QByteArray& body)
{
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(length, header.data());
    return header + body;
}

// True once the other end has closed the connection.
bool hungUp(QLocalSocket& socket)
{
    // A socket Qt no longer sees as connected counts as hung up without polling.
    if (socket.state() != QLocalSocket::ConnectedState)
        return true;
    // Zero-timeout poll on the raw descriptor reads nothing and does not wait for Qt; readability
    // or POLLHUP is taken as the end of stream a close produces.
    pollfd end{static_cast<int>(socket.socketDescriptor()), POLLIN, 0};
    return ::poll(&end, 1, 0) == 1 && (end.revents & (POLLIN | POLLHUP)) != 0;
}

// Warning texts collected by keepWarnings; the descriptor test clears it before installing the
// handler and filters it afterwards.
QStringList warnings;
// Handler active before keepWarnings was installed, kept so every message still reaches it.
QtMessageHandler previousHandler = nullptr;

// Records only warnings, then forwards every message so normal test output is unchanged; it relies
// on previousHandler having been set by the install call.
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
    previousHandler(type, context, message);
}

} // namespace

class RelayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two locks of the same name: only one holds at a time, the lock file and socket path sit in
    // the lock's folder, and after release the other can take over.
    void lockIsExclusiveAndPrivate()
    {
        InstanceLock first(QStringLiteral("TestSTUDIO"));
        InstanceLock second(QStringLiteral("TestSTUDIO"));
        QVERIFY(first.tryAcquire());
        QVERIFY(!second.tryAcquire());
        QVERIFY(QFileInfo::exists(first.folder() +
                                  QStringLiteral("/TestSTUDIO_APPLICATION_MUTEX.lock")));
        QCOMPARE(first.socketPath(), first.folder() + QStringLiteral("/TestSTUDIO_APPLICATION"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(first.folder()).constData(), &info), 0);
        // Keeps only the permission bits; 0700 is read, write and search for the owner alone.
        QCOMPARE(info.st_mode & 0777, 0700u);
        first.release();
        QVERIFY(second.tryAcquire());
    }

    // Points XDG_RUNTIME_DIR at a temp folder whose subfolder was made with default permissions,
    // and checks that merely constructing a lock narrowed it.
    void aPlantedFolderIsNotTrusted()
    {
        // A folder left open to others is closed before our sockets go into it.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const QString open = QDir::tempPath() + QStringLiteral("/open-runtime");
        QDir().mkpath(open + QStringLiteral("/kelbrin-studio"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        InstanceLock lock(QStringLiteral("TestSTUDIO"));
        struct stat info {};
        QCOMPARE(
            ::stat(QFile::encodeName(open + QStringLiteral("/kelbrin-studio")).constData(), &info),
            0);
        QCOMPARE(info.st_mode & 077, 0u); // tightened to 0700 before use
        qputenv("XDG_RUNTIME_DIR", saved);
        // The folder was chosen from the variable at construction, so it still lies under the temp
        // path after the variable is restored.
        QVERIFY(lock.folder().startsWith(open));
    }

    // Payloads for encoding and size: non-ASCII UTF-8 with spaces, the bytes of an empty argument
    // list, text shaped like a command marker, and 600 KiB, which arrives over many socket reads.
    void deliversBytesExactlyAndAnswersAfterHandling_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("path with spaces and letters")
            << QStringLiteral("/my pics/Ærø ö/b c.jpg").toUtf8();
        QTest::newRow("empty command line") << CommandLineBytes(QStringList());
        QTest::newRow("command word") << QByteArray("%cmd%exit%cmd%");
        QTest::newRow("large") << QByteArray(600 * 1024, 'a');
    }
    void deliversBytesExactlyAndAnswersAfterHandling()
    {
        QFETCH(QByteArray, payload);
        InstanceLock lock(QStringLiteral("DeliverSTUDIO"));
        QVERIFY(lock.tryAcquire());
        RelayServer server;
        QVERIFY(server.listen(lock.socketPath()));
        QString received;
        bool handled = false;
        // The handler blocks 50 ms, so a Delivered result shows the sender waited for handling to
        // finish rather than returning once its bytes were written.
        connect(&server, &RelayServer::commandReceived, this, [&](const QString& text) {
            QTest::qWait(50); // the sender must still be waiting for us
            received = text;
            handled = true;
        });
        QCOMPARE(sendWhileServing(lock.socketPath(), payload),
                 platform::RelaySendResult::Delivered);
        QVERIFY(handled);
        // Compared as UTF-8 bytes so the round trip must be byte-exact, not merely equal-looking
        // text.
        QCOMPARE(received.toUtf8(), payload);
    }

    // hangUp marks packets the server can only see as incomplete once the client closes;
    // zero-length and oversized headers are rejectable from the header alone, so those clients
    // stay connected.
    void badPacketsAreDroppedAndTheServerGoesOn_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("zero length") << frame(0, {}) << false;
        QTest::newRow("oversized") << frame(platform::kRelayMaxPayload + 1, "abc") << false;
        QTest::newRow("cut short") << frame(100, "only ten b") << true;
        QTest::newRow("header cut short") << QByteArray("\0\0", 2) << true;
    }
    void badPacketsAreDroppedAndTheServerGoesOn()
    {
        QFETCH(QByteArray, packet);
        QFETCH(bool, hangUp);
        InstanceLock lock(QStringLiteral("GarbleSTUDIO"));
        QVERIFY(lock.tryAcquire());
        RelayServer server;
        QVERIFY(server.listen(lock.socketPath()));
        QSignalSpy received(&server, &RelayServer::commandReceived);

        // A plain QLocalSocket bypasses SendRelayPacket, so malformed framing reaches the server
        // unchanged.
        QLocalSocket rogue;
        rogue.connectToServer(lock.socketPath());
        QVERIFY(rogue.waitForConnected(2000));
        rogue.write(packet);
        rogue.flush();
        // The 50 ms pause lets the partial bytes arrive before the close.
        if (hangUp) {
            QTest::qWait(50);
            rogue.disconnectFromServer();
        }
        // Time for the server to read and drop the packet before signals are counted.
        QTest::qWait(100);
        QCOMPARE(received.count(), 0);

        // A good packet afterwards proves the bad one emitted nothing and did not stop the server.
        QCOMPARE(sendWhileServing(lock.socketPath(), "/fine.png"),
                 platform::RelaySendResult::Delivered);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("/fine.png"));
    }

    // Senders that arrive while paused are held; nothing is emitted until setPaused(false), then
    // both arrive in connection order, which the 150 ms gap fixes as one before two.
    void pausedServerHoldsTextsInOrder()
    {
        InstanceLock lock(QStringLiteral("PauseSTUDIO"));
        QVERIFY(lock.tryAcquire());
        RelayServer server;
        QVERIFY(server.listen(lock.socketPath()));
        server.setPaused(true);
        QStringList received;
        connect(&server, &RelayServer::commandReceived, this,
                [&](const QString& text) { received << text; });
        auto first = std::async(std::launch::async, [&] {
            return platform::SendRelayPacket(lock.socketPath(), "one", 3000);
        });
        QTest::qWait(150);
        auto second = std::async(std::launch::async, [&] {
            return platform::SendRelayPacket(lock.socketPath(), "two", 3000);
        });
        QTest::qWait(150);
        QVERIFY(received.isEmpty());
        server.setPaused(false);
        while (first.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready ||
               second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(5);
        QCOMPARE(received, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(first.get(), platform::RelaySendResult::Delivered);
    }

    void laterStartWaitsForAStartingInstance()
    {
        // Lock held, nobody listening yet: the relay retries until the socket appears.
        InstanceLock owner(QStringLiteral("SlowSTUDIO"));
        QVERIFY(owner.tryAcquire());
        InstanceLock later(QStringLiteral("SlowSTUDIO"));
        QVERIFY(!later.tryAcquire());
        RelayServer server;
        QString received;
        connect(&server, &RelayServer::commandReceived, this,
                [&](const QString& t) { received = t; });
        // The server starts listening only 400 ms into a 5 s budget, so delivery shows
        // RelayToFirstInstance kept retrying the connection.
        auto outcome = std::async(std::launch::async,
                                  [&] { return RelayToFirstInstance(later, "/late.png", 5000); });
        QTest::qWait(400);
        QVERIFY(server.listen(owner.socketPath()));
        while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(5);
        QCOMPARE(outcome.get(), RelayOutcome::Delivered);
        QCOMPARE(received, QStringLiteral("/late.png"));
    }

    void laterStartTakesOverWhenTheOwnerGoes()
    {
        // Held through unique_ptr so reset() can destroy the owner at a chosen moment while the
        // relay waits.
        auto owner = std::make_unique<InstanceLock>(QStringLiteral("GoneSTUDIO"));
        QVERIFY(owner->tryAcquire());
        InstanceLock later(QStringLiteral("GoneSTUDIO"));
        auto outcome = std::async(std::launch::async,
                                  [&] { return RelayToFirstInstance(later, "/x.png", 5000); });
        QTest::qWait(200);
        owner.reset();
        // get() blocks without pumping events, which is fine because no server runs in this test.
        QCOMPARE(outcome.get(), RelayOutcome::BecameFirstInstance);
        QVERIFY(later.isHeld());
    }

    // One byte over kRelayMaxPayload gives TooLong without anything being delivered, so the spy is
    // still empty when the at-limit send starts.
    void aCommandLineOverTheLimitIsRefusedUnsent()
    {
        InstanceLock owner(QStringLiteral("LongSTUDIO"));
        QVERIFY(owner.tryAcquire());
        RelayServer server;
        QVERIFY(server.listen(owner.socketPath()));
        QSignalSpy received(&server, &RelayServer::commandReceived);
        InstanceLock later(QStringLiteral("LongSTUDIO"));
        const QByteArray tooLong(platform::kRelayMaxPayload + 1, 'a');
        QCOMPARE(RelayToFirstInstance(later, tooLong, 5000), RelayOutcome::TooLong);

        // Exactly at the limit still goes through.
        const QByteArray atLimit(platform::kRelayMaxPayload, 'b');
        // 30 s leaves room for a payload of the full maximum to be written and handled.
        auto outcome = std::async(std::launch::async,
                                  [&] { return RelayToFirstInstance(later, atLimit, 30000); });
        while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(5);
        QCOMPARE(outcome.get(), RelayOutcome::Delivered);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString().toUtf8(), atLimit);
    }

    // Makes the server's accept fail for lack of descriptors and checks it warns once, keeps
    // listening, and serves both the sender caught in the shortage and a later one.
    void anAcceptWithoutDescriptorsIsTriedAgain()
    {
        InstanceLock lock(QStringLiteral("FullSTUDIO"));
        QVERIFY(lock.tryAcquire());
        RelayServer server;
        QVERIFY(server.listen(lock.socketPath()));
        QStringList received;
        connect(&server, &RelayServer::commandReceived, this,
                [&](const QString& text) { received << text; });
        warnings.clear();
        previousHandler = qInstallMessageHandler(keepWarnings);
        // Restores the original handler on every exit, including a failed check returning early.
        auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previousHandler); });

        // Every descriptor of this process in use but one, which the sender's socket takes:
        // the server's accept then fails for want of a descriptor.
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        // Caps the soft limit at 512 so filling the table takes few opens; a limit of 1024 becomes
        // 512, one of 256 stays 256.
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> filler;
        // Undoes the filling and the limit if a check fails before the explicit cleanup below.
        auto freeDescriptors = qScopeGuard([&] {
            for (const int fd : filler)
                ::close(fd);
            filler.clear();
            ::setrlimit(RLIMIT_NOFILE, &saved);
        });
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filler.push_back(fd);
        // EMFILE proves the loop stopped because the per-process table is full, not for another
        // reason.
        QCOMPARE(errno, EMFILE);
        ::close(filler.back());
        filler.pop_back();
        // 60 s outlasts the wait below, so this sender is still waiting when descriptors come
        // back.
        auto whileFull = std::async(std::launch::async, [&] {
            return platform::SendRelayPacket(lock.socketPath(), "/while-full.png", 60000);
        });
        // Until the accept has failed: the server says so (or stops listening).
        QTRY_VERIFY_WITH_TIMEOUT(
            !warnings.filter(QStringLiteral("cannot be accepted now")).isEmpty() ||
                !server.isListening(),
            30000);
        // Dismissed because cleanup is done explicitly and checked here; otherwise the guard would
        // close these descriptors a second time.
        freeDescriptors.dismiss();
        for (const int fd : filler)
            ::close(fd);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

        // The sender that came while the descriptors ran out is served, and so is the next.
        InstanceLock later(QStringLiteral("FullSTUDIO"));
        auto next = std::async(std::launch::async,
                               [&] { return RelayToFirstInstance(later, "/next.png"); });
        while (whileFull.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready ||
               next.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(5);
        QCOMPARE(whileFull.get(), platform::RelaySendResult::Delivered);
        QCOMPARE(next.get(), RelayOutcome::Delivered);
        QCOMPARE(received,
                 (QStringList{QStringLiteral("/while-full.png"), QStringLiteral("/next.png")}));
        // One matching warning over the whole shortage, not one per attempt.
        QCOMPARE(warnings.filter(QStringLiteral("cannot be accepted now")).size(), 1);
        QVERIFY(server.isListening());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(lock.socketPath()).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        // The socket file is still a socket at the same path, readable and writable by the owner
        // only.
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    // Fills every connection the server reads at once with clients that never finish a packet; the
    // server must close them so a real sender is still delivered.
    void silentConnectionsAreClosedAndDoNotCrowdOutSenders()
    {
        InstanceLock lock(QStringLiteral("IdleSTUDIO"));
        QVERIFY(lock.tryAcquire());
        RelayServer server;
        QVERIFY(server.listen(lock.socketPath()));
        // As many as the server reads at once: connected, then nothing, half a header or
        // half a packet.
        const QByteArray starts[] = {QByteArray(), QByteArray("\0\0", 2), frame(100, "half")};
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        // starts[i % 3] rotates the three kinds of unfinished start across the kMaxConnections
        // clients.
        for (int i = 0; i < RelayServer::kMaxConnections; ++i) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(lock.socketPath());
            QVERIFY(socket->waitForConnected(5000));
            socket->write(starts[i % 3]);
            socket->flush();
            idle.push_back(std::move(socket));
        }
        const auto allHungUp = [&] {
            return std::all_of(idle.begin(), idle.end(),
                               [](auto& socket) { return hungUp(*socket); });
        };
        // A real sender gets its turn only once the idle ones have been closed.
        bool placeWasFreed = false;
        QString received;
        // Evaluated at delivery: at least one idle client must already be closed, showing the
        // sender took a place freed by an idle one.
        connect(&server, &RelayServer::commandReceived, this, [&](const QString& text) {
            placeWasFreed =
                std::any_of(idle.begin(), idle.end(), [](auto& socket) { return hungUp(*socket); });
            received = text;
        });
        QCOMPARE(sendWhileServing(lock.socketPath(), "/queued.png", 60000),
                 platform::RelaySendResult::Delivered);
        QCOMPARE(received, QStringLiteral("/queued.png"));
        QVERIFY(placeWasFreed);
        // In the end every idle client is closed, not only the one that made room.
        QTRY_VERIFY_WITH_TIMEOUT(allHungUp(), 60000);
    }

    // The owner holds the lock but never listens; with a 300 ms budget the relay returns NoPeer,
    // and the 2 s bound checks the budget is kept.
    void nobodyAnswersWithinTheTimeLimit()
    {
        InstanceLock owner(QStringLiteral("MuteSTUDIO"));
        QVERIFY(owner.tryAcquire());
        InstanceLock later(QStringLiteral("MuteSTUDIO"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RelayToFirstInstance(later, "/x.png", 300), RelayOutcome::NoPeer);
        QVERIFY(clock.elapsed() < 2000);
    }
};

// Creates a QCoreApplication and runs each slot; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(RelayTest)
#include "relay_test.moc"
