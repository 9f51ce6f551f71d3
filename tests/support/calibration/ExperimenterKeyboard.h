#pragma once
// A simulated experimenter at the keyboard of a calibration run: each step presses its key once its
// condition holds (a line the run logged, a reading the colorimeter took), holds it for the one read
// of the keyboard that sees it and lets it go at the next read. Keys follow what the run does, never
// the time, so a run on a loaded machine or a stepped clock sees the same presses. Registered as the
// one keyboard of the application's input-device table while alive.

#include "model/files/Log.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"

#include <deque>
#include <functional>
#include <memory>

namespace tp::test {

inline constexpr int kUsageReturn = 40;
inline constexpr int kUsageEscape = 41;
inline constexpr int kUsagePeriod = 55;
// HID usages of the top-row digits: '1' is 30 ... '9' is 38, '0' is 39.
inline constexpr int digitUsage(char digit) { return digit == '0' ? 39 : 30 + (digit - '1'); }

class ExperimenterKeys : public HIDValueSource {
public:
    struct Step {
        std::function<bool()> when;
        int usage;
    };
    std::deque<Step> steps;
    int pressed = 0;

    void refresh() override
    {
        if (pressed) {
            pressed = 0;
            return;
        }
        if (!steps.empty() && steps.front().when()) {
            pressed = steps.front().usage;
            steps.pop_front();
        }
    }
    int value(int code) const override { return pressed != 0 && code == pressed ? 1 : 0; }

    void press(int usage, std::function<bool()> when = [] { return true; })
    {
        steps.push_back({std::move(when), usage});
    }
    // The text typed key by key ('.' and digits), then Return.
    void type(const char* text, std::function<bool()> firstWhen = [] { return true; })
    {
        for (const char* c = text; *c; ++c)
            press(*c == '.' ? kUsagePeriod : digitUsage(*c), c == text ? firstWhen : [] { return true; });
        press(kUsageReturn, *text ? std::function<bool()>([] { return true; }) : firstWhen);
    }
};

class ExperimenterKeyboard {
public:
    ExperimenterKeyboard()
    {
        inputDeviceTable().clear();
        record.usage = HIDUsage::Keyboard;
        record.product = QStringLiteral("Experimenter");
        record.manufacturer = QStringLiteral("Test");
        auto source = std::make_unique<ExperimenterKeys>();
        keys = source.get();
        record.source = std::move(source);
        for (int u = 4; u <= 231; ++u)
            record.inputs.push_back({HIDPage::Keyboard, u, u});
        inputDeviceTable().addInputDevice(QStringLiteral("Keyboard"), record.productName(), &record);
    }
    ~ExperimenterKeyboard() { inputDeviceTable().clear(); }
    ExperimenterKeyboard(const ExperimenterKeyboard&) = delete;
    ExperimenterKeyboard& operator=(const ExperimenterKeyboard&) = delete;

    ExperimenterKeys* keys = nullptr;

private:
    HIDDeviceRecord record;
};

// How many captured lines contain the text.
inline int linesWith(const LogCapture& log, const char* text)
{
    int count = 0;
    for (const QString& line : log.lines())
        count += line.contains(QLatin1String(text)) ? 1 : 0;
    return count;
}

}  // namespace tp::test
