#pragma once
// The Spyder 2's library is closed and made for another platform. These are its calls as the
// Spyder 2 driver uses them (1 for success). They go to a registered kit; without one they answer
// as the library does when no instrument answers. Tests register a scripted kit.

#include "platform/colorimeterkits/SpyderStartupInfo.h"

#include <cstdint>

namespace tp {

class SpyderKit {
public:
    virtual ~SpyderKit() = default;
    virtual int startup(SpyderStartupInfo& info) = 0;
    virtual void shutdown() = 0;
    virtual int useCalibration(int mode) = 0;
    virtual int getRefreshRate(int& millihertz) = 0;
    virtual int getXYZ(std::uint16_t cycles, std::int32_t& x, std::int32_t& y, std::int32_t& z) = 0;
    virtual std::uint32_t getDetailedError(std::uint8_t& kind) = 0;
};

// Registers the kit behind the calls (not owned); null restores the kit without an instrument.
void setSpyderKit(SpyderKit* kit);

int CV_Startup(SpyderStartupInfo* info);
void CV_Shutdown();
// Mode 1 CRT, 2 LCD.
int CV_UseCalibration(int mode);
// The display's refresh rate in millihertz.
int CV_GetRefreshRate(int* millihertz);
// Reads X, Y and Z in thousandths over the given number of refresh cycles.
int CV_GetXYZ(std::uint16_t cycles, std::int32_t* x, std::int32_t* y, std::int32_t* z);
// The last error's code, and its kind through kind.
std::uint32_t CV_GetDetailedError(std::uint8_t* kind);

}  // namespace tp
