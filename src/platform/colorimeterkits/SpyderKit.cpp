/*
 * Passes the CV_ calls on to the registered kit, or to a stand-by kit that fails at startup,
 * calibration and reading. Success is 1, so the stand-by kit's 0 sends a caller to the detailed
 * error. The pointer is shared global state without a lock, so a kit should not be changed while
 * another thread is calling.
 */
#include "platform/colorimeterkits/SpyderKit.h"

namespace tp {

namespace {

// "Commands can not be sent to the serial device".
constexpr std::uint32_t kNoSpyderInstrument = 0x10004;

class NoSpyder final : public SpyderKit {
public:
    int startup(SpyderStartupInfo&) override { return 0; }
    void shutdown() override {}
    int useCalibration(int) override { return 0; }
    int getRefreshRate(int&) override { return 0; }
    int getXYZ(std::uint16_t, std::int32_t&, std::int32_t&, std::int32_t&) override { return 0; }
    std::uint32_t getDetailedError(std::uint8_t& kind) override
    {
        // Both values are fixed, so the error can be asked for at any time, even before a failed
        // call.
        kind = kSpyderLibraryError;
        return kNoSpyderInstrument;
    }
};

NoSpyder noSpyderInstrument;
SpyderKit* registeredSpyder = nullptr;

SpyderKit& spyderKit()
{
    return registeredSpyder ? *registeredSpyder : noSpyderInstrument;
}

}  // namespace

void setSpyderKit(SpyderKit* kit)
{
    registeredSpyder = kit;
}

int CV_Startup(SpyderStartupInfo* info)
{
    return spyderKit().startup(*info);
}

void CV_Shutdown()
{
    spyderKit().shutdown();
}

int CV_UseCalibration(int mode)
{
    return spyderKit().useCalibration(mode);
}

int CV_GetRefreshRate(int* millihertz)
{
    // The kit writes through a reference, so millihertz must not be null.
    return spyderKit().getRefreshRate(*millihertz);
}

int CV_GetXYZ(std::uint16_t cycles, std::int32_t* x, std::int32_t* y, std::int32_t* z)
{
    return spyderKit().getXYZ(cycles, *x, *y, *z);
}

std::uint32_t CV_GetDetailedError(std::uint8_t* kind)
{
    return spyderKit().getDetailedError(*kind);
}

}  // namespace tp
