/*
 * Builds the network table from a compiled-in device list and drives the station's connection from
 * the pane's buttons. The rows share one NetStationController with the table. Connecting,
 * disconnecting and sending go through testDevice, which updates the panel state and then records
 * the result as the entry's status. There are no delayed steps here: endDeviceTest replaces the
 * base version and simply disconnects a connected station.
 */
#include "devices/tables/NetworkDevicesDataSource.h"

#include "devices/network/NetStationController.h"
#include "devices/network/NetStationLink_p.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"

#include <array>

namespace tp {

namespace {

constexpr long kNetworkDevicePresent = 1;
// The result that connectOrDisconnect takes as success, for connecting and disconnecting alike.
constexpr long kNetworkDeviceDone = 2;
constexpr long kNetworkNoDriver = -3;

// A built-in network device: its name (at most 31 characters), the station's address (at most
// 15) and port (at most 5).
struct SupportedNetworkDevice {
    const char* name;
    const char* address;
    const char* port;
};

constexpr std::array<SupportedNetworkDevice, 1> SupportedNetworkDevices{{
    {"NetStation", kDefaultNetStationAddress, kNetStationDefaultPort},
}};

// Counts characters without the terminating null; "NetStation" has 10 and fits in 31. It is
// constexpr so that the check can run during compilation.
constexpr bool fitsIn(const char* text, std::size_t characters)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length <= characters;
}

constexpr bool recordsFit()
{
    for (const SupportedNetworkDevice& device : SupportedNetworkDevices)
        if (!fitsIn(device.name, 31) || !fitsIn(device.address, 15) || !fitsIn(device.port, 5))
            return false;
    return true;
}
// An entry that is too long stops the build, so the limits need no check at run time.
static_assert(recordsFit(), "the fields of a built-in network device fit their records");

// The devices that show an editor: not missing, not failed, not without a driver.
bool showsEditor(long deviceStatus)
{
    return deviceStatus != -1 && deviceStatus != -2 && deviceStatus != kNetworkNoDriver;
}

}  // namespace

// The controller is created once and held by shared_ptr, so rows rebuilt by a scan refer to the
// same station and an open connection survives the scan.
NetworkDevicesDataSource::NetworkDevicesDataSource(std::unique_ptr<DeviceTestTimers> timers)
    : DeviceTable(std::move(timers)), netstationDevice(std::make_shared<NetStationController>())
{
}

NetworkDevicesDataSource::~NetworkDevicesDataSource() = default;

IODeviceController* NetworkDevicesDataSource::getControllerForDevice(const QString& deviceName)
{
    return deviceName == QLatin1String("NetStation") ? netstationDevice.get() : nullptr;
}

std::vector<DeviceRow> NetworkDevicesDataSource::getScannedDevicesList()
{
    std::vector<DeviceRow> rows;
    for (const SupportedNetworkDevice& device : SupportedNetworkDevices) {
        const QString name = QString::fromLatin1(device.name);
        IODeviceController* controller = getControllerForDevice(name);
        // The index is the row count before the push, so the first row gets 0. A device without a
        // controller is given the no-driver status. The lookup returns a plain pointer, so the row
        // takes its share of ownership from netstationDevice itself.
        rows.push_back(DeviceRow{
            Dictionary{{deviceKey(DeviceKey::DeviceIndex), int(rows.size())},
                       {deviceKey(DeviceKey::DeviceProduct), name},
                       {deviceKey(DeviceKey::DeviceIP), QString::fromLatin1(device.address)},
                       {deviceKey(DeviceKey::DevicePort), QString::fromLatin1(device.port)},
                       {deviceKey(DeviceKey::DeviceStatus),
                        controller ? controller->getDeviceStatus() : kNetworkNoDriver},
                       {deviceKey(DeviceKey::DeviceDefault), false}},
            controller == netstationDevice.get() ? netstationDevice : nullptr});
    }
    return rows;
}

void NetworkDevicesDataSource::updateDevicesList(const Array& stored)
{
    // Entries are matched by product name, because the address and port are what the user edits.
    // The scan puts the built-in values in the row, and the merge puts the stored ones back over
    // them. The status becomes 1 whatever the controller reported during the scan.
    mergeStoredEntries(stored, DeviceKey::DeviceProduct, [](Dictionary& found, const Dictionary& storedEntry) {
        found.setValue(deviceKey(DeviceKey::DeviceStatus), kNetworkDevicePresent);
        for (DeviceKey copied : {DeviceKey::DeviceIP, DeviceKey::DevicePort, DeviceKey::DeviceDefault})
            found.setValue(deviceKey(copied), storedEntry.value(deviceKey(copied)));
    });
}

void NetworkDevicesDataSource::updateSettings()
{
    (void)selectedDevice();
}

void NetworkDevicesDataSource::tableViewAction()
{
    const DeviceRow* row = selectedDevice();
    state.connectButtonEnabled = row != nullptr;
    // Missing entries are added without a controller, so they show no editor, although the connect
    // button is enabled for them as for other selected rows.
    state.showsPropertiesView = row && row->controller
                             && showsEditor(row->entry.intValue(deviceKey(DeviceKey::DeviceStatus)));
}

// Uses the address and port of the given entry. A successful connect (result 2) turns the button
// on, enables sending and changes the title to "Stop Connection". After a failed connect the
// button is off, sending is disabled and the title stays as it was.
long NetworkDevicesDataSource::connectOrDisconnect(const Dictionary& entry, bool connect)
{
    const long result = netstationDevice->startstopConnection(
        connect, entry.stringValue(deviceKey(DeviceKey::DeviceIP)), entry.value(deviceKey(DeviceKey::DevicePort)));
    const bool connected = result == kNetworkDeviceDone && connect;
    state.connectButtonOn = connected;
    state.sendButtonEnabled = connected;
    if (result == kNetworkDeviceDone)
        state.connectButtonTitle = connect ? QStringLiteral("Stop Connection") : QStringLiteral("Start Connection");
    return result;
}

// Returns 0 and records nothing without a selected row. Sender::Other contacts no device, but its
// result of 0 is still stored as the status.
long NetworkDevicesDataSource::testDevice(Sender sender)
{
    DeviceRow* row = selectedDevice();
    if (!row)
        return 0;
    long result = 0;
    if (sender == Sender::SendButton) {
        Dictionary event = netstationDevice->getEventProperties();
        // Stamped just before sending, so the event carries the time of this click and not a time
        // kept with the editor's properties.
        event.setValue(deviceKey(DeviceKey::Time), GetSecsSinceStartTime());
        result = netstationDevice->sendEventData(event);
        // A failed send has closed the connection: the pane shows the station as disconnected.
        if (!netstationDevice->isConnected()) {
            state.connectButtonOn = false;
            state.sendButtonEnabled = false;
            state.connectButtonTitle = QStringLiteral("Start Connection");
        }
    } else if (sender == Sender::ConnectButton || sender == Sender::None) {
        // The send button's state doubles as the record of being connected: it is enabled only
        // after a successful connect. While it is disabled the connect button connects, and while
        // it is enabled it disconnects. Sender::None passes false in either case.
        result = connectOrDisconnect(row->entry, !state.sendButtonEnabled && sender != Sender::None);
    }
    setDeviceStatus(row->entry, result);
    return result;
}

void NetworkDevicesDataSource::endDeviceTest()
{
    // Without this check, closing the pane would send a disconnect and overwrite the status even
    // when no connection was made.
    if (!netstationDevice->isConnected())
        return;
    for (DeviceRow& row : devicesList) {
        // Looks for the row by its controller, not by the selection, since the user may have
        // selected another row after connecting. Missing copies hold no controller and are passed
        // over. One disconnect is enough, so the loop ends there.
        if (row.controller == netstationDevice) {
            setDeviceStatus(row.entry, connectOrDisconnect(row.entry, false));
            return;
        }
    }
}

}  // namespace tp
