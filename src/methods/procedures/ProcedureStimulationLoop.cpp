// The presentation of a procedure's prepared trial through the frame loop: the records with response
// settings of their own (input-based) are wired to their devices and shown before, or instead of,
// the joint presentation, each waiting for its own answer.

#include "methods/procedures/ProcedureEvent.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/loop/EventTriggers.h"
#include "presentation/loop/TimingResults.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {

// A record whose own response settings are unset (-1) answers to the procedure's.
bool isInputBased(const GenericEvent& record)
{
    return record.inputevent.terminate != -1;
}

// The last frame of a record shown alone from frame 0: its duration in whole frames (half a frame
// rounds up), less one, never below 0.
std::uint32_t lastFrameAlone(float duration, float frameDuration)
{
    if (!(frameDuration > 0.0f))
        return 0;
    return std::uint32_t(std::max(0L, std::lroundf(duration / frameDuration) - 1));
}

void startAlone(GenericEvent& record, float frameDuration)
{
    record.onset = 0.0f;
    record.firstframe = 0;
    record.lastframe = lastFrameAlone(record.duration, frameDuration);
}

// Moves the records back so that the earliest of them starts on frame 0 of a new presentation, after
// a leading record of the given duration. The earliest, not the first: a timeline may put a later
// child before an earlier one, and no frame number may go below 0.
void shiftToNewPresentation(GenericEvent* records, unsigned count, float leadingDuration)
{
    std::uint32_t earliest = std::numeric_limits<std::uint32_t>::max();
    for (unsigned i = 0; i < count; ++i)
        earliest = std::min(earliest, records[i].firstframe);
    for (unsigned i = 0; i < count; ++i) {
        GenericEvent& record = records[i];
        record.firstframe -= earliest;
        record.lastframe = record.lastframe >= earliest ? record.lastframe - earliest : 0;
        record.onset -= leadingDuration;
    }
}

}  // namespace

TimingResult ProcedureEvent::present(const ProcedureTrialInfo& info, GenericEvent* first, unsigned count,
                                     const WaitGenericInputEvent& input)
{
    const TimingResult result =
        services().WaitGenericEventRT(info.timing, GenericEventInfo{first, count}, info.fixation, input, info.backColor,
                                      *this);
    RunContext* run = runContext();
    reportTimingResult(*run, result, getEventName(), run->shouldReportTimingWarning());
    reportLostTriggerSends(*run, first, count);
    return result;
}

TimingResult ProcedureEvent::ComplexAction(ProcedureTrialInfo info, unsigned, unsigned, unsigned, unsigned nbGenEv)
{
    const unsigned n = nbGenEv;
    appLog(QStringLiteral("Running %1 events in stimulation loop").arg(n));
    GenericEvent* events = trial->getGenEventsList();
    unsigned inputBased = 0;
    for (unsigned i = 0; i < n; ++i) {
        WaitGenericInputEvent& own = events[i].inputevent;
        if (!isInputBased(events[i]))
            continue;
        own.escapeHID = runContext()->GetKeyboardHID();
        own.inputHID = services().GetIOAtIndex(own.ioIndex);
        ++inputBased;
    }
    if (n < 2 || inputBased == 0)
        return present(info, events, n, info.input);

    appLog(QStringLiteral("Input-based events: %1 nbgenevent = %2").arg(inputBased).arg(n));
    if (inputBased == 1 && isInputBased(events[0]))
        return presentLeadingRecord(info, events, n);
    return presentSequentially(info, events, n);
}

TimingResult ProcedureEvent::presentLeadingRecord(const ProcedureTrialInfo& info, GenericEvent* events, unsigned n)
{
    GenericEvent& leading = events[0];
    startAlone(leading, FrameDuration);
    TimingResult result = present(info, &leading, 1, leading.inputevent);
    const double firstOnset = result.onset;
    if (!runContext()->hasAborted()) {
        shiftToNewPresentation(events + 1, n - 1, leading.duration);
        result = present(info, events + 1, n - 1, info.input);
    }
    result.onset = firstOnset;
    return result;
}

TimingResult ProcedureEvent::presentSequentially(const ProcedureTrialInfo& info, GenericEvent* events, unsigned n)
{
    TimingResult result;
    double firstOnset = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        GenericEvent& record = events[i];
        startAlone(record, FrameDuration);
        result = present(info, &record, 1, isInputBased(record) ? record.inputevent : info.input);
        if (i == 0)
            firstOnset = result.onset;
        if (runContext()->hasAborted())
            break;
    }
    result.onset = firstOnset;
    return result;
}

void WaitInterval(float seconds)
{
    const MonotonicTime start = MonotonicClock::now();
    while (GetSecsSince(start) < double(seconds))
        WaitSecs(0.001);
}

}  // namespace tp
