#pragma once
// What the Spyder libraries' start call fills: the driver and hardware versions (high byte major,
// low byte minor) and eight bytes of serial number without a terminator.

#include <cstdint>

namespace tp {

struct SpyderStartupInfo {
    std::uint16_t driverVersion = 0;
    std::uint16_t hardwareVersion = 0;
    char serialNumber[8] = {};
};

// Kinds of a detailed error.
enum SpyderErrorKind : std::uint8_t {
    kSpyderLibraryError = 0,
    kSpyderSystemError = 1,
};

}  // namespace tp
