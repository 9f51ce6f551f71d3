#include "platform/colorimeterkits/SpyderKit.h"

namespace tp {

namespace {

// "Commands can not be sent to the serial device".
constexpr std::uint32_t kNoInstrument = 0x10004;

class NoSpyder final : public SpyderKit {
public:
    int startup(SpyderStartupInfo&) override { return 0; }
    void shutdown() override {}
    int useCalibration(int) override { return 0; }
    int getRefreshRate(int&) override { return 0; }
    int getXYZ(std::uint16_t, std::int32_t&, std::int32_t&, std::int32_t&) override { return 0; }
    std::uint32_t getDetailedError(std::uint8_t& kind) override
    {
        kind = kSpyderLibraryError;
        return kNoInstrument;
    }
};

NoSpyder noInstrument;
SpyderKit* registered = nullptr;

SpyderKit& kit()
{
    return registered ? *registered : noInstrument;
}

}  // namespace

void setSpyderKit(SpyderKit* kit)
{
    registered = kit;
}

int CV_Startup(SpyderStartupInfo* info)
{
    return kit().startup(*info);
}

void CV_Shutdown()
{
    kit().shutdown();
}

int CV_UseCalibration(int mode)
{
    return kit().useCalibration(mode);
}

int CV_GetRefreshRate(int* millihertz)
{
    return kit().getRefreshRate(*millihertz);
}

int CV_GetXYZ(std::uint16_t cycles, std::int32_t* x, std::int32_t* y, std::int32_t* z)
{
    return kit().getXYZ(cycles, *x, *y, *z);
}

std::uint32_t CV_GetDetailedError(std::uint8_t* kind)
{
    return kit().getDetailedError(*kind);
}

}  // namespace tp
