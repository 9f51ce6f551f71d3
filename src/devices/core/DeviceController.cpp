/*
 * Supplies the fallback answers of a device controller, so that a derived class overrides only
 * what its device can do. Derived classes write the status code, and getDeviceStatus translates it
 * on each call through the mapping fixed at construction.
 */
#include "devices/core/DeviceController_p.h"

#include "model/services/RunServices.h"
#include "model/timing/Timing.h"

#include <utility>

namespace tp {

DeviceController::DeviceController(StatusMapping mapping, long initialStatus, QString name)
    : mapping(mapping), status(initialStatus), deviceName(std::move(name))
{
}

DeviceController::~DeviceController() = default;

int DeviceController::getDeviceStatus()
{
    return deviceStatusFor(mapping, status);
}

std::optional<Dictionary> DeviceController::evaluateData(const Dictionary&, RunServices& run, TrialContext*, float,
                                                         EventContext*)
{
    run.LogWarning(QStringLiteral("Warning in evaluateData: the device '%1' sends no trigger data").arg(deviceName));
    return std::nullopt;
}

int DeviceController::sendEventData(const std::optional<Dictionary>&)
{
    return -2;
}

// Nothing is reset; the current host time serves as the zero point.
double DeviceController::initInputTimer()
{
    return GetSecsSinceStartTime();
}

int DeviceController::getInputValue(int, double*)
{
    return 0;
}

}  // namespace tp
