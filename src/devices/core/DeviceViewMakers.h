#pragma once
// The makers of the controllers' editor views. The devices make no widgets: the editors register a
// maker per kind of view at start-up, and a controller asked for its view makes it once through
// its kind's maker and keeps it. Without a registered maker (the lower levels' tests, a program
// without editors) a controller has no view.

#include <functional>
#include <memory>

namespace tp {

class DevicePropertiesView;
class NetStationController;
class PinBoard;
class SerialController;

struct DeviceViewMakers {
    // The command editor of a serial device.
    std::function<std::unique_ptr<DevicePropertiesView>(SerialController&)> serial;
    // The event editor of the recording station.
    std::function<std::unique_ptr<DevicePropertiesView>(NetStationController&)> netStation;
    // The pins view of a digital I/O board.
    std::function<std::unique_ptr<DevicePropertiesView>(PinBoard&)> pins;
};

// Replaces the registered makers (empty makers: no views).
void registerDeviceViewMakers(DeviceViewMakers makers);
const DeviceViewMakers& deviceViewMakers();

}  // namespace tp
