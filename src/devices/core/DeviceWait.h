#pragma once
// The one wait of the device drivers. Drivers pause between a command and its answer (a pad's
// identification, a break held on the line, a spectroradiometer's measurement); they all wait
// through deviceWait, which is WaitSecs unless a test has put another wait in its place, so the
// drivers' tests run in milliseconds and can check what was waited.

namespace tp {

class DeviceWait {
public:
    virtual ~DeviceWait() = default;
    // Waits the given seconds; returns the seconds waited.
    virtual double wait(double seconds) = 0;
};

// Waits through the registered wait, or WaitSecs when none is registered; returns the seconds
// waited. Safe to call from any thread.
double deviceWait(double seconds);

// Registers the wait of every driver (not owned); null restores WaitSecs. Register before the
// drivers run and keep the wait alive until it is unregistered.
void setDeviceWait(DeviceWait* wait);

}  // namespace tp
