/*
 * Stands in for what surrounds a frame loop: FakeRun holds variables, messages and run settings,
 * FakeCaller leads from the event to that run, and ScriptedServices takes the draw, trigger and
 * input calls. Input depends on the swap count of a clock shared with the test, so a response or
 * Escape comes at a chosen frame and not at a wall-clock time. A test sets the public fields
 * before the loop runs and reads the records afterwards.
 */
#pragma once
// A run, a calling event and engine services that record what a frame loop asks of them and answer
// with scripted input, frame by frame, from a fixed-rate clock.

#include "model/services/EventContext.h"
#include "model/services/RunServices.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/FrameLoopServices.h"
#include "presentation/loop/PresentationRun.h"

#include <QStringList>

#include <functional>

#include <map>
#include <vector>

namespace tp::test {

// One object plays both roles, the run's services and its presentation side; presentationRun
// returns the object itself.
class FakeRun final : public RunServices, public PresentationRun {
public:
    std::optional<Dictionary> getVariableFormat(const Value&) override { return {}; }
    Value getTag(const QString&) const override { return {}; }
    float getCopyVariable(const QString& name) override { return getFloatVariable(name); }
    // Reading an unset name gives 0 and also adds it to floats, so a test that looks at the map's
    // size or keys sees names that were merely read.
    float getFloatVariable(const QString& name) override { return floats[name]; }
    QString getStringVariable(const QString& key) const override
    {
        // Looked up with find because the method is const: an unset key gives an empty string and
        // is not added.
        const auto it = strings.find(key);
        return it == strings.end() ? QString() : it->second;
    }
    void setVariableWithFloatValue(const QString& name, float value) override { floats[name] = value; }
    void setVariableWithStringValue(const QString& name, const QString& text) override { strings[name] = text; }
    // True from the first logged error on; warnings do not count, and no method here clears the
    // list.
    bool IsError() const override { return !errors.isEmpty(); }
    void LogError(const QString& text) override { errors << text; }
    void LogWarning(const QString& text) override { warnings << text; }
    bool isPreviewMode() const override { return preview; }
    PresentationRun* presentationRun() override { return this; }

    void setHasAborted(bool value) override { aborted = value; }
    InputOutput* GetKeyboardHID() override { return keyboard; }
    // Null unless wantsImages is set; otherwise the caller works directly on images, where the
    // test finds the result.
    QList<QImage>* openglImages() override { return wantsImages ? &images : nullptr; }
    int getPreviewSize() const override { return previewSize; }
    QPointF windowOrigin() const override { return {}; }
    void recordMousePosition(InputOutput*) override { ++mouseRecords; }
    bool shouldReportTimingWarning() const override { return true; }

    std::map<QString, float> floats;
    std::map<QString, QString> strings;
    QStringList errors, warnings;
    bool preview = false;
    bool aborted = false;
    InputOutput* keyboard = nullptr;
    bool wantsImages = false;
    QList<QImage> images;
    int previewSize = 32;
    int mouseRecords = 0;
};

// Keeps a plain pointer to the run, which must outlive the caller. It has no tree node and a
// stimulus duration of 0.
class FakeCaller : public EventContext {
public:
    explicit FakeCaller(RunServices* run) : run(run) {}
    RunServices* runContext() const override { return run; }
    std::shared_ptr<TreeNode> getEventNode() const override { return nullptr; }
    QString getEventName() const override { return QStringLiteral("Fake"); }
    float getStimDuration() const override { return 0.0f; }
    void setFatalError(long) override {}
    void addToVarList(const QString&) override {}
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) override {}

private:
    RunServices* run;
};

class CollectingCaller final : public FakeCaller, public MultipleResponseCollector {
public:
    using FakeCaller::FakeCaller;
    // Each call replaces the collection before it, so collected holds the last one.
    void setMultiplecollection(const Dictionary& collection) override { collected = collection; }
    MultipleResponseCollector* multipleResponseCollector() override { return this; }
    Dictionary collected;
};

// The arguments of one draw; event is the index in the array given to ScriptedServices.
struct DrawCall {
    unsigned frame;
    float gain;
    float shift;
    long eye;
    int event;
};

// Input is scripted by frames shown (the clock's swap count): a response at one frame, Escape held
// over a range of frames.
class ScriptedServices final : public FrameLoopServices {
public:
    // The clock must be the one whose swaps the loop advances, or scripted input never falls due.
    // events must point to the first element of the array the loop draws from, because indices
    // come from pointer subtraction.
    ScriptedServices(FixedRateFrameClock& clock, GenericEvent* events) : clock(clock), events(events) {}

    void InitGenericEvent(GenericEvent*, std::uint32_t) override {}
    void CloseGenericEvent(GenericEvent*, std::uint32_t) override {}
    void InitGenericEventBackground(const float*&, unsigned, GenericEvent*, std::uint32_t, const int*) override {}
    int DrawGenericEvent(GenericEvent& event, unsigned frame, const float*, const float*, float gain, double,
                         float shift, long eye) override
    {
        // Growing the vector allocates, hence the switch.
        if (recording)
            draws.push_back({frame, gain, shift, eye, int(&event - events)});
        // Called after the draw is recorded and before its result is returned, so a callback can
        // change the script, even drawFailure for this same draw.
        if (onDraw)
            onDraw(frame);
        return drawFailure;
    }
    int TriggerGenericEvent(GenericEvent& event, unsigned frame, MonotonicTime) override
    {
        if (recording)
            triggers.emplace_back(int(&event - events), frame);
        // Codes are keyed by event index, and an event without one returns 0.
        const auto it = triggerCodes.find(int(&event - events));
        return it == triggerCodes.end() ? 0 : it->second;
    }
    void giveMoviesTime() override {}
    // Colours pass through unchanged, so a test can compare them with the values it set.
    void convertPixels(const float colour[4], float out[4]) override { std::copy(colour, colour + 4, out); }
    void drawDefaultFFL(signed char) override {}
    void drawBlueLine() override { ++blueLines; }
    void drawFixationMark(float, float, const FixationMark& mark) override { marks.push_back(mark.fixmark); }
    void drawDotSetClampedPosNeg(const RDKDotsSet*, std::uint32_t) override { ++dotSetDraws; }

    double InitInputTimer(const WaitGenericInputEvent& input) override
    {
        // Without an input device there is no start time, and -1 says so.
        return input.inputHID ? GetSecsSinceStartTime() : -1.0;
    }
    double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, MonotonicTime since) override
    {
        // Counted even when recording is off, unlike pollDurations.
        ++polls;
        if (recording)
            pollDurations.push_back(input.duration);
        // Due once responseFrame frames have been shown, and only for an input with a device. The
        // answer stays due, so later polls give it again.
        if (responseFrame > 0 && clock.swapCount() >= responseFrame && input.inputHID) {
            // Frames count from 1 and time stamps from 0, so frame 3 uses stamp 2. If that stamp
            // lies 0.030 s after since and responseDelay is 0.004, the result is 0.034 s, however
            // late the poll comes.
            const MonotonicTime when = clock.timeStamps()[std::size_t(responseFrame - 1)];
            return std::chrono::duration<double>(when - since).count() + responseDelay;
        }
        return -1.0;
    }
    double WaitEventSince(const WaitGenericInputEvent& input, MonotonicTime since, long) override
    {
        // Does not wait: it answers like a single poll, adds to polls, and gives -1 if the
        // response frame has not been shown yet.
        return WaitEventDurationGetInputSince(input, since);
    }
    void WaitInputRelease(const WaitGenericInputEvent&) override {}
    void FlushInputEvents(const WaitGenericInputEvent&) override {}

    bool SupportAbortionThroughEscape(InputOutput&) override { return true; }
    void readEscapeKey(InputOutput&) override {}
    bool IsExperimentAborting(InputOutput&) override
    {
        // The end is excluded: from 5 until 8, Escape is held at swap counts 5, 6 and 7.
        return clock.swapCount() >= escapeFrom && clock.swapCount() < escapeUntil;
    }
    bool statusMousePosition(InputOutput&, float&, float&) override { return false; }
    const char* whichInputPressed(InputOutput&, const WaitGenericInputEvent&) override { return inputName; }

    FixedRateFrameClock& clock;
    GenericEvent* events;
    std::vector<DrawCall> draws;
    std::vector<std::pair<int, unsigned>> triggers;
    // Event index to the code its trigger returns.
    std::map<int, int> triggerCodes;
    bool recording = true;  // off where the test counts allocations
    // Returned by each draw while set, not just by the next one.
    int drawFailure = 0;
    std::function<void(unsigned)> onDraw;
    int blueLines = 0;
    int dotSetDraws = 0;
    std::vector<char> marks;
    int polls = 0;
    std::vector<double> pollDurations;
    int responseFrame = 0;  // frames shown when the response comes; 0 = never
    double responseDelay = 0.0;
    const char* inputName = "Key A";
    // Both limits start at the same huge count, which makes the range empty. A test that sets
    // escapeFrom alone gets Escape held from that frame up to that count.
    int escapeFrom = 1 << 30;
    int escapeUntil = 1 << 30;
};

}  // namespace tp::test
