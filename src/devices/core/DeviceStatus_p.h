#pragma once
// The status codes of device controllers and what the device tables and the runner make of them.
//
// A controller keeps its own state code; getDeviceStatus turns it into the common answer: 1 ready,
// -1 missing, -2 failed to open, -3 no driver. The trigger outputs (serial lines, the recording
// station) and the USB devices keep different state codes, so there are two mappings. The device
// tables store the common answer as an entry's "DeviceStatus" (where 0 is "no result yet" and 2
// "tested successfully") and show it as a mark in their status column.

#include <QString>

namespace tp {

enum class StatusMapping {
    // Serial lines and the recording-station link: 0 opened (or closed cleanly), 1 not open or the
    // last open failed.
    TriggerOutput,
    // USB boards and boxes: 0 ready, 1 library, driver or device cannot be opened, 2 nothing
    // connected, higher values a failed operation on a present device.
    UsbDevice,
};

// The common device status for a controller's own state code.
int deviceStatusFor(StatusMapping mapping, long status);

// What a stored "DeviceStatus" means, in a word or two for the log: "no driver", "failed",
// "missing", "not tested", "present", "tested"; "status <code>" for an unknown code.
QString deviceStatusWords(long deviceStatus);

// The image name of the tables' status column for a stored "DeviceStatus": "UndefinedMark",
// "ErrorMark", "CheckMark" or "TmpCheckMark"; null for 0 (no result) and unknown codes.
const char* deviceStatusMark(long deviceStatus);

}  // namespace tp
