#pragma once
// What the Spyder drivers share over their makers' libraries: the error tables and the text of a
// detailed error, the line logged for a failed call, the text of the start-up record, the count of
// integration cycles and the conversion of a reading in thousandths.

#include "platform/colorimeterkits/SpyderStartupInfo.h"

#include <QString>

#include <cstdint>
#include <span>

namespace tp {

struct SpyderErrorText {
    std::uint32_t code;
    const char* text;
};

extern const std::span<const SpyderErrorText> spyder2ErrorTexts;
extern const std::span<const SpyderErrorText> datacolorErrorTexts;

// Kind 1 is a system error, a kind other than 0 and 1 unknown; kind 0 looks the code up in the
// table, with "Invalid API error (0x%x)" for a code it lacks.
QString spyderErrorText(std::uint32_t code, std::uint8_t kind, std::span<const SpyderErrorText> table);

// "<call> failed (err 0x%08X, sysErr %d)!" with the detailed code and its kind.
QString spyderFailure(const QString& call, std::uint32_t code, std::uint8_t kind);

// "serial number / Hardware: major.minor / Driver: major.minor".
QString spyderDeviceInfo(const SpyderStartupInfo& info);
QString spyderSerialNumber(const SpyderStartupInfo& info);

// seconds x rate, truncated, in the low 16 bits the libraries take.
std::uint16_t spyderCycles(float seconds, float rate);

// Writes a reading in thousandths in the colour space; false for an unsupported space.
bool storeSpyderReading(const QString& space, std::int32_t x, std::int32_t y, std::int32_t z, float* values);

}  // namespace tp
