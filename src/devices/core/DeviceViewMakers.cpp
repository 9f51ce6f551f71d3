#include "devices/core/DeviceViewMakers.h"

#include "model/services/IODeviceController.h"

namespace tp {

namespace {

DeviceViewMakers& registered()
{
    static DeviceViewMakers makers;
    return makers;
}

}  // namespace

void registerDeviceViewMakers(DeviceViewMakers makers)
{
    registered() = std::move(makers);
}

const DeviceViewMakers& deviceViewMakers()
{
    return registered();
}

}  // namespace tp
