#pragma once
// What a procedure reaches outside the run, without a display and without sleeping: presentations
// answered with scripted timing results, waits answered with scripted times, and real response
// devices made over scripted HID sources (or a scripted response box) standing in for the window's
// list. Every call is recorded. A scripted answer that is a response first polls the record's
// device once, so the device holds the scripted press as the frame loop or a wait would leave it.

#include "methods/procedures/ProcedureEvent.h"
#include "methods/procedures/ProcedureServices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "runner/trial/stimulusTrial.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tp::test {

class ScriptedProcedureServices final : public ProcedureServices {
public:
    struct Presentation {
        TimingInfo timing;
        std::vector<GenericEvent> events;  // shallow copies, for their fields
        FixationInfo fixation;
        WaitGenericInputEvent input;
        const float* background = nullptr;
    };
    struct Clear {
        const float* colour;
        long tag;
    };
    struct ResponseWait {
        InputOutput* escape;
        double since;
    };

    // ---- the window's device list
    // A HID device of the application's input-device table; its index in the list, or -1.
    int addDevice(const QString& name)
    {
        return add(InputOutput::initWith(name, QString(), -1));
    }
    int addBox(IODeviceController& controller)
    {
        return add(InputOutput::initDevice(QStringLiteral("Button Box"), &controller, 0));
    }
    InputOutput* device(int index) const { return GetIOAtIndex(index); }

    // ---- scripted answers, taken in order; a default result (no response) or -1 once they run out
    std::deque<TimingResult> presentationResults;
    std::deque<double> inputWaitResults;
    std::deque<double> responseWaitResults;
    // When set, the wait after a presentation is this one over the trial's device and accepted input
    // (a real wait, say) instead of a scripted answer.
    std::function<double(const WaitGenericInputEvent&)> responseWait;
    // Handed to the calling procedure with every presentation that asks for multiple responses.
    std::optional<Dictionary> multipleCollection;
    // Called with the index of each presentation before its result is taken (to script the subject
    // by what the presentation shows, or an abort).
    std::function<void(std::size_t)> onPresentation;
    FixationInfo fixation;
    TimingInfo timing;
    double swapTime = 0.0;

    // ---- what was asked
    QStringList calls;
    std::vector<Presentation> presentations;
    std::vector<Clear> clears;
    std::vector<double> waits;
    std::vector<WaitGenericInputEvent> inputWaits;
    std::vector<WaitGenericInputEvent> releases;
    std::vector<ResponseWait> responseWaits;
    QStringList sounds;

    TimingResult WaitGenericEventRT(const TimingInfo& timingInfo, GenericEventInfo events,
                                    const FixationInfo& fixationInfo, const WaitGenericInputEvent& input,
                                    const float* background, ProcedureEvent& caller) override
    {
        calls << QStringLiteral("WaitGenericEventRT");
        presentations.push_back({timingInfo,
                                 std::vector<GenericEvent>(events.genericEvents,
                                                           events.genericEvents + events.nbGenericEvents),
                                 fixationInfo, input, background});
        if (input.multiple != 0 && multipleCollection)
            caller.setMultiplecollection(*multipleCollection);
        if (onPresentation)
            onPresentation(presentations.size() - 1);
        const TimingResult result = next(presentationResults, TimingResult{});
        if (result.RT >= 0.0)
            poll(input);
        return result;
    }

    double ClearStimuluswithBackColor(const float* rgba, long tag) override
    {
        calls << QStringLiteral("ClearStimuluswithBackColor");
        clears.push_back({rgba, tag});
        return (tag & 1) ? swapTime : 0.0;
    }
    FixationInfo windowFixation() const override { return fixation; }
    TimingInfo windowTiming() const override { return timing; }
    int getIOIndexForDeviceType(const QString& deviceName) const override
    {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i]->getDeviceName() == deviceName)
                return int(i);
        return -1;
    }
    InputOutput* GetIOAtIndex(int index) const override
    {
        return index >= 0 && std::size_t(index) < devices.size() ? devices[std::size_t(index)].get() : nullptr;
    }

    void WaitSecs(double seconds) override
    {
        calls << QStringLiteral("WaitSecs");
        waits.push_back(seconds);
    }
    double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate) override
    {
        calls << QStringLiteral("WaitEventDurationGetInputSince");
        inputWaits.push_back(input);
        const double result = next(inputWaitResults, -1.0);
        if (result >= 0.0)
            poll(input);
        return result;
    }
    void WaitInputRelease(const WaitGenericInputEvent& input) override
    {
        calls << QStringLiteral("WaitInputRelease");
        releases.push_back(input);
    }
    double WaitResponseWithEscape(stimulusTrial& trial, InputOutput* escape, double since) override
    {
        calls << QStringLiteral("WaitResponseWithEscape");
        responseWaits.push_back({escape, since});
        if (responseWait)
            return responseWait(trialInput(trial));
        const double result = next(responseWaitResults, -1.0);
        if (result >= 0.0)
            poll(trialInput(trial));
        return result;
    }
    void playSound(const QString& name) override
    {
        calls << QStringLiteral("playSound");
        sounds << name;
    }

private:
    int add(std::unique_ptr<InputOutput> made)
    {
        if (!made)
            return -1;
        devices.push_back(std::move(made));
        return int(devices.size()) - 1;
    }

    template <typename T>
    static T next(std::deque<T>& answers, T fallback)
    {
        if (answers.empty())
            return fallback;
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // The trial's response device and accepted input, as its wait polls them.
    WaitGenericInputEvent trialInput(const stimulusTrial& trial) const
    {
        WaitGenericInputEvent input;
        input.inputHID = GetIOAtIndex(trial.getIoIndex());
        input.theDevice = trial.getTheDevice();
        switch (input.theDevice) {
        case ResponseDevice::Keyboard: input.Event.whichKeys = trial.getKeysEvent(); break;
        case ResponseDevice::Mouse: input.Event.whichButton = trial.getTheMouseEvent(); break;
        case ResponseDevice::ButtonBox: input.Event.whichButton = trial.getTheBBoxEvent(); break;
        default: input.Event.whichButton = trial.getTheGamingEvent(); break;
        }
        return input;
    }

    // One poll of the record's device for its accepted input, keeping the states.
    static void poll(const WaitGenericInputEvent& input)
    {
        if (!input.inputHID)
            return;
        if (input.theDevice == ResponseDevice::Keyboard) {
            if (input.Event.whichKeys)
                input.inputHID->statusKeyboardwithAcceptedKeys(*input.Event.whichKeys, true);
        } else {
            input.inputHID->statusButton(input.Event.whichButton, true);
        }
    }

    std::vector<std::unique_ptr<InputOutput>> devices;
};

}  // namespace tp::test
