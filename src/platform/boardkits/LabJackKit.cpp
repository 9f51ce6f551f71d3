/*
 * Passes the free U3 calls on to the registered kit, or to a built-in driver that reports failure
 * when none is registered. The kit is looked up anew on each call, so a registration takes effect
 * from the next call on, and a handle must go back to the kit that opened it. A kit has to outlive
 * its registration, since only its pointer is kept.
 */
#include "platform/boardkits/LabJackKit.h"

namespace tp {

namespace {

// The error number of a call on no device.
constexpr long kNoLabJackDevice = 1;

class MissingLabJackDriver final : public LabJackKit {
public:
    U3Handle openUSBConnection(int) override { return nullptr; }
    void closeUSBConnection(U3Handle) override {}
    long getCalibrationInfo(U3Handle, U3_CALIBRATION_INFORMATION&) override { return -1; }
    long eDO(U3Handle, long, long, long) override { return kNoLabJackDevice; }
    long eDI(U3Handle, long, long, long&) override { return kNoLabJackDevice; }
};

MissingLabJackDriver missingLabJackDriver;
LabJackKit* registeredLabJack = nullptr;

LabJackKit& labJackKit()
{
    return registeredLabJack ? *registeredLabJack : missingLabJackDriver;
}

}  // namespace

void setLabJackKit(LabJackKit* kit)
{
    registeredLabJack = kit;
}

U3Handle openUSBConnection(int localID)
{
    return labJackKit().openUSBConnection(localID);
}

void closeUSBConnection(U3Handle handle)
{
    labJackKit().closeUSBConnection(handle);
}

long getCalibrationInfo(U3Handle handle, U3_CALIBRATION_INFORMATION* info)
{
    // The kit takes a reference, so a null pointer is answered here with the negative failure
    // value.
    if (!info)
        return -1;
    return labJackKit().getCalibrationInfo(handle, *info);
}

long eDO(U3Handle handle, long configIO, long channel, long state)
{
    return labJackKit().eDO(handle, configIO, channel, state);
}

long eDI(U3Handle handle, long configIO, long channel, long* state)
{
    // Reading into a local lets the caller pass null for state. Starting at 0 gives a defined
    // level even when the kit leaves it untouched on failure.
    long level = 0;
    const long result = labJackKit().eDI(handle, configIO, channel, level);
    if (state)
        *state = level;
    return result;
}

}  // namespace tp
