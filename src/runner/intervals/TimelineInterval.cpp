/*
 * Plays several child stimuli inside one trial presentation by computing each child's record
 * separately and then moving the stored copies to their onsets. The constructor filters the
 * children and turns name links into indices, and the later methods rely on the two lists having
 * the same length and order. Start works in two passes: the first computes and stores the records,
 * and the second places them through computeEventOnsetAtIndex and pushes the trial's onset to the
 * latest end. Following links ends because construction refuses cycles.
 */
#include "runner/intervals/TimelineInterval.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/timing/Timing.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/intervals/ComposableEvents_p.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

namespace tp {
namespace {

// A slot whose child made no record the timeline can place.
constexpr int kLeftOut = -1;

// Scales seconds to milliseconds and rounds to a whole number for the log, so 0.25 gives "250".
QString milliseconds(float seconds)
{
    return QString::asprintf("%.0f", double(seconds) * 1000.0);
}

}  // namespace

TimelineInterval::TimelineInterval(EventCreation& creation) : IntervalEvent(EventType::TimelineComposition, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    // The children keep their own durations; the timeline's is a plain number, for its dump only.
    StimDuration = properties.floatValue(QStringLiteral("Duration"));
    // setEventList borrows plain pointers, while childrenEventList keeps the children, so it must
    // not drop one while the timeline is in use. A skipped child takes no index: if the second of
    // three is refused, the third becomes index 1 here and in the link table.
    for (const auto& child : childrenEventList) {
        if (child && isComposable(child->getEventType(), EventType::TimelineComposition)) {
            setEventList.push_back(child.get());
            continue;
        }
        logRunWarning(QStringLiteral("Warning in Timeline Composing '%1': stimulus event of type '%2' not supported "
                                     "in Timeline, event will be skipped!")
                          .arg(getEventName(), child ? child->getEventName() : QStringLiteral("(null)")));
    }
    if (setEventList.empty()) {
        logRunError(QStringLiteral("Error in Timeline Composing '%1': no valid stimulus!").arg(getEventName()));
        setInitialised(false);
        return;
    }
    // Links are resolved after the filtering because the indices refer to accepted children.
    setInitialised(resolveLinks());
}

std::unique_ptr<TimelineInterval> TimelineInterval::createEvent(EventCreation& creation)
{
    return createInterval<TimelineInterval>(creation);
}

bool TimelineInterval::resolveLinks()
{
    // Every entry starts at -1, meaning an absolute onset, and a child without a link keeps it.
    // The table therefore has one entry per accepted child even when a later link fails.
    linkedEventIndices.assign(setEventList.size(), -1);
    for (std::size_t i = 0; i < setEventList.size(); ++i) {
        const QString link = setEventList[i]->getSoaIsiEvent();
        if (link.isEmpty())
            continue;
        // The search covers accepted children, so a link to a child skipped above fails as if the
        // name did not exist. With duplicate names the first one in the list is taken.
        const auto found = std::find_if(setEventList.begin(), setEventList.end(),
                                        [&](const RunEvent* child) { return child->getEventName() == link; });
        if (found == setEventList.end()) {
            logRunError(QStringLiteral("Error in Timeline Event: Linked SOA/ISI event '%1' does not exist!").arg(link));
            return false;
        }
        linkedEventIndices[i] = int(found - setEventList.begin());
    }
    // A chain that comes back on itself gives no onset: following it would never end.
    if (const int looped = childInCycle(); looped >= 0) {
        logRunError(QStringLiteral("Error in Timeline Composing '%1': the onset of event '%2' is linked to itself "
                                   "through its SOA/ISI events!")
                        .arg(getEventName(), setEventList[std::size_t(looped)]->getEventName()));
        return false;
    }
    return true;
}

// Follows the chain from each child for up to n links and reports the child if the chain returns
// to it. With links 0 to 1, 1 to 2 and 2 to 1, start 0 runs out of steps without meeting itself,
// then start 1 goes to 2 and back to 1, so 1 is returned.
int TimelineInterval::childInCycle() const
{
    const std::size_t n = linkedEventIndices.size();
    for (std::size_t start = 0; start < n; ++start) {
        // A chain without a cycle ends within n links.
        int k = linkedEventIndices[start];
        for (std::size_t step = 0; k >= 0 && step < n; ++step) {
            if (std::size_t(k) == start)
                return int(start);
            k = linkedEventIndices[std::size_t(k)];
        }
    }
    return -1;
}

void TimelineInterval::NSLog() const
{
    appLog(QStringLiteral("\tTimeline Interval Event: %1 stimuli").arg(setEventList.size()));
    for (std::size_t i = 0; i < setEventList.size(); ++i) {
        const RunEvent* child = setEventList[i];
        const float duration = child->getStimDuration();
        const int link = linkedEventIndices[i];
        if (link < 0) {
            // The name and both times are substituted in one call, so a percent sequence inside
            // the child's name is not taken for a place marker.
            appLog(QStringLiteral("\t\tStimulus #%1 entitled '%2' with duration of %3 ms and onset of %4 ms")
                       .arg(i)
                       .arg(child->getEventName(), milliseconds(duration), milliseconds(child->getStimOnset())));
            continue;
        }
        appLog(QStringLiteral("\t\tStimulus #%1 entitled '%2' with duration of %3 ms, %4 to event #%5 entitled '%6' "
                              "with onset of %7 ms")
                   .arg(i)
                   .arg(child->getEventName(), milliseconds(duration),
                        child->getOnsetType() == 2 ? QStringLiteral("ISI") : QStringLiteral("SOA"))
                   .arg(link)
                   .arg(setEventList[std::size_t(link)]->getEventName(), milliseconds(child->getStimOnset())));
    }
}

int TimelineInterval::getNbEvents(stimulusTrial*)
{
    return int(setEventList.size());
}

// Adds up the offsets along the chain of links, and an index out of range gives 0. If A starts at
// 0.5 s and lasts 1 s, a child linked to A with an offset of 0.2 s starts at 0.7 s as SOA, or at
// 1.7 s as ISI (onset type 2), where A's duration is added.
float TimelineInterval::computeEventOnsetAtIndex(int k) const
{
    if (k < 0 || std::size_t(k) >= setEventList.size())
        return 0.0f;
    const RunEvent* child = setEventList[std::size_t(k)];
    const int link = linkedEventIndices[std::size_t(k)];
    if (link < 0)
        return child->getStimOnset();
    float onset = computeEventOnsetAtIndex(link) + child->getStimOnset();
    if (child->getOnsetType() == 2)
        onset += setEventList[std::size_t(link)]->getStimDuration();
    return onset;
}

GenericEvent TimelineInterval::ComputeStimulus(stimulusTrial*)
{
    appLog(QStringLiteral("Computing Stimulus '%1'").arg(getEventName()));
    logRunError(QStringLiteral("Timeline event '%1' not supported at this level of the experiment design!")
                    .arg(getEventName()));
    GenericEvent record;
    record.eventype = EventType::TimelineComposition;
    return record;
}

std::optional<Dictionary> TimelineInterval::Start(stimulusTrial* trial)
{
    currentreport = Dictionary();
    const double startTime = GetSecsSinceStartTime();
    const float base = trial->getOnset();

    // One slot per accepted child holds the index of its record in the trial, which need not equal
    // the child's own index because other records may be there and some children give none.
    std::vector<int> slots(setEventList.size(), kLeftOut);
    Array childReports;
    for (std::size_t i = 0; i < setEventList.size(); ++i) {
        GenericEvent record = setEventList[i]->ComputeStimulus(trial);
        // A timeline can still arrive here through a child that passes on another event's record;
        // its type marks it, and its slot stays left out.
        if (record.eventype == EventType::TimelineComposition) {
            logRunError(ConversionErrorMsg(RunNestedTimeline, getEventName()));
        } else if (record.eventype != EventType::None) {
            // The children's own records: a conditional or association child without a child of its
            // own made none (and has said why).
            slots[i] = trial->AddGenEventsList(record);
            childReports.append(record.report);
        }
        // The local record is released on each path; from here on the timeline works on the
        // trial's copy, reached through the slot.
        freeGenEvent(record);
    }
    currentreport->setValue(QStringLiteral("ChildReport"), childReports);

    // Placing waits until all children are computed, so a link to a child later in the list reads
    // that child's values after its own computation. Children left out answer the base, which
    // cannot move the end.
    float end = base;
    for (std::size_t i = 0; i < setEventList.size(); ++i)
        end = std::max(end, placeChild(i, slots[i], base, trial));
    // Whatever follows the timeline in the trial starts after its last child.
    trial->setOnset(end);

    currentreport->setValue(QStringLiteral("StartTime"), startTime);
    currentreport->setValue(QStringLiteral("Prefly"), GetSecsSinceStartTime() - startTime);
    return currentreport;
}

float TimelineInterval::placeChild(std::size_t i, int slot, float base, stimulusTrial* trial) const
{
    if (slot < 0) {
        appLog(QStringLiteral("Invalid event at index %1 !").arg(i));
        return base;
    }
    GenericEvent* stored = trial->getGenEventAtIndex(slot);
    if (!stored) {
        appLog(QStringLiteral("Undefined event #%1 !").arg(slot));
        return base;
    }
    // The onset must be set first, since both frame numbers are derived from it. The last frame
    // uses the duration in the record, which the child set when it was computed.
    stored->onset = computeEventOnsetAtIndex(int(i)) + base;
    stored->firstframe = firstFrameOf(stored->onset);
    stored->lastframe = lastFrameOf(stored->onset, stored->duration);
    // An event without a trigger has nothing to say about one.
    const QString trigger = stored->triggerinfo
        ? QStringLiteral(" with trigger info: %1").arg(describe(*stored->triggerinfo))
        : QString();
    appLog(QStringLiteral("Timeline event #%1 onset = %2 duration = %3%4")
               .arg(i)
               .arg(QString::asprintf("%f", double(stored->onset)), QString::asprintf("%f", double(stored->duration)),
                    trigger));
    return stored->onset + stored->duration;
}

}  // namespace tp
