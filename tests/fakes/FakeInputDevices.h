#pragma once
// Response devices without hardware: HID devices whose elements follow a timed script, registered
// in the application's input-device table, and a response-box controller with scripted inputs.
// Scripts run on the host clock, so a test that installs a stepped clock gets exact times.

#include "model/services/IODeviceController.h"
#include "model/timing/Timing.h"
#include "presentation/clock/HostClock.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"

#include <functional>
#include <memory>
#include <vector>

namespace tp::test {

// Element codes are the HID usages themselves; a press holds from pressAt to releaseAt seconds
// after the script's start. A press is never lost to a slow poller: once due, it is held for at
// least the first refresh that sees it, even when that refresh comes after releaseAt (a loaded
// machine can delay a poll by more than a short press lasts).
struct ScriptedPress {
    int code;
    double pressAt;
    double releaseAt;
    int firstSeenRefresh = 0;
};

class ScriptedSource : public HIDValueSource {
public:
    std::vector<ScriptedPress> presses;
    MonotonicTime start = hostClock().now();
    int refreshes = 0;
    float x = 100.0f, y = 200.0f;
    // When set, the script's time runs only between refreshes at which it answers true (and stands
    // still otherwise), so that presses can be kept to the moments a test chooses.
    std::function<bool()> advancesWhen;

    void restart()
    {
        start = hostClock().now();
        scriptTime = 0.0;
        lastHostTime = 0.0;
        for (ScriptedPress& p : presses)
            p.firstSeenRefresh = 0;
    }
    void refresh() override
    {
        ++refreshes;
        const double hostTime = hostSecsSince(start);
        if (!advancesWhen || advancesWhen())
            scriptTime += hostTime - lastHostTime;
        lastHostTime = hostTime;
        now = scriptTime;
        for (ScriptedPress& p : presses)
            if (p.firstSeenRefresh == 0 && now >= p.pressAt)
                p.firstSeenRefresh = refreshes;
    }
    int value(int code) const override
    {
        for (const ScriptedPress& p : presses)
            if (p.code == code && now >= p.pressAt && (now < p.releaseAt || p.firstSeenRefresh == refreshes))
                return 1;
        return 0;
    }
    bool pointerLocation(float& px, float& py) const override
    {
        px = x;
        py = y;
        return true;
    }

private:
    double now = 0.0;
    double scriptTime = 0.0;
    double lastHostTime = 0.0;
};

// A device record of the given kind with elements for every usage of its pages.
inline std::unique_ptr<HIDDeviceRecord> makeScriptedDevice(long usage, const QString& product,
                                                           ScriptedSource*& source)
{
    auto device = std::make_unique<HIDDeviceRecord>();
    device->usage = usage;
    device->product = product;
    device->manufacturer = QStringLiteral("Test");
    auto owned = std::make_unique<ScriptedSource>();
    source = owned.get();
    device->source = std::move(owned);
    if (usage == HIDUsage::Keyboard || usage == HIDUsage::Keypad) {
        for (int u = 4; u <= 231; ++u)
            device->inputs.push_back({HIDPage::Keyboard, u, u});
    } else {
        device->inputs.push_back({HIDPage::GenericDesktop, 0x30, 0x30});
        device->inputs.push_back({HIDPage::GenericDesktop, 0x31, 0x31});
        for (int b = 1; b <= 18; ++b)
            device->inputs.push_back({HIDPage::Button, b, b});
    }
    return device;
}

// Registers scripted devices in the application's table for one test and empties it afterwards.
class ScriptedDeviceTable {
public:
    ScriptedDeviceTable() { inputDeviceTable().clear(); }
    ~ScriptedDeviceTable() { inputDeviceTable().clear(); }

    ScriptedSource& add(long usage, const QString& type, const QString& product = QStringLiteral("Pad"))
    {
        ScriptedSource* source = nullptr;
        devices.push_back(makeScriptedDevice(usage, product, source));
        inputDeviceTable().addInputDevice(type, devices.back()->productName(), devices.back().get());
        return *source;
    }

private:
    std::vector<std::unique_ptr<HIDDeviceRecord>> devices;
};

// A response box whose held inputs follow a script of (from, to, bits, box time) entries.
class FakeBoxController : public IODeviceController {
public:
    struct Held {
        double from;
        double to;
        int bits;
        double boxTime;
    };
    std::vector<Held> script;
    QString modelID = QStringLiteral("RB-530");
    bool hasInfo = true;
    int flushes = 0;
    int timerResets = 0;
    double alarmPeriod = 0.0;
    int infoReads = 0;
    MonotonicTime start = hostClock().now();

    int getDeviceStatus() override { return 1; }
    int sendEventData(const std::optional<Dictionary>&) override { return 0; }
    void flushInputEvents() override { ++flushes; }
    double initInputTimer() override
    {
        ++timerResets;
        return hostSecsSinceStartTime();
    }
    void initTrialAlarm(double period) override
    {
        if (alarmPeriod == 0.0)
            alarmPeriod = period;
    }
    int getInputValue(int, double* time) override
    {
        const double now = hostSecsSince(start);
        for (const Held& h : script)
            if (now >= h.from && now < h.to) {
                *time = h.boxTime;
                return h.bits;
            }
        return 0;
    }
    std::optional<Dictionary> getDeviceInfo() override
    {
        ++infoReads;
        if (!hasInfo)
            return std::nullopt;
        return Dictionary{{"modelID", modelID}};
    }
};

}  // namespace tp::test
