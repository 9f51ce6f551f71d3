#pragma once
// The contract every input/output device controller answers (serial devices, response pads, USB
// button boxes, I/O boards). The presentation engine sends triggers and reads response boxes through
// it; the device subsystem implements it. All calls are made on the thread that runs the experiment.

#include "model/values/PropertyList.h"

#include <optional>

namespace tp {

class IODeviceController {
public:
    virtual ~IODeviceController() = default;

    // 1 when the device is open and ready; -1, -2 or -3 when it is not.
    virtual int getDeviceStatus() = 0;
    // Sends an evaluated trigger dictionary ("Time" holds the frame's date); -2 when sending failed.
    virtual int sendEventData(const Dictionary& eventData) = 0;

    // Response boxes discard their pending button events and set their "Status" to 0; other devices
    // do nothing.
    virtual void flushInputEvents() = 0;
    // Response boxes reset their reaction-time clock and return the host time of the reset (seconds
    // since the start time), -1.0 when the reset failed; other devices return the current seconds
    // since the start time.
    virtual double initInputTimer() = 0;
    // Response boxes start their trial alarm with this period (seconds) once; others do nothing.
    virtual void initTrialAlarm(double period) = 0;
    // The inputs held now as the common bit mask ("Key 1" = 1 ... "Key 8" = 0x80, TTL 0x100, trial
    // alarm 0x200). When an event was read, its time on the box's reaction-time clock is written to
    // time; otherwise time is left alone. Plain devices return 0.
    virtual int getInputValue(int mask, double* time) = 0;
    // The box-information record of an opened box ("modelID", ...), or nothing.
    virtual std::optional<Dictionary> getDeviceInfo() = 0;
};

}  // namespace tp
