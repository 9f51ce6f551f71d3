#include "devices/usb/USBTransport.h"

#include "devices/usb/LibusbTransport_p.h"

namespace tp {

namespace {
USBTransport* registered = nullptr;
}

USBTransport& usbTransport()
{
    static LibusbTransport systemBus;
    return registered ? *registered : systemBus;
}

void setUSBTransport(USBTransport* transport)
{
    registered = transport;
}

}  // namespace tp
