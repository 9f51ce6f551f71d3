/*
 * Tests the link to a companion over real loopback connections, with publication, delegate and
 * alerts recorded. Starting the service listens and publishes a port; the first peer accepted ends
 * both, and from then on framed messages pass either way until the peer leaves, breaks a rule or
 * is dropped, which brings the link back to idle. Link and tests share one event loop, so a test
 * has to let it turn, by a timed wait or by processing events, before it can see an effect. A
 * frame is a four-byte little-endian length followed by a keyed archive. The last tests cover
 * publishing without a daemon and the listening server alone.
 */
#include "calibration/remote/BonjourServerController_p.h"
#include "calibration/remote/DnsSdPublisher_p.h"
#include "calibration/remote/RemoteFrames_p.h"

#include "fakes/network/FakeCompanion.h"
#include "fakes/network/RecordingBonjourPublisher.h"
#include "model/files/Log.h"
#include "model/values/KeyedArchive.h"
#include "model/values/PropertyListIO.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tp {
namespace {

// Writes each call down as text in the order it came, with flags shown as 1 or 0, so that one list
// comparison checks both which calls were made and their sequence.
class RecordingDelegate final : public BonjourServerControllerDelegate {
public:
    void disableControls(bool flag) override { calls << QStringLiteral("disableControls %1").arg(flag); }
    void startRemoteSession() override { calls << QStringLiteral("startRemoteSession"); }
    void cancelRemoteSession(bool flag) override { calls << QStringLiteral("cancelRemoteSession %1").arg(flag); }
    void processGameKitMessage(const Dictionary& message) override
    {
        calls << QStringLiteral("processGameKitMessage");
        messages.append(message);
        // Runs after the message is stored, so a hook already sees it in the list. It is empty
        // unless a test sets it, hence the check.
        if (onMessage)
            onMessage();
    }

    QStringList calls;
    QList<Dictionary> messages;
    std::function<void()> onMessage;
};

// Collects alerts so that a test can count them and compare their texts.
class RecordingAlerts final : public RemoteLinkAlertPresenter {
public:
    void presentAlert(const RemoteLinkAlert& alert) override { alerts.append(alert); }
    QList<RemoteLinkAlert> alerts;
};

// The length is passed separately from the archive so that a test can announce more, or less, than
// it sends.
QByteArray frameOfLength(quint32 length, const QByteArray& archive)
{
    char bytes[4];
    qToLittleEndian(length, bytes);
    return QByteArray(bytes, 4) + archive;
}

// A message whose archive is exactly the given size, padded with a text.
Dictionary messageOfArchiveSize(qsizetype size)
{
    // The archive's overhead is not known in advance, so each padding from 400 below the size up
    // to one below it is tried until the encoded size matches. If none does, the test is marked as
    // failed and an empty message is returned.
    for (qsizetype padding = size - 400; padding < size; ++padding) {
        const Dictionary message{{"command", 7}, {"sender", 0}, {"value", QString(padding, QLatin1Char('p'))}};
        if (plist::keyedArchiveData(message).size() == size)
            return message;
    }
    ADD_FAILURE() << "no message has an archive of " << size << " bytes";
    return {};
}

// The link with a recorded publication, delegate and alerts, started and waiting for its peer.
class RemoteLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The delegate is set before the start, because the start already calls it and the tests
        // expect that first call in the record.
        link.setDelegate(&delegate);
        link.setAlertPresenter(&alerts);
        link.startService();
        ASSERT_EQ(link.buttonTitle(), "Waiting...");
        ASSERT_NE(publications.last(), nullptr);
        // Kept here because the server object is gone once a peer has been accepted.
        port = publications.last()->port;
    }

    // Connects the companion and waits until the session has started.
    void connectCompanion(test::FakeCompanion& peer, int receiveBuffer = 0)
    {
        ASSERT_TRUE(peer.connectTo(port, receiveBuffer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.buttonTitle() == "Connected"; }, 5000));
        // Drops the calls made while starting, so the tests that use this helper see only what
        // happens afterwards.
        delegate.calls.clear();
    }

    // Turns the event loop while it polls, since the link notices the peer's end only there. It
    // gives up after five seconds.
    bool waitForCancel()
    {
        return QTest::qWaitFor([&] { return delegate.calls.contains("cancelRemoteSession 1"); }, 5000);
    }

    LogCapture log;
    // Has to precede the link, whose initialiser takes the factory from it.
    test::BonjourPublications publications;
    BonjourServerController link{publications.factory()};
    RecordingDelegate delegate;
    RecordingAlerts alerts;
    quint16 port = 0;
};

TEST_F(RemoteLink, StartingPublishesTheServiceAndPressingAgainCancelsIt)
{
    const test::Publication published = *publications.last();
    EXPECT_EQ(published.domain, "local");
    // The service type is built from an identifier; the server test at the end shows the same
    // conversion.
    EXPECT_EQ(published.type, "_Tessaphorine._tcp.");
    EXPECT_EQ(published.name, "");
    ASSERT_NE(link.server(), nullptr);
    EXPECT_EQ(published.port, link.server()->port());
    EXPECT_NE(published.port, 0);
    EXPECT_EQ(delegate.calls, QStringList{"disableControls 1"});
    EXPECT_TRUE(link.isButtonEnabled());
    EXPECT_TRUE(link.server()->description().contains(QStringLiteral("| port %1 | netService = recorded>").arg(port)));

    // The same call works as a toggle: while the link waits for a peer, it cancels the service.
    link.startService();
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    EXPECT_EQ(delegate.calls, (QStringList{"disableControls 1", "disableControls 0"}));
    EXPECT_TRUE(publications.last()->withdrawn);
    EXPECT_EQ(link.server(), nullptr);
    test::FakeCompanion late;
    // The port is closed along with the publication, so a peer that still knows the number gets no
    // connection.
    EXPECT_FALSE(late.connectTo(port));
}

TEST_F(RemoteLink, APublicationThatCannotBeMadeLeavesNothingListening)
{
    link.startService();  // back to idle
    publications.refuse = true;
    delegate.calls.clear();
    link.startService();
    EXPECT_TRUE(log.contains("Failed advertising server"));
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    EXPECT_EQ(link.server(), nullptr);
    EXPECT_EQ(delegate.calls, QStringList{"disableControls 1"});
}

// The user pressed the button: a service nobody can find is not left looking as if it waited.
TEST_F(RemoteLink, AServiceThatIsNotPublishedIsShownInAnAlertAndTheLinkReturnsToIdle)
{
    const RemoteLinkAlert expected{"Failed advertising server", "Check your networking configuration.", "OK"};
    link.startService();  // back to idle
    publications.refuse = true;
    link.startService();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, expected.messageText);
    EXPECT_EQ(alerts.alerts[0].informativeText, expected.informativeText);
    EXPECT_EQ(alerts.alerts[0].buttonTitle, expected.buttonTitle);

    // The daemon accepts the publication and gives it up later.
    publications.refuse = false;
    // The failure is delivered through the event loop, so the link first shows that it is waiting
    // and falls back to idle only once the loop has turned.
    publications.failureLater = -65540;
    link.startService();
    EXPECT_EQ(link.buttonTitle(), "Waiting...");
    // Read before the failure arrives, to prove afterwards that this very port no longer accepts
    // anyone.
    const quint16 published = publications.last()->port;
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.alerts.size() == 2; }, 5000));
    EXPECT_EQ(alerts.alerts[1].messageText, expected.messageText);
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    EXPECT_TRUE(link.isButtonEnabled());
    EXPECT_EQ(link.server(), nullptr);
    EXPECT_TRUE(publications.last()->withdrawn);
    test::FakeCompanion late;
    EXPECT_FALSE(late.connectTo(published));
}

TEST_F(RemoteLink, ThePublishedNameIsLogged)
{
    link.startService();
    // The fixture has already started the service once, so it is cancelled first and started again
    // with the name in place.
    publications.publishedName = QStringLiteral("Lab Mac");
    link.startService();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("serverDidEnableBonjour: Lab Mac"); }, 5000));
}

TEST_F(RemoteLink, OnePeerIsServedAndTheServerStopsListening)
{
    test::FakeCompanion companion;
    ASSERT_TRUE(companion.connectTo(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.buttonTitle() == "Connected"; }, 5000));
    EXPECT_FALSE(link.isButtonEnabled());
    EXPECT_EQ(delegate.calls, (QStringList{"disableControls 1", "startRemoteSession"}));
    EXPECT_TRUE(log.contains("Connection Started"));
    EXPECT_TRUE(log.contains("accepted the peer at 127.0.0.1:"));
    // One peer is enough: on accepting it the link withdraws the publication and gives up the
    // server, so no one else finds or reaches it.
    EXPECT_TRUE(publications.last()->withdrawn);
    EXPECT_EQ(link.server(), nullptr);

    test::FakeCompanion second;
    // Either outcome is valid: the connection is refused, or it is made and then closed without
    // being served.
    EXPECT_TRUE(!second.connectTo(port) || second.waitForEnd());

    // Messages both ways.
    ASSERT_TRUE(companion.send(Dictionary{{"command", 1}, {"sender", 2}, {"value", Dictionary{{"Model", "iPad"}}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.messages.isEmpty(); }, 5000));
    EXPECT_EQ(delegate.messages, (QList<Dictionary>{{{"command", 1}, {"sender", 2}, {"value", Dictionary{{"Model", "iPad"}}}}}));
    EXPECT_TRUE(log.contains("Receiving: "));
    link.addPacket(Dictionary{{"command", 5}, {"sender", 0}});
    EXPECT_EQ(companion.receive(), (Dictionary{{"command", 5}, {"sender", 0}}));

    companion.close();
    ASSERT_TRUE(waitForCancel());
    // The first two calls were checked above and are skipped. On the peer's departure the controls
    // are enabled before the session is cancelled.
    EXPECT_EQ(delegate.calls.mid(2), (QStringList{"processGameKitMessage", "disableControls 0", "cancelRemoteSession 1"}));
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    EXPECT_TRUE(link.isButtonEnabled());
    EXPECT_TRUE(log.contains("Peer Disconnected: "));
    // A peer that simply leaves is a normal end, so the user sees no alert.
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(RemoteLink, AMessageSentOnConnectingReachesTheSessionAfterItStarts)
{
    test::FakeCompanion companion;
    ASSERT_TRUE(companion.connectTo(port));
    // Sent without waiting for the session, so the bytes may already be there when the peer is
    // accepted. The delegate must still hear of the session before it gets the message.
    ASSERT_TRUE(companion.send(Dictionary{{"command", 0}, {"sender", 0}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.messages.isEmpty(); }, 5000));
    EXPECT_EQ(delegate.calls, (QStringList{"disableControls 1", "startRemoteSession", "processGameKitMessage"}));
}

TEST_F(RemoteLink, OfTwoPeersConnectingAtOnceTheSecondIsDropped)
{
    test::FakeCompanion first;
    test::FakeCompanion second;
    ASSERT_TRUE(first.connectTo(port));
    ASSERT_TRUE(second.connectTo(port));  // both wait in the listening socket's queue
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.buttonTitle() == "Connected"; }, 5000));
    // The first in the queue is taken and the other closed; the packet added next shows that the
    // first connection is unharmed by this.
    EXPECT_TRUE(second.waitForEnd());
    link.addPacket(Dictionary{{"command", 0}, {"sender", 0}});
    EXPECT_EQ(first.receive(), (Dictionary{{"command", 0}, {"sender", 0}}));
}

TEST_F(RemoteLink, ArchivesAtTheReadSizeAndJustPastItArrive)
{
    test::FakeCompanion companion;
    connectCompanion(companion);
    // The two sizes sit on either side of the read size, where a mistake in joining partial reads
    // would show. They are sent back to back, so the second frame may begin in the same read that
    // ends the first.
    const Dictionary atReadSize = messageOfArchiveSize(kRemoteFrameReadSize);
    const Dictionary pastReadSize = messageOfArchiveSize(kRemoteFrameReadSize + 1);
    ASSERT_TRUE(companion.send(atReadSize));
    ASSERT_TRUE(companion.send(pastReadSize));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.messages.size() == 2; }, 5000));
    EXPECT_EQ(delegate.messages, (QList<Dictionary>{atReadSize, pastReadSize}));
}

TEST_F(RemoteLink, APeerClosingInTheMiddleOfAFrameEndsTheReadWithoutAnAlert)
{
    test::FakeCompanion companion;
    connectCompanion(companion);
    const QByteArray archive = plist::keyedArchiveData(Dictionary{{"command", 2}, {"value", "All"}});
    // The length announces the whole archive but only half of it follows.
    ASSERT_TRUE(companion.sendBytes(frameOfLength(quint32(archive.size()), archive.left(archive.size() / 2))));
    // Gives the link time to read the half frame before the connection closes, so that the end
    // really falls in the middle of a message.
    QTest::qWait(50);
    companion.close();
    ASSERT_TRUE(waitForCancel());
    EXPECT_TRUE(delegate.messages.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
}

TEST_F(RemoteLink, WhatCannotBeAMessageIsRefusedAndClosesTheLink)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* logged;
    };
    // A valid binary property list with a plausible command, but not in keyed-archive form; it is
    // refused for its form and not for its content.
    const QByteArray notAnArchive = plist::toData(Value(Dictionary{{"command", 2}}), plist::Format::Binary);
    // The first two cases are refused on the length alone: 0x80000000 is 2147483648 but only three
    // bytes follow, and 65537 is one past a limit of 65536 with no body at all. The others arrive
    // complete and fail on their form or on a type: the command must be an integer, the value of
    // command 2 a text and that of command 1 a dictionary.
    const Case cases[] = {
        {"a length of 2^31", frameOfLength(0x80000000u, "abc"), "a frame of 2147483648 bytes"},
        {"a length past the limit", frameOfLength(kRemoteFrameLimit + 1, {}), "a frame of 65537 bytes"},
        {"no keyed archive", frameOfLength(quint32(notAnArchive.size()), notAnArchive), "not a keyed archive"},
        {"a command as text", remoteFrame(plist::keyedArchiveData(Dictionary{{"command", "2"}, {"value", "All"}})),
         "the peer sent a message whose command is not an integer"},
        {"a channel as a number", remoteFrame(plist::keyedArchiveData(Dictionary{{"command", 2}, {"value", 1}})),
         "the peer sent a message whose value for command 2 is not a text"},
        {"device information as text", remoteFrame(plist::keyedArchiveData(Dictionary{{"command", 1}, {"value", "iPad"}})),
         "the peer sent a message whose value for command 1 is not a dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case finds the link still waiting from the set-up. Each refusal returns it to
        // idle, so the later cases start it again and take the new port.
        if (link.buttonTitle() != "Waiting...") {
            link.startService();
            port = publications.last()->port;
        }
        test::FakeCompanion companion;
        connectCompanion(companion);
        // Cleared so that the expected line can come only from this case.
        log.clear();
        ASSERT_TRUE(companion.sendBytes(c.bytes));
        EXPECT_TRUE(companion.waitForEnd());
        ASSERT_TRUE(waitForCancel());
        EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.contains("the link is closed"));
        EXPECT_TRUE(delegate.messages.isEmpty());
        EXPECT_EQ(link.buttonTitle(), "Remote Control");
    }
}

// What a peer sends reaches the refusal line cut, like every line a peer causes.
TEST_F(RemoteLink, ARefusedPeersLongValueIsLoggedCut)
{
    const QString value(60'000, QLatin1Char('v'));
    const QByteArray archive = plist::keyedArchiveData(Dictionary{{"command", 1}, {"value", value}});
    // The value must be long and the archive still within the frame limit; otherwise the frame
    // would be refused for its length and the type check never reached.
    ASSERT_LE(archive.size(), kRemoteFrameLimit);
    test::FakeCompanion companion;
    connectCompanion(companion);
    log.clear();
    ASSERT_TRUE(companion.sendBytes(remoteFrame(archive)));
    ASSERT_TRUE(waitForCancel());
    const QStringList refusals = log.lines().filter("a message whose value for command 1 is not a dictionary");
    ASSERT_EQ(refusals.size(), 1) << log.lines().join('\n').left(4000).toStdString();
    const QString& line = refusals.first();
    // The extra 60 characters leave room for what is added around the cut text, such as the note
    // on how much was left out.
    EXPECT_LE(line.size(), RateLimitedLog::kLineLimit + 60);
    EXPECT_LT(line.count(QLatin1Char('v')), RateLimitedLog::kLineLimit);
    EXPECT_TRUE(line.startsWith("Error in BonjourServerController::readBytes: the peer sent")) << line.toStdString();
    EXPECT_TRUE(line.contains("more characters not shown")) << line.right(200).toStdString();
    EXPECT_TRUE(delegate.messages.isEmpty());
}

TEST_F(RemoteLink, PacketsQueuedWhileTheSocketIsFullGoOutLaterWhole)
{
    test::FakeCompanion companion;
    // A small receive buffer makes the connection fill up after less output, so packets begin to
    // queue sooner.
    connectCompanion(companion, 4096);
    const QString padding(30000, QLatin1Char('x'));
    int added = 0;
    // The companion reads nothing until the socket has refused part of the output.
    while (link.queuedPacketCount() == 0 && added < 2000) {
        // The sender field carries a running number, which later shows that no packet was lost,
        // doubled or moved.
        link.addPacket(Dictionary{{"command", 7}, {"sender", added}, {"value", padding}});
        ++added;
        QCoreApplication::processEvents();
    }
    // Confirms that the loop ended because packets queued up, not because it reached its cap of
    // 2000.
    ASSERT_GT(link.queuedPacketCount(), 0);
    for (int more = 0; more < 3; ++more, ++added)
        link.addPacket(Dictionary{{"command", 7}, {"sender", added}, {"value", padding}});

    const QList<Dictionary> received = companion.receiveUntilQuiet(1000);
    ASSERT_EQ(received.size(), added);
    for (int i = 0; i < added; ++i) {
        EXPECT_EQ(received[i].intValue("sender"), i);
        EXPECT_EQ(received[i].stringValue("value"), padding);
    }
    // Nothing left over means that the last frame was complete as well.
    EXPECT_EQ(companion.pendingBytes(), 0);
    EXPECT_EQ(link.queuedPacketCount(), 0);
}

TEST_F(RemoteLink, WhatWasQueuedForAPeerIsNotSentToTheNext)
{
    test::FakeCompanion companion;
    connectCompanion(companion, 4096);
    for (int i = 0; link.queuedPacketCount() == 0 && i < 2000; ++i) {
        // Processing events lets the link try to write; the companion reads nothing, so in time
        // the socket refuses and the queue grows.
        link.addPacket(Dictionary{{"command", 7}, {"value", QString(30000, QLatin1Char('x'))}});
        QCoreApplication::processEvents();
    }
    ASSERT_GT(link.queuedPacketCount(), 0);
    companion.close();
    ASSERT_TRUE(waitForCancel());

    link.startService();
    // The queue must be empty before the next peer connects, or that peer would begin with
    // messages meant for the previous one.
    EXPECT_EQ(link.queuedPacketCount(), 0);
    test::FakeCompanion next;
    ASSERT_TRUE(next.connectTo(publications.last()->port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.buttonTitle() == "Connected"; }, 5000));
    link.addPacket(Dictionary{{"command", 0}, {"sender", 0}});
    // The first message this peer receives is the new one and not one of the padded packets.
    EXPECT_EQ(next.receive(), (Dictionary{{"command", 0}, {"sender", 0}}));
}

// A peer that keeps sending valid messages: the event loop turns between reads of a bounded size,
// and the messages are logged at a summary rate.
TEST_F(RemoteLink, AFloodingPeerHoldsNeitherTheEventLoopNorTheLog)
{
    // A plain blocking socket is used so that a second thread can write to it while this thread
    // runs the link's event loop.
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.buttonTitle() == "Connected"; }, 5000));

    const QByteArray frame = remoteFrame(plist::keyedArchiveData(Dictionary{{"command", 0}, {"sender", 0}}));
    constexpr int kFrames = 60'000;
    // Set by the writer thread and read by the waiting test, hence atomic.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        QByteArray burst;
        for (int k = 0; k < 100; ++k)
            burst += frame;
        // Sends 600 bursts of 100 frames. MSG_NOSIGNAL turns a broken connection into an error
        // return in place of a signal that would end the process, and a short or failed send stops
        // the loop.
        for (int sent = 0; sent < kFrames; sent += 100)
            if (::send(peer, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL) != burst.size())
                break;
        written = true;
    });
    // The messages handed over in each turn of the event loop, which a zero-time timer counts.
    int turn = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { ++turn; });
    turns.start(0);
    std::map<int, int> perTurn;
    // Books each message under the current turn number, so the map ends up with the number of
    // messages handed over per turn.
    delegate.onMessage = [&] { ++perTurn[turn]; };
    QElapsedTimer elapsed;
    elapsed.start();
    // The writer's flag is set even when it stops early, so the message count is what proves that
    // everything arrived.
    const bool all =
        QTest::qWaitFor([&] { return written && delegate.messages.size() == kFrames; }, 60'000);
    // A link that stopped reading would leave the writer waiting: its end is shut first.
    ::shutdown(peer, SHUT_RDWR);
    // The thread is joined before the descriptor is closed, so it cannot write to a closed or
    // reused one. It also comes before the assertion below, since leaving the function with a
    // running thread object would terminate the program.
    writer.join();
    ::close(peer);
    ASSERT_TRUE(all) << delegate.messages.size();
    // A turn may serve the socket and its timers in either order: at most two reads' worth.
    const int bound = 2 * (int(kRemoteReadPerTurn / frame.size()) + 1);
    // One read's worth is the read limit divided by the frame size, plus one for a frame begun in
    // an earlier read; the bound allows two of these.
    int most = 0;
    for (const auto& [t, count] : perTurn)
        most = std::max(most, count);
    EXPECT_LE(most, bound);
    // Guards against the opposite failure, where nearly all messages are handed over in a handful
    // of turns.
    EXPECT_GT(perTurn.size(), 10u);
    const qsizetype lines = log.lines().filter("Receiving: ").size();
    // At most one line per log interval is expected, with two more allowed for the ends of the
    // period.
    EXPECT_LE(lines, 2 + elapsed.elapsed() / kRemoteLogIntervalMs);
}

// A peer that takes none of its answers: the queue stops at its bound and the peer is dropped, once.
TEST_F(RemoteLink, APeerThatReadsNothingIsDroppedWhenItsQueueIsFull)
{
    test::FakeCompanion companion;
    connectCompanion(companion, 4096);
    const Dictionary answer{{"command", 7}, {"sender", 0}, {"value", QString(2000, QLatin1Char('x'))}};
    int added = 0;
    // The loop ends as soon as the link drops the peer; 20,000 is only a stop in case it never
    // does.
    for (; added < 20'000 && link.buttonTitle() == "Connected"; ++added) {
        link.addPacket(answer);
        // Checked after each packet, because the bound must hold at all times and not just at the
        // end.
        EXPECT_LE(link.queuedPacketCount(), kRemoteQueueLimit);
        if (added % 64 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    EXPECT_TRUE(link.isButtonEnabled());
    EXPECT_EQ(link.queuedPacketCount(), 0);
    EXPECT_LT(added, 20'000);
    // Exactly one line shows that the drop happens once, although it is followed by the usual
    // steps of ending a session.
    EXPECT_EQ(log.lines().filter("the peer is dropped").size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("the peer took none of the last %1 messages").arg(kRemoteQueueLimit)));
    EXPECT_TRUE(companion.waitForEnd());
    EXPECT_TRUE(delegate.calls.contains("cancelRemoteSession 1"));
}

// A peer that trickles a message a byte at a time is dropped after the idle time-out, and the
// start button takes the next peer.
TEST_F(RemoteLink, APeerThatCompletesNoMessageIsDroppedAndTheNextIsTaken)
{
    // Shortened so that the test need not wait for the normal time-out; it has to be set before
    // the companion connects here.
    link.setIdleTimeout(300);
    test::FakeCompanion companion;
    connectCompanion(companion);
    const QByteArray frame = remoteFrame(plist::keyedArchiveData(Dictionary{{"command", 0}, {"sender", 0}}));
    // The loop stops one byte short of a full frame, so no message can complete. A byte arrives
    // about every 50 ms, well within the 300 ms, so the test passes only if partial input does not
    // restart the time-out.
    for (qsizetype k = 0; k < 40 && k < frame.size() - 1 && link.buttonTitle() == "Connected"; ++k) {
        companion.sendBytes(frame.mid(k, 1));
        QTest::qWait(50);
    }
    EXPECT_TRUE(companion.waitForEnd());
    ASSERT_TRUE(waitForCancel());
    EXPECT_TRUE(log.contains("the peer completed no message within 300 ms; the peer is dropped"));
    EXPECT_TRUE(delegate.messages.isEmpty());
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    EXPECT_TRUE(link.isButtonEnabled());

    link.startService();
    ASSERT_EQ(link.buttonTitle(), "Waiting...");
    test::FakeCompanion next;
    ASSERT_TRUE(next.connectTo(publications.last()->port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.buttonTitle() == "Connected"; }, 5000));
    ASSERT_TRUE(next.send(Dictionary{{"command", 0}, {"sender", 0}}));
    // The shortened time-out still applies to this peer, so its message is sent at once after
    // connecting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.messages.size() == 1; }, 5000));
}

// Without a service-discovery daemon to reach, publishing fails at once and the program goes on.
TEST(DnsSdPublisher, WithoutADaemonPublishingFailsSoftly)
{
    // The value is saved because the environment belongs to the whole process and other tests run
    // in it. A null result means that the variable was not set, which is restored by removing it
    // and not by setting it empty.
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    {
        // The inner block destroys the link and the log capture before the environment is put
        // back.
        LogCapture log;
        // Built without a factory, so unlike in the other tests the real publisher is used.
        BonjourServerController link;
        link.startService();
        EXPECT_TRUE(log.contains("Failed advertising server"));
        EXPECT_EQ(link.buttonTitle(), "Remote Control");
        EXPECT_EQ(link.server(), nullptr);
    }
    if (saved.isNull())
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

TEST(TCPServer, ListensOnAPortTheSystemChoosesAndPublishesOnlyWhileListening)
{
    EXPECT_EQ(TCPServer::bonjourTypeFromIdentifier("Tessaphorine"), "_Tessaphorine._tcp.");
    // An empty identifier gives an empty type, which the publishing call further down refuses.
    EXPECT_EQ(TCPServer::bonjourTypeFromIdentifier(""), "");

    test::BonjourPublications publications;
    TCPServer server(nullptr, publications.factory());
    // Without listening there is no port to publish, so the call fails.
    EXPECT_FALSE(server.enableBonjourWithDomain("local", "_x._tcp.", ""));  // not listening
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.isListening());
    EXPECT_NE(server.port(), 0);
    EXPECT_FALSE(server.enableBonjourWithDomain("local", "", ""));
    // Both refusals came before a publication was attempted, so nothing had to be withdrawn.
    EXPECT_TRUE(publications.published.empty());
    // Unlike the type, the domain may be empty; it is passed on as it is.
    EXPECT_TRUE(server.enableBonjourWithDomain("", "_x._tcp.", ""));
    EXPECT_EQ(publications.last()->domain, "");
    EXPECT_TRUE(server.description().endsWith(QStringLiteral("| port %1 | netService = recorded>").arg(server.port())));

    // Nobody takes the connection: it is closed.
    test::FakeCompanion peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    EXPECT_TRUE(peer.waitForEnd());

    // Stopping also withdraws the publication, and the description then shows no service.
    EXPECT_TRUE(server.stop());
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(publications.last()->withdrawn);
    EXPECT_TRUE(server.description().endsWith("netService = (null)>"));
}

}  // namespace
}  // namespace tp
