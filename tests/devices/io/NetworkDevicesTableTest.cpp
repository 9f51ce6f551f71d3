// The network devices table: its built-in station row merged with the stored list, and the pane's
// connect, send and close against a loopback station.
#include "devices/network/NetStationController.h"
#include "devices/tables/NetworkDevicesDataSource.h"

#include "fakes/FakeSerialLine.h"
#include "fakes/network/LoopbackNetStation.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tp {
namespace {

using Sender = NetworkDevicesDataSource::Sender;

// The fixture gives each test a new table and a listening station of its own. The log capture is
// declared before the table, so it already exists while the table is built and awakened. The table
// is declared last and so is destroyed first, while the station still exists.
class NetworkDevicesTable : public testing::Test {
protected:
    // A fatal failure here skips the test body but still runs TearDown, which is harmless when the
    // wait was not yet installed.
    void SetUp() override
    {
        ASSERT_TRUE(station.isValid());
        setDeviceWait(&waits);
        table.awakeFromNib();
    }
    // The installed wait is a pointer to a member of this fixture, so it has to be withdrawn
    // before the fixture is destroyed.
    void TearDown() override { setDeviceWait(nullptr); }

    // The entry has the built-in station's product name, so it takes over row 0 and is not added
    // as a second row. Selecting that row is what enables the pane's connect button.
    void storeStationAt(const QString& port)
    {
        table.setDevicesList(Array{Dictionary{{"DeviceProduct", "NetStation"},
                                              {"DeviceIP", "127.0.0.1"},
                                              {"DevicePort", port},
                                              {"DeviceDefault", true},
                                              {"DeviceStatus", 2}}});
        table.selectRow(0);
    }
    Value statusOfStation() const { return table.objectValue("DeviceStatus", 0); }

    LogCapture log;
    test::LoopbackNetStation station;
    test::RecordingWait waits;
    NetworkDevicesDataSource table{std::make_unique<test::ManualDeviceTestTimers>()};
};

TEST_F(NetworkDevicesTable, TheBuiltInStationIsListedUntilTheStoredOneReplacesIt)
{
    ASSERT_EQ(table.numberOfRows(), 1);
    EXPECT_EQ(table.rows()[0].entry, (Dictionary{{"DeviceIndex", 0},
                                                 {"DeviceProduct", "NetStation"},
                                                 {"DeviceIP", kDefaultNetStationAddress},
                                                 {"DevicePort", "55513"},
                                                 {"DeviceStatus", -2},
                                                 {"DeviceDefault", false}}));
    EXPECT_STREQ(table.statusMark(0), "ErrorMark");
    // One line of the log for the whole list.
    EXPECT_TRUE(log.contains("NetworkDevicesList = #0 'NetStation' (failed, not used)"));
    EXPECT_EQ(station.connections(), 0);  // nothing is contacted until the user connects

    // Entries are matched by product name: the first replaces the built-in row, the second is
    // added, which makes two rows and not three. Neither carries a status.
    table.setDevicesList(Array{
        Dictionary{{"DeviceProduct", "NetStation"}, {"DeviceIP", "192.168.5.9"}, {"DevicePort", "4000"},
                   {"DeviceDefault", true}},
        Dictionary{{"DeviceProduct", "Another Station"}, {"DeviceIP", "192.168.5.10"}, {"DevicePort", "4001"}}});
    ASSERT_EQ(table.numberOfRows(), 2);
    EXPECT_EQ(table.objectValue("DeviceIP", 0), Value("192.168.5.9"));
    EXPECT_EQ(table.objectValue("DevicePort", 0), Value("4000"));
    EXPECT_EQ(table.objectValue("DeviceDefault", 0), Value(true));
    EXPECT_STREQ(table.statusMark(0), "CheckMark");
    EXPECT_EQ(table.objectValue("DeviceEnabled", 0), Value());
    EXPECT_STREQ(table.statusMark(1), "UndefinedMark");

    // The addresses are compared, so the lookup must return the table's own controller. A product
    // without a controller gives null, yet its stored properties can still be looked up.
    EXPECT_EQ(table.getControllerForDevice("NetStation"), &table.netStation());
    EXPECT_EQ(table.getControllerForDevice("Another Station"), nullptr);
    EXPECT_EQ(table.getPropertiesForDevice("Another Station")->stringValue("DeviceIP"), "192.168.5.10");
    EXPECT_EQ(table.getDevicesList().count(), 2);
}

TEST_F(NetworkDevicesTable, ConnectSendAndClosingTheSheetDisconnects)
{
    EXPECT_FALSE(table.panel().connectButtonEnabled);
    storeStationAt(station.portText());
    EXPECT_TRUE(table.panel().connectButtonEnabled);
    EXPECT_TRUE(table.panel().showsPropertiesView);

    // The sender decides what testDevice does: the connect button opens the link, the send button
    // sends one event, and None ends the recording and disconnects. An open link shows the
    // temporary check mark.
    EXPECT_EQ(table.testDevice(Sender::ConnectButton), 2);
    EXPECT_EQ(table.panel().connectButtonTitle, "Stop Connection");
    EXPECT_TRUE(table.panel().connectButtonOn);
    EXPECT_TRUE(table.panel().sendButtonEnabled);
    EXPECT_STREQ(table.statusMark(0), "TmpCheckMark");
    // The opening exchange is 12 bytes: seven of announcement, four of time and the final B.
    // Waiting for all of them keeps late ones from landing after the clear below and mixing with
    // the event.
    ASSERT_TRUE(station.waitForReceived(12));

    table.netStation().setEventProperties(Dictionary{{"Duration", 5}, {"Code", "test"}, {"Label", "[TRIAL]"}});
    station.clear();
    EXPECT_EQ(table.testDevice(Sender::SendButton), 2);
    // Sent as the editor shows it: the label unevaluated, the description's placeholder.
    ASSERT_TRUE(station.waitForReceived(36));
    // The length field 0x0021 is 33 and counts what follows the first three bytes, which gives the
    // 36 bytes waited for. Bytes 3 to 6 hold the time, which varies and is not compared, and the
    // duration 5 follows with its lowest byte first.
    const QByteArray event = station.received();
    EXPECT_EQ(event.left(3), QByteArray::fromHex("442100"));
    EXPECT_EQ(event.mid(7, 4), QByteArray::fromHex("05000000"));
    // The literal is split after the length byte 0x0b because the hex escape would otherwise
    // swallow the d and e of the next word. The explicit size of 25 keeps the closing zero byte.
    EXPECT_EQ(event.mid(11), QByteArray("test\x07[TRIAL]\x0b" "description\x00", 25));

    station.clear();
    EXPECT_EQ(table.testDevice(Sender::None), 2);
    // Once the station has seen the connection close, nothing more can arrive, so the single E is
    // the complete farewell.
    ASSERT_TRUE(station.waitForClosed(1));
    EXPECT_EQ(station.received(), "E");
    EXPECT_EQ(table.panel().connectButtonTitle, "Start Connection");
    EXPECT_FALSE(table.panel().connectButtonOn);
    EXPECT_FALSE(table.panel().sendButtonEnabled);
    // An orderly disconnect leaves the row's status at 2; only a failure turns it to -2.
    EXPECT_EQ(statusOfStation(), Value(2));
    EXPECT_EQ(table.testDevice(Sender::Other), 0);
}

TEST_F(NetworkDevicesTable, AFailedConnectionLeavesSendingOff)
{
    storeStationAt(QString::number(test::LoopbackNetStation::unusedPort()));
    EXPECT_EQ(table.testDevice(Sender::ConnectButton), -2);
    EXPECT_EQ(statusOfStation(), Value(-2));
    EXPECT_STREQ(table.statusMark(0), "ErrorMark");
    EXPECT_FALSE(table.panel().connectButtonOn);
    EXPECT_FALSE(table.panel().sendButtonEnabled);
    EXPECT_EQ(table.panel().connectButtonTitle, "Start Connection");
    EXPECT_TRUE(log.contains("Connection with NetStation failed!!!"));

    // Selected again with its failure, the station's editor is not shown.
    table.selectRow(0);
    // The row now holds status -2, which hides the editor that a row stored with status 2 shows
    // when it is selected.
    EXPECT_FALSE(table.panel().showsPropertiesView);
}

TEST_F(NetworkDevicesTable, ASendThatFailsShowsTheStationDisconnected)
{
    storeStationAt(station.portText());
    ASSERT_EQ(table.testDevice(Sender::ConnectButton), 2);
    ASSERT_TRUE(station.waitForReceived(12));
    station.closeConnections();
    // If this send is still accepted, the pause gives the closed connection time to be noticed, so
    // that the next send has to fail. If it fails at once, the next send shows that the failure
    // lasts.
    if (table.testDevice(Sender::SendButton) == 2)
        usleep(50'000);
    EXPECT_EQ(table.testDevice(Sender::SendButton), -2);
    EXPECT_FALSE(table.panel().sendButtonEnabled);
    EXPECT_FALSE(table.panel().connectButtonOn);
    EXPECT_STREQ(table.statusMark(0), "ErrorMark");
}

TEST_F(NetworkDevicesTable, TheAddressAndPortAreEditedInTheTable)
{
    table.setObjectValue("10.1.2.3", "DeviceIP", 0);
    table.setObjectValue("5000", "DevicePort", 0);
    table.setObjectValue(true, "DeviceDefault", 0);
    table.setObjectValue(7, "DeviceEnabled", 0);  // the status column is not edited
    // The whole entry is compared, so the ignored edit must neither change the status nor leave a
    // DeviceEnabled key behind.
    EXPECT_EQ(table.getPropertiesForDevice("NetStation"),
              (Dictionary{{"DeviceIndex", 0},
                          {"DeviceProduct", "NetStation"},
                          {"DeviceIP", "10.1.2.3"},
                          {"DevicePort", "5000"},
                          {"DeviceStatus", -2},
                          {"DeviceDefault", true}}));
    // Neither a rescan nor a settings update may bring back the built-in address or add a second
    // station row.
    table.scanDevicesList();
    EXPECT_EQ(table.objectValue("DeviceIP", 0), Value("10.1.2.3"));
    table.updateSettings();
    EXPECT_EQ(table.numberOfRows(), 1);
}

}  // namespace
}  // namespace tp
