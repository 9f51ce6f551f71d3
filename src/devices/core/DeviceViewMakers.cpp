/*
 * Holds one program-wide set of view makers in a function-local static, which starts with empty
 * makers until a registration replaces them.
 */
#include "devices/core/DeviceViewMakers.h"

#include "model/services/IODeviceController.h"

namespace tp {

namespace {

DeviceViewMakers& registeredViewMakers()
{
    static DeviceViewMakers makers;
    return makers;
}

}  // namespace

void registerDeviceViewMakers(DeviceViewMakers makers)
{
    registeredViewMakers() = std::move(makers);
}

const DeviceViewMakers& deviceViewMakers()
{
    return registeredViewMakers();
}

}  // namespace tp
