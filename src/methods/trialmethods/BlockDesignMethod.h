#pragma once
// The trial design: a block of conditions, each crossing one or more variables whose values carry a
// number of trials, turned once at set-up into a trial list. Every combination of values appears as
// often as the product of its values' trial counts, ordered within its condition by the trial order;
// conditions are ordered or mixed by the condition order, and the block is repeated "BlockRepeat"
// times.
//
// The factory decides how the list is used. Self-managed (no staircase, constant-stimuli or Bayesian
// method and no adjustment procedure among the enclosed events), the design steps through its list
// itself, one trial per pass, setting the trial's variables and handing them to its children. Else
// the list is the enclosed methods' instance list, the design hands them its ordering codes as their
// information, and it finishes after the one pass in which they run to their end.
//
// The "BlockDesign" property: an array of conditions {"ConditionName", "VarName": [variables]}; a
// variable {"VarName": name without brackets, "ValuesName": [values]}; a value {"ValuesName": the
// value as text, "TrialsName": its number of trials as text}. A trial-list entry is
// {"ConditionName", and "[name]": the value text per variable}; the repetitions of one combination are
// the same dictionary.

#include "methods/trialmethods/MethodEvent_p.h"

#include <memory>
#include <optional>

namespace tp {

// Trial orders within a condition.
namespace TrialOrderCode {
inline constexpr long None = 0;
inline constexpr long Random = 1;           // trials shuffled
inline constexpr long RandomTogether = 2;   // combinations shuffled, repetitions kept together
inline constexpr long Designed = 3;         // one trial of each combination in turn
inline constexpr long DesignedTogether = 4; // combinations in order, repetitions kept together
}  // namespace TrialOrderCode

class BlockDesignMethod final : public MethodEvent, public TrialDesign {
public:
    // The trial design of a node's properties. A design that is faulty (an empty element: error 2)
    // or yields no trial is logged as a run error, which keeps the run from starting; the design is
    // made all the same.
    static std::unique_ptr<BlockDesignMethod> createEvent(EventCreation& creation);

    // ---- the runner's contract
    TrialDesign* trialDesign() override { return this; }
    Array getTrialsList() const override { return TrialsList ? *TrialsList : Array(); }
    // {"ConditionOrder", "TrialOrder"} for the enclosed methods.
    Dictionary getEventInformation() const override;
    bool getSelfManaged() const override { return isselfmanaged; }
    // Logs "isselfmanaged = %d ismethodfinished = %d".
    void setSelfManaged(bool selfManaged) override;
    void setTheChildrenList(EventList children) override { setChildren(std::move(children)); }
    // The current trial's entry; none once the list is run through.
    std::optional<Dictionary> getTrialVariable() const override { return getVariableAtIndex(int(TrialIndex)); }
    // Self-managed: reports the current trial's "Variables", moves to the next trial and sets its
    // variables, or finishes after the last. Otherwise finishes. Adds and writes a report entry.
    void Run(const Array& responses, double withStartTime) override;
    using RunEvent::Run;

    void NSLog() const override;

    // ---- building the list
    // Every combination of one value per variable of the condition, the last variable varying
    // fastest, each {"ConditionName", "[name]": value text, ..., "Instances": product of the chosen
    // values' trial counts}. A variable the run already has is warned about (0x406) and kept. None,
    // with error 2, for a condition without variables or with a variable without values.
    std::optional<Array> makeConditionTrialList(const Dictionary& condition);
    // Appends the condition's trials to the list in the trial order; the number appended.
    unsigned addConditionTrials(const Dictionary& condition);
    // Fills the list from the conditions: repeats of the block in the condition order, mixed across
    // conditions for the interleaved and random orders. Returns the error (0, or 2 when some element
    // is empty, logged as a run error).
    long setTrialsListwithBlockDesign(const Array& conditions);

    long getConditionOrder() const { return ConditionOrder; }
    long getTrialOrder() const { return TrialOrder; }
    long getError() const { return error; }
    unsigned getTrialIndex() const { return TrialIndex; }

private:
    explicit BlockDesignMethod(EventCreation& creation);

    void setUp(const Dictionary& properties);
    // The trials of one repeat taken from its conditions' runs (in designed order, counts per
    // condition) in turn or at random, until as many as the first repeat held are taken.
    Array mixRepeats(const std::vector<unsigned>& counts, qsizetype conditions) const;

    int BlockRepeat = 0;
    long ConditionOrder = 0;
    long TrialOrder = TrialOrderCode::None;
    bool isselfmanaged = false;
    unsigned TrialIndex = 0;
    long error = 0;
};

}  // namespace tp
