/*
 * Runs named device commands over USB control transfers. command() clears the last error, requires
 * an open device for everything but "Open", finds the name in a table and calls its handler.
 * Handlers that talk to the open device use request() for orders without data, textCommand() for
 * three-letter commands with a text reply, or USBControlTransfer() directly for binary blocks.
 * Failures go through fail(), which logs, records the code and yields the empty result. Handlers
 * use the device pointer unchecked, so they must be reached through command().
 */
#include "calibration/colorimeters/ColorCal2Commands_p.h"

#include "calibration/colorimeters/ReplyScanning_p.h"
#include "devices/usb/USBDevices.h"
#include "model/files/Log.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace tp {

namespace {

// Request type bytes as the USB standard lays them out: a vendor request addressed to the device,
// with the top bit set when data flows from device to host.
constexpr std::uint8_t kHostToDevice = 0x40;
constexpr std::uint8_t kDeviceToHost = 0xC0;

// Command numbers, carried in the value field.
enum Command : std::uint16_t {
    // Used in both directions: sent with the three letters, then read with the same number to
    // fetch the reply.
    kText = 1,
    kLEDOn = 2,
    kLEDOff = 3,
    kRawData = 4,
    kSetMatrix = 6,
    kResetEEProm = 7,
    kTriggerThreshold = 8,
    kLEDFunction = 9,
    kBootloader = 99,
};

constexpr int kReplySize = 32;
constexpr int kRawDataSize = 28;
constexpr int kMatrixRows = 9;
constexpr double kMatrixScale = 10000.0;
// Codes of negative values start here: the lowest, -1.5535, becomes 50000 + 15535 = 65535, the
// last 16-bit code, while the highest positive value, 4.9999, becomes 49999, just below the
// offset.
constexpr int kNegativeOffset = 50000;
constexpr double kSmallestMatrixValue = -1.5535;
constexpr double kLargestMatrixValue = 4.9999;

// Indexed by ColorCal2Error, so the order and the number of texts must follow that enum.
constexpr const char* errorTexts[] = {
    "Function call succeeded",
    "Device has not been opened yet",
    "Device not connected to the computer",
    "Failure to turn on/off LED.",
    "Failure to read data",
    "Failure to send request",
    "Failure to parse zero calibration return code.",
    "Input argument missing from command",
    "Failure to set the trigger threshold",
    "Invalid input argument to command",
    "Failure to set the LED function value",
    "Invalid command",
};

// In the order of the raw data block: entry i is read from byte 4 * i, so "Trigger" comes from
// bytes 24 to 27.
constexpr const char* rawDataKeys[] = {"Xdata", "Xzero", "Ydata", "Yzero", "Zdata", "Zzero", "Trigger"};

std::uint32_t littleEndian32(const unsigned char* bytes)
{
    // Each byte is widened before its shift, since a byte promoted to int could overflow when
    // shifted by 24. The bytes 10 27 00 00 (hex) give 0x2710, or 10000.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

}  // namespace

QString colorCal2ErrorText(int code)
{
    // A code outside the table, such as 12, gives "Invalid error (0xc)"; a negative one is shown
    // as its unsigned bit pattern.
    if (code >= 0 && code < int(std::size(errorTexts)))
        return QString::fromLatin1(errorTexts[code]);
    return QStringLiteral("Invalid error (0x%1)").arg(unsigned(code), 0, 16);
}

// For example 1.2345 gives 12345 and -0.0123 gives 50123. The mask does not check the range:
// setColorMatrix() does that before calling.
std::uint16_t RefunnyMatrixValue(double value)
{
    // To the nearest code, so that a value read from the device is written back unchanged.
    const long code = value >= 0.0 ? std::lround(value * kMatrixScale)
                                   : kNegativeOffset + std::lround(-value * kMatrixScale);
    return std::uint16_t(code & 0xFFFF);
}

double DefunnyMatrixValue(int code)
{
    // Undoes the coding above: 12345 gives 1.2345 and 50123 gives -0.0123.
    return code < kNegativeOffset ? code / kMatrixScale : -(code - kNegativeOffset) / kMatrixScale;
}

int USBControlTransfer(USBDeviceInterface* device, std::uint8_t requestType, std::uint16_t value,
                       std::uint16_t index, void* data, std::uint16_t length)
{
    USBControlRequest request;
    request.requestType = requestType;
    request.request = kColorCal2Request;
    request.value = value;
    request.index = index;
    request.length = length;
    request.data = static_cast<unsigned char*>(data);
    const int result = device->controlTransfer(request);
    return result < 0 ? result : kUSBSuccess;
}

// Names are tried in this order; the second name is an alternative spelling and may be null. A new
// command needs an entry here to be reachable.
const ColorCal2Commands::Entry ColorCal2Commands::commands[] = {
    {"Open", nullptr, &ColorCal2Commands::open},
    {"Close", nullptr, &ColorCal2Commands::close},
    {"LEDOn", nullptr, &ColorCal2Commands::ledOn},
    {"LEDOff", nullptr, &ColorCal2Commands::ledOff},
    {"GetRawData", nullptr, &ColorCal2Commands::getRawData},
    {"MeasureXYZ", nullptr, &ColorCal2Commands::measureXYZ},
    {"ZeroCalibration", nullptr, &ColorCal2Commands::zeroCalibration},
    {"ReadColorMatrix", "ReadColourMatrix", &ColorCal2Commands::readColorMatrix},
    {"DeviceInfo", nullptr, &ColorCal2Commands::deviceInfo},
    {"StartBootloader", nullptr, &ColorCal2Commands::startBootloader},
    {"SetTriggerThreshold", nullptr, &ColorCal2Commands::setTriggerThreshold},
    {"SetLEDFunction", nullptr, &ColorCal2Commands::setLEDFunction},
    {"ResetEEProm", nullptr, &ColorCal2Commands::resetEEProm},
    {"SetColorMatrix", "SetColourMatrix", &ColorCal2Commands::setColorMatrix},
};

std::optional<Dictionary> ColorCal2Commands::command(const char* name, const Value& argument)
{
    // Cleared before anything can fail, so that the code left afterwards belongs to this command.
    error = kColorCal2Success;
    // A null name becomes one that matches no entry, as strcasecmp needs real strings.
    if (!name)
        name = "";
    // Everything but "Open" is refused here without a device, which is why the handlers do not
    // test the pointer.
    if (!device && ::strcasecmp(name, "Open") != 0)
        return fail(kColorCal2NotOpened, "Error: ColorCal2 device has not been opened yet.");
    for (const Entry& entry : commands)
        if (::strcasecmp(name, entry.name) == 0 || (entry.otherName && ::strcasecmp(name, entry.otherName) == 0))
            return (this->*entry.handler)(argument);
    return fail(kColorCal2InvalidCommand, "ColorCal Invalid command.");
}

// Returns the empty result so that a handler can log, set the code and leave in one statement.
std::optional<Dictionary> ColorCal2Commands::fail(int code, const char* text)
{
    appLog(QString::fromLatin1(text));
    error = code;
    return std::nullopt;
}

// The parameter travels in the index field, with no data after it. Handlers ignore the returned
// bool because fail() has already set the error that callers read.
bool ColorCal2Commands::request(std::uint16_t value, std::uint16_t index, int failure, const char* failureText)
{
    if (USBControlTransfer(device.get(), kHostToDevice, value, index, nullptr, 0) == kUSBSuccess)
        return true;
    fail(failure, failureText);
    return false;
}

std::optional<QByteArray> ColorCal2Commands::textCommand(const char* text, const char* sendFailure,
                                                         const char* readFailure)
{
    char buffer[kReplySize] = {};
    // Exactly three bytes are copied and sent, without a terminator, so the text must hold at
    // least three characters.
    std::memcpy(buffer, text, 3);
    if (USBControlTransfer(device.get(), kHostToDevice, kText, 0, buffer, 3) != kUSBSuccess) {
        fail(kColorCal2SendFailure, sendFailure);
        return std::nullopt;
    }
    // Clears the sent letters, so that a short reply ends at its first zero byte and is not mixed
    // with them.
    std::memset(buffer, 0, sizeof buffer);
    if (USBControlTransfer(device.get(), kDeviceToHost, kText, 0, buffer, kReplySize) != kUSBSuccess) {
        fail(kColorCal2ReadFailure, readFailure);
        return std::nullopt;
    }
    // A reply that fills the buffer has no terminator: it ends with the buffer.
    return QByteArray(buffer, qsizetype(::strnlen(buffer, kReplySize)));
}

std::optional<Dictionary> ColorCal2Commands::open(const Value&)
{
    usbCloseDevice(device);  // a device left open by a failed start is opened afresh
    // The flag stays false even when opening works: ColorCal2::init() sets it once the rest of the
    // start has succeeded.
    running = false;
    if (!usbOpenDevice(kColorCal2Vendor, kColorCal2Product, device))
        return fail(kColorCal2NotAttached, "Error: ColorCal2 device not attached to the computer.");
    appLog(QStringLiteral("ColorCal2 opened"));
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::close(const Value&)
{
    usbCloseDevice(device);
    running = false;
    appLog(QStringLiteral("ColorCal2 closed"));
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::ledOn(const Value&)
{
    request(kLEDOn, 0, kColorCal2LEDFailure, "Error: ColorCal Failed to turn on LED.");
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::ledOff(const Value&)
{
    request(kLEDOff, 0, kColorCal2LEDFailure, "Error: ColorCal Failed to turn off LED.");
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::getRawData(const Value&)
{
    unsigned char bytes[kRawDataSize] = {};
    if (USBControlTransfer(device.get(), kDeviceToHost, kRawData, 0, bytes, kRawDataSize) != kUSBSuccess)
        return fail(kColorCal2ReadFailure, "ColorCal Failed to read raw data.");
    Dictionary data;
    for (int i = 0; i < int(std::size(rawDataKeys)); ++i)
        data.setValue(QLatin1String(rawDataKeys[i]), double(littleEndian32(bytes + 4 * i)));
    return data;
}

std::optional<Dictionary> ColorCal2Commands::measureXYZ(const Value&)
{
    const auto reply = textCommand("MES", "ColorCal Failed to send measurement request.",
                                   "ColorCal Failed to get measurement.");
    if (!reply)
        return std::nullopt;
    float x = 0, y = 0, z = 0;
    // All three numbers must be scanned; a reply that yields fewer counts as a read failure,
    // although the transfer itself worked.
    if (scanReply(reply->constData(), "OK00,%6f,%6f,%6f", &x, &y, &z) != 3)
        return fail(kColorCal2ReadFailure, "ColorCal Failed to get measurement.");
    return Dictionary{{"X", double(x)}, {"Y", double(y)}, {"Z", double(z)}};
}

std::optional<Dictionary> ColorCal2Commands::zeroCalibration(const Value&)
{
    const auto reply = textCommand("UZC", "ColorCal Failed to send zero calibration request.",
                                   "ColorCal Failed to get zero calibration result.");
    if (!reply)
        return std::nullopt;
    if (*reply == "OK00\n")
        return Dictionary{{"Value", 1}};
    // A refusal is an answer, not an error: the last error stays at success, and the caller must
    // look at Value.
    if (*reply == "ER11\n")
        return Dictionary{{"Value", 0}};
    appLog(QStringLiteral("ColorCal * Buffer Data: %1").arg(QString::fromLatin1(*reply)));
    return fail(kColorCal2ZeroCalibrationUnparsed, "ColorCal Failed to parse zero calibration return code.");
}

std::optional<Dictionary> ColorCal2Commands::readColorMatrix(const Value&)
{
    Array converted;
    Array raw;
    for (int row = 1; row <= kMatrixRows; ++row) {
        // Rows are asked for as "r01" to "r09". Rows 1 to 3 form the first matrix, 4 to 6 the
        // second and 7 to 9 the third.
        const char text[4] = {'r', '0', char('0' + row), 0};
        const auto reply =
            textCommand(text, "ColorCal Failed to send read matrix request.", "ColorCal Failed to read matrix.");
        // One failed row drops the whole result, so callers never get a partial list.
        if (!reply)
            return std::nullopt;
        int codes[3] = {};
        if (scanReply(reply->constData(), "OK00,%5d,%5d,%5d", &codes[0], &codes[1], &codes[2]) != 3)
            return fail(kColorCal2ReadFailure, "ColorCal Failed to read matrix.");
        for (int code : codes) {
            converted.append(DefunnyMatrixValue(code));
            raw.append(double(code));
        }
    }
    return Dictionary{{"ConvertedMatrix", converted}, {"RawMatrix", raw}};
}

std::optional<Dictionary> ColorCal2Commands::deviceInfo(const Value&)
{
    const auto reply = textCommand("IDR", "ColorCal Failed to send device info request.",
                                   "ColorCal Failed to get device info.");
    if (!reply)
        return std::nullopt;
    int rom = 0, serial = 0, build = 0;
    // Fewer than three scanned fields fail the command, which makes ColorCal2::init() report the
    // device as not found.
    if (scanReply(reply->constData(), "OK00,1,%3d,100.10,%8d,%3d", &rom, &serial, &build) != 3)
        return fail(kColorCal2ReadFailure, "ColorCal Failed to get device info.");
    return Dictionary{{"romVersion", double(rom)}, {"serialNumber", double(serial)}, {"buildNumber", double(build)}};
}

std::optional<Dictionary> ColorCal2Commands::startBootloader(const Value&)
{
    request(kBootloader, 0, kColorCal2SendFailure, "ColorCal Failed to send bootloader command.");
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::setTriggerThreshold(const Value& threshold)
{
    if (threshold.isNull())
        return fail(kColorCal2MissingArgument, "ColorCal Trigger value required.");
    request(kTriggerThreshold, std::uint16_t(threshold.toInt()), kColorCal2TriggerFailure,
            "ColorCal Failed to set the trigger threshold.");
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::setLEDFunction(const Value& function)
{
    if (function.isNull())
        return fail(kColorCal2MissingArgument, "ColorCal LED function value required.");
    // The cast lets one comparison refuse negative values too: -1 becomes 4294967295, which is
    // above 1.
    const unsigned value = unsigned(function.toInt());
    if (value > 1)
        return fail(kColorCal2InvalidArgument, "ColorCal LED function value must be 0 or 1.");
    request(kLEDFunction, std::uint16_t(value), kColorCal2LEDFunctionFailure,
            "ColorCal Failed to set the LED function value.");
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::resetEEProm(const Value&)
{
    request(kResetEEProm, 0, kColorCal2SendFailure, "ColorCal Failed to send reset command.");
    return std::nullopt;
}

std::optional<Dictionary> ColorCal2Commands::setColorMatrix(const Value& argument)
{
    const Dictionary settings = argument.toDictionary();
    // All checks run before anything is sent, so a refused argument leaves the device's matrix as
    // it was.
    if (!settings.contains(QStringLiteral("Matrix")))
        return fail(kColorCal2MissingArgument, "ColorCal Color matrix and index required.");
    const Value index = settings.value(QStringLiteral("matrixIndex"));
    if (index.isNull() || index.toInt() < 0 || index.toInt() > 2)
        return fail(kColorCal2InvalidArgument, "ColorCal Matrix index must be in the range [0,2].");
    const Array matrix = settings.arrayValue(QStringLiteral("Matrix"));
    if (matrix.count() != 9)
        return fail(kColorCal2InvalidArgument, "ColorCal Matrix must be 3x3.");
    // Column order: elements 1, 4, 7, 2, 5, 8, 3, 6, 9 of the row-order list.
    unsigned char payload[18];
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // The test below is a negated range so that NaN, which fails both comparisons, is
            // refused as well.
            const double value = matrix.at(3 * row + column).toDouble();
            // Outside this range a value has no code: it would be stored as another value.
            if (!(value >= kSmallestMatrixValue && value <= kLargestMatrixValue))
                return fail(kColorCal2InvalidArgument, "ColorCal Matrix values must be in the range [-1.5535,4.9999].");
            const std::uint16_t code = RefunnyMatrixValue(value);
            // Low byte first. A value of 1.0 in row 0, column 1 has code 10000 = 0x2710 and fills
            // payload[6] with 0x10 and payload[7] with 0x27.
            payload[2 * (3 * column + row)] = std::uint8_t(code & 0xFF);
            payload[2 * (3 * column + row) + 1] = std::uint8_t(code >> 8);
        }
    }
    // The index field tells the device which of its three matrices to replace.
    if (USBControlTransfer(device.get(), kHostToDevice, kSetMatrix, std::uint16_t(index.toInt()), payload,
                           sizeof payload) != kUSBSuccess)
        return fail(kColorCal2SendFailure, "ColorCal Failed to set the color matrix.");
    return std::nullopt;
}

}  // namespace tp
