#include "devices/serial/SerialPortProvider.h"

#include "devices/serial/SysfsSerialPorts_p.h"

namespace tp {

namespace {
const SysfsSerialPorts systemPorts;
const SerialPortProvider* registeredPortProvider = nullptr;
}

const SerialPortProvider& serialPortProvider()
{
    return registeredPortProvider ? *registeredPortProvider : systemPorts;
}

void setSerialPortProvider(const SerialPortProvider* provider)
{
    registeredPortProvider = provider;
}

}  // namespace tp
