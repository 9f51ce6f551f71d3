#pragma once
// The association composition ("Composed Stimuli" / "Association", type 0x504): one of its children,
// chosen by the current value of a parameter, a run variable (such as the level a method sets for
// the trial) or an expression. Each child is associated with one or more values; each presentation
// evaluates the parameter and starts or computes the child whose value equals it. The catch-alls
// "min" and "max" take the values below and above every numeric value. When the trial's
// block-design condition has an entry for the parameter, that entry decides instead, by exact text.

#include "runner/intervals/IntervalEvent.h"

#include <utility>
#include <vector>

namespace tp {

class AssociationInterval final : public IntervalEvent {
public:
    // Maps the values of "Associations" (one text per child, values separated by ",") to the
    // children; a value already taken keeps its first child (with a run warning), a child of a kind
    // it cannot show is skipped (with a run warning), an entry beyond the children is ignored. A
    // parameter "NameLevel" that names a run variable declares it with the mapped values; when that
    // fails, the run error "value format is uncorrect!" and no interval. Without "Duration" it
    // lasts as long as its longest associated child, without a warning.
    explicit AssociationInterval(EventCreation& creation);

    static std::unique_ptr<AssociationInterval> createEvent(EventCreation& creation);

    // The settings: the parameter and one application-log line per value.
    void NSLog() const override;

    // The bracketed run variable, or the expression text.
    QString getParamName() const override { return paramName; }
    float getDynDuration() const override { return DynDuration; }
    void setDynDuration(float seconds) { DynDuration = seconds; }

    // The child for the trial: by the trial condition's entry for the parameter when it has one
    // (exact text), else by the parameter's current value (an equal numeric value, else "min"
    // below every numeric value or "max" above them); null when none fits.
    RunEvent* getCurrentEvent(stimulusTrial* trial) override;
    // The most records any associated child adds, so that a trial sized with it fits whichever is
    // chosen; 0 without associated children.
    int getNbEvents(stimulusTrial* trial) override;
    // The current child's own record, its duration becoming the interval's; without one the run
    // error 0x905 with the parameter and its value, and an empty record, which draws nothing and
    // which a containing timeline leaves out.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Starts the current child on the trial (it appends its own records); without one nothing is
    // added, and the run is warned once. Answers the report entry, with the child's as "ChildReport".
    std::optional<Dictionary> Start(stimulusTrial* trial) override;
    // On its own: the run error 0x905 and nothing presented when no child can be chosen.
    void Run(stimulusTrial* trial) override;

    int getNbValues() const { return int(associationList.size()); }

protected:
    // On its own an association clears to the run's background.
    bool clearsWithOwnColour() const override { return false; }

private:
    // Step 3 of the creation: the values of each accepted child; the longest child's duration.
    float associateValues(const Dictionary& properties);
    // The parameter's value for the trial, from the run variable or the expression.
    float currentValue(const stimulusTrial* trial);
    // Steps 3 and 4 of the choice: the child of the numeric key equal to x, else of a catch-all.
    RunEvent* childForValue(float x) const;
    // The trial condition's entry for the parameter, null without one.
    Value conditionEntry(const stimulusTrial* trial) const;

    std::vector<std::pair<QString, RunEvent*>> associationList;  // in the order the values were given
    QString paramName;
    bool paramIsVariable = false;
    float DynDuration = 0.0f;
    float lastValue = 0.0f;  // the parameter's value at the last choice by value
    bool missingWarned = false;
};

}  // namespace tp
