#pragma once
// The USB devices table of the preferences. Its rows come from the fixed list of supported devices
// ("ActiveWire", "ioLab Button Box", "U3-LabJack", "Cambridge Research Systems Bits#"), less those
// whose user default is off; the scan resets each device's controller and records its status.
// Each device's default flag is its own: USB entries have no device type.

#include "devices/tables/DeviceTable.h"

namespace tp {

class ActiveWireController;
class ioLabBoxController;
class LabJackController;
class PinBoardController;
struct DeviceSettingsControl;

// The controls of the USB pane, as the table keeps them.
struct USBPanelState : DeviceTestButtons {
    // The identifier of the device page shown; empty: the first page.
    QString shownPage;
};

class USBDevicesDataSource final : public DeviceTable {
public:
    explicit USBDevicesDataSource(std::unique_ptr<DeviceTestTimers> timers = nullptr);
    ~USBDevicesDataSource() override;

    // The supported devices offered on this computer, in order.
    const QStringList& supportedUSBDevices() const { return SupportedUSBDevices; }

    // The controller of "ActiveWire", "ioLab Button Box" or "U3-LabJack"; null for any other name.
    IODeviceController* getControllerForDevice(const QString& deviceName) override;
    // A stored entry of a listed device gives it its default flag and settings; one of a device
    // still supported but not listed is kept as missing; the others are dropped.
    void updateDevicesList(const Array& stored) override;
    void tableViewAction() override;

    // Shows the page of the selected device.
    void updateUSBType();
    // A control of a device page changed: the device's controller updates the entry's settings.
    void updateSettings(const DeviceSettingsControl& control);

    // The test button: on, the device is opened a second later; off, closed a second later.
    void testDevice(bool buttonOn);
    void performDeviceTestOpen(const Dictionary& entry) override;
    // The timers of a running test: the button box's poll (0.1 s), the LabJack's outputs (1 s).
    void performDeviceTestInput(const Dictionary& entry);
    void performDeviceTestOutput(const Dictionary& entry);
    void performDeviceTestClose(const Dictionary& entry) override;

    const USBPanelState& panel() const { return state; }
    // The button box's controller, whose page the pane shows.
    ioLabBoxController& buttonBox() { return *iolabDevice; }

protected:
    std::vector<DeviceRow> getScannedDevicesList() override;
    QString devicesListLine() const override { return QStringLiteral("USBDevicesList = %1"); }
    std::optional<QString> defaultGroup(const Dictionary&) const override { return std::nullopt; }
    void prepareDeviceTest() override { updateUSBType(); }

private:
    // A device's controller under both of its contracts; empty for a device without one.
    struct DeviceControllers {
        std::shared_ptr<IODeviceController> controller;
        PinBoardController* board = nullptr;
    };
    DeviceControllers controllersNamed(const QString& deviceName) const;
    void endTest(const Dictionary& entry, long result);

    QStringList SupportedUSBDevices;
    std::shared_ptr<ActiveWireController> activewireDevice;
    std::shared_ptr<ioLabBoxController> iolabDevice;
    std::shared_ptr<LabJackController> u3labjackDevice;
    USBPanelState state;
    int testingDeviceTimer = -1;
};

}  // namespace tp
