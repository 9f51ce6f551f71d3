#pragma once
// The network devices table of the preferences. Its rows come from the built-in list of supported
// network devices, whose one row is the EEG recording station "NetStation" with a default address
// and port; the user edits the address and port in the table, connects and disconnects the
// station, and sends the event of the station's editor as a test. Nothing is contacted until the
// user connects or a run opens the station.

#include "devices/tables/DeviceTable.h"

namespace tp {

class NetStationController;

// The station's address until the user enters the recording station's own in the table.
inline constexpr const char* kDefaultNetStationAddress = "10.0.0.42";

// The controls of the network pane, as the table keeps them.
struct NetworkPanelState {
    bool connectButtonEnabled = false;
    bool connectButtonOn = false;
    QString connectButtonTitle = QStringLiteral("Start Connection");
    bool sendButtonEnabled = false;
    // The properties box shows the selected device's event editor.
    bool showsPropertiesView = false;
};

class NetworkDevicesDataSource final : public DeviceTable {
public:
    // Which control sent testDevice; None is the application closing its devices sheet.
    enum class Sender { SendButton, ConnectButton, None, Other };

    explicit NetworkDevicesDataSource(std::unique_ptr<DeviceTestTimers> timers = nullptr);
    ~NetworkDevicesDataSource() override;

    // The station's controller for "NetStation"; null for any other name.
    IODeviceController* getControllerForDevice(const QString& deviceName) override;
    // A stored entry of a listed device marks it present and gives it its address, port and
    // default flag; any other stored entry is kept as missing.
    void updateDevicesList(const Array& stored) override;
    // Looks the selected entry up; changes nothing.
    void updateSettings();
    void tableViewAction() override;

    // The send button sends the editor's event stamped now; the connect button connects or
    // disconnects; no sender disconnects. The entry's "DeviceStatus" takes the result.
    long testDevice(Sender sender);
    // The pane goes: a connected station is disconnected (its recording ended), whichever row is
    // selected.
    void endDeviceTest() override;

    const NetworkPanelState& panel() const { return state; }
    NetStationController& netStation() { return *netstationDevice; }

protected:
    std::vector<DeviceRow> getScannedDevicesList() override;
    QString devicesListLine() const override { return QStringLiteral("NetworkDevicesList = %1"); }

private:
    long connectOrDisconnect(const Dictionary& entry, bool connect);

    std::shared_ptr<NetStationController> netstationDevice;
    NetworkPanelState state;
};

}  // namespace tp
