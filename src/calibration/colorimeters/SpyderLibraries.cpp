/*
 * Turns the raw results of the Spyder libraries into text and numbers the drivers can use. Error
 * codes are looked up in one of two tables, which the caller passes in because the libraries word
 * some of the same codes differently. The remaining functions format the start-up record, convert
 * seconds to integration cycles and scale readings. They keep no state, so they can be called in
 * any order.
 */
#include "calibration/colorimeters/SpyderLibraries_p.h"

#include "calibration/colorimeters/Colorimeter_p.h"

#include <cmath>

namespace tp {

namespace {

constexpr SpyderErrorText spyder2Table[] = {
    {0, "Function call failed"},
    {1, "Function call succeeded"},
    {0x10001, "API not yet intitialized"},
    {0x10002, "Invalid parameter passed to function"},
    {0x10003, "Refresh rate has not yet been determined"},
    {0x10004, "Commands can not be sent to the serial device"},
    {0x10005, "The FPGA has not been configured for operation"},
    {0x20001, "API is already initialized"},
    {0x20002, "Can\u2019t find rising edge to trigger on"},
    {0x20003, "Not enough triggers occurred to determine refresh rate"},
    {0x20004, "Decay rate indicates device may not be attached to a CRT"},
    {0x20005, "The device does not have CRT calibration factors"},
    {0x20006, "The device does not have LCD calibration factors"},
};

constexpr SpyderErrorText datacolorTable[] = {
    {0, "Function call failed"},
    {1, "Function call succeeded"},
    {0x10001, "DC_Startup has not been called"},
    {0x10002, "Invalid parameter passed to function"},
    {0x10004, "Problem with device (USB) communication"},
    {0x10005, "Device memory read error"},
    {0x10006, "Device did not respond"},
    {0x1000A, "Device has unsupported hw version number"},
    {0x1000B, "Spyder4 bit is not set"},
    {0x1000E, "Wrong type of Spyder was found"},
    {0x20001, "DC_Startup has already been called"},
    {0x20009, "Device memory is corrupt"},
};

// The high byte is the major and the low byte the minor number, both in decimal without padding:
// 0x010A gives "1.10".
QString version(std::uint16_t number)
{
    return QStringLiteral("%1.%2").arg(number >> 8).arg(number & 0xFF);
}

}  // namespace

// The extern declarations in the included header give these constants external linkage; without
// them, const at namespace scope would keep them private to one translation unit.
const std::span<const SpyderErrorText> spyder2ErrorTexts{spyder2Table};
const std::span<const SpyderErrorText> datacolorErrorTexts{datacolorTable};

QString spyderErrorText(std::uint32_t code, std::uint8_t kind, std::span<const SpyderErrorText> table)
{
    if (kind == kSpyderSystemError)
        return QStringLiteral("Error being returned is a system error");
    if (kind != kSpyderLibraryError)
        return QStringLiteral("unknown error");
    for (const SpyderErrorText& entry : table)
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    return QStringLiteral("Invalid API error (0x%1)").arg(code, 0, 16);
}

QString spyderFailure(const QString& call, std::uint32_t code, std::uint8_t kind)
{
    // Padded to eight digits, so 0x20002 is logged as 00020002. Only the digits are upper-cased,
    // not the call's name.
    const QString hex = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 failed (err 0x%2, sysErr %3)!").arg(call, hex).arg(kind);
}

QString spyderSerialNumber(const SpyderStartupInfo& info)
{
    // The ninth byte stays zero and ends the text even when the serial number fills all eight; a
    // shorter one ends at its first zero byte.
    char text[9] = {};
    for (int i = 0; i < 8; ++i)
        text[i] = info.serialNumber[i];
    return QString::fromLatin1(text);
}

QString spyderDeviceInfo(const SpyderStartupInfo& info)
{
    return QStringLiteral("%1 / Hardware: %2 / Driver: %3")
        .arg(spyderSerialNumber(info), version(info.hardwareVersion), version(info.driverVersion));
}

std::uint16_t spyderCycles(float seconds, float rate)
{
    // Fractions of a cycle are dropped: 1.5 s at 59.9 Hz is 89.85 and gives 89. A product of 70000
    // wraps to 4464. Infinity and NaN are caught next, because converting them to an integer is
    // undefined.
    const double cycles = std::trunc(double(seconds * rate));
    if (!std::isfinite(cycles))
        return 0;
    // Modulo 2^16 also for counts beyond any integer type.
    return std::uint16_t(std::int64_t(std::fmod(cycles, 65536.0)) & 0xFFFF);
}

bool storeSpyderReading(const QString& space, std::int32_t x, std::int32_t y, std::int32_t z, float* values)
{
    // The library's integers are thousandths, so 12345 becomes 12.345 before the colour space
    // conversion.
    const double xyz[3] = {x / 1000.0, y / 1000.0, z / 1000.0};
    return storeColorimeterReading(space, xyz, values);
}

}  // namespace tp
