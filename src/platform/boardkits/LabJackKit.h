#pragma once
// The LabJack U3's USB library and its maker's U3 support functions are closed and not part of this
// system. These are their calls as the LabJack's controller uses them. They go to a registered kit;
// without one no driver is installed and no U3 is ever found. Tests register a scripted board.

#include <cstdint>

namespace tp {

// The open connection to one U3; null for none.
using U3Handle = void*;

struct U3_CALIBRATION_INFORMATION {
    std::uint8_t prodID = 0;
    double hardwareVersion = 0.0;
    int highVoltage = 0;
    double ccConstants[20] = {};
};

class LabJackKit {
public:
    virtual ~LabJackKit() = default;
    virtual U3Handle openUSBConnection(int localID) = 0;
    virtual void closeUSBConnection(U3Handle handle) = 0;
    virtual long getCalibrationInfo(U3Handle handle, U3_CALIBRATION_INFORMATION& info) = 0;
    virtual long eDO(U3Handle handle, long configIO, long channel, long state) = 0;
    virtual long eDI(U3Handle handle, long configIO, long channel, long& state) = 0;
};

// Registers the kit behind the calls (not owned); null restores the missing driver.
void setLabJackKit(LabJackKit* kit);

// The U3 of the local ID, -1 for the first found; null when none can be opened.
U3Handle openUSBConnection(int localID);
void closeUSBConnection(U3Handle handle);
// Negative on failure.
long getCalibrationInfo(U3Handle handle, U3_CALIBRATION_INFORMATION* info);
// Writes a digital output level (configIO 1 first makes the pin a digital output): 0 or an error
// number.
long eDO(U3Handle handle, long configIO, long channel, long state);
// Reads a digital input level (configIO 1 first makes the pin a digital input): 0 or an error number.
long eDI(U3Handle handle, long configIO, long channel, long* state);

}  // namespace tp
