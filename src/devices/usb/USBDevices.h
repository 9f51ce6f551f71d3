#pragma once
// Finding, opening and closing USB devices by vendor and product identifier, over the registered
// USB bus. Messages go to the application log.

#include "devices/usb/USBTransport.h"

#include <memory>

namespace tp {

// True when a device with this vendor and product is attached.
bool usbDeviceConnected(int vendor, int product);

// Opens the first device of the vendor whose product matches and sets its first configuration.
// True with the open, configured interface in device, which the caller owns until usbCloseDevice;
// false when no matching device could be opened, with nothing left open.
bool usbOpenDevice(long vendor, long product, std::unique_ptr<USBDeviceInterface>& device);

// Sets the open device's first configuration: 0, or -1 when it has none or it could not be set.
int ConfigureDevice(USBDeviceInterface& device);

// Closes and releases the device and empties the pointer; does nothing for an empty pointer.
void usbCloseDevice(std::unique_ptr<USBDeviceInterface>& device);

// Frees every attached device of this vendor and product from the kernel driver that claimed it
// (the CDC serial driver takes a colorimeter that speaks vendor requests), so that the program can
// configure it. True when no kernel driver holds such a device any more (also when none is
// attached); false when a device could not be opened or the kernel refused to let it go. The
// release lasts until the device is plugged in again; it needs no more rights than opening the
// device does.
bool unloadAppleUSBCDCDriver(long vendor, long product);

}  // namespace tp
