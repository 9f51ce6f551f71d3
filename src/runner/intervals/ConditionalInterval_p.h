#pragma once
// The conditional composition ("Composed Stimuli" / "Conditional", type 0x503): one of its children,
// chosen by the condition of the trial. The experimenter maps each condition name of a block design
// to one child; each presentation starts or computes the child mapped to the trial's
// "ConditionName" and nothing else. A child may serve several conditions; a child no condition maps
// is never shown.

#include "runner/intervals/IntervalEvent.h"

#include <utility>
#include <vector>

namespace tp {

class ConditionalInterval final : public IntervalEvent {
public:
    // Maps each condition of "Conditions" (condition name to the child's position) to its child; a
    // child of a kind it cannot show (another conditional composition) is skipped with a run
    // warning, a position outside the children silently. Made even when nothing is mapped. Without
    // "Duration" it lasts as long as its longest mapped child.
    explicit ConditionalInterval(EventCreation& creation);

    static std::unique_ptr<ConditionalInterval> createEvent(EventCreation& creation);

    // The settings, one application-log line per mapped condition.
    void NSLog() const override;

    // The mapped child's records; 0 without a child for the trial's condition.
    int getNbEvents(stimulusTrial* trial) override;
    // The mapped child's own record, its duration becoming the interval's; without a child the run
    // error 0x906 naming the condition, and an empty record, which draws nothing and which a
    // containing timeline leaves out.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Starts the mapped child on the trial (it appends its own records); without one nothing is
    // added. Answers the report entry, with the child's as "ChildReport".
    std::optional<Dictionary> Start(stimulusTrial* trial) override;
    // On its own: the run error 0x906 and nothing presented without a child for the condition.
    void Run(stimulusTrial* trial) override;

    // The child shown for the trial's condition, or null.
    RunEvent* chosenEvent(const stimulusTrial* trial) const;
    int getNbConditions() const { return int(conditionsList.size()); }

protected:
    // On its own a conditional composition clears to the run's background.
    bool clearsWithOwnColour() const override { return false; }

private:
    // The trial's "ConditionName", null without one.
    static Value conditionName(const stimulusTrial* trial);

    std::vector<std::pair<QString, RunEvent*>> conditionsList;
};

}  // namespace tp
