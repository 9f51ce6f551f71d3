#pragma once
// Wrappers of the DATAPixx and VIEWPixx stimulators over their maker's client library (a stand-in
// here, platform/stimulatorkits/DataPixxKit.h): start-up and shutdown, the stereo eye of the VESA
// signal, opening, and the device-information dictionaries of the two stimulators with the keys of
// the colorimeters' ("DeviceName", "DeviceManufacturer", "DeviceType", "DeviceURL", "DeviceImage",
// and "DeviceStatus" NO when the stimulator is not attached).

#include "model/values/PropertyList.h"

namespace tp {

// Opens the device, then debug on, every schedule stopped and the register cache read: 0, or -1
// with "DATAPixx: DATAPixx_Startup failed!" logged when the open failed.
int DATAPixx_Startup();
// Closes the device: 0, or -1 with "ERROR: DATAPixx error = %d!" printed.
int DATAPixx_Shutdown();
// Eye 1 shows the left VESA stereo eye next, eye 0 the right, written after the next video sync:
// 0; -1 for any other eye.
int DATAPixx_SetVideoStereoEye(int eye);
// Opens the device, logging why it failed; true when the device is ready.
bool DataPixx_Open();
// The device information of the DATAPixx (USB vendor 1204, product 17488) and of the VIEWPixx
// (product 22096).
Dictionary initDataPixx();
Dictionary initViewPixx();
// Logs "DATAPixx_Shutdown", then shuts the device down as DATAPixx_Shutdown.
int stopDataPixx();

}  // namespace tp
