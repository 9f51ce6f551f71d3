// The USB devices table: the supported devices offered by the user defaults, the scan's statuses,
// the merge of the stored list, and the live tests of the boards and of the button box (a fake box).
#include "devices/buttonbox/ioLabBoxController.h"
#include "devices/core/PinBoardController_p.h"
#include "devices/tables/USBDevicesDataSource.h"

#include "fakes/FakeIOLabBox.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "fakes/ScriptedIOBoards.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tp {
namespace {

// The user defaults that offer the optional USB devices.
class USBFeatures : public AppServices {
public:
    // With all three flags off, the table lists just the button box. A test must set its flags
    // before it calls makeTable().
    bool activeWire = false;
    bool labJack = false;
    bool bitsSharp = false;

    // The object registers itself as the application services and takes itself out again on
    // destruction, so it has to live longer than each table that asks it for features.
    USBFeatures() { setAppServices(this); }
    ~USBFeatures() override { setAppServices(nullptr); }
    bool isActiveWireEnabled() const override { return activeWire; }
    bool isLabJackEnabled() const override { return labJack; }
    bool isBitsSharpEnabled() const override { return bitsSharp; }
};

// Fixture for the table tests. Standard output is captured from SetUp to TearDown, and each test
// builds its table itself, because the features and scripted boards it needs must be in place
// before the first scan.
class USBDevicesTable : public testing::Test {
protected:
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override
    {
        // The table goes first, so whatever its destruction prints still lands in the capture, and
        // the features and the fake box still exist while it closes.
        table.reset();
        // GoogleTest allows one stdout capture at a time, so this one must end here or the next
        // SetUp would abort the run.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << printed;
    }

    // The table as the features stand now, loaded.
    USBDevicesDataSource& makeTable()
    {
        // The table takes ownership of the timers, so the raw pointer is taken before the move. It
        // is valid until the table is reset or replaced by another makeTable() call.
        auto owned = std::make_unique<test::ManualDeviceTestTimers>();
        timers = owned.get();
        table = std::make_unique<USBDevicesDataSource>(std::move(owned));
        table->awakeFromNib();
        return *table;
    }
    // Gives the row that shows this product name, or -1 when the device is not listed.
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < table->numberOfRows(); ++row)
            if (table->objectValue("DeviceProduct", row) == Value(name))
                return row;
        return -1;
    }
    // Dereferences the result without a check, so the name must be a listed device. For a device
    // that may be missing, call getPropertiesForDevice() and test the result, as the stored
    // entries test does.
    Dictionary entryOf(const QString& name) const { return *table->getPropertiesForDevice(name); }
    // Starts a test of the device and runs its delayed open.
    void startTest(const QString& name)
    {
        table->selectRow(rowOf(name));
        // This queues the open and does not run it. The open happens inside runPerforms(), whose
        // count of 1 also proves that exactly one call was waiting.
        table->testDevice(true);
        ASSERT_EQ(timers->runPerforms(), 1);
    }
    // The counterpart of startTest(): the close is queued too, so the status and the panel are
    // final once runPerforms() has returned.
    void stopTest()
    {
        table->testDevice(false);
        ASSERT_EQ(timers->runPerforms(), 1);
    }

    // Members are destroyed in reverse order, so the log, the features and the box all outlive the
    // table declared last.
    LogCapture log;
    USBFeatures features;
    test::FakeIOLabBox box;
    // Borrowed from the table, which owns the timers; null until makeTable() has run.
    test::ManualDeviceTestTimers* timers = nullptr;
    std::unique_ptr<USBDevicesDataSource> table;
};

TEST_F(USBDevicesTable, TheUserDefaultsChooseTheDevicesListed)
{
    struct Case {
        bool activeWire, labJack, bitsSharp;
        QStringList listed;
    };
    const Case cases[] = {
        {false, false, false, {"ioLab Button Box"}},
        {true, false, false, {"ActiveWire", "ioLab Button Box"}},
        {false, true, true, {"ioLab Button Box", "U3-LabJack", "Cambridge Research Systems Bits#"}},
        {true, true, true, {"ActiveWire", "ioLab Button Box", "U3-LabJack", "Cambridge Research Systems Bits#"}},
    };
    for (const Case& c : cases) {
        features.activeWire = c.activeWire;
        features.labJack = c.labJack;
        features.bitsSharp = c.bitsSharp;
        // A new table is built for each case because the flags are changed after the previous one
        // was loaded. The new table is complete before the old one is destroyed.
        makeTable();
        QStringList listed;
        for (const DeviceRow& row : table->rows())
            listed << row.entry.stringValue("DeviceProduct");
        // The lists are compared in order: ActiveWire comes before the button box, and the LabJack
        // and Bits# come after it, whichever of them are switched on.
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(table->supportedUSBDevices(), c.listed);
        // Controllers are handed out by name whether or not the device is listed.
        EXPECT_NE(table->getControllerForDevice("U3-LabJack"), nullptr);
        // Bits# has no controller even in the cases that list it, so code that asks for a
        // controller by name must handle null.
        EXPECT_EQ(table->getControllerForDevice("Cambridge Research Systems Bits#"), nullptr);
    }
}

TEST_F(USBDevicesTable, TheScanRecordsEachDevicesStatus)
{
    features.activeWire = features.labJack = features.bitsSharp = true;
    // The LabJack script must exist before makeTable(), since loading already scans. ActiveWire
    // has no script yet and so gets -3.
    test::ScriptedLabJack labJack;
    makeTable();
    EXPECT_EQ(entryOf("ActiveWire").value("DeviceStatus"), Value(-3));  // no library
    EXPECT_STREQ(table->statusMark(rowOf("ActiveWire")), "UndefinedMark");
    EXPECT_EQ(entryOf("U3-LabJack").value("DeviceStatus"), Value(1));
    EXPECT_EQ(entryOf("Cambridge Research Systems Bits#").value("DeviceStatus"), Value(-3));
    // The whole entry is compared, so an extra or missing key fails as well. DeviceIndex counts
    // from 0: ActiveWire holds 0 and the button box 1. The default mask 65535 is 0xFFFF, all
    // sixteen bits on.
    EXPECT_EQ(entryOf("ioLab Button Box"), (Dictionary{{"DeviceIndex", 1},
                                                       {"DeviceProduct", "ioLab Button Box"},
                                                       {"DeviceUse", "Button Box"},
                                                       {"DeviceStatus", 1},
                                                       {"DeviceDefault", false},
                                                       {"DeviceSettings", Dictionary{{"mask", 65535}}}}));
    EXPECT_TRUE(log.contains("Status for device 'ActiveWire': -3"));
    // The log line words the numbers: -3 reads as "no driver" and 1 as "present". The check covers
    // the first two devices of the list.
    EXPECT_TRUE(log.contains("USB dev list: #0 'ActiveWire' (no driver, not used); #1 'ioLab Button Box' (Button Box, "
                             "present, not used); "));
    // The list has to stay on a single log line, so no line may consist of a lone bracket.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.trimmed() == QLatin1String("(") || line.trimmed() == QLatin1String(")")) << qPrintable(line);

    test::ScriptedActiveWire activeWire;
    // A rescan updates the entries of the existing table: ActiveWire goes from -3 to 1 without a
    // reload.
    table->scanDevicesList();
    EXPECT_EQ(entryOf("ActiveWire").value("DeviceStatus"), Value(1));
}

TEST_F(USBDevicesTable, TheButtonBoxIsShownPresentOnlyWhenAttached)
{
    struct Case {
        const char* bus;
        bool attached, listFails;
        long status;
        const char* mark;
    };
    // A failed listing wins over an attached box: the third case has a box, yet reports -3 and not
    // 1.
    const Case cases[] = {
        {"box attached", true, false, 1, "CheckMark"},
        {"no box", false, false, -1, "UndefinedMark"},
        {"HID devices cannot be listed", true, true, -3, "UndefinedMark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        box.setAttached(c.attached);
        box.setListFails(c.listFails);
        makeTable();
        // The number is checked as well as the mark, because -1 and -3 share the same
        // UndefinedMark.
        EXPECT_EQ(entryOf("ioLab Button Box").value("DeviceStatus"), Value(c.status));
        EXPECT_STREQ(table->statusMark(rowOf("ioLab Button Box")), c.mark);
        // Plugged in, the next scan finds it.
        box.setAttached(true);
        box.setListFails(false);
        table->scanDevicesList();
        EXPECT_STREQ(table->statusMark(rowOf("ioLab Button Box")), "CheckMark");
    }
}

TEST_F(USBDevicesTable, StoredEntriesOfDevicesNoLongerOfferedAreDropped)
{
    makeTable();
    // The stored statuses are deliberately out of date: the button box is stored with 2, while the
    // scan finds 1. Its default and its mask of 15 also differ from the fresh entry's false and
    // 65535, so the checks show which side won.
    const Array stored{Dictionary{{"DeviceProduct", "U3-LabJack"}, {"DeviceDefault", true}, {"DeviceStatus", 1}},
                       Dictionary{{"DeviceProduct", "ioLab Button Box"},
                                  {"DeviceDefault", true},
                                  {"DeviceStatus", 2},
                                  {"DeviceSettings", Dictionary{{"mask", 15}}}}};
    // The merge takes the default and the settings from the stored list, keeps the status of the
    // scan, and skips products the table does not offer.
    table->setDevicesList(stored);
    ASSERT_EQ(table->numberOfRows(), 1);
    EXPECT_FALSE(table->getPropertiesForDevice("U3-LabJack"));
    EXPECT_EQ(entryOf("ioLab Button Box").value("DeviceDefault"), Value(true));
    EXPECT_EQ(entryOf("ioLab Button Box").value("DeviceSettings"), Value(Dictionary{{"mask", 15}}));
    EXPECT_EQ(entryOf("ioLab Button Box").value("DeviceStatus"), Value(1));  // the scan's

    // The same stored list is merged again with the LabJack switched on. Its entry now survives,
    // so it was the feature flag that dropped it before.
    features.labJack = true;
    makeTable();
    table->setDevicesList(stored);
    EXPECT_EQ(entryOf("U3-LabJack").value("DeviceDefault"), Value(true));
    // Each USB device's default is its own.
    table->setObjectValue(true, "DeviceDefault", rowOf("U3-LabJack"));
    EXPECT_EQ(entryOf("ioLab Button Box").value("DeviceDefault"), Value(true));
}

TEST_F(USBDevicesTable, TheActiveWireTestEndsInError)
{
    features.activeWire = true;
    test::ScriptedActiveWire activeWire;
    makeTable();
    // Nothing is selected after loading, so there is no device to test yet.
    EXPECT_FALSE(table->panel().testButtonEnabled);
    table->selectRow(rowOf("ActiveWire"));
    EXPECT_TRUE(table->panel().testButtonEnabled);
    table->testDevice(true);
    // The panel changes at once, before the delayed open has run: the button offers to stop,
    // closing is locked and the device's page is shown.
    EXPECT_EQ(table->panel().testButtonTitle, "Stop Test");
    EXPECT_FALSE(table->panel().closeButtonEnabled);
    EXPECT_EQ(table->panel().shownPage, "ActiveWire");
    ASSERT_EQ(timers->runPerforms(), 1);

    // The failed open sets -2 and puts the panel back by itself. No testDevice(false) is needed to
    // unlock the close button.
    EXPECT_EQ(entryOf("ActiveWire").value("DeviceStatus"), Value(-2));
    EXPECT_STREQ(table->statusMark(rowOf("ActiveWire")), "ErrorMark");
    EXPECT_EQ(table->panel().testButtonTitle, "Start Test");
    EXPECT_FALSE(table->panel().testButtonOn);
    EXPECT_TRUE(table->panel().closeButtonEnabled);
    EXPECT_EQ(table->panel().shownPage, "");
    EXPECT_TRUE(log.contains("usbDevice openDevice failed..."));
    EXPECT_TRUE(timers->running.empty());
}

TEST_F(USBDevicesTable, TheButtonBoxTestShowsItsKeysAndEndsTested)
{
    makeTable();
    startTest("ioLab Button Box");
    EXPECT_TRUE(log.contains("usbDevice openDevice successed!!!"));
    // A successful open starts one repeating timer, which polls the box every 0.1 seconds.
    EXPECT_EQ(timers->intervals(), std::vector<double>{0.1});
    // The cast is valid because this product name is served by an ioLabBoxController.
    auto* controller = static_cast<ioLabBoxController*>(table->getControllerForDevice("ioLab Button Box"));
    EXPECT_TRUE(controller->doGUIUpdate());

    box.pressKey(1, 100);
    // The key must have arrived before the timer fires, or the poll could find nothing. Keys count
    // from 0, so key 1 lights the second cell.
    box.waitUntilDelivered();
    timers->fireTimers();
    EXPECT_EQ(controller->panelState().keys1to4Status, (IOLabBoxPanelState::Matrix{false, true, false, false}));

    stopTest();
    // One delay of a second belongs to the open and one to the close.
    EXPECT_EQ(timers->delays, (std::vector<double>{1.0, 1.0}));
    EXPECT_TRUE(timers->running.empty());
    EXPECT_TRUE(log.contains("usbDevice closeDevice successed!!!"));
    EXPECT_EQ(entryOf("ioLab Button Box").value("DeviceStatus"), Value(2));
    // Row 0 is the button box, the single device listed here. Status 2 has a mark of its own,
    // different from the CheckMark of a device that was merely found.
    EXPECT_STREQ(table->statusMark(0), "TmpCheckMark");
    EXPECT_TRUE(table->panel().closeButtonEnabled);
    EXPECT_EQ(box.openDevices(), 0);
}

TEST_F(USBDevicesTable, TheLabJackTestTogglesItsPinsEverySecond)
{
    features.labJack = true;
    test::ScriptedLabJack labJack;
    makeTable();
    startTest("U3-LabJack");
    EXPECT_EQ(timers->intervals(), std::vector<double>{1.0});
    timers->fireTimers();
    // The first tick sets all sixteen levels to 1, and the second brings them back to the empty
    // BoardLevels.
    EXPECT_EQ(labJack.levels, (test::BoardLevels{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    timers->fireTimers();
    EXPECT_EQ(labJack.levels, test::BoardLevels{});
    stopTest();
    EXPECT_EQ(entryOf("U3-LabJack").value("DeviceStatus"), Value(2));
}

TEST_F(USBDevicesTable, ADevicePageUpdatesTheSettingsOfItsEntry)
{
    features.bitsSharp = true;
    makeTable();
    table->selectRow(rowOf("ioLab Button Box"));
    table->updateSettings(DeviceSettingsControl{ioLabBoxController::keys1to4MaskName, {true, false, true, false}});
    // The first and third cells are on, which gives 1 + 4 = 0x05. The 0xFF limits the check to the
    // low byte, so the bits above the eight keys do not matter here.
    EXPECT_EQ(entryOf("ioLab Button Box").dictionaryValue("DeviceSettings").intValue("mask") & 0xFF, 0x05);
    EXPECT_TRUE(log.contains("Updated Device Settings: {"));

    log.clear();
    table->selectRow(rowOf("Cambridge Research Systems Bits#"));
    // Bits# has no controller to apply the matrix, so the update ends in a warning.
    table->updateSettings(DeviceSettingsControl{ioLabBoxController::keys1to4MaskName, {true, true, true, true}});
    EXPECT_TRUE(log.contains("Warning: cannot update device settings!"));

    // The video processor has no controller: its test cannot open it.
    table->testDevice(true);
    ASSERT_EQ(timers->runPerforms(), 1);
    EXPECT_TRUE(log.contains("Failed to get the USB device controller during device opening!!!"));
    // A missing controller leaves status 0, unlike the -2 left by an open that was tried and
    // failed.
    EXPECT_EQ(entryOf("Cambridge Research Systems Bits#").value("DeviceStatus"), Value(0));
}

}  // namespace
}  // namespace tp
