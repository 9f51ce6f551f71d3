#pragma once
// A child event of any type code, as a procedure sees it: it adds a fixed number of drawable
// records to a trial, each with a trigger and its duration, at the trial's running onset, and
// remembers the trial state it was started with.

#include "model/tree/SimpleTreeNode.h"
#include "runner/events/RunEvent.h"
#include "runner/trial/stimulusTrial.h"

#include <QPointF>

#include <vector>

namespace tp::test {

class FakeStimulusEvent : public RunEvent {
public:
    struct Started {
        QPointF refPoint;
        float onset;
    };

    FakeStimulusEvent(long type, const QString& name, Experiment* run, int records = 1, float duration = 0.5f)
        : RunEvent(type, QStringLiteral("Visual Stimulus"), name, run,
                   SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, QStringLiteral("Test"), false, 4))),
          records(records), duration(duration)
    {
    }

    int getNbEvents(stimulusTrial*) override { return records; }

    std::optional<Dictionary> Start(stimulusTrial* trial) override
    {
        starts.push_back({trial->getRefPoint(), trial->getOnset()});
        for (int i = 0; i < records; ++i) {
            GenericEvent record;
            record.eventype = EventType::Shape;
            record.timing = PayloadTiming::Fixed;
            record.duration = duration;
            record.onset = trial->getOnset();
            record.triggerinfo = Dictionary{{"Device", "TTL"}};
            trial->AddGenEventsList(record);
            trial->setOnset(trial->getOnset() + duration);
        }
        return std::nullopt;
    }

    QString getParamName() const override { return paramName; }
    float getStimDuration() const override { return duration; }
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) override {}
    void NSLog() const override {}

    int records;
    float duration;
    QString paramName;
    std::vector<Started> starts;
};

}  // namespace tp::test
