// The recording station's link on a loopback station that records every byte: the opening
// exchange, events, the end of the recording, and a station that fails or disappears.
#include "devices/network/NetStationController.h"
#include "devices/network/NetStationEvents.h"
#include "devices/network/NetStationLink_p.h"

#include "fakes/FakeSerialLine.h"
#include "fakes/network/LoopbackNetStation.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include "support/AllocationCount.h"
#include "support/BoundedCall.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tp {
namespace {

using test::AllocationCount;

class NetStationLink : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(station.isValid());
        setDeviceWait(&waits);
    }
    void TearDown() override { setDeviceWait(nullptr); }

    Dictionary entry() const
    {
        return Dictionary{{"DeviceProduct", "NetStation"}, {"DeviceIP", "127.0.0.1"}, {"DevicePort", station.portText()}};
    }
    // The milliseconds of a time message at a position of what the station received.
    std::int32_t timeAt(qsizetype at) const
    {
        const QByteArray bytes = station.received().mid(at, 4);
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | std::uint8_t(bytes[i]);
        return std::int32_t(value);
    }

    test::LoopbackNetStation station;
    test::RecordingWait waits;
    LogCapture log;
};

TEST_F(NetStationLink, AStartAnnouncesSynchronisesAndBeginsTheRecording)
{
    NetStationController controller;
    EXPECT_EQ(controller.getDeviceStatus(), -2);
    ASSERT_EQ(controller.openDevice(entry()), 2);
    // The synchronisation counts the milliseconds since the controller was made, up to its sending.
    const std::int32_t opened = netStationMilliseconds(controller.startTime(), MonotonicClock::now());
    EXPECT_EQ(controller.getDeviceStatus(), 1);
    ASSERT_TRUE(station.waitForReceived(12));
    const QByteArray opening = station.received();
    EXPECT_EQ(opening.left(7), "QNTELAT");
    EXPECT_EQ(opening.mid(11), "B");
    EXPECT_GE(timeAt(7), 0);
    EXPECT_LE(timeAt(7), opened);
    EXPECT_EQ(station.connections(), 1);
}

TEST_F(NetStationLink, TwoStopsEndTheRecordingOnce)
{
    NetStationController controller;
    ASSERT_EQ(controller.openDevice(entry()), 2);
    ASSERT_TRUE(station.waitForReceived(12));
    station.clear();
    EXPECT_EQ(controller.closeDevice(std::nullopt), 2);
    EXPECT_EQ(controller.closeDevice(std::nullopt), 2);
    ASSERT_TRUE(station.waitForClosed(1));
    EXPECT_EQ(station.received(), "E");
    EXPECT_EQ(waits.waits, std::vector<double>{1.0});
    // Closed without an error: status 0, which the tables read as ready.
    EXPECT_EQ(controller.getDeviceStatus(), 1);
    EXPECT_FALSE(controller.isConnected());
}

TEST_F(NetStationLink, AnEntryWithoutAddressOrPortTouchesNoNetwork)
{
    NetStationController controller;
    for (const char* missing : {"DevicePort", "DeviceIP"}) {
        Dictionary incomplete = entry().deepMutableCopy();
        incomplete.remove(missing);
        EXPECT_EQ(controller.openDevice(incomplete), -2) << missing;
    }
    EXPECT_EQ(controller.getDeviceStatus(), -2);
    EXPECT_EQ(station.connections(), 0);
    EXPECT_EQ(log.lines().count("Failed to open NetStation Device: missing IP or port information"), 2);
}

TEST_F(NetStationLink, EventsReachTheStationWhole)
{
    NetStationController controller;
    ASSERT_EQ(controller.openDevice(entry()), 2);
    ASSERT_TRUE(station.waitForReceived(12));
    station.clear();

    GetSecsSinceStartTime();
    const double made = GetSecsSinceStartTimeForDate(controller.startTime());
    const Dictionary event{{"Duration", "100"}, {"Code", "STIM"}, {"Label", "lab1"}, {"Description", ""},
                           {"Time", made + 0.25}};
    ASSERT_EQ(controller.sendEventData(event), 2);
    ASSERT_TRUE(station.waitForReceived(22));
    EXPECT_EQ(station.received().toHex(), QByteArray("441300fa000000640000005354494d046c6162310000"));
}

TEST_F(NetStationLink, SendingAnEventAllocatesNothing)
{
    NetStationController controller;
    ASSERT_EQ(controller.openDevice(entry()), 2);
    Array keys;
    for (const char* type : {"long", "double", "TEXT", "type", "bool"})
        keys.append(Dictionary{{"Name", type}, {"Type", type}, {"Value", "12"}});
    const Dictionary event{{"Duration", "100"}, {"Code", "STIM"}, {"Label", "target"}, {"Description", "left"},
                           {"Keys", keys}, {"Time", 1.5}};
    ASSERT_EQ(controller.sendEventData(event), 2);  // the first send makes what stays

    AllocationCount::start();
    const int sent = controller.sendEventData(event);
    AllocationCount::stop();
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(AllocationCount::count(), 0);

    // The count sees what does allocate: the editor's settings are a new dictionary.
    AllocationCount::start();
    (void)controller.getEventProperties();
    AllocationCount::stop();
    EXPECT_GT(AllocationCount::count(), 0);
}

TEST_F(NetStationLink, AStationThatClosedFailsTheSendsAndTheProcessGoesOn)
{
    NetStationController controller;
    ASSERT_EQ(controller.openDevice(entry()), 2);
    ASSERT_TRUE(station.waitForReceived(12));
    station.closeConnections();

    const Dictionary event{{"Duration", "1"}, {"Code", "STIM"}, {"Time", 1.0}};
    // The first write can still be taken by the system before the station's reset comes back.
    if (controller.sendEventData(event) == 2)
        usleep(50'000);
    EXPECT_EQ(controller.sendEventData(event), -2);
    EXPECT_EQ(controller.getDeviceStatus(), -2);
    EXPECT_FALSE(controller.isConnected());
    EXPECT_TRUE(log.contains("Error in sendataNetStation: could not send the event to NetStation."));
    // Nothing more goes out once the link is down.
    EXPECT_EQ(controller.sendEventData(event), -2);
    EXPECT_TRUE(log.contains("sendEventData Error: 1"));
}

// A station that takes the connection and then stops reading: every send returns at once, what
// cannot go out is dropped whole and counted, and the stream the station reads once it reads again
// holds only whole events, then the end of the recording.
TEST_F(NetStationLink, AStationThatStopsReadingNeverHoldsTheSender)
{
    NetStationController controller;
    ASSERT_EQ(controller.openDevice(entry()), 2);
    ASSERT_TRUE(station.waitForReceived(12));
    station.clear();
    station.setReading(false);

    const Dictionary event{{"Duration", "100"}, {"Code", "STIM"}, {"Label", "lab1"}, {"Description", ""},
                           {"Time", 1.0}};
    constexpr int kEventBytes = 22;
    int sends = 0;
    unsigned lost = 0;
    bool allSent = true;
    test::callWithin(std::chrono::seconds(60), "sending to a station that does not read", [&] {
        // Far more than the system's buffers hold; stops once sends have been dropped for a while.
        for (; sends < 2'000'000 && lost < 1000; ++sends) {
            allSent = allSent && controller.sendEventData(event) == 2;
            if (sends % 1000 == 999)
                lost += controller.takeLostSends();
        }
    });
    lost += controller.takeLostSends();
    EXPECT_TRUE(allSent) << "a dropped event does not fail the presentation";
    EXPECT_GE(lost, 1000u);
    EXPECT_EQ(controller.getDeviceStatus(), 1);
    EXPECT_EQ(controller.takeLostSends(), 0u) << "taking the count starts it again";

    station.setReading(true);
    test::callWithin(std::chrono::seconds(30), "ending the recording", [&] {
        EXPECT_EQ(controller.closeDevice(std::nullopt), 2);
    });
    ASSERT_TRUE(station.waitForClosed(1, 10'000));
    const QByteArray received = station.received();
    const qsizetype delivered = sends - qsizetype(lost);
    ASSERT_EQ(received.size(), delivered * kEventBytes + 1);
    EXPECT_EQ(received.right(1), "E");
    EXPECT_EQ(received.left(2), QByteArray("D\x13"));
    for (qsizetype k = 1; k < delivered; ++k)
        if (received.mid(k * kEventBytes, kEventBytes) != received.left(kEventBytes)) {
            ADD_FAILURE() << "event " << k << " is not whole";
            break;
        }
}

TEST_F(NetStationLink, AFailedConnectionIsReportedAndLeavesTheDeviceUnready)
{
    NetStationController controller;
    struct Case {
        const char* address;
        int port;
        const char* logged;
    };
    // A port nobody listens on, an address that does not resolve, a port outside the TCP range.
    const int refusingPort = test::LoopbackNetStation::unusedPort();
    for (const Case& c : {Case{"127.0.0.1", refusingPort, "Error in setupConnection: could not connect.  error: 111"},
                          Case{"no-such-station.invalid", 55513, "Error in setupConnection: could not gethostbyname for "
                                                                 "'no-such-station.invalid'"},
                          Case{"127.0.0.1", 70000, "Error in setupConnection: could not connect.  error: 22"}}) {
        log.clear();
        EXPECT_EQ(controller.startstopConnection(true, c.address, c.port), -2) << c.address;
        EXPECT_TRUE(log.contains(c.logged)) << c.address << "\n" << log.lines().join("\n").toStdString();
        EXPECT_TRUE(log.contains("Connection with NetStation failed!!!"));
        EXPECT_EQ(controller.getDeviceStatus(), -2);
        EXPECT_EQ(controller.sendEventData(Dictionary()), -2);
    }
}

TEST_F(NetStationLink, AConnectionThatHangsIsGivenUp)
{
    // A listener whose queue is full: the system drops further connection requests unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    std::vector<int> queued;
    for (int i = 0; i < 2; ++i) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        queued.push_back(client);
    }
    usleep(100'000);

    // Left to itself the system gives such a connection up only after minutes of retries; a loaded
    // machine may stretch the 0.3 s time-out, but never that far.
    const MonotonicTime before = MonotonicClock::now();
    const int socket = setupConnection(QStringLiteral("127.0.0.1"), port, 0.3);
    const double took = GetSecsSince(before);
    EXPECT_EQ(socket, -1);
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 10.0);
    EXPECT_TRUE(log.contains("Error in setupConnection: could not connect.  error: 110"));
    for (int client : queued)
        ::close(client);
    ::close(listener);
}

TEST_F(NetStationLink, TheTestReconnectsAndTheFreeFunctionsWriteTheirMessages)
{
    NetStationController controller;
    EXPECT_EQ(controller.testDevice(), 2);  // not connected: a reset, which succeeds
    EXPECT_EQ(controller.getDeviceStatus(), -2);
    ASSERT_EQ(controller.openDevice(entry()), 2);
    EXPECT_EQ(controller.testDevice(), 2);

    int socket = setupConnection(QStringLiteral("127.0.0.1"), station.port());
    ASSERT_GE(socket, 0);
    EXPECT_TRUE(exitNetStation(socket));
    sendConnection(socket);
    EXPECT_EQ(socket, -1);
    closeConnection(socket);
    ASSERT_TRUE(station.waitForClosed(1));
    EXPECT_EQ(station.connections(), 2);
    EXPECT_TRUE(station.received().endsWith("XX"));
}

}  // namespace
}  // namespace tp
