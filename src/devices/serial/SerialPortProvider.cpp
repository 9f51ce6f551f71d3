#include "devices/serial/SerialPortProvider.h"

#include "devices/serial/SysfsSerialPorts.h"

namespace tp {

namespace {
const SysfsSerialPorts systemPorts;
const SerialPortProvider* registered = nullptr;
}

const SerialPortProvider& serialPortProvider()
{
    return registered ? *registered : systemPorts;
}

void setSerialPortProvider(const SerialPortProvider* provider)
{
    registered = provider;
}

}  // namespace tp
