#pragma once
// The ColorCAL II's command layer: named commands turned into vendor control requests on the
// default pipe (vendor 0x0861, product 0x1001) and the device's text and binary replies parsed.
//
//   "Open", "Close", "LEDOn", "LEDOff", "GetRawData" {Xdata, Xzero, Ydata, Yzero, Zdata, Zzero,
//   Trigger}, "MeasureXYZ" {X, Y, Z}, "ZeroCalibration" {Value}, "ReadColorMatrix" /
//   "ReadColourMatrix" {ConvertedMatrix, RawMatrix: 27 numbers in row order, three matrices of
//   three rows}, "DeviceInfo" {romVersion, serialNumber, buildNumber}, "StartBootloader",
//   "SetTriggerThreshold" (number), "SetLEDFunction" (0 or 1), "ResetEEProm", "SetColorMatrix" /
//   "SetColourMatrix" ({Matrix: nine numbers in row order, matrixIndex: 0 to 2}).
//
// Names match without regard to case. Every command first clears the last error, which then
// tells whether it succeeded (its result alone does not).

#include "devices/usb/USBTransport.h"
#include "model/values/PropertyList.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace tp {

enum ColorCal2Error : int {
    kColorCal2Success = 0,
    kColorCal2NotOpened = 1,
    kColorCal2NotAttached = 2,
    kColorCal2LEDFailure = 3,
    kColorCal2ReadFailure = 4,
    kColorCal2SendFailure = 5,
    kColorCal2ZeroCalibrationUnparsed = 6,
    kColorCal2MissingArgument = 7,
    kColorCal2TriggerFailure = 8,
    kColorCal2InvalidArgument = 9,
    kColorCal2LEDFunctionFailure = 10,
    kColorCal2InvalidCommand = 11,
};

constexpr int kColorCal2Vendor = 0x0861;
constexpr int kColorCal2Product = 0x1001;
// The request-code byte of every request. The device is addressed by request type, value and
// index alone; nothing tells what it expects here, and 0 is what it has been sent.
constexpr std::uint8_t kColorCal2Request = 0;

// The text of a last-error code.
QString colorCal2ErrorText(int code);

// A stored matrix value to its 16-bit code: v x 10000 for v >= 0, 50000 + |v| x 10000 for v < 0,
// to the nearest code, kept in 16 bits. Codes exist for -1.5535 to 4.9999.
std::uint16_t RefunnyMatrixValue(double value);
// A code to its value: code / 10000 below 50000, -(code - 50000) / 10000 from 50000 on.
double DefunnyMatrixValue(int code);

// Sends one control request with the ColorCAL's request code: 0, or the transport's negative code.
int USBControlTransfer(USBDeviceInterface* device, std::uint8_t requestType, std::uint16_t value,
                       std::uint16_t index, void* data, std::uint16_t length);

class ColorCal2Commands {
public:
    // Runs one command; the result dictionary of a reading command, else none. Sets the last error.
    std::optional<Dictionary> command(const char* name, const Value& argument = {});

    int lastError() const { return error; }
    bool isOpen() const { return bool(device); }

    // The driver's running flag, cleared by "Open" and "Close".
    bool running = false;

private:
    std::optional<Dictionary> open(const Value&);
    std::optional<Dictionary> close(const Value&);
    std::optional<Dictionary> ledOn(const Value&);
    std::optional<Dictionary> ledOff(const Value&);
    std::optional<Dictionary> getRawData(const Value&);
    std::optional<Dictionary> measureXYZ(const Value&);
    std::optional<Dictionary> zeroCalibration(const Value&);
    std::optional<Dictionary> readColorMatrix(const Value&);
    std::optional<Dictionary> deviceInfo(const Value&);
    std::optional<Dictionary> startBootloader(const Value&);
    std::optional<Dictionary> setTriggerThreshold(const Value& threshold);
    std::optional<Dictionary> setLEDFunction(const Value& function);
    std::optional<Dictionary> resetEEProm(const Value&);
    std::optional<Dictionary> setColorMatrix(const Value& matrix);

    using Handler = std::optional<Dictionary> (ColorCal2Commands::*)(const Value&);
    struct Entry {
        const char* name;
        const char* otherName;
        Handler handler;
    };
    static const Entry commands[];

    // Sends a request without data; on failure logs the text and sets the error.
    bool request(std::uint16_t value, std::uint16_t index, int failure, const char* failureText);
    // Sends a three-letter text command and reads its reply (up to the first zero byte of 32).
    std::optional<QByteArray> textCommand(const char* text, const char* sendFailure, const char* readFailure);
    // Fails the command with a code and a logged text.
    std::optional<Dictionary> fail(int code, const char* text);

    std::unique_ptr<USBDeviceInterface> device;
    int error = kColorCal2Success;
};

}  // namespace tp
