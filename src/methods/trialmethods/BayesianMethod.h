#pragma once
// The adaptive method that places each trial at the level expected to tell most about the alpha and
// beta of a psychometric function. Per instance it first runs training trials at random levels of
// its level axis, whose answers are not used, then a fixed number of scored trials, each at the level
// its grid chooses (BayesianGrid.h), updating the grid with every answer. When an instance has run
// all its trials it reports the posterior means of alpha and beta with the scores per level.
//
// One instance per entry of the trial list of an enclosing trial design, one without; each builds its
// own grid at its first trial, as its ranges may depend on the instance's trial variables.

#include "methods/trialmethods/BayesianGrid.h"
#include "methods/trialmethods/MethodEvent_p.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tp {

// How the method counts a trial's answer, from the first response record of its procedure: correct
// where the procedure calls it right or, without a rule, where it is a yes (a hit, a correct
// rejection, the test chosen, a yes); unsure, half correct and leaving the grid as it was, where the
// answer was the unsure one; wrong otherwise (a miss, a false alarm, the standard chosen, a no, no
// answer, an aborted trial or no record). So a yes/no with a rule counts its correct answers, a
// guess is right half the time whatever it answers, and an observer who always answers right
// scores 100 %.
enum class BayesianAnswer { Correct, Wrong, Unsure };
BayesianAnswer bayesianAnswer(const Array& responses);

// What a finished instance reports besides its grid: the function's tag, its chance level, miss rate
// and criterion (proportions), the level variable's name and the trials of the instance.
struct BayesianFitSettings {
    long tag = 0;
    double chanceLevel = 0.0;
    double missRate = 0.0;
    double criterion = 0.0;
    QString variableName;
    unsigned trainingTrials = 0;
    unsigned scoredTrials = 0;
};
// The "Fitting" of a finished instance: the posterior means of alpha and beta, the settings, the
// scores per level of the scored trials (an unsure answer counting half), the posterior and prior
// spreads of alpha and the judgement of alpha (EstimateStanding.h), with a note of the trials used
// and of any finding.
Dictionary bayesianFitting(const BayesianData& grid, const BayesianFitSettings& settings);

class BayesianMethod final : public InstanceMethod {
public:
    // The method built from a node's properties, or none after a set-up error logged on the run log:
    // not exactly one procedure child (0xA01), an empty trial list, no "NameLevel" (0x403), a level
    // variable the run already has (0x406), or settings that cannot run: "NbTrials" below 1 or a
    // negative "NbTraining" (an instance would never finish), a "SelectionLevel" other than
    // "Uniform" and "Log 10", a fitting function that is not a psychometric function, a
    // "ParametersRange" of fewer than nine texts, or a sample count below 2. A grid on which the
    // function gives no probability is refused when the instance builds it, at its first trial.
    static std::unique_ptr<BayesianMethod> createEvent(EventCreation& creation);
    ~BayesianMethod() override;

    // ---- the runner's contract
    int nbInstances() const override { return int(NbInstances); }
    // Trials run by the current instance, training trials included.
    int getTrialAtCurrentIndex() const override { return int(bayesiandatasets[instanceindex].nbTrials); }
    std::optional<Dictionary> getVariableAtCurrentIndex() override { return getVariableAtIndex(int(instanceindex)); }
    // Chooses the first instance (at random for the information's orders 2, 3 and 5), sets the
    // instance's trial variables, builds its grid before its first trial, and writes the trial's level
    // into the level variable: a random level of the axis while training, else the grid's choice.
    void Prerun(const std::optional<Dictionary>& info) override;
    // Scores the first response record of a testing trial (bayesianAnswer), updates the grid and
    // chooses the next level, then the next instance, and reports the
    // trial: every entry, a training trial's too, carries its number, the level presented and the
    // estimate after it; a finished instance's entry carries its "Fitting", which also says how many
    // training trials came first and judges alpha against the levels of the scored trials
    // (EstimateStanding.h), with a note of the trials used and of any finding.
    void Run(const Array& responses, const std::optional<Dictionary>& withInfo, double withStartTime) override;
    using InstanceMethod::Run;

    void NSLog() const override;

    const BayesianData& grid(unsigned instance) const { return bayesiandatasets[instance]; }
    bool isInstanceFinished(unsigned instance) const { return isbayesianfinished[instance]; }
    unsigned currentInstance() const { return instanceindex; }

private:
    explicit BayesianMethod(EventCreation& creation);

    // One of the nine range parameters: its evaluation record (none for a plain number) and value.
    struct RangeParameter {
        std::optional<Dictionary> tag;
        float value = 0.0f;
    };

    bool setUp(const Dictionary& properties, const std::optional<Array>& data);
    bool readSettings(const Dictionary& properties);
    bool readRanges(const Dictionary& properties);
    // The run error of a setting that keeps the method from running; false.
    bool setUpError(const QString& problem) const
    {
        return MethodEvent::setUpError(QStringLiteral("Bayesian"), problem);
    }
    std::array<RangeParameter*, 9> rangeParameters();
    // Logs the run error of an axis with fewer than 2 samples (whose: what the axis belongs to, or
    // empty); false then.
    bool checkSampleCounts(int alphaCount, int betaCount, int levelCount, const QString& whose);
    // Builds the current instance's grid from the ranges evaluated now; false, after a run error,
    // when an axis has fewer than 2 samples (naming the axis) or when the function gives no
    // probability at some cell and level of the grid (naming them), the grid then left unbuilt.
    bool buildGrid(unsigned instance);
    // Counts a scored answer on the grid; warns where the grid gave it a probability of 0.
    void score(BayesianData& grid, BayesianAnswer answer, float level);
    Dictionary fitting(const BayesianData& grid) const;
    QString rangeText(const RangeParameter& parameter) const;

    RangeParameter AlphaMin, AlphaMax, AlphaSamples, BetaMin, BetaMax, BetaSamples, LevelMin, LevelMax, LevelSamples;
    unsigned NbTraining = 0;
    unsigned NbMaxTrials = 0;
    long SelectionLevel = 0;  // 1 linear ("Uniform"), 2 logarithmic ("Log 10")
    long FittingFunction = 0;
    double MissRate = 0.0;
    double ChanceLevel = 0.0;
    double Criterion = 0.0;
    unsigned instanceindex = 0;
    std::vector<BayesianData> bayesiandatasets;
    std::vector<char> isbayesianfinished;
    // The level each instance's current trial presents.
    std::vector<float> presentedLevels;
    unsigned NbInstances = 1;
};

}  // namespace tp
