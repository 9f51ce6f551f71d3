// The serial devices table over pseudo-terminal ports: the scan merged with the stored list, the
// default per device type, the settings pane, which controller a device gets, and the live tests
// of a plain line and of a response pad.
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialPorts.h"
#include "devices/tables/SerialDevicesDataSource.h"

#include "fakes/FakeResponsePad.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "fakes/PseudoTerminalPeer.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tp {
namespace {

using test::PseudoTerminalPeer;

// Each test gets a table over two pseudo-terminal ports and drives it by hand: delayed calls and
// timers run only when the test runs them through `timers`. The port provider and the line control
// are installed for the whole process, so the destructor has to take them out again before the
// next test.
class SerialDevicesTable : public testing::Test {
protected:
    SerialDevicesTable()
    {
        // The order of adding fixes the numbers: `first` is port 1 and row 0, `second` is port 2
        // and row 1. The tests rely on both.
        for (PseudoTerminalPeer* peer : {&first, &second})
            ports.add(peer->path());
        setSerialPortProvider(&ports);
        setSerialLineControl(&lines);
        // The table takes ownership of the timers, and the raw pointer is kept so that a test can
        // run them. It dangles once the table is gone.
        auto owned = std::make_unique<test::ManualDeviceTestTimers>();
        timers = owned.get();
        table = std::make_unique<SerialDevicesDataSource>(std::move(owned));
    }
    ~SerialDevicesTable() override
    {
        // The table goes first, while the provider and the line control are still installed. The
        // ports are then closed by number, because some tests end with a port open or a device
        // test still running, and that would carry over into the next test.
        table.reset();
        for (int port = 1; port <= kSerialPortCount; ++port)
            serialComm("close", port, nullptr, nullptr, nullptr);
        setSerialPortProvider(nullptr);
        setSerialLineControl(nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(first.isValid() && second.isValid());
        // The capture starts before awakeFromNib, so that whatever the first scan prints is held
        // back as well.
        testing::internal::CaptureStdout();
        table->awakeFromNib();
    }
    void TearDown() override
    {
        // The capture has to be ended after passing tests too, since gtest allows only one stdout
        // capture at a time. The text is shown only when the test failed.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << printed;
    }

    static QString productOf(const PseudoTerminalPeer& peer)
    {
        // Takes the last part of the path, so "/dev/pts/3" gives "3 (Unknown Vendor)". It has to
        // equal the product name that the scan makes, because controllers are looked up by that
        // name.
        return peer.path().section(QLatin1Char('/'), -1) + QStringLiteral(" (Unknown Vendor)");
    }
    // The stored entry of a port, set up as a line at 115200 baud.
    static Dictionary storedLine(const PseudoTerminalPeer& peer, const char* type = "Remote PC",
                                 const char* use = "Trigger Out", bool isDefault = false)
    {
        // DeviceIndex and DeviceStatus are left out: the table fills them in when it merges the
        // entry with the scan.
        return Dictionary{{"DevicePort", peer.path()}, {"DeviceProduct", productOf(peer)}, {"Speed", "115200"},
                          {"DataBits", "8"},           {"StopBits", "1"},                 {"Parity", "None"},
                          {"Handshaking", "None"},     {"LocalEcho", false},              {"DeviceType", type},
                          {"DeviceUse", use},          {"DeviceDefault", isDefault}};
    }
    // The path is built from the product, so entries with different products never share a port.
    // The stored status claims 1, but the merge replaces it with -1 for a port that the scan does
    // not find.
    static Dictionary storedMissing(const char* product, const char* type, bool isDefault)
    {
        return Dictionary{{"DevicePort", QStringLiteral("/dev/gone-%1").arg(product)},
                          {"DeviceProduct", product},
                          {"DeviceType", type},
                          {"DeviceDefault", isDefault},
                          {"DeviceStatus", 1}};
    }
    // The row is not checked, and a negative one would become a huge index, so pass only rows that
    // exist.
    Dictionary entry(int row) const { return table->rows()[std::size_t(row)].entry; }

    // Declared ahead of the ports and the table, so it is in place before the table is built and
    // outlives it.
    LogCapture log;
    PseudoTerminalPeer first{PseudoTerminalPeer::Reading::Never};
    PseudoTerminalPeer second{PseudoTerminalPeer::Reading::Never};
    test::FixedSerialPorts ports;
    test::RecordingLineControl lines;
    test::ManualDeviceTestTimers* timers = nullptr;
    std::unique_ptr<SerialDevicesDataSource> table;
};

TEST_F(SerialDevicesTable, StoredPortsFoundKeepTheirSettingsAndAbsentOnesAreMissing)
{
    // This line comes from the scan made in SetUp, before any list was stored, which is why both
    // ports are "not used".
    EXPECT_TRUE(log.contains(QStringLiteral("SerialDevicesList = #0 '%1' (present, not used); "
                                            "#1 '%2' (present, not used)")
                                 .arg(productOf(first), productOf(second))));
    // DataBits, StopBits, Handshaking and DeviceUse are missing here. The merged entry below has
    // them filled with "8", "1", "None" and "Trigger Out", while the given Speed, Parity and
    // LocalEcho stay as stored.
    Dictionary partial{{"DevicePort", first.path()}, {"DeviceProduct", productOf(first)}, {"Speed", "57600"},
                       {"Parity", "Even"},           {"LocalEcho", true},                {"DeviceType", "Cedrus"},
                       {"DeviceDefault", true}};
    table->setDevicesList(Array{partial, storedMissing("gone", "Remote PC", true)});

    // Two scanned ports come first, then the stored one that was not found.
    ASSERT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(entry(0), (Dictionary{{"DeviceIndex", 0},
                                    {"DevicePort", first.path()},
                                    {"DeviceProduct", productOf(first)},
                                    {"DeviceStatus", 1},
                                    {"DeviceDefault", true},
                                    {"Speed", "57600"},
                                    {"DataBits", "8"},
                                    {"StopBits", "1"},
                                    {"Parity", "Even"},
                                    {"Handshaking", "None"},
                                    {"LocalEcho", true},
                                    {"DeviceType", "Cedrus"},
                                    {"DeviceUse", "Trigger Out"}}));
    EXPECT_STREQ(table->statusMark(0), "CheckMark");
    // A port found for the first time is listed as the scan gives it.
    EXPECT_EQ(entry(1), (Dictionary{{"DeviceIndex", 1},
                                    {"DevicePort", second.path()},
                                    {"DeviceProduct", productOf(second)},
                                    {"DeviceStatus", 1},
                                    {"DeviceDefault", false}}));
    EXPECT_EQ(entry(2).intValue("DeviceStatus"), -1);
    EXPECT_STREQ(table->statusMark(2), "UndefinedMark");

    // A missing port (or one without a driver) cannot be selected.
    table->selectRow(0);
    // The refused selection leaves row 0 selected instead of clearing it.
    table->selectRow(2);
    EXPECT_EQ(table->selectedRow(), 0);
    // Row 1 was selectable with status 1, so the refusal that follows can come only from the -3.
    table->setObjectValue(-3, "DeviceStatus", 1);
    EXPECT_FALSE(table->shouldSelectRow(1));
    EXPECT_FALSE(table->shouldSelectRow(2));

    // A rescan keeps what the list shows.
    table->scanDevicesList();
    // Still three: the missing device is neither dropped nor listed twice.
    EXPECT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(entry(0).stringValue("Speed"), "57600");
}

TEST_F(SerialDevicesTable, OneDefaultPerDeviceType)
{
    // These become rows 2, 3 and 4, behind the two scanned ports.
    table->setDevicesList(Array{storedMissing("pad A", "Cedrus", true), storedMissing("pad B", "Cedrus", false),
                                storedMissing("line", "Remote PC", true)});
    const auto defaults = [&] {
        std::vector<bool> flags;
        for (const DeviceRow& row : table->rows())
            flags.push_back(row.entry.boolValue("DeviceDefault"));
        return flags;
    };
    ASSERT_EQ(table->numberOfRows(), 5);  // two scanned ports, three missing
    // Row 3 takes the "Cedrus" default away from row 2. Row 4 keeps its own, being of another
    // type.
    table->setObjectValue(true, "DeviceDefault", 3);
    EXPECT_EQ(defaults(), (std::vector<bool>{false, false, false, true, true}));
    // A port never given a type is a plain line: it takes the "Remote PC" default.
    table->setObjectValue(true, "DeviceDefault", 0);
    EXPECT_EQ(defaults(), (std::vector<bool>{true, false, false, true, false}));
    // Clearing a default hands it to no other row: row 4, which lost it to row 0, does not get it
    // back.
    table->setObjectValue(false, "DeviceDefault", 0);
    EXPECT_EQ(defaults(), (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(SerialDevicesTable, ThePaneShowsAndWritesTheSelectedSettings)
{
    EXPECT_FALSE(table->panel().settingsEnabled);
    EXPECT_FALSE(table->panel().testButtonEnabled);
    table->selectRow(1);
    // A reference, so the checks below see each later change of the pane without fetching it
    // again.
    const SerialPanelState& pane = table->panel();
    EXPECT_TRUE(pane.settingsEnabled);
    EXPECT_TRUE(pane.testButtonEnabled);
    // Row 1 has no stored settings, so these are the values the pane falls back on.
    EXPECT_EQ(QStringList({pane.speed, pane.dataBits, pane.stopBits, pane.parity, pane.handshaking, pane.deviceType,
                           pane.deviceUse}),
              QStringList({"19200", "8", "1", "None", "None", "Remote PC", "Trigger Out"}));
    EXPECT_FALSE(entry(1).contains("Speed"));  // shown, not written

    table->updateSerialSettings(SerialSettingControl::Speed, "9600");
    table->updateSerialSettings(SerialSettingControl::Handshaking, "CTS & DTR");
    table->updateSerialSettings(SerialSettingControl::DeviceType, "Cedrus");
    table->updateSerialSettings(SerialSettingControl::LocalEcho, true);
    EXPECT_EQ(entry(1).value("Speed"), Value("9600"));
    EXPECT_EQ(entry(1).value("Handshaking"), Value("CTS & DTR"));
    EXPECT_EQ(entry(1).value("LocalEcho"), Value(true));
    EXPECT_EQ(pane.deviceType, "Cedrus");
    // updateSerialType turns the selected type into the page shown. A type without a page, such as
    // "Modem" below, is logged and leaves the former page in place.
    table->updateSerialType();
    EXPECT_EQ(pane.shownPage, "Cedrus");
    table->updateSerialSettings(SerialSettingControl::DeviceType, "Modem");
    table->updateSerialType();
    EXPECT_EQ(pane.shownPage, "Cedrus");
    EXPECT_TRUE(log.contains("tab 'Modem' not found"));

    table->selectRow(-1);
    EXPECT_FALSE(pane.settingsEnabled);
}

TEST_F(SerialDevicesTable, ASecondDeviceNeverTakesThePortOfTheOpenOne)
{
    // The second call replaces this list instead of adding to it, so the settings given here for
    // `second` must not linger.
    table->setDevicesList(Array{storedLine(first), storedLine(second)});
    // A port whose settings were never set has no controller.
    table->setDevicesList(Array{storedLine(first)});
    EXPECT_EQ(table->getControllerForDevice(productOf(second)), nullptr);
    EXPECT_EQ(table->getControllerForDevice("no such device"), nullptr);

    table->setDevicesList(Array{storedLine(first), storedLine(second)});
    IODeviceController* shared = table->getControllerForDevice(productOf(first));
    // With no port open, the shared controller is handed out, set to the port of the device asked
    // for.
    ASSERT_EQ(shared, &table->sharedController());
    ASSERT_EQ(shared->openDevice(entry(0)), 2);

    IODeviceController* own = table->getControllerForDevice(productOf(second));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    // The row owns the extra controller, so the pointer is good only while the row keeps it.
    EXPECT_EQ(own, table->rows()[1].controller.get());
    ASSERT_EQ(own->openDevice(entry(1)), 2);

    // Each device's trigger goes to its own port, whichever is asked for first.
    EXPECT_EQ(table->getControllerForDevice(productOf(second))->sendEventData(std::nullopt), 2);
    EXPECT_EQ(table->getControllerForDevice(productOf(first))->sendEventData(std::nullopt), 2);
    EXPECT_EQ(first.readAvailable(), "AT\r");
    EXPECT_EQ(second.readAvailable(), "AT\r");
    // Asking for the second device must not have moved the shared controller off the port it holds
    // open.
    EXPECT_EQ(table->sharedController().port(), 1);

    // Once the port is closed the shared controller serves the other device again.
    EXPECT_EQ(shared->closeDevice(entry(0)), 2);
    EXPECT_EQ(own->closeDevice(entry(1)), 2);
    EXPECT_EQ(table->getControllerForDevice(productOf(second)), shared);
    EXPECT_EQ(table->sharedController().port(), 2);

    // A missing device stored with port 1's index gets its own controller, never ready.
    Dictionary gone = storedLine(first);
    gone.setValue("DevicePort", "/dev/ttyGONE");
    gone.setValue("DeviceProduct", "gone (Vendor)");
    // Index 0 belongs to the port that was found. The lookup must not take it as proof that this
    // device is there, and the shared controller must stay on port 2.
    gone.setValue("DeviceIndex", 0);
    table->setDevicesList(Array{gone});
    IODeviceController* missing = table->getControllerForDevice("gone (Vendor)");
    ASSERT_NE(missing, nullptr);
    EXPECT_NE(missing, shared);
    EXPECT_EQ(missing->getDeviceStatus(), -2);
    EXPECT_EQ(table->sharedController().port(), 2);
}

TEST_F(SerialDevicesTable, ALineTestWritesATextAndEndsTested)
{
    table->setDevicesList(Array{storedLine(first)});
    table->selectRow(0);
    // Starting only changes the pane and schedules the open. Nothing reaches the port until
    // runPerforms runs the delayed call.
    table->testSerialDevice(true);
    const SerialPanelState& pane = table->panel();
    EXPECT_EQ(pane.testButtonTitle, "Stop Test");
    EXPECT_FALSE(pane.settingsEnabled);
    EXPECT_FALSE(pane.closeButtonEnabled);
    EXPECT_TRUE(pane.remotePCPropertiesPlaced);
    EXPECT_EQ(pane.shownPage, "Remote PC");
    EXPECT_EQ(first.readAvailable(), "");  // the open waits its second
    ASSERT_EQ(timers->runPerforms(), 1);
    EXPECT_TRUE(pane.sendButtonEnabled);
    EXPECT_EQ(first.readAvailable(), "AT\r");
    EXPECT_TRUE(log.contains("testSerialDevice = {"));

    // Stopping works in two steps as well: the title changes at once, while the status, the mark
    // and the enabled controls follow with the second delayed call.
    table->testSerialDevice(false);
    EXPECT_EQ(pane.testButtonTitle, "Start Test");
    ASSERT_EQ(timers->runPerforms(), 1);
    EXPECT_EQ(timers->delays, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(entry(0).value("DeviceStatus"), Value(2));
    EXPECT_STREQ(table->statusMark(0), "TmpCheckMark");
    EXPECT_TRUE(pane.settingsEnabled);
    EXPECT_TRUE(pane.closeButtonEnabled);
    EXPECT_FALSE(pane.sendButtonEnabled);
}

TEST_F(SerialDevicesTable, APadTestLightsTheKeysPressed)
{
    test::FakeResponsePad pad(first);
    // Set before the test starts, because the pad is identified while the delayed open runs.
    pad.model = '1';  // RB-530
    table->setDevicesList(Array{storedLine(first, "Cedrus", "Button Box")});
    table->selectRow(0);
    table->testSerialDevice(true);
    ASSERT_EQ(timers->runPerforms(), 1);

    const SerialPanelState& pane = table->panel();
    EXPECT_EQ(pane.shownPage, "Cedrus");
    EXPECT_EQ(pane.cedrusLabel, "RB-530 Response Pad");
    EXPECT_EQ(pane.cedrusImage, "CedrusRB-530");
    EXPECT_TRUE(pane.keyMatrixVisible);
    QStringList titles;
    std::vector<bool> enabled;
    for (const SerialPanelState::KeyCell& cell : pane.keyCells) {
        titles << cell.title;
        enabled.push_back(cell.enabled);
    }
    // This model has five keys; the remaining cells of the eight are named "na" and disabled.
    EXPECT_EQ(titles, QStringList({"Top", "Bottom", "Left", "Right", "Middle", "na", "na", "na"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, true, false, false, false}));
    // The open leaves one repeating timer running, and each firing reads the pad's packets.
    EXPECT_EQ(timers->intervals(), std::vector<double>{0.1});

    // The pad's seventh key carries code 2, "Bottom".
    pad.send(test::FakeResponsePad::keyPacket(7, true, 40));
    timers->fireTimers();
    // Codes count from 1 and cells from 0, so code 2 lights cell 1.
    EXPECT_TRUE(pane.keyCells[1].lit);
    // The release arrives only after two waits, yet a single firing of the timer has to pick it
    // up.
    pad.sendAfterWaits(test::FakeResponsePad::keyPacket(7, false, 90), 2);
    timers->fireTimers();
    EXPECT_FALSE(pane.keyCells[1].lit);

    table->testSerialDevice(false);
    ASSERT_EQ(timers->runPerforms(), 1);
    // The repeating timer must end with the test, or it would go on reading a closed port.
    EXPECT_TRUE(timers->running.empty());
    EXPECT_STREQ(table->statusMark(0), "TmpCheckMark");
    EXPECT_EQ(pane.shownPage, "Remote PC");
}

TEST_F(SerialDevicesTable, APadUsedAsTriggerShowsNoKeys)
{
    test::FakeResponsePad pad(first);
    pad.model = 'E';  // LSC-400
    // Only the use differs in kind from the button box above: the pad is still identified and
    // labelled, but the key matrix stays hidden.
    table->setDevicesList(Array{storedLine(first, "Cedrus", "Trigger In")});
    table->selectRow(0);
    table->testSerialDevice(true);
    ASSERT_EQ(timers->runPerforms(), 1);
    EXPECT_EQ(table->panel().cedrusLabel, "LSC-400 Controller");
    EXPECT_FALSE(table->panel().keyMatrixVisible);
}

TEST_F(SerialDevicesTable, AFailedTestEndsAtOnceWithItsResult)
{
    // A port never set up cannot be configured: no result; a port that cannot be opened: an error.
    ports.add(QStringLiteral("/nonexistent/ttyTP0"));
    Dictionary unopenable = storedLine(first);
    // The product name is still that of `first`, but the entry goes to row 2: stored entries are
    // matched by port, not by product.
    unopenable.setValue("DevicePort", "/nonexistent/ttyTP0");
    table->setDevicesList(Array{unopenable});
    ASSERT_EQ(table->numberOfRows(), 3);

    struct Case {
        int row;
        const char* logged;
        long status;
        // Null means that the row shows no mark; EXPECT_STREQ then passes only if the table
        // returns null too.
        const char* mark;
    };
    for (const Case& c : {Case{1, "Failed to create the serial device controller during device test!!!", 0, nullptr},
                          Case{2, "serialDevice openDevice failed", -2, "ErrorMark"}}) {
        table->selectRow(c.row);
        table->testSerialDevice(true);
        // One delayed call is enough: the failed open ends the test by itself, so the pane is
        // restored without a stop.
        ASSERT_EQ(timers->runPerforms(), 1);
        EXPECT_TRUE(log.contains(c.logged)) << c.row;
        EXPECT_EQ(entry(c.row).intValue("DeviceStatus"), c.status);
        EXPECT_STREQ(table->statusMark(c.row), c.mark);
        const SerialPanelState& pane = table->panel();
        EXPECT_EQ(pane.testButtonTitle, "Start Test");
        EXPECT_FALSE(pane.testButtonOn);
        EXPECT_TRUE(pane.settingsEnabled);
        EXPECT_TRUE(pane.closeButtonEnabled);
        EXPECT_FALSE(pane.sendButtonEnabled);
        EXPECT_EQ(pane.shownPage, "Remote PC");
    }
}

}  // namespace
}  // namespace tp
