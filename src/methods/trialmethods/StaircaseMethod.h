#pragma once
// The adaptive up/down method: it presents its level variable, moves the level down after a run of
// correct responses and up after a run of wrong ones, counts reversals of direction, stops at a given
// number of trough reversals or at a level limit, and estimates the threshold as the mean of the
// levels at the counted reversals. Several staircases (instances) can be interleaved, one per entry
// of the trial list an enclosing trial design hands over; a proportion of trials can be catch trials,
// presented at level 0 and left out of the staircase.
//
// Reversals: only trough reversals (an up step after a down step) are numbered. They switch the down
// step to its rate after the first reversal, set the window [FirstReversal, LastReversal] in which
// reversals enter the estimate, and end the instance at LastReversal. Peak reversals (a down step
// after an up step) only add to the estimate, judged by the current trough number.
//
// An instance that ends at a level limit in abort mode has not reached its threshold: its estimate
// is still computed from the reversals it had, and its "Threshold" entry says it was not reached,
// how the instance ended and how many of the reversals asked for it had.

#include "methods/trialmethods/MethodEvent_p.h"

#include <memory>
#include <optional>
#include <vector>

namespace tp {

class StaircaseMethod final : public InstanceMethod {
public:
    // The method built from a node's properties, or none after a set-up error logged on the run
    // log: not exactly one procedure child (0xA01), an empty trial list, no "NameLevel" (0x403), a
    // level variable the run already has (0x406), or settings that can never end a staircase
    // ("LastReversal" below 1, "NbGood" or "NbWrong" below 1).
    static std::unique_ptr<StaircaseMethod> createEvent(EventCreation& creation);

    // ---- the runner's contract
    int nbInstances() const override { return int(NbStaircases); }
    int getTrialAtCurrentIndex() const override { return int(instances[staircaseindex].nbtrial); }
    std::optional<Dictionary> getVariableAtCurrentIndex() override { return getVariableAtIndex(int(staircaseindex)); }
    // Chooses the first instance (at random for the information's orders 2, 3 and 5), sets the
    // instance's trial variables, draws the start level before the instance's first trial (clamped,
    // or ending the instance, at its limits), and writes the level (0 for a catch trial) into the
    // level variable.
    void Prerun(const std::optional<Dictionary>& info) override;
    // Scores the first response record (1 Hit and 14 Test correct, 2 Miss and 13 Standard wrong),
    // steps the level, counts reversals, chooses the next instance, and reports the trial (a catch
    // trial is only written, not added); a finished instance's entry carries its "Threshold".
    void Run(const Array& responses, const std::optional<Dictionary>& withInfo, double withStartTime) override;
    using InstanceMethod::Run;
    // Each instance that ran trials without finishing ends as the run did, and its last entry
    // carries its "Threshold" as a finished one's does: not reached, with the reversals it had.
    void runEndedEarly(EarlyEnd how) override;

    void NSLog() const override;

    // How an instance ended.
    enum class Ending { Running, LastReversal, AboveMaximum, BelowMinimum, StoppedByUser, StoppedByError };

    // One staircase.
    struct Instance {
        float paramVal = 0.0f;        // current level
        unsigned nbtrial = 0;         // trials run, catch trials included
        unsigned nbright = 0;         // correct responses since the last step
        unsigned nbwrong = 0;         // wrong responses since the last step
        unsigned nbreversal = 0;      // trough reversals
        unsigned nbpeakreversal = 0;  // peak reversals that entered the estimate
        unsigned nballreversals = 0;  // reversals that entered the estimate
        bool troughreversal = false;  // the last step was down: the next up step is a trough reversal
        bool peakreversal = false;    // the last step was up: the next down step is a peak reversal
        float paramRate = 0.0f;       // current down step
        // Sums over the reversal levels entered: of the levels and their squares (arithmetic mean),
        // or of the natural logarithms of their magnitudes and of their squares (geometric mean).
        // Sums of logarithms keep a geometric mean of many small or large levels finite. Single
        // precision, as the method computes its estimate.
        float paramAverage = 0.0f;
        float paramStd = 0.0f;
        bool isstaircasefinished = false;
        bool iscatchtrial = false;  // the next trial is a catch trial
        Ending ending = Ending::Running;
        std::optional<Dictionary> lastEntry;  // the last trial's report entry (shared with the report)
    };
    const Instance& instance(unsigned i) const { return instances[i]; }
    unsigned currentInstance() const { return staircaseindex; }

private:
    explicit StaircaseMethod(EventCreation& creation);

    // A level limit: its evaluation record (none for a plain number), value and mode.
    struct LevelLimit {
        std::optional<Dictionary> tag;
        float value = 0.0f;
        long mode = 0;  // 0 none, 1 clamp, 2 abort
    };

    bool setUp(const Dictionary& properties, const std::optional<Array>& data);
    // Repeated consecutive trial-list entries become instances numbered "Instance" 1 to k.
    void numberRepeatedEntries();
    void readProperties(const Dictionary& properties);
    // Logs the error of a setting that would keep a staircase from ever ending; false then.
    bool checkEndingSettings(const Dictionary& properties);
    void initInstances();

    void stepDown(Instance& s, float x);
    void stepUp(Instance& s, float x);
    // The level against the upper or lower limit (evaluated again): clamped, or, beyond it in abort
    // mode, the instance ended (with the run-log warning when asked).
    float applyLimit(Instance& s, float level, bool upper, bool warn);
    void accumulate(Instance& s, float x) const;
    bool inReversalWindow(const Instance& s) const;
    // The instance's threshold entry, after its estimate is logged; a threshold not reached is
    // also a warning on the run log, in the words the entry is read with everywhere.
    Dictionary threshold(unsigned c) const;
    bool drawCatchTrial() const;

    // Evaluation records of the parameters, none for a plain number.
    std::optional<Dictionary> tagInitValue, tagRangeValue, tagNbGood, tagNbWrong;
    unsigned NbStaircases = 1;
    unsigned FirstReversal = 0;
    unsigned LastReversal = 0;
    float NbGood = 0.0f;
    float NbWrong = 0.0f;
    long StepSizeType = 2;  // 1 absolute, 2 relative (percent)
    float IncRate = 0.0f;
    float DecRateAfterFirstReversal = 0.0f;
    float DecRateBeforeFirstReversal = 0.0f;
    float InitValue = 0.0f;
    float RangeValue = 0.0f;
    LevelLimit Maximum;
    LevelLimit Minimum;
    long MeanCalculation = 0;  // 0 arithmetic, 1 geometric
    long TroughsPeaks = 0;     // 0 troughs, 1 peaks, 2 both
    unsigned CatchProportion = 0;  // percent
    unsigned staircaseindex = 0;
    std::vector<Instance> instances;
};

}  // namespace tp
