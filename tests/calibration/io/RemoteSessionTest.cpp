/*
 * Drives a remote calibration session end to end: a fake companion connects to the link's
 * published port, sends numbered commands and compares the exact messages that come back, while
 * scripted colorimeters supply the readings. One fixture joins a session to the Eye-One and a
 * chromaticity table the tests can inspect; the other goes through the panel controller with a
 * Spyder 4 on a fake USB bus. Both start the service, connect, take the greeting and then accept
 * the peer, since requests are held until acceptance. The remaining tests cover peers that wait,
 * are refused, leave or flood the link, and a session with no peer.
 */
#include "calibration/colorimeters/Spyder4ColorVision.h"
#include "calibration/remote/BonjourServerController_p.h"
#include "calibration/remote/RemoteCalibrationSession_p.h"
#include "calibration/remote/iOSIntegrationController.h"

#include "fakes/network/FakeCompanion.h"
#include "fakes/FakeUSBBus.h"
#include "fakes/network/RecordingBonjourPublisher.h"
#include "fakes/colorimeters/ScriptedColorimeterKits.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace tp {
namespace {

using test::linkMessage;

// Counts acceptance changes and keeps the latest description delivered. An empty device means that
// none was delivered, which is how a test tells a peer still waiting from one that is served.
struct RecordingObserver final : RemoteSessionObserver {
    void peerAcceptanceChanged() override { ++acceptanceChanges; }
    void deviceInformationReceived(const Dictionary& information) override { device = information; }
    int acceptanceChanges = 0;
    std::optional<Dictionary> device;
};

// Keeps long requests quick, such as the 64 patches of a full gamma run. Tests that must catch a
// request while it is still running raise the delay to 0.2 or 0.02 instead.
constexpr double kShortWait = 0.004;

// Builds command 7, the message that asks the companion to show a patch. Each channel is a level
// from 0 to 1, so stimulus(1, 0, 0) is full red.
Dictionary stimulus(double r, double g, double b)
{
    return linkMessage(7, Dictionary{{"R", r}, {"G", g}, {"B", b}});
}

// Reduces messages to their command numbers, for tests where the order of the answers matters and
// their contents do not.
QList<int> commandsOf(const QList<Dictionary>& messages)
{
    QList<int> commands;
    for (const Dictionary& m : messages)
        commands.append(m.intValue("command"));
    return commands;
}

// The calibration manager's session with the Eye-One, linked to a companion on loopback that the
// user accepted, and greeted.
class RemoteSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        eyeOne.attachedType = "EyeOneDisplay";
        session.setRemoteDelay(kShortWait);
        connectCompanion();
        session.acceptPeer();
    }

    // Order matters here: the port exists only once the service has been published, and the
    // session counts as linked only after the event loop has handled the connection. The session
    // speaks first, so its greeting is taken off the stream and stored; otherwise each later
    // receive would be one message behind.
    void connectCompanion()
    {
        link.startService();
        ASSERT_NE(publications.last(), nullptr);
        ASSERT_TRUE(companion.connectTo(publications.last()->port));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.remoteControl(); }, 5000));
        greeting = companion.receive();
    }

    // Sends a request and collects what answers it, through "Reset Calibration".
    QList<Dictionary> request(const Dictionary& sent)
    {
        EXPECT_TRUE(companion.send(sent));
        QList<Dictionary> answers;
        // Ends at command 6 or when receive yields nothing, so a request that never finishes gives
        // a list without the closing 6 and fails the caller's comparison.
        while (std::optional<Dictionary> answer = companion.receive()) {
            answers.append(*answer);
            if (answer->intValue("command") == 6)
                break;
        }
        return answers;
    }

    // Readings of (x, y, Y) = (0.1 × n, 0.2 × n, n) for n from 1.
    void scriptReadings(int count)
    {
        for (int n = 1; n <= count; ++n)
            eyeOne.readings.push_back({0.1f * float(n), 0.2f * float(n), float(n)});
    }

    // Members are destroyed in reverse order, so the session goes before the table, link and
    // colorimeter it works with. The log is declared first and therefore captures lines from the
    // construction of the others through their destruction.
    LogCapture log;
    test::ScriptedEyeOne eyeOne;
    test::BonjourPublications publications;
    BonjourServerController link{publications.factory()};
    // Rows are x, y and Y; columns are red, green, blue and white. Red is thus (0.64, 0.33, 20).
    // The session writes its measurements into this same table, which lets a test read them back.
    ChromaticityTable table{{{0.64, 0.30, 0.15, 0.3127}, {0.33, 0.60, 0.06, 0.329}, {20, 70, 8, 98}}};
    RemoteCalibrationSession session{link, calibrationManagerRemoteDevice(), table};
    test::FakeCompanion companion;
    std::optional<Dictionary> greeting;
};

TEST_F(RemoteSession, TheGreetingExchange)
{
    // An empty optional never equals a message, so a greeting that did not arrive fails this
    // check, and those like it below, without being dereferenced.
    EXPECT_EQ(greeting, linkMessage(0));
    EXPECT_EQ(session.gameState(), RemoteCalibrationSession::kStateStartSession);
    ASSERT_TRUE(companion.send(linkMessage(0)));
    EXPECT_EQ(companion.receive(), linkMessage(0));
    ASSERT_TRUE(companion.send(linkMessage(1, Dictionary{{"Model", "iPad"}, {"Brightness", 0.5}})));
    EXPECT_EQ(companion.receive(), linkMessage(5));
    EXPECT_TRUE(log.contains("iOS Device Information: "));
    ASSERT_TRUE(companion.send(linkMessage(12, "what")));
    // An unknown command gets no answer to wait for, so the log line is the sign that it was
    // handled. Only then does the silence checked next mean anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("Unknown Remote Command (12) during kStateStartSession: what"); }, 5000));
    EXPECT_TRUE(companion.receiveUntilQuiet(100).isEmpty());
}

// Expects 69 messages: for each of four colours 16 patches and one data message, then a single
// reset. Reading n has Y = n, so white must report 1 to 16, red 17 to 32, green 33 to 48 and blue
// 49 to 64; a reading that is lost or swapped shows up in the data.
TEST_F(RemoteSession, AGammaRequestForAllMeasuresEveryChannelFromFullLevelDown)
{
    scriptReadings(64);
    QList<qsizetype> queuedAtMeasurement;
    // Samples the link's queue at the moment of each measurement. A packet still queued would mean
    // that the colorimeter was reading the previous patch.
    eyeOne.onMeasurement = [&] { queuedAtMeasurement.append(link.queuedPacketCount()); };

    const QList<Dictionary> answers = request(linkMessage(2, "All"));

    QList<Dictionary> expected;
    const double colours[4][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // White, Red, Green, Blue
    int reading = 0;
    for (const auto& colour : colours) {
        Array luminances;
        for (int k = 16; k >= 1; --k) {
            // Sixteen even steps from full level to black: k = 16 gives 1, k = 9 gives 8/15 or
            // about 0.533, and k = 1 gives 0.
            const double v = double(k - 1) / 15.0;
            expected.append(stimulus(v * colour[0], v * colour[1], v * colour[2]));
            luminances.append(double(++reading));
        }
        // Every data message carries the requested option "All", not the name of its colour, so
        // the companion can tell the four apart only by their order.
        expected.append(linkMessage(9, Dictionary{{"Phosphor", "All"}, {"Data", luminances}}));
    }
    expected.append(linkMessage(6));
    EXPECT_EQ(answers.size(), expected.size());
    EXPECT_EQ(answers, expected);
    // Each patch was on the wire when it was measured.
    EXPECT_EQ(queuedAtMeasurement, QList<qsizetype>(64, 0));
    EXPECT_TRUE(eyeOne.calls.contains("SetOption ScreenType=LCD"));
    EXPECT_TRUE(eyeOne.calls.contains("SetOption MeasurementMode=SingleEmission"));
    EXPECT_TRUE(log.contains("xyY = [0.100000,0.200000,1.000000]"));
    EXPECT_FALSE(session.isCalibrating());
}

// White is measured first but sent last: with "All", readings 1 to 4 belong to white, red, green
// and blue, and the data lists readings 2, 3, 4, 1. With "Red", the only reading goes to the white
// column, and the other three columns are sent as they stood in the table.
TEST_F(RemoteSession, AColourRequestFillsTheTableAndSendsRedGreenBlueWhite)
{
    // A copy, because the session overwrites the table; it supplies the expected untouched columns
    // and restores the table before each case.
    const ChromaticityTable original = table;
    const auto column = [&](int c) { return QList<double>{original[0][c], original[1][c], original[2][c]}; };
    // Multiplies in float and widens afterwards, exactly as the scripted readings do. Computing
    // 0.1 * n in double would give slightly different values and break the exact comparison.
    const auto reading = [](int n) { return QList<double>{0.1f * float(n), 0.2f * float(n), float(n)}; };
    struct Case {
        const char* option;
        QList<Dictionary> stimuli;
        QList<double> data;  // x, y, Y of red, green, blue, white
    };
    const Case cases[] = {
        {"All",
         {stimulus(1, 1, 1), stimulus(1, 0, 0), stimulus(0, 1, 0), stimulus(0, 0, 1)},
         reading(2) + reading(3) + reading(4) + reading(1)},
        // A single channel is the first one measured, whose reading is the white's.
        {"Red", {stimulus(1, 0, 0)}, column(0) + column(1) + column(2) + reading(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        table = original;
        // The "Red" case uses one reading of its four, so the script is refilled to make each case
        // begin at reading 1.
        eyeOne.readings.clear();
        scriptReadings(4);
        const QList<Dictionary> answers = request(linkMessage(4, c.option));
        Array data;
        for (double d : c.data)
            data.append(d);
        QList<Dictionary> expected = c.stimuli;
        expected << linkMessage(8, Dictionary{{"Phosphor", c.option}, {"Data", data}}) << linkMessage(6);
        EXPECT_EQ(answers, expected);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(table[size_t(row)][3], reading(1)[row]);
    }
}

TEST_F(RemoteSession, RequestsThatMeasureNothing)
{
    struct Case {
        const char* what;
        QByteArray attached;
        Dictionary sent;
        QList<int> answered;
    };
    const Case cases[] = {
        {"a request without measurement", "EyeOneDisplay", linkMessage(3), {6}},
        {"a channel that is none of the five", "EyeOneDisplay", linkMessage(2, "Purple"), {6}},
        {"no colorimeter: gamma", "", linkMessage(2, "All"), {}},
        {"no colorimeter: colour", "", linkMessage(4, "Red"), {}},
        {"no colorimeter: without measurement", "", linkMessage(3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eyeOne.attachedType = c.attached;
        eyeOne.calls.clear();
        ASSERT_TRUE(companion.send(c.sent));
        // The session is also idle before the message arrives, so idleness alone would pass at
        // once. A recorded colorimeter call shows that the request has begun; idleness after it
        // shows that it has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !eyeOne.calls.isEmpty() && !session.isCalibrating(); }, 5000));
        QList<int> answered;
        // Receives only as many answers as the case expects, so cases without answers do not sit
        // through a receive that cannot succeed. Any surplus is caught by the quiet check that
        // follows.
        for (int expected = 0; expected < c.answered.size(); ++expected)
            if (std::optional<Dictionary> answer = companion.receive())
                answered.append(answer->intValue("command"));
        EXPECT_EQ(answered, c.answered);
        EXPECT_TRUE(companion.receiveUntilQuiet(100).isEmpty());
        EXPECT_FALSE(eyeOne.calls.contains("TriggerMeasurement"));
        EXPECT_FALSE(session.isCalibrating());
    }
    EXPECT_TRUE(log.contains("there is no channel \"Purple\""));
}

TEST_F(RemoteSession, MessagesDuringARequestWaitForItsEndAndTheSurplusIsDropped)
{
    // The long delay keeps the one-patch request running while the greetings pile up behind it.
    session.setRemoteDelay(0.2);
    ASSERT_TRUE(companion.send(linkMessage(4, "White")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isCalibrating(); }, 5000));
    for (int i = 0; i < RemoteCalibrationSession::kWaitingMessageLimit + 2; ++i)
        ASSERT_TRUE(companion.send(linkMessage(0)));
    // The quiet period has to outlast the pauses within the request, or collecting would stop
    // before the greetings held back are answered.
    const QList<Dictionary> answers = companion.receiveUntilQuiet(500);
    // The patch, its data and the reset come first, then one greeting for each message that fitted
    // the waiting list. The two sent beyond the limit get no answer.
    QList<int> expected{7, 8, 6};
    expected.append(QList<int>(RemoteCalibrationSession::kWaitingMessageLimit, 0));
    EXPECT_EQ(commandsOf(answers), expected);
    // The second is counted in the next line of its kind, a second later at the soonest.
    EXPECT_EQ(log.lines().filter("this one is dropped").size(), 1);
}

// A peer that greets without pause and reads every answer is served and never dropped; the log
// takes a bounded number of lines, not some for each message.
TEST_F(RemoteSession, AFloodOfGreetingsWhoseAnswersAreReadKeepsTheLogBounded)
{
    // Drops the lines written while connecting, so that only the flood counts against the bound.
    log.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    constexpr int kRounds = 20;
    constexpr int kBurst = 100;
    int answered = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each burst of 100 is read back in full before the next is sent, so unread answers never
        // build up beyond one burst.
        for (int i = 0; i < kBurst; ++i)
            ASSERT_TRUE(companion.send(linkMessage(0)));
        for (int i = 0; i < kBurst; ++i)
            if (companion.receive() == linkMessage(0))
                ++answered;
    }
    EXPECT_EQ(answered, kRounds * kBurst);
    EXPECT_TRUE(session.remoteControl());
    // One line of the link and one of the session per interval, and the first of each.
    const qsizetype bound = 2 * (2 + elapsed.elapsed() / kRemoteLogIntervalMs);
    EXPECT_LE(log.lines().size(), bound) << log.lines().join(u'\n').left(2000).toStdString();
}

// A device that links is served nothing, not even its greeting's answer, until the user accepts
// it; it may describe itself meanwhile, for the user to see. Its address is remembered: when it
// links again it is served at once.
TEST_F(RemoteSession, APeerIsServedOnlyOnceTheUserHasAcceptedIt)
{
    companion.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.remoteControl(); }, 5000));
    RecordingObserver watcher;
    test::FakeCompanion stranger;
    // The new session takes over the link as its delegate. The fixture's session had already
    // accepted this same loopback address, yet the peer has to wait again here: acceptance belongs
    // to one session object and is not shared.
    RemoteCalibrationSession fresh{link, calibrationManagerRemoteDevice(), table, &watcher};
    fresh.setRemoteDelay(kShortWait);
    link.startService();
    ASSERT_TRUE(stranger.connectTo(publications.last()->port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.remoteControl(); }, 5000));
    EXPECT_EQ(stranger.receive(), linkMessage(0));
    ASSERT_TRUE(fresh.peerAwaitingAcceptance().has_value());
    EXPECT_EQ(fresh.peerAwaitingAcceptance()->address, "127.0.0.1");
    EXPECT_FALSE(fresh.isPeerAccepted());

    eyeOne.calls.clear();
    ASSERT_TRUE(stranger.send(linkMessage(0)));
    ASSERT_TRUE(stranger.send(linkMessage(1, Dictionary{{"Model", "iPad4,1"}, {"Name", "Bench"}})));
    ASSERT_TRUE(stranger.send(linkMessage(3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.peerAwaitingAcceptance()->name == "Bench"; }, 5000));
    EXPECT_EQ(fresh.peerAwaitingAcceptance()->model, "iPad4,1");
    // The description has reached the waiting peer's entry, but the greeting and the request are
    // held. The quiet time also lets the request, sent last, arrive before the colorimeter is
    // checked.
    EXPECT_TRUE(stranger.receiveUntilQuiet(200).isEmpty());
    EXPECT_TRUE(eyeOne.calls.isEmpty());
    EXPECT_FALSE(watcher.device.has_value());

    fresh.acceptPeer();
    EXPECT_FALSE(fresh.peerAwaitingAcceptance().has_value());
    // Acceptance releases the held messages in the order they were sent: the greeting gives 0, the
    // description 5 and the request 6.
    EXPECT_EQ(stranger.receive(), linkMessage(0));
    EXPECT_EQ(stranger.receive(), linkMessage(5));
    EXPECT_EQ(stranger.receive(), linkMessage(6));
    EXPECT_TRUE(watcher.device.has_value());
    EXPECT_FALSE(eyeOne.calls.isEmpty());

    stranger.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.remoteControl(); }, 5000));
    link.startService();
    test::FakeCompanion again;
    ASSERT_TRUE(again.connectTo(publications.last()->port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.remoteControl(); }, 5000));
    EXPECT_TRUE(fresh.isPeerAccepted());
    EXPECT_FALSE(fresh.peerAwaitingAcceptance().has_value());
    EXPECT_EQ(again.receive(), linkMessage(0));
    ASSERT_TRUE(again.send(linkMessage(0)));
    EXPECT_EQ(again.receive(), linkMessage(0));
    EXPECT_GE(watcher.acceptanceChanges, 3);  // waiting, described, accepted
}

TEST_F(RemoteSession, ARefusedPeerIsDisconnectedUnserved)
{
    companion.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.remoteControl(); }, 5000));
    test::FakeCompanion stranger;
    RemoteCalibrationSession fresh{link, calibrationManagerRemoteDevice(), table};
    link.startService();
    ASSERT_TRUE(stranger.connectTo(publications.last()->port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.remoteControl(); }, 5000));
    EXPECT_EQ(stranger.receive(), linkMessage(0));
    ASSERT_TRUE(stranger.send(linkMessage(3)));
    // The fixture's companion has sent nothing, so this line can only come from the stranger's
    // request. Waiting for it ensures that the refusal meets a request already held, not one still
    // on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("Receiving: "); }, 5000));
    eyeOne.calls.clear();

    fresh.refusePeer();
    EXPECT_TRUE(stranger.waitForEnd());
    EXPECT_FALSE(fresh.remoteControl());
    EXPECT_FALSE(fresh.peerAwaitingAcceptance().has_value());
    EXPECT_EQ(link.buttonTitle(), "Remote Control");
    // Gives a request wrongly kept after the refusal time to reach the colorimeter before the
    // calls are checked.
    QTest::qWait(50);
    EXPECT_TRUE(eyeOne.calls.isEmpty());
    EXPECT_TRUE(log.contains("the user refused the peer at 127.0.0.1"));
}

// Closes the link after the first of 64 patches. The session must leave its calibrating state and
// take no further measurement, so the count is read once, then again after a wait several times
// the patch delay.
TEST_F(RemoteSession, APeerThatLeavesEndsTheRequest)
{
    session.setRemoteDelay(0.02);
    ASSERT_TRUE(companion.send(linkMessage(2, "All")));
    ASSERT_TRUE(companion.receive());  // the first patch
    companion.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.remoteControl(); }, 5000));
    EXPECT_FALSE(session.isCalibrating());
    EXPECT_EQ(session.gameState(), RemoteCalibrationSession::kStateNoSession);
    const qsizetype measured = eyeOne.calls.count("TriggerMeasurement");
    QTest::qWait(100);
    EXPECT_EQ(eyeOne.calls.count("TriggerMeasurement"), measured);
    EXPECT_LE(measured, 1);
}

TEST(RemoteSessionWithoutPeer, NothingIsSentAndMessagesAreOnlyLogged)
{
    LogCapture log;
    test::BonjourPublications publications;
    BonjourServerController link{publications.factory()};
    ChromaticityTable table{};
    RemoteCalibrationSession session{link, calibrationManagerRemoteDevice(), table};
    EXPECT_EQ(link.delegate(), &session);
    // Without a peer, commands are discarded instead of queued; a later peer would otherwise
    // receive stale patches.
    session.sendRemoteCommand("Stimulus", Dictionary{{"R", 1.0}});
    session.sendRemoteCommand("Reset Calibration");
    EXPECT_EQ(link.queuedPacketCount(), 0);
    // Hands the message straight to the session, as no link exists to deliver it. Outside a
    // session even a greeting is only logged as unexpected.
    session.processGameKitMessage(linkMessage(0));
    EXPECT_TRUE(log.contains("Unexpected gameState for remote command!!!"));
    session.disableControls(true);
    EXPECT_TRUE(log.contains("disableControls"));
}

// The iOS device panel's session: the Spyder 4 with 2 seconds of integration, 32 gamma levels, and
// the panel's device fields, progress and diagram.
class iOSPanelSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus.attach(0x085C, 0x0400);
        panel.remoteSession().setRemoteDelay(kShortWait);
        panel.setDiagramViewSize(QSize(200, 100));
        panel.bonjourServerController().startService();
        ASSERT_TRUE(companion.connectTo(publications.last()->port));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.remoteSession().remoteControl(); }, 5000));
        ASSERT_EQ(companion.receive(), linkMessage(0));
        panel.acceptPeer();
    }

    // Runs before the fixture's members are destroyed, so the driver stops while the fake bus and
    // device still exist.
    void TearDown() override { stopSpyder4ColorVision(); }

    LogCapture log;
    test::FakeUSBBus bus;
    test::ScriptedDatacolor spyder;
    test::BonjourPublications publications;
    iOSIntegrationController panel{publications.factory()};
    test::FakeCompanion companion;
};

TEST_F(iOSPanelSession, TheDeviceIsShownAndMeasuredInThirtyTwoLevels)
{
    ASSERT_TRUE(companion.send(linkMessage(1, Dictionary{{"Model", "iPhone5,2"}, {"Name", "Bench"}, {"Resolution", "640 x 1136"}, {"Brightness", 0.4567}})));
    EXPECT_EQ(companion.receive(), linkMessage(5));
    EXPECT_TRUE(panel.deviceInformation().enabled);
    EXPECT_EQ(panel.deviceInformation().name, "Bench");
    // The fraction becomes a whole percentage by cutting, not rounding: 0.4567 gives 45, where
    // rounding would give 46.
    EXPECT_EQ(panel.deviceInformation().brightness, 45);
    EXPECT_EQ(panel.devicePicture(), "iPhone.png");

    QSignalSpy started(&panel, &iOSIntegrationController::progressStarted);
    QSignalSpy stopped(&panel, &iOSIntegrationController::progressStopped);
    ASSERT_TRUE(companion.send(linkMessage(2, "Blue")));
    QList<Dictionary> answers;
    while (std::optional<Dictionary> answer = companion.receive()) {
        answers.append(*answer);
        if (answer->intValue("command") == 6)
            break;
    }
    // 32 patches, one data message and the reset. Index 0 is full blue, index 31 is black, and
    // index 32 holds the 32 luminances.
    ASSERT_EQ(answers.size(), 32 + 2);
    EXPECT_EQ(answers.first(), stimulus(0, 0, 1));
    EXPECT_EQ(answers.at(31), stimulus(0, 0, 0));
    EXPECT_EQ(answers.at(32).dictionaryValue("value").arrayValue("Data").count(), 32);
    EXPECT_EQ(answers.at(32).dictionaryValue("value").stringValue("Phosphor"), "Blue");
    EXPECT_EQ(spyder.cycles, 120);  // 2 seconds at 60 cycles a second
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(stopped.count(), 1);

    ASSERT_TRUE(companion.send(linkMessage(4, "All")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.diagramImage().isNull(); }, 5000));
    // The image is 1.09 times the view in both directions: 200 by 100 becomes 218 by 109.
    EXPECT_EQ(panel.diagramImage().size(), QSize(218, 109));
    EXPECT_DOUBLE_EQ(panel.LXYforRGBW()[2][3], 100.0);  // the kit reads Y = 100 for every patch

    companion.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.deviceInformation().enabled; }, 5000));
}

// The most lines and bytes the log takes in a second of the flood: a request's own, with no Spyder
// (the device's description in 8 lines, the driver's "No Spyder 4 connected!", "Calibration Device
// Not Ready!!!"), the link's "Receiving" and "processGameKitMessage" of 5 lines each and the warning
// of a message dropped: 21 lines of some 650 bytes.
constexpr qint64 kLinesPerInterval = 24;
// Roughly three times the 650 bytes estimated above, which leaves room for longer lines. Bytes are
// counted in UTF-8, with one added for each entry's line end.
constexpr qint64 kBytesPerInterval = 2048;

// A peer that repeats, without pause, a request that ends at once reaches neither the colorimeter
// nor the log at the link's speed: requests begin a second apart, and the log takes a bounded number
// of lines and bytes a second, not some for each request. The link stays up.
TEST_F(iOSPanelSession, AFloodOfRequestsKeepsTheLogBounded)
{
    // With no device on the bus each request fails at once, so only the session's own spacing
    // limits how often requests begin.
    bus.detachAll();
    log.clear();
    QSignalSpy started(&panel, &iOSIntegrationController::progressStarted);
    QElapsedTimer elapsed;
    elapsed.start();
    constexpr int kBurst = 200;
    int sent = 0;
    // Sends at least 4000 requests and goes on until three have begun, since the spacing may
    // outlast the first 4000. The cap of 500 bursts, or 100000 messages, ends the loop if requests
    // stop beginning. Waiting after each burst lets the event loop serve the link.
    for (int burst = 0; burst < 500 && (sent < 4000 || started.count() < 3); ++burst) {
        // Cycles through commands 2, 3 and 4, so the flood mixes gamma, unmeasured and colour
        // requests.
        for (int i = 0; i < kBurst; ++i)
            ASSERT_TRUE(companion.send(linkMessage(2 + i % 3, "All")));
        sent += kBurst;
        QTest::qWait(10);
    }
    const qint64 ms = elapsed.elapsed();
    ASSERT_GE(started.count(), 3);

    qint64 lines = 0;
    qint64 bytes = 0;
    for (const QString& line : log.lines()) {
        // One log entry can span several lines, as the device description does, so its line breaks
        // are counted too.
        lines += line.count(u'\n') + 1;
        bytes += line.toUtf8().size() + 1;
    }
    RecordProperty("requests_sent", sent);
    RecordProperty("milliseconds", int(ms));
    RecordProperty("log_lines_per_minute", int(lines * 60000 / std::max<qint64>(ms, 1)));
    RecordProperty("log_bytes_per_minute", int(bytes * 60000 / std::max<qint64>(ms, 1)));
    const qint64 intervals = 2 + ms / kRemoteLogIntervalMs;
    // The first request may begin at once and each further one needs a full interval: 2.5
    // intervals allow 1 + 2 = 3 starts.
    EXPECT_LE(started.count(), 1 + ms / RemoteCalibrationSession::kRequestIntervalMs);
    EXPECT_LE(lines, kLinesPerInterval * intervals) << log.lines().join(u'\n').left(3000).toStdString();
    EXPECT_LE(bytes, kBytesPerInterval * intervals);
    EXPECT_TRUE(panel.remoteSession().remoteControl());
}

// The companion gets neither data nor a reset when the device is missing, so the log line marks
// the end of the attempt. Progress must still stop once, or the panel would go on showing a
// request that is over.
TEST_F(iOSPanelSession, AMissingSpyderAnswersNothing)
{
    bus.detachAll();
    QSignalSpy stopped(&panel, &iOSIntegrationController::progressStopped);
    ASSERT_TRUE(companion.send(linkMessage(3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("Calibration Device Not Ready!!!"); }, 5000));
    EXPECT_TRUE(companion.receiveUntilQuiet(100).isEmpty());
    EXPECT_EQ(stopped.count(), 1);
}

}  // namespace
}  // namespace tp
