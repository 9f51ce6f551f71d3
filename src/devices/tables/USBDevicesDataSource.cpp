/*
 * Keeps the USB devices table and runs its live tests. A constant table of names decides which
 * devices are offered, how each is tested and how often. The scan makes one row per offered name,
 * and stored entries are merged into those rows by product name. The three controllers are made
 * once with the table and shared with its rows, so opening, polling and closing a device all reach
 * the same object. A test opens the device, starts a timer if the device has a live test, and goes
 * through one common end, whether the open failed or the device was closed.
 */
#include "devices/tables/USBDevicesDataSource.h"

#include "devices/boards/ActiveWireController.h"
#include "devices/boards/LabJackController.h"
#include "devices/buttonbox/ioLabBoxController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"

namespace tp {

namespace {

constexpr long kUSBNoDriver = -3;
// Open and close both report success with this value. Any other result of an open, 0 included,
// counts as a failure.
constexpr long kUSBDeviceDone = 2;

// The supported devices in their order, each with the user default that offers it (none: always)
// and the way a test drives it once it is open.
enum class LiveTest { None, Input, Output };

struct SupportedDevice {
    const char* name;
    bool (AppServices::*offered)() const;
    LiveTest test;
    double interval;
};

const std::array<SupportedDevice, 4> kSupportedDevices{{
    {"ActiveWire", &AppServices::isActiveWireEnabled, LiveTest::None, 0.0},
    {"ioLab Button Box", nullptr, LiveTest::Input, 0.1},
    {"U3-LabJack", &AppServices::isLabJackEnabled, LiveTest::Output, 1.0},
    {"Cambridge Research Systems Bits#", &AppServices::isBitsSharpEnabled, LiveTest::Input, 0.1},
}};

// Matches the whole name, case included, and gives null for an unknown or empty one. The pointer
// leads into the constant table, so it stays valid for the life of the program.
const SupportedDevice* supportedDevice(const QString& name)
{
    for (const SupportedDevice& device : kSupportedDevices)
        if (name == QLatin1String(device.name))
            return &device;
    return nullptr;
}

const char* const kButtonBox = "ioLab Button Box";

}  // namespace

USBDevicesDataSource::USBDevicesDataSource(std::unique_ptr<DeviceTestTimers> timers)
    : DeviceTable(std::move(timers)),
      activewireDevice(std::make_shared<ActiveWireController>()),
      iolabDevice(std::make_shared<ioLabBoxController>()),
      u3labjackDevice(std::make_shared<LabJackController>())
{
    for (const SupportedDevice& device : kSupportedDevices)
        if (!device.offered || (appServices().*device.offered)())
            SupportedUSBDevices << QLatin1String(device.name);
}

USBDevicesDataSource::~USBDevicesDataSource() = default;

// Both pointers lead to the same object: the shared one keeps it alive, the plain board pointer is
// only borrowed. Bits# has no branch here and gets two nulls, so callers check before use.
USBDevicesDataSource::DeviceControllers USBDevicesDataSource::controllersNamed(const QString& deviceName) const
{
    if (deviceName == QLatin1String("ActiveWire"))
        return {activewireDevice, activewireDevice.get()};
    if (deviceName == QLatin1String(kButtonBox))
        return {iolabDevice, iolabDevice.get()};
    if (deviceName == QLatin1String("U3-LabJack"))
        return {u3labjackDevice, u3labjackDevice.get()};
    return {};
}

IODeviceController* USBDevicesDataSource::getControllerForDevice(const QString& deviceName)
{
    return controllersNamed(deviceName).controller.get();
}

std::vector<DeviceRow> USBDevicesDataSource::getScannedDevicesList()
{
    std::vector<DeviceRow> rows;
    for (const QString& name : SupportedUSBDevices) {
        const DeviceControllers controllers = controllersNamed(name);
        // The index counts the rows made so far: with ActiveWire switched off, the button box gets
        // 0 instead of 1.
        DeviceRow row{Dictionary{{deviceKey(DeviceKey::DeviceIndex), int(rows.size())},
                                 {deviceKey(DeviceKey::DeviceProduct), name},
                                 {deviceKey(DeviceKey::DeviceDefault), false}},
                      controllers.controller};
        if (name == QLatin1String(kButtonBox))
            row.entry.setValue(deviceKey(DeviceKey::DeviceUse), QStringLiteral("Button Box"));
        // A row without a controller, such as that of Bits#, keeps this -3, as there is nothing to
        // ask for a status.
        long status = kUSBNoDriver;
        if (row.controller) {
            // The reset comes first, so the status read next describes the device after it.
            row.controller->resetDevice();
            status = row.controller->getDeviceStatus();
        }
        row.entry.setValue(deviceKey(DeviceKey::DeviceStatus), status);
        if (controllers.board)
            if (const std::optional<Dictionary> settings = controllers.board->defaultSettings())
                row.entry.setValue(deviceKey(DeviceKey::DeviceSettings), *settings);
        appLog(QStringLiteral("Status for device '%1': %2").arg(name).arg(status));
        rows.push_back(row);
    }
    appLog(QStringLiteral("USB dev list: %1").arg(describeDeviceList(storedDeviceList(rows))));
    return rows;
}

void USBDevicesDataSource::updateDevicesList(const Array& stored)
{
    mergeStoredEntries(
        stored, DeviceKey::DeviceProduct,
        [](Dictionary& found, const Dictionary& storedEntry) {
            found.setValue(deviceKey(DeviceKey::DeviceDefault),
                           storedEntry.boolValue(deviceKey(DeviceKey::DeviceDefault)));
            // An entry stored without settings leaves the defaults from the scan in place. The
            // deep copy keeps later edits of the row out of the stored array.
            if (storedEntry.contains(deviceKey(DeviceKey::DeviceSettings)))
                found.setValue(deviceKey(DeviceKey::DeviceSettings),
                               storedEntry.value(deviceKey(DeviceKey::DeviceSettings)).deepMutableCopy());
        },
        [this](const Dictionary& storedEntry) {
            return SupportedUSBDevices.contains(storedEntry.stringValue(deviceKey(DeviceKey::DeviceProduct)));
        });
}

void USBDevicesDataSource::tableViewAction()
{
    state.testButtonEnabled = selectedDevice() != nullptr;
}

void USBDevicesDataSource::updateUSBType()
{
    // With no row selected the name is empty and matches no device, so the page shown stays as it
    // was.
    const DeviceRow* row = selectedDevice();
    const QString name = row ? row->entry.stringValue(deviceKey(DeviceKey::DeviceProduct)) : QString();
    if (supportedDevice(name))
        state.shownPage = name;
    else
        appLog(QStringLiteral("tab '%1' not found").arg(name));
}

void USBDevicesDataSource::updateSettings(const DeviceSettingsControl& control)
{
    DeviceRow* row = selectedDevice();
    if (!row)
        return;
    PinBoardController* board = controllersNamed(row->entry.stringValue(deviceKey(DeviceKey::DeviceProduct))).board;
    const Value settings = row->entry.value(deviceKey(DeviceKey::DeviceSettings));
    // Both a board and a settings dictionary are needed; otherwise nothing is changed and only the
    // warning is logged.
    if (board && settings.isDictionary())
        board->updateSettings(settings.toDictionary(), control);
    else
        appLog(QStringLiteral("Warning: cannot update device settings!"));
    appLog(QStringLiteral("Updated Device Settings: %1").arg(describe(settings)));
}

void USBDevicesDataSource::testDevice(bool buttonOn)
{
    toggleDeviceTest(buttonOn, state);
}

void USBDevicesDataSource::performDeviceTestOpen(const Dictionary& entry)
{
    appLog(QStringLiteral("testUSBDevice = %1").arg(describe(entry)));
    const QString name = entry.stringValue(deviceKey(DeviceKey::DeviceProduct));
    const DeviceRow* row = rowOfEntry(entry);
    IODeviceController* controller = row ? row->controller.get() : nullptr;
    // Stays 0 when there is no controller; that is not 2, so the failure branch below ends the
    // test.
    long result = 0;
    if (!controller)
        appLog(QStringLiteral("Failed to get the USB device controller during device opening!!!"));
    else if (controller == iolabDevice.get())
        result = iolabDevice->openDevice(entry, true);
    else
        result = controller->openDevice(entry);

    if (result != kUSBDeviceDone) {
        appLog(QStringLiteral("usbDevice openDevice failed..."));
        state.testButtonTitle = QStringLiteral("Start Test");
        state.testButtonOn = false;
        endTest(entry, result);
        return;
    }
    appLog(QStringLiteral("usbDevice openDevice successed!!!"));
    const SupportedDevice* device = supportedDevice(name);
    // A device with no live test, such as ActiveWire, stays open without a timer until
    // performDeviceTestClose.
    if (!device || device->test == LiveTest::None) {
        appLog(QStringLiteral("No Test Implemented yet for device named '%1'").arg(name));
        return;
    }
    // The entry and the kind of test are captured by value, because the timer fires after this
    // call has returned. Each tick looks the controller up again from the entry.
    testingDeviceTimer = timers->scheduledTimer(device->interval, [this, entry, test = device->test] {
        if (test == LiveTest::Input)
            performDeviceTestInput(entry);
        else
            performDeviceTestOutput(entry);
        panelChanged();
    });
}

void USBDevicesDataSource::performDeviceTestInput(const Dictionary& entry)
{
    if (const DeviceRow* row = rowOfEntry(entry); row && row->controller)
        row->controller->testDeviceInput(2);
}

void USBDevicesDataSource::performDeviceTestOutput(const Dictionary& entry)
{
    if (PinBoardController* board = controllersNamed(entry.stringValue(deviceKey(DeviceKey::DeviceProduct))).board)
        board->testDeviceOutput();
}

void USBDevicesDataSource::performDeviceTestClose(const Dictionary& entry)
{
    // The timer stops before the device is closed, so no tick reaches a closed device. The
    // identifier is still -1 if no timer was started, as for ActiveWire.
    timers->invalidate(testingDeviceTimer);
    testingDeviceTimer = -1;
    const DeviceRow* row = rowOfEntry(entry);
    long result = 0;
    if (!row || !row->controller) {
        appLog(QStringLiteral("Failed to get the USB device controller during device closing!!!"));
    } else {
        result = row->controller->closeDevice(entry);
        appLog(result == kUSBDeviceDone ? QStringLiteral("usbDevice closeDevice successed!!!")
                               : QStringLiteral("usbDevice closeDevice failed"));
    }
    endTest(entry, result);
}

// The result is passed on as the device's status: a successful close gives 2, a missing controller
// 0.
void USBDevicesDataSource::endTest(const Dictionary& entry, long result)
{
    state.shownPage.clear();
    setDeviceStatus(entry, result);
    state.closeButtonEnabled = true;
}

}  // namespace tp
