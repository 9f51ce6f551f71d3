/*
 * Gives the device layer three functions that each build an editor view for one controller:
 * serial, net station or pin board. Startup makes no view itself; a view comes into being when a
 * registered function is called, and its caller owns the result.
 */
#include "editors/startup/EditorsStartUp.h"

#include "devices/boards/PinBoard.h"
#include "devices/core/DeviceViewMakers.h"
#include "devices/network/NetStationController.h"
#include "devices/serialdevice/SerialController.h"
#include "editors/devices/ActivewireView_p.h"
#include "editors/devices/NetStationView.h"
#include "editors/devices/SerialView.h"

namespace tp {

namespace {

// The sizes the views are made with, at which the designer's trigger tab shows them.
constexpr QSize kSerialViewSize(440, 180);
constexpr QSize kNetStationViewSize(440, 300);
constexpr QSize kPinsViewSize(440, 170);

}  // namespace

void startUpEditors()
{
    DeviceViewMakers makers;
    // The view is built bare and then given its controller by address, whereas the pins view takes
    // its board in the constructor.
    makers.serial = [](SerialController& controller) -> std::unique_ptr<DevicePropertiesView> {
        auto view = std::make_unique<SerialView>(kSerialViewSize);
        view->setController(&controller);
        return view;
    };
    makers.netStation = [](NetStationController& controller) -> std::unique_ptr<DevicePropertiesView> {
        auto view = std::make_unique<NetStationView>(kNetStationViewSize);
        view->setController(&controller);
        return view;
    };
    makers.pins = [](PinBoard& board) -> std::unique_ptr<DevicePropertiesView> {
        return std::make_unique<ActivewireView>(board, kPinsViewSize);
    };
    registerDeviceViewMakers(std::move(makers));
}

}  // namespace tp
