#pragma once
// The colorimeter kit of the Spyder 3 and Spyder 4's maker is made for another platform. These are
// its calls as the two drivers use them (1 for success). They go to a registered kit; without one
// they answer as the kit does when no instrument answers. Tests register a scripted kit.

#include "platform/colorimeterkits/SpyderStartupInfo.h"

#include <cstdint>

namespace tp {

class DatacolorKit {
public:
    virtual ~DatacolorKit() = default;
    virtual int startup(SpyderStartupInfo& info, std::uint16_t deviceNumber) = 0;
    virtual int useCalibration(int index) = 0;
    virtual int getXYZ(std::uint16_t cycles, std::int32_t& x, std::int32_t& y, std::int32_t& z) = 0;
    virtual std::uint32_t getDetailedError(std::uint8_t& kind) = 0;
    virtual void shutdown() = 0;
};

// Registers the kit behind the calls (not owned); null restores the kit without an instrument.
void setDatacolorKit(DatacolorKit* kit);

// Device number 0x0300 for the Spyder 3, 0x0400 for the Spyder 4.
int DC_Startup(SpyderStartupInfo* info, std::uint16_t deviceNumber);
int DC_UseCalibration(int index);
// Reads X, Y and Z in thousandths over the given number of cycles.
int DC_GetXYZ(std::uint16_t cycles, std::int32_t* x, std::int32_t* y, std::int32_t* z);
// The last error's code, and its kind through kind.
std::uint32_t DC_GetDetailedError(std::uint8_t* kind);
void DC_Shutdown();

}  // namespace tp
