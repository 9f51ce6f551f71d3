#include "platform/boardkits/LabJackKit.h"

namespace tp {

namespace {

// The error number of a call on no device.
constexpr long kNoDevice = 1;

class MissingDriver final : public LabJackKit {
public:
    U3Handle openUSBConnection(int) override { return nullptr; }
    void closeUSBConnection(U3Handle) override {}
    long getCalibrationInfo(U3Handle, U3_CALIBRATION_INFORMATION&) override { return -1; }
    long eDO(U3Handle, long, long, long) override { return kNoDevice; }
    long eDI(U3Handle, long, long, long&) override { return kNoDevice; }
};

MissingDriver missing;
LabJackKit* registered = nullptr;

LabJackKit& kit()
{
    return registered ? *registered : missing;
}

}  // namespace

void setLabJackKit(LabJackKit* kit)
{
    registered = kit;
}

U3Handle openUSBConnection(int localID)
{
    return kit().openUSBConnection(localID);
}

void closeUSBConnection(U3Handle handle)
{
    kit().closeUSBConnection(handle);
}

long getCalibrationInfo(U3Handle handle, U3_CALIBRATION_INFORMATION* info)
{
    if (!info)
        return -1;
    return kit().getCalibrationInfo(handle, *info);
}

long eDO(U3Handle handle, long configIO, long channel, long state)
{
    return kit().eDO(handle, configIO, channel, state);
}

long eDI(U3Handle handle, long configIO, long channel, long* state)
{
    long level = 0;
    const long result = kit().eDI(handle, configIO, channel, level);
    if (state)
        *state = level;
    return result;
}

}  // namespace tp
