#pragma once
// A child event of any type code, as a procedure sees it: it adds a fixed number of drawable
// records to a trial, each with a trigger and its duration, at the trial's running onset and on the
// trial's frames, and remembers the trial state it was started with and the results it was ended
// with. Its records answer to the procedure's response settings unless it is input-based (a record
// with response settings of its own, on the device at ownIoIndex).

#include "model/tree/SimpleTreeNode.h"
#include "runner/events/RunEvent.h"
#include "runner/trial/stimulusTrial.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

#include <vector>

namespace tp::test {

class FakeStimulusEvent : public RunEvent {
public:
    struct Started {
        QPointF refPoint;
        float onset;
        long isTarget;
        float pedestal;
    };

    FakeStimulusEvent(long type, const QString& name, RunContext* run, int records = 1, float duration = 0.5f)
        : RunEvent(type,
                   EventCreation{{}, QStringLiteral("Visual Stimulus"), name, std::nullopt, run,
                                 SimpleTreeNode::create(
                                     SimpleNodeData::leafDataWithName(name, QStringLiteral("Test"), false, 4)),
                                 std::nullopt}),
          records(records), duration(duration)
    {
    }

    int getNbEvents(stimulusTrial*) override { return records; }

    std::optional<Dictionary> Start(stimulusTrial* trial) override
    {
        starts.push_back({trial->getRefPoint(), trial->getOnset(), trial->getIsTarget(), trial->getPedestal()});
        const float frame = trial->getFrameDuration();
        for (int i = 0; i < records; ++i) {
            GenericEvent record;
            record.eventype = EventType::Shape;
            record.timing = PayloadTiming::Fixed;
            record.duration = duration;
            record.onset = trial->getOnset();
            if (frame > 0.0f) {
                record.firstframe = std::uint32_t(std::lroundf(record.onset / frame));
                record.lastframe = std::uint32_t(std::max(0L, std::lroundf((record.onset + duration) / frame) - 1));
            }
            record.fixation = fixation;
            record.inputevent.terminate = inputBased ? 2 : -1;
            record.inputevent.ioIndex = ownIoIndex;
            record.triggerinfo = Dictionary{{"Device", "TTL"}};
            trial->AddGenEventsList(record);
            trial->setOnset(trial->getOnset() + duration);
        }
        return std::nullopt;
    }

    void End(const TimingResult& result) override { ends.push_back(result); }
    QString getParamName() const override { return paramName; }
    float getStimDuration() const override { return duration; }
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) override {}
    void NSLog() const override {}

    int records;
    float duration;
    QString paramName;
    bool inputBased = false;
    int ownIoIndex = -1;
    bool fixation = false;  // kept on screen as a fixation stimulus
    std::vector<Started> starts;
    std::vector<TimingResult> ends;
};

}  // namespace tp::test
