/*
 * Lets a test play the vendor library: a constructor registers the object as the kit, calls then
 * land in its overrides, and the destructor registers null. Tests steer the outcome through public
 * fields, which are read at the moment of each call and so can change between calls. The two
 * Spyder kits differ in their interfaces but pass start-up, reading and error queries on to one
 * shared state. Plain look-ups, getOption and getDetailedError, leave no entry in the call list.
 */
#pragma once
// Scripted stand-ins of the colorimeter makers' kits, registered behind the kits' calls while they
// live. Each records its calls in order ("SetOption DeviceType=EyeOne", "UseCalibration 3", ...)
// and answers what the test has set.

#include "platform/colorimeterkits/DatacolorKit.h"
#include "platform/colorimeterkits/EyeOneKit.h"
#include "platform/colorimeterkits/SpyderKit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

namespace tp::test {

// Holds options as a plain key and value store, which also decides whether the device counts as
// connected. Keep one instance alive at a time: the destructor registers null, not whatever kit
// was registered before.
class ScriptedEyeOne final : public EyeOneKit {
public:
    ScriptedEyeOne() { setEyeOneKit(this); }
    ~ScriptedEyeOne() override { setEyeOneKit(nullptr); }

    // The device type whose head is attached ("EyeOne" or "EyeOneDisplay"); empty for none.
    QByteArray attachedType;
    std::map<QByteArray, QByteArray> options{{"SerialNumber", "I1-4711"}, {"Version", "4.2"}, {"LastError", "none"}};
    // Options whose setting fails with the code.
    std::map<QByteArray, int> refusedOptions;
    int calibrateResult = kI1Success;
    int triggerResult = kI1Success;
    float reading[3] = {0.31f, 0.33f, 80.0f};
    // Readings given out in turn before the fixed one.
    std::deque<std::array<float, 3>> readings;
    // Called as each measurement is triggered.
    std::function<void()> onMeasurement;
    QStringList calls;

    int isConnected() override
    {
        calls << QStringLiteral("IsConnected");
        // Connected means that the driver has selected the very type that is attached. With
        // "EyeOneDisplay" attached, the answer is not connected while DeviceType is unset or
        // "EyeOne", and success once it is set to "EyeOneDisplay". The empty check comes first
        // because an unset DeviceType would otherwise equal an empty attachedType.
        return !attachedType.isEmpty() && options["DeviceType"] == attachedType ? kI1Success : kI1DeviceNotConnected;
    }
    int calibrate() override
    {
        calls << QStringLiteral("Calibrate");
        return calibrateResult;
    }
    // An unknown key yields an empty array, and the look-up adds it to options as an empty entry.
    QByteArray getOption(const char* key) override { return options[key]; }
    int setOption(const char* key, const char* value) override
    {
        calls << QStringLiteral("SetOption %1=%2").arg(QLatin1String(key), QLatin1String(value));
        // A refused option is recorded as a call but keeps its old value, so getOption goes on
        // returning that.
        if (const auto refused = refusedOptions.find(key); refused != refusedOptions.end())
            return refused->second;
        options[key] = value;
        return kI1Success;
    }
    int triggerMeasurement() override
    {
        calls << QStringLiteral("TriggerMeasurement");
        // Runs before triggerResult is read and whatever its value, so the callback can still
        // choose this measurement's result or queue its reading.
        if (onMeasurement)
            onMeasurement();
        return triggerResult;
    }
    int getTriStimulus(float* values, int index) override
    {
        calls << QStringLiteral("GetTriStimulus %1").arg(index);
        // The index is recorded but does not select anything: each call takes the next queued
        // reading, and the caller's buffer must hold three floats. With two readings queued, the
        // third call returns the fixed one.
        if (!readings.empty()) {
            std::copy(readings.front().begin(), readings.front().end(), values);
            readings.pop_front();
            return kI1Success;
        }
        // The size is that of the whole member array, three floats.
        std::memcpy(values, reading, sizeof reading);
        return kI1Success;
    }
};

// What the two Spyder kits share: start-up record, results, error and reading.
struct ScriptedSpyderState {
    SpyderStartupInfo startup{0x0203, 0x0105, {'S', 'N', '0', '0', '0', '4', '2', '7'}};
    int startupResult = 1;
    int calibrationResult = 1;
    int readingResult = 1;
    std::uint32_t errorCode = 0;
    std::uint8_t errorKind = kSpyderLibraryError;
    std::int32_t reading[3] = {95050, 100000, 108900};
    int cycles = -1;  // of the last reading
    bool started = false;
    QStringList calls;

    int start(SpyderStartupInfo& info, const QString& call)
    {
        calls << call;
        // A failed start leaves info as the caller had it and started unchanged, though the
        // attempt is in the call list.
        if (startupResult != 1)
            return startupResult;
        info = startup;
        started = true;
        return 1;
    }
    int read(std::uint16_t count, std::int32_t& x, std::int32_t& y, std::int32_t& z)
    {
        calls << QStringLiteral("GetXYZ %1").arg(count);
        // Remembers the requested count so a test can check it without parsing the call text; it
        // stays -1 until the first reading.
        cycles = count;
        x = reading[0];
        y = reading[1];
        z = reading[2];
        // The three values are written even when this result reports a failure, so a caller has to
        // go by the result and not by the values.
        return readingResult;
    }
    std::uint32_t error(std::uint8_t& kind)
    {
        kind = errorKind;
        return errorCode;
    }
};

// The shared state is a public base, so tests set results and readings directly on the kit object.
class ScriptedSpyder2 final : public SpyderKit, public ScriptedSpyderState {
public:
    ScriptedSpyder2() { setSpyderKit(this); }
    ~ScriptedSpyder2() override { setSpyderKit(nullptr); }

    int refreshRateResult = 1;
    int millihertz = 85000;

    int startup(SpyderStartupInfo& info) override { return start(info, QStringLiteral("Startup")); }
    void shutdown() override
    {
        calls << QStringLiteral("Shutdown");
        // Together with start(), this lets a test see whether the driver left the kit open; a
        // shutdown without a start is recorded just the same.
        started = false;
    }
    int useCalibration(int mode) override
    {
        calls << QStringLiteral("UseCalibration %1").arg(mode);
        return calibrationResult;
    }
    int getRefreshRate(int& rate) override
    {
        calls << QStringLiteral("GetRefreshRate");
        // Filled in whatever refreshRateResult says, as with the readings.
        rate = millihertz;
        return refreshRateResult;
    }
    int getXYZ(std::uint16_t count, std::int32_t& x, std::int32_t& y, std::int32_t& z) override
    {
        return read(count, x, y, z);
    }
    std::uint32_t getDetailedError(std::uint8_t& kind) override { return error(kind); }
};

class ScriptedDatacolor final : public DatacolorKit, public ScriptedSpyderState {
public:
    ScriptedDatacolor() { setDatacolorKit(this); }
    ~ScriptedDatacolor() override { setDatacolorKit(nullptr); }

    int startup(SpyderStartupInfo& info, std::uint16_t deviceNumber) override
    {
        // The device number is written as at least four lower-case hex digits, zero-padded: 26 is
        // recorded as "Startup 0x001a". Expected call texts in tests must use that form.
        return start(info, QStringLiteral("Startup 0x%1").arg(deviceNumber, 4, 16, QLatin1Char('0')));
    }
    int useCalibration(int index) override
    {
        calls << QStringLiteral("UseCalibration %1").arg(index);
        return calibrationResult;
    }
    int getXYZ(std::uint16_t count, std::int32_t& x, std::int32_t& y, std::int32_t& z) override
    {
        return read(count, x, y, z);
    }
    std::uint32_t getDetailedError(std::uint8_t& kind) override { return error(kind); }
    void shutdown() override
    {
        calls << QStringLiteral("Shutdown");
        started = false;
    }
};

}  // namespace tp::test
