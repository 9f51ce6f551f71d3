// The palette's trigger devices as the workstation lists them: the device tables with the recording
// station's link and two serial trigger lines on ports this machine does not have, the controllers
// with the views the editors' start-up gives them. A stored trigger reaches its controller and comes
// back from it; a line whose controller cannot be made and a device the tables do not list keep
// their stored settings.
#include "app/devices/DeviceLists_p.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "devices/tables/DeviceTables.h"
#include "editors/startup/EditorsStartUp.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "model/files/Log.h"
#include "model/services/IODeviceController.h"
#include "presentation/input/InputDeviceTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

class StimulusTriggerTablesTest : public ::testing::Test {
protected:
    // The lists take the address of the tables, so tables is declared before lists. The control
    // comes last and is destroyed first, while the objects its callbacks use still exist.
    StimulusTriggerTablesTest()
        : tables(std::make_unique<NetworkDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
                 std::make_unique<USBDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
                 std::make_unique<SerialDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>())),
          lists(inputs, &tables)
    {
        // Runs before any controller is requested, because the tests compare the palette's trigger
        // view with the one the controller holds.
        startUpEditors();
        tables.serial().setDevicesList(Array{serialEntry("Trigger (Lab)", "/dev/tp-test-trigger", true),
                                             serialEntry("Spare (Lab)", "/dev/tp-test-spare", false)});
        StimulusControl::Services services;
        // The callbacks ask the lists at each call, so the control works from the current devices
        // and not from a copy taken at construction.
        services.ioDevices = [this] { return lists.getAllEnabledIODdevices(); };
        services.controllerFor = [this](const QString& name) { return lists.getControllerForDevice(name); };
        services.logWarning = [this](const QString& line) { warnings << line; };
        control = std::make_unique<StimulusControl>(std::move(services), views);
    }

    // The two lines differ in product, port and default mark alone; index and use are the same, so
    // the product name is what tells them apart.
    static Dictionary serialEntry(const char* product, const char* port, bool checked)
    {
        return Dictionary{{"DeviceProduct", product}, {"DevicePort", port}, {"DeviceIndex", 3},
                          {"DeviceUse", "Trigger Out"}, {"DeviceDefault", checked}};
    }
    // Builds a stored trigger with one string "write" command, whose value a test can look for
    // afterwards to see whether the settings survived.
    static Dictionary triggerOn(const QString& device, const QString& data)
    {
        return Dictionary{
            {"TriggerDevice", device},
            {"TriggerProperties",
             Dictionary{{"Commands", Array{Dictionary{{"Command", "write"}, {"Type", "string"}, {"Value", data}}}},
                        {"ConcatenateData", false},
                        {"Endianness", "Little"}}}};
    }
    static QString firstCommandValue(const Dictionary& event)
    {
        const Array commands = event.dictionaryValue("TriggerProperties").arrayValue("Commands");
        // An event that lost its commands gives an empty string, so the comparison fails cleanly
        // instead of reading element 0 of an empty array.
        return commands.isEmpty() ? QString() : commands.at(0).toDictionary().stringValue("Value");
    }

    test::TemporaryHome home;
    LogCapture log;
    InputDeviceTable inputs;
    DeviceTables tables;
    DeviceLists lists;
    StimulusControlViewSet views;
    QStringList warnings;
    std::unique_ptr<StimulusControl> control;
};

}  // namespace

TEST_F(StimulusTriggerTablesTest, AStoredRecordingStationTriggerShowsItsControllersViewAndComesBackFromIt)
{
    IODeviceController* station = lists.getControllerForDevice("NetStation");
    ASSERT_TRUE(station);
    control->setStimuliControl(Dictionary{{"TriggerDevice", "NetStation"},
                                          {"TriggerProperties", Dictionary{{"Code", "B1"}, {"Label", "tone"}}}});
    EXPECT_EQ(control->tabIdentifiers(), QStringList{"Trigger"});
    ASSERT_TRUE(control->triggerView());
    // Compares pointers: the palette must show the controller's own view, since settings entered
    // in another instance would not reach that controller.
    EXPECT_EQ(control->triggerView(), station->getPropertiesView());
    EXPECT_FALSE(warnings.join('\n').contains("not defined")) << warnings.join('\n').toStdString();

    // The event starts empty, so the device, code and label found in it can only have been written
    // by the control.
    Dictionary event;
    control->getStimuliControlProperties(event);
    EXPECT_EQ(event.stringValue("TriggerDevice"), "NetStation");
    EXPECT_EQ(event.dictionaryValue("TriggerProperties").stringValue("Code"), "B1");
    EXPECT_EQ(event.dictionaryValue("TriggerProperties").stringValue("Label"), "tone");
}

TEST_F(StimulusTriggerTablesTest, ALineWithoutControllerAndAnUnlistedDeviceKeepTheirStoredSettings)
{
    struct Case {
        const char* device;
        const char* warning;
    };
    // The first device is listed but yields no controller; the second is not listed at all. Each
    // has its own warning text, and the second names the device.
    const Case cases[] = {{"Trigger (Lab)", "Warning: trigger device not defined or missing!"},
                          {"EEG Amp", "Warning: trigger device 'EEG Amp' not defined !"}};
    for (const Case& c : cases) {
        // Without this, a warning from the first case would still be in the list during the
        // second.
        warnings.clear();
        const Dictionary stored = triggerOn(c.device, "S3");
        control->setStimuliControl(stored);
        EXPECT_TRUE(warnings.contains(c.warning)) << warnings.join('\n').toStdString();
        EXPECT_TRUE(control->tabIdentifiers().isEmpty()) << c.device;
        // The copy already holds the trigger, as a node does when its sheet is confirmed, so the
        // control must leave those keys alone. Being deep, it also keeps the added Termination out
        // of the dictionary given to the control.
        Dictionary kept = stored.deepMutableCopy();
        kept.setValue("Termination", "Duration");
        control->getStimuliControlProperties(kept);
        EXPECT_EQ(kept.stringValue("TriggerDevice"), c.device);
        EXPECT_EQ(firstCommandValue(kept), "S3") << c.device;
        // The stored event had no Termination, so that group is off in the palette and reading
        // back removes the key, even though the trigger beside it is preserved.
        EXPECT_FALSE(kept.contains("Termination")) << "the palette's other groups are still read back";
    }
}
