/*
 * Passes the DC_ calls on to the registered kit, or to a stand-by kit on which every measuring
 * step fails. The kit is looked up again on each call, so changing it between DC_Startup and
 * DC_GetXYZ would send the reading to a kit that was never started.
 */
#include "platform/colorimeterkits/DatacolorKit.h"

namespace tp {

namespace {

// "Problem with device (USB) communication".
constexpr std::uint32_t kNoDatacolorInstrument = 0x10004;

class NoDatacolorSpyder final : public DatacolorKit {
public:
    // Success is 1 in this library, so 0 is the failure that leads a caller to getDetailedError.
    int startup(SpyderStartupInfo&, std::uint16_t) override { return 0; }
    int useCalibration(int) override { return 0; }
    int getXYZ(std::uint16_t, std::int32_t&, std::int32_t&, std::int32_t&) override { return 0; }
    std::uint32_t getDetailedError(std::uint8_t& kind) override
    {
        kind = kSpyderLibraryError;
        return kNoDatacolorInstrument;
    }
    void shutdown() override {}
};

NoDatacolorSpyder noDatacolorInstrument;
DatacolorKit* registeredDatacolor = nullptr;

DatacolorKit& datacolorKit()
{
    return registeredDatacolor ? *registeredDatacolor : noDatacolorInstrument;
}

}  // namespace

void setDatacolorKit(DatacolorKit* kit)
{
    registeredDatacolor = kit;
}

int DC_Startup(SpyderStartupInfo* info, std::uint16_t deviceNumber)
{
    // The kit takes references, so the out pointers of these calls must not be null.
    return datacolorKit().startup(*info, deviceNumber);
}

int DC_UseCalibration(int index)
{
    return datacolorKit().useCalibration(index);
}

int DC_GetXYZ(std::uint16_t cycles, std::int32_t* x, std::int32_t* y, std::int32_t* z)
{
    return datacolorKit().getXYZ(cycles, *x, *y, *z);
}

std::uint32_t DC_GetDetailedError(std::uint8_t* kind)
{
    return datacolorKit().getDetailedError(*kind);
}

void DC_Shutdown()
{
    datacolorKit().shutdown();
}

}  // namespace tp
