/*
 * Combines several children into one time-varying record whose frame table says which child is
 * drawn on each frame. The constructor selects the usable children and reads the mode; each
 * ComputeStimulus then evaluates the temporal frequency, turns the children's dynamic durations
 * into frame counts, collects their records and has fillFrameTable lay them out. setEventList,
 * eventnbframes and the table's events share one index, so a child that cannot be drawn keeps its
 * place with an empty record. The children actually computed are remembered in computedChildren
 * until End passes the timing result on to them.
 */
#include "runner/intervals/DynamicInterval_p.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/intervals/DynamicFrameTable.h"
#include "runner/intervals/StaticInterval.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {

// Serves both directions: property text to code for reading the settings, and code to text line
// for logging them.
struct NamedCode {
    const char* name;
    long code;
};

// The text "None" selects the sequential mode, not DynamicModes::None. That code, 0, is what
// codeNamed answers for a text it does not find, and it leaves every frame blank.
constexpr NamedCode kModes[] = {
    {"Fused", DynamicModes::Fused},
    {"Temporal Frequency", DynamicModes::TemporalFrequency},
    {"None", DynamicModes::Sequential},
    {"Contrast Reversal", DynamicModes::ContrastReversal},
    {"On-Off", DynamicModes::OnOff},
};
// These codes must stay in step with kLoopLines and kOrderLines, through which NSLog turns them
// back into text.
constexpr NamedCode kLoops[] = {{"Play once", 1}, {"Play", 2}, {"Play until", 3}};
constexpr NamedCode kOrders[] = {{"Normal", 1}, {"Back and Forth", 2}, {"Random", 3}};

// The settings dump of each mode, loop and order.
constexpr NamedCode kModeLines[] = {
    {"\t\tFused Stimuli at %1 Hz", DynamicModes::Fused},
    {"\t\tTemporal Cycling at %1 Hz", DynamicModes::TemporalFrequency},
    {"\t\tSequential presentation", DynamicModes::Sequential},
    {"\t\tContrast Reversal at %1 Hz", DynamicModes::ContrastReversal},
    {"\t\tOn-Off Flicker at %1 Hz", DynamicModes::OnOff},
};
constexpr NamedCode kLoopLines[] = {{"\t\tPlay Once", 1}, {"\t\tPlay %1 times", 2}, {"\t\tPlay until interrumpted", 3}};
constexpr NamedCode kOrderLines[] = {{"\t\tPlay Normal", 1}, {"\t\tPlay Back and Forth", 2}, {"\t\tPlay Randomly", 3}};

// The comparison is exact and case-sensitive, so "fused" is not found and gives 0. No table may
// therefore use 0 for a real entry.
template <std::size_t N>
long codeNamed(const NamedCode (&table)[N], const QString& text)
{
    for (const NamedCode& entry : table)
        if (text == QLatin1String(entry.name))
            return entry.code;
    return 0;
}

// Null for a code without an entry, which makes NSLog leave out that line.
template <std::size_t N>
const char* nameOfCode(const NamedCode (&table)[N], long code)
{
    for (const NamedCode& entry : table)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

// The events a dynamic composition shows, and those of them whose record is computed plainly
// (contrast stimuli and static compositions are asked for contrast-reversed textures as well).
constexpr std::int32_t kShown[] = {
    EventType::ContrastStimulus, EventType::Shape,       EventType::Image,
    EventType::Text,             EventType::StaticComposition, EventType::AssociationComposition,
    EventType::RandomDotSet,     EventType::MultiElementField, EventType::SampledShapeField,
    EventType::Plate,
};
// An association is absent because childRecord replaces it by its chosen child before looking
// here. Contrast stimuli and static compositions are absent because they need the call with the
// extra argument.
constexpr std::int32_t kComputedPlainly[] = {
    EventType::Image,        EventType::Text,
    EventType::Shape,        EventType::RandomDotSet,
    EventType::MultiElementField, EventType::SampledShapeField,
    EventType::Plate,
};

template <std::size_t N>
bool listed(const std::int32_t (&types)[N], long type)
{
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Whole frames of a share of the cycle, rounded half away from zero, held to what a frame counter
// of the table holds.
std::uint32_t framesOfShare(double seconds, double frameDuration)
{
    // A share of 0.1 s at 0.016 s a frame is 6.25 frames and becomes 6. The negated test that
    // follows also turns NaN into 0, and an infinite quotient ends at the upper limit.
    const double frames = std::round(seconds / frameDuration);
    if (!(frames > 0.0))
        return 0;
    constexpr double largest = double(std::numeric_limits<std::int32_t>::max());
    return frames >= largest ? std::uint32_t(largest) : std::uint32_t(frames);
}

// Dynamic durations that mix undefined (negative) and given values, or that add up to 0, give no
// proportion.
bool sharesAreUndefined(const std::vector<RunEvent*>& children)
{
    // Durations of -1 and 2 are a mix, and 0 and 0 have no sum to divide by; both give true.
    // Durations that are all -1 pass, since -1 / -2 still gives each of two children one half. A
    // duration of 0 counts as given.
    double sum = 0.0;
    bool negative = false;
    bool given = false;
    for (const RunEvent* child : children) {
        const float d = child->getDynDuration();
        sum += double(d);
        (d < 0.0f ? negative : given) = true;
    }
    return (negative && given) || sum == 0.0 || !std::isfinite(sum);
}

// The modes in which computeShares divides by DynamicTF and the cycle accounting is logged.
bool needsTemporalFrequency(long mode)
{
    return mode == DynamicModes::TemporalFrequency || mode == DynamicModes::ContrastReversal
           || mode == DynamicModes::OnOff;
}

}  // namespace

DynamicInterval::DynamicInterval(EventCreation& creation) : IntervalEvent(EventType::DynamicComposition, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    // Keeps the tree order, which is the order of drawing in the table. The pointers refer to
    // children that childrenEventList owns.
    for (const auto& child : childrenEventList) {
        if (child && listed(kShown, child->getEventType())) {
            setEventList.push_back(child.get());
            continue;
        }
        logRunWarning(QStringLiteral("Warning in Dynamic Composing '%1': Type of event '%2' not supported in dynamic "
                                     "composing, event will be skipped!")
                          .arg(getEventName(), child ? child->getEventName() : QStringLiteral("(null)")));
    }
    if (setEventList.empty()) {
        logRunError(QStringLiteral("Error in Dynamic Composing '%1': no valid stimulus!").arg(getEventName()));
        setInitialised(false);
        return;
    }
    // One counter for each kept child; computeShares and childRecord's caller rely on the two
    // lists having the same length.
    eventnbframes.assign(setEventList.size(), 0);
    if (properties.contains(QStringLiteral("DynamicTF")))
        storeValue(this, QStringLiteral("DynamicTF"), properties, &tagDynamicTF, &DynamicTF, nullptr);
    if (DynamicTF == 0.0f)
        appLog(QStringLiteral("Timing for individual events cannot be determined yet..."));
    DynamicNbLoop = properties.intValue(QStringLiteral("DynamicNbLoop"));
    DynamicMode = codeNamed(kModes, properties.stringValue(QStringLiteral("DynamicMode")));
    DynamicLoop = codeNamed(kLoops, properties.stringValue(QStringLiteral("DynamicLoop")));
    DynamicOrder = codeNamed(kOrders, properties.stringValue(QStringLiteral("DynamicOrder")));
    setTimeInfo(properties, 0.0f);

    // In the fused mode the shares do not matter.
    equalShares = sharesAreUndefined(setEventList);
    if (equalShares && DynamicMode != DynamicModes::Fused && DynamicMode != DynamicModes::None)
        logRunWarning(QStringLiteral("Warning in Dynamic Composing '%1': the dynamic durations of its events mix "
                                     "undefined and given values or add up to 0, the events share the cycle "
                                     "equally!")
                          .arg(getEventName()));
}

std::unique_ptr<DynamicInterval> DynamicInterval::createEvent(EventCreation& creation)
{
    return createInterval<DynamicInterval>(creation);
}

void DynamicInterval::NSLog() const
{
    appLog(QStringLiteral("\tDynamic Interval Event:"));
    // Lines with a placeholder take the frequency, or the loop count.
    const auto fill = [](const char* line, const QString& value) {
        // The placeholder is looked for first because QString::arg prints a warning of its own
        // when there is none to replace.
        const QString text = QString::fromLatin1(line);
        return text.contains(QLatin1String("%1")) ? text.arg(value) : text;
    };
    if (const char* line = nameOfCode(kModeLines, DynamicMode))
        appLog(fill(line, QString::asprintf("%f", double(DynamicTF))));
    if (const char* line = nameOfCode(kLoopLines, DynamicLoop))
        appLog(fill(line, QString::number(DynamicNbLoop)));
    if (const char* line = nameOfCode(kOrderLines, DynamicOrder))
        appLog(QString::fromLatin1(line));
}

// Turns the dynamic durations into frames for one appearance of each child. Durations 1 and 3 give
// the shares 0.25 and 0.75; at 2.5 Hz and 0.01 s a frame, temporal cycling makes them 0.1 s and
// 0.3 s, or 10 and 30 frames. In the other modes without a frequency the shares are taken as
// seconds, so that a pass adds up to about one second.
bool DynamicInterval::computeShares()
{
    // Cleared before the check, so that a failure leaves no counts from the previous presentation.
    std::fill(eventnbframes.begin(), eventnbframes.end(), 0u);
    // Written as a negated "greater than 0" so that NaN is refused together with 0 and negative
    // values.
    if (needsTemporalFrequency(DynamicMode) && !(DynamicTF > 0.0f && std::isfinite(DynamicTF))) {
        logRunError(QStringLiteral("Error in Dynamic Composing '%1': a temporal frequency of %2 Hz gives its events "
                                   "no share of the cycle, nothing is drawn!")
                        .arg(getEventName(), QString::asprintf("%f", double(DynamicTF))));
        return false;
    }
    double sum = 0.0;
    for (const RunEvent* child : setEventList)
        sum += double(child->getDynDuration());
    const double n = double(setEventList.size());
    for (std::size_t i = 0; i < setEventList.size(); ++i) {
        double share = equalShares ? 1.0 / n : double(setEventList[i]->getDynDuration()) / sum;
        if (DynamicMode == DynamicModes::TemporalFrequency)
            share /= double(DynamicTF);
        else if (DynamicMode == DynamicModes::ContrastReversal || DynamicMode == DynamicModes::OnOff)
            share = share / double(DynamicTF) * 0.5;
        eventnbframes[i] = framesOfShare(share, double(FrameDuration));
    }
    return true;
}

// An association is resolved first, and the type is then tested again, because it may hold kinds
// that are not drawn here, such as a movie or a further association. An empty record is returned
// for those, never a shorter list, so that the table's numbers still point at the right child.
GenericEvent DynamicInterval::childRecord(std::size_t i, stimulusTrial* trial)
{
    RunEvent* child = setEventList[i];
    if (child->getEventType() == EventType::AssociationComposition)
        child = child->getCurrentEvent(trial);
    if (!child) {
        // An association without a child for the trial's value shows nothing, like a child of a
        // kind the composition cannot show.
        warnUnsupportedChild(*setEventList[i]);
        return {};
    }
    const long type = child->getEventType();
    const bool negative = DynamicMode == DynamicModes::ContrastReversal;
    auto* stimulus = type == EventType::ContrastStimulus ? child->contrastStimulus() : nullptr;
    auto* composition = type == EventType::StaticComposition ? child->staticComposition() : nullptr;
    if (!stimulus && !composition && !listed(kComputedPlainly, type)) {
        warnUnsupportedChild(*child);
        return {};
    }
    // Holds the resolved child, not the association around it, so End goes straight to the event
    // that was computed.
    computedChildren.push_back(child);
    if (stimulus)
        return stimulus->ComputeStimulus(trial, negative);
    if (composition)
        return composition->ComputeStimulus(trial, negative);
    return child->ComputeStimulus(trial);
}

void DynamicInterval::warnUnsupportedChild(const RunEvent& child) const
{
    logRunWarning(QStringLiteral("Run-time warning in Dynamic Composing '%1': Type of event '%2' not supported in "
                                 "dynamic composing, event will be skipped!")
                      .arg(getEventName(), child.getEventName()));
}

// The order matters: the frequency must be evaluated before computeShares, the shares before the
// children's last frames are set, and the table filled before StimDuration is replaced. Without
// usable shares a record is still made, with its requested length and blank frames.
GenericEvent DynamicInterval::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    record.eventype = EventType::DynamicComposition;
    record.status = 0;
    const QString level = trial ? trial->getPedestalName() : QString();
    DynamicTF = getVariableValue(this, tagDynamicTF, DynamicTF, level, trial);
    currentreport->setValue(QStringLiteral("DynamicTF"), DynamicTF);
    const bool shared = computeShares();

    DynamicSequenceInfo table;
    table.events.reserve(setEventList.size());
    // Drops children left from a computation that no End followed; otherwise they would receive
    // the next result too.
    computedChildren.clear();
    std::vector<bool> triggers(setEventList.size(), false);
    for (std::size_t i = 0; i < setEventList.size(); ++i) {
        GenericEvent child = childRecord(i, trial);
        // Timing within the presentation comes from the table, so each child starts at 0 and
        // covers one appearance: 10 frames run from 0 to 9. The test for 0 keeps the unsigned
        // subtraction from wrapping round.
        child.onset = 0.0f;
        child.firstframe = 0;
        child.lastframe = eventnbframes[i] > 0 ? eventnbframes[i] - 1 : 0;
        // Read before the record is moved into the table, after which the local copy can no longer
        // be relied on.
        triggers[i] = child.triggerinfo.has_value();
        table.events.push_back(std::move(child));
    }

    const std::uint32_t requested = framesOfShare(double(StimDuration), double(FrameDuration));
    appLog(QStringLiteral("\tNb Events: %1").arg(setEventList.size()));
    appLog(QStringLiteral("\tInterval Nb Frames: %1").arg(requested));
    appLog(QString::asprintf("\tActual duration: %f seconds", double(requested) * double(FrameDuration)));
    const long mode = shared ? DynamicMode : DynamicModes::None;
    // May answer more frames than requested, but only in the sequential mode: a pass of 100 frames
    // lengthens a presentation of 60 to 100. In one of 140 frames it starts at frame 20, with 20
    // blank frames on either side.
    const std::uint32_t frames = fillFrameTable(table, mode, eventnbframes, triggers, requested);
    const std::uint64_t pass = passFrames(eventnbframes);
    if (frames != requested) {
        appLog(QStringLiteral("Timimg discrepancy: nbframes for dynamic stimulus (%1) larger than nbframes for trial "
                              "(%2)")
                   .arg(pass)
                   .arg(requested));
        appLog(QString::asprintf("Trial duration changed to accomodate duration of dynamic stimuli: %f secs",
                                 double(frames) * double(FrameDuration)));
        appLog(QStringLiteral("\tNew Interval Nb Frames: %1").arg(frames));
        appLog(QString::asprintf("\tActual duration: %f seconds", double(frames) * double(FrameDuration)));
    }
    if (shared && needsTemporalFrequency(DynamicMode))
        logCycleAccounting(pass);
    // The payload gets these two values only in the modes with alternating passes; the count is
    // that of a single pass, held to what an int can store.
    if (DynamicMode == DynamicModes::ContrastReversal || DynamicMode == DynamicModes::OnOff) {
        table.temporalFrequency = DynamicTF;
        table.frameCount = int(std::min<std::uint64_t>(pass, std::numeric_limits<int>::max()));
    }
    // The duration becomes a whole number of frames: 0.104 s at 0.01 s a frame turns into 0.1 s.
    StimDuration = float(double(frames) * double(FrameDuration));

    record.timing = PayloadTiming::TimeVarying;
    // The table is moved away here, so anything still needed from it must be read earlier.
    record.descriptor = makePayload(std::move(table));
    finishRecord(record, trial);
    return record;
}

// The list is emptied afterwards, so a second End without a new computation does not reach the
// children again.
void DynamicInterval::End(const TimingResult& result)
{
    IntervalEvent::End(result);
    for (RunEvent* child : computedChildren)
        child->End(result);
    computedChildren.clear();
}

// Call it only after computeShares has succeeded, since it divides by DynamicTF.
void DynamicInterval::logCycleAccounting(std::uint64_t pass) const
{
    if (DynamicMode == DynamicModes::TemporalFrequency) {
        std::uint64_t running = 0;
        for (std::size_t i = 0; i < eventnbframes.size(); ++i) {
            // A running total: counts of 10 and 30 are logged as 10 and 40.
            running += eventnbframes[i];
            appLog(QStringLiteral("\tnbframespercycletest(%1) = %2").arg(i).arg(running));
        }
    }
    const double cycle = 1.0 / double(DynamicTF);
    const double cycleFrames = std::round(cycle / double(FrameDuration));
    // Rounding each share by itself can miss the cycle. Three equal children at 1 Hz and 0.01 s a
    // frame get 33 frames each, 99 in place of 100, and the frequency logged at the end is about
    // 1.01 Hz.
    if (double(pass) != cycleFrames)
        appLog(QString::asprintf("Timing discrepancy: nbframespercycletest = %llu vs nbframespercycle = %f",
                                 static_cast<unsigned long long>(pass), cycleFrames));
    if (DynamicMode != DynamicModes::TemporalFrequency)
        return;
    appLog(QString::asprintf("\tcycleduration: %f\tnbframespercycle: %llu", cycle,
                             static_cast<unsigned long long>(pass)));
    // The pass is 0 when every share is shorter than half a frame, and there is then no frequency
    // to give.
    if (pass != 0)
        appLog(QString::asprintf("\tActual temporal frequency: %f Hz", 1.0 / (double(pass) * double(FrameDuration))));
}

// Needs a trial, unlike ComputeStimulus, which accepts null when it asks for the pedestal name.
void DynamicInterval::beforeFrameLoop(stimulusTrial* trial)
{
    appLog(QStringLiteral("Running %1 events").arg(trial->getGenEventsListNumber()));
}

}  // namespace tp
