#pragma once
// The serial devices table of the preferences: the machine's serial ports with their line
// settings, device type ("Remote PC" or "Cedrus") and use, their live test (a text written to a
// plain line, the keys of a response pad lit as they are pressed), and the serial controllers a
// run opens.
//
// The table has one shared serial controller, set up for whichever device is asked for, and each
// entry gets a controller of its own. The shared controller is never moved to another port while
// it holds one open: a second device asked for then gets its own controller, so two devices'
// triggers never go to one port. A missing device never gets it either: its stored port index may
// be another device's port now.

#include "devices/serialdevice/SerialController.h"
#include "devices/tables/DeviceTable.h"

#include <array>

namespace tp {

// The controls of the serial pane, as the table keeps them.
struct SerialPanelState : DeviceTestButtons {
    // The line settings, type and use shown by the pop-ups and the check box.
    QString speed;
    QString dataBits;
    QString stopBits;
    QString parity;
    QString handshaking;
    QString deviceType;
    QString deviceUse;
    bool localEcho = false;
    // The six line settings and the type and use pop-ups.
    bool settingsEnabled = false;
    bool sendButtonEnabled = false;
    // The identifier of the page shown: "Remote PC" (the first page) or "Cedrus".
    QString shownPage = QStringLiteral("Remote PC");
    // The command editor placed in the "Remote PC" page.
    bool remotePCPropertiesPlaced = false;

    // The "Cedrus" page: the pad's name and picture, and its eight key cells.
    struct KeyCell {
        QString title;
        bool enabled = false;
        bool lit = false;
    };
    QString cedrusLabel;
    QString cedrusImage;
    bool keyMatrixVisible = false;
    std::array<KeyCell, 8> keyCells{};
};

// The controls whose change writes into the selected entry.
enum class SerialSettingControl { Speed, DataBits, StopBits, Parity, Handshaking, DeviceType, DeviceUse, LocalEcho };

class SerialDevicesDataSource final : public DeviceTable {
public:
    explicit SerialDevicesDataSource(std::unique_ptr<DeviceTestTimers> timers = nullptr);

    // For the entries of the device: makes sure each holds a controller of its own (when its
    // settings allow one), then sets the shared controller up for it. The shared controller, or,
    // when it cannot be set up (or holds another port open, or the device is missing), the last
    // such entry's own controller; null when no entry has one.
    IODeviceController* getControllerForDevice(const QString& deviceName) override;
    // A stored entry whose port was found gives the found port its settings (or their defaults)
    // and default flag; one whose port is absent is listed as missing.
    void updateDevicesList(const Array& stored) override;
    // Missing ports and ports without a driver cannot be selected (and are drawn disabled).
    bool shouldSelectRow(int row) const override;
    void tableViewAction() override;

    // Writes a control's title (the check box: its state) into the selected entry.
    void updateSerialSettings(SerialSettingControl control, const Value& value);
    // Shows the page of the type pop-up's title.
    void updateSerialType();
    void enableSerialSettings(bool enable);

    // The test button: on, the device is opened a second later; off, closed a second later.
    void testSerialDevice(bool buttonOn);
    void performDeviceTestOpen(const Dictionary& entry) override;
    // Every 0.1 s while a pad is tested: a lit key is turned off once the keys are released, else
    // the key pressed is lit.
    void performDeviceTestInput();
    void performDeviceTestClose(const Dictionary& entry) override;

    const SerialPanelState& panel() const { return state; }
    SerialController& sharedController() { return *serialDevice; }

    // The settings of a new entry: "19200", "8", "1", "None", "None", NO, "Remote PC",
    // "Trigger Out".
    static Value defaultSetting(DeviceKey setting);

protected:
    std::vector<DeviceRow> getScannedDevicesList() override;
    QString devicesListLine() const override { return QStringLiteral("SerialDevicesList = %1"); }
    // Ports of no type yet are plain lines: they share the "Remote PC" default.
    std::optional<QString> defaultGroup(const Dictionary& entry) const override;
    // The page of the device's type, its settings locked while the test runs.
    void prepareDeviceTest() override;

private:
    // Whether the shared controller must not be set up for the entry: it holds another port open,
    // or the entry's device is missing.
    bool keepsSharedControllerFrom(const Dictionary& entry) const;
    void showSettingsOf(const Dictionary* entry);
    void showPad();
    void endFailedTest(const Dictionary& entry, long result);

    std::shared_ptr<SerialController> serialDevice;
    SerialPanelState state;
    int cedrusDeviceTimer = -1;
};

}  // namespace tp
