#pragma once
// The method of adjustment: in every trial the level variable ("NameLevel") holds the current value
// of one adjustment, the children are presented, and the subject moves the value with three inputs:
// up one step, down one step, and a third that changes the step size or ends the adjustment. Steps
// are fixed amounts or percentages of the value, and may run through a series ("Sequence" format).
// In simple adjustment the subject ends each adjustment, its result the value last shown; in
// adaptive adjustment the step moves along the series at every reversal of direction, the
// adjustment ends after a number of reversals, and its result is the mean and standard deviation of
// the values at the last reversals (a point of subjective equality).
//
// An adjustment whose trials run out before the subject confirms it (simple) or before its last
// reversal (adaptive) has no setting it was run for: its "Threshold" entry says it was not reached;
// a simple one has no mean (not a number), the value last shown kept beside it.
//
// There is one adjustment per condition of the trial list of an enclosing trial design, or a single
// one; they are interleaved by the design's condition order. The runner drives the procedure like a
// method: Prerun, then Run with the current condition, until every adjustment has finished. Its
// report entries carry a method's keys: "Instance Index", "Trial Info" and, when an adjustment
// finishes, "Threshold".

#include "methods/procedures/ProcedureEvent.h"

#include <array>
#include <vector>

namespace tp {

class AdjustProcedure final : public ProcedureEvent, public AdjustmentTrials {
public:
    enum StepSize : long { FixedStep = 1, RelativeStep = 2 };

    // The procedure of a tree node with the trial list of an enclosing trial design (none outside
    // one), or none when it cannot run (the error is on the run log): an empty trial list, no level
    // variable named, a parameter that failed, or a response device or input the window lacks.
    // services null uses the run's standard services.
    static std::unique_ptr<AdjustProcedure> createEvent(EventCreation& creation, ProcedureServices* services = nullptr);

    AdjustmentTrials* adjustmentTrials() override { return this; }
    const LevelTrials* levelTrials() const override { return this; }

    using ProcedureEvent::Run;
    // One adjustment trial of the current adjustment with its condition's variables: Increment,
    // Decrement, Stop, Step Size Change, No Response or Aborted.
    long Run(const std::optional<Dictionary>& data, const std::optional<Dictionary>& withInfo) override;
    // A pass of the trial loop outside the method contract: a trial without information.
    long Run(const std::optional<Dictionary>& data) override { return Run(data, std::nullopt); }
    // Before the first trial: the first adjustment, drawn at random for the condition orders that
    // ask for it.
    void Prerun(const std::optional<Dictionary>& info) override;
    int nbInstances() const override { return int(NbAdjustments); }
    std::optional<Dictionary> getVariableAtCurrentIndex() override;
    std::optional<Dictionary> getVariableAtIndex(int index) const override;
    // Each adjustment that ran trials without finishing ends as the run did, and its last entry
    // carries its "Threshold" as a finished one's does: not set, or not reached.
    void runEndedEarly(EarlyEnd how) override;
    // Writes the condition at index i of the trial list into the run; nothing past its end.
    void setVariableWithTrialAtIndex(unsigned i);
    // The presentation of the trial.
    TimingResult Action();
    void NSLog() const override;

    unsigned getNbAdjustments() const { return NbAdjustments; }
    unsigned getAdjustmentIndex() const { return adjustmentindex; }
    const QString& getVariableName() const { return variableName; }
    long getStepSizeType() const { return StepSizeType; }
    int getStepSizeCount() const { return stepSizeCount; }
    bool getAdaptive() const { return Adaptive; }
    // The current value of adjustment i.
    float getParamVal(unsigned i) const { return adjustments.at(i).paramVal; }

private:
    enum class Ending { Running, Confirmed, LastReversal, OutOfSteps, StoppedByUser, StoppedByError };

    // The state of one adjustment.
    struct Adjustment {
        float paramVal = 0.0f;  // its current value
        unsigned nbtrial = 0;   // trials run
        unsigned nbReversals = 0;
        unsigned nbUsedReversals = 0;  // reversals that entered the estimate
        long stepSizeIndex = 0;        // position in the step-size series
        float meanVal = 0.0f;          // sum of the used reversal values
        float stdVal = 0.0f;           // sum of their squares
        unsigned lastResponse = 0;     // adaptive: last answer, 0 none
        bool finished = false;
        Ending ending = Ending::Running;
        std::optional<Dictionary> lastEntry;  // the last trial's report entry (shared with the report)
        float lastValue = 0.0f;               // the value that trial showed
    };
    struct Estimate {
        float mean;
        float std;
    };

    AdjustProcedure(EventCreation& creation, ProcedureServices* services);

    // Construction steps; false when the procedure cannot run.
    bool readTrialsList(const std::optional<Array>& data);
    void readSettings(const Dictionary& properties);

    // Makes adjustment i current: its value and condition written into the run.
    void makeCurrent(unsigned i);
    void prepareTrial(Adjustment& adjustment, unsigned c, const std::optional<Dictionary>& data);
    void collectAnswer(const TimingResult& result);
    long adjustSimply(Adjustment& adjustment, float step);
    long adjustAdaptively(Adjustment& adjustment, unsigned c, float step, float value);
    void waitRelease();
    Estimate estimate(const Adjustment& adjustment, float value) const;
    // The "Threshold" entry of a finished adjustment whose last trial showed value; an estimate not
    // reached is also a warning on the run log.
    Dictionary threshold(const Adjustment& adjustment, float value) const;
    void finish(Adjustment& adjustment, Ending ending);
    void chooseNext(unsigned c, const std::optional<Dictionary>& info);

    std::optional<Dictionary> tagInitValMean;
    std::optional<Dictionary> tagInitValRange;
    std::optional<Dictionary> tagStepSize;
    float initValMean = 0.0f;
    float initValRange = 0.0f;
    float stepSize = 0.0f;
    unsigned nbTerminationReversals = 0;
    unsigned nbAnalyzedReversals = 0;
    unsigned nbMaxTrials = 0;  // 0: no limit
    bool Adaptive = false;
    long StepSizeType = FixedStep;
    int stepSizeCount = 0;  // values of the step-size series; 0 without one
    QString variableName;   // the level variable, bracketed
    unsigned selectedDecision = 0;  // 1 up, 2 down, 3 step size or stop; 0 none
    std::optional<Array> TrialsList;
    unsigned NbAdjustments = 1;
    unsigned adjustmentindex = 0;
    std::vector<Adjustment> adjustments;
    std::array<float, 4> backColor{};
};

}  // namespace tp
