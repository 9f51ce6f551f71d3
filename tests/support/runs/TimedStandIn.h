#pragma once
// A drawable child of a composition for the tests of timelines, conditional and association
// compositions: an event of a given type with a fixed onset (type 0 none, 1 SOA, 2 ISI, linked to
// the event named soaEvent), duration and record count. Its record carries its duration and a report
// entry naming it under "Selection"; its Start appends that many records at the trial's running onset
// and moves the onset on. It counts its computations and starts.

#include "runner/trial/stimulusTrial.h"
#include "support/runs/StandInEvent.h"

#include <cmath>

namespace tp::test {

class TimedStandIn final : public StandInEvent {
public:
    TimedStandIn(const QString& name, float duration, float onset = 0.0f, long onsetType = 0,
                 const QString& soaEvent = {}, long type = EventType::Text)
        : StandInEvent(type, name), onset(onset), onsetType(onsetType), soaEvent(soaEvent)
    {
        stimDuration = duration;
    }

    float getStimOnset() const override { return onset; }
    long getOnsetType() const override { return onsetType; }
    QString getSoaIsiEvent() const override { return soaEvent; }
    int getNbEvents(stimulusTrial*) override { return records; }

    GenericEvent ComputeStimulus(stimulusTrial*) override
    {
        ++computations;
        GenericEvent record;
        record.eventype = getEventType();
        record.duration = stimDuration;
        record.lastframe = std::uint32_t(std::max(0.0f, std::round(stimDuration * 60.0f) - 1.0f));
        record.report = Dictionary{{"Selection", getEventName()}};
        return record;
    }
    std::optional<Dictionary> Start(stimulusTrial* trial) override
    {
        ++starts;
        for (int i = 0; i < records; ++i) {
            GenericEvent record = ComputeStimulus(trial);
            record.onset = trial->getOnset();
            trial->AddGenEventsList(record);
        }
        trial->setOnset(trial->getOnset() + stimDuration);
        return Dictionary{{"Selection", getEventName()}};
    }

    float onset;
    long onsetType;
    QString soaEvent;
    int records = 1;
    int computations = 0;
    int starts = 0;
};

}  // namespace tp::test
