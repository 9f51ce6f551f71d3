#pragma once
// The method of constant stimuli: a fixed set of levels of the level variable, each presented a fixed
// number of times in random order. The responses are counted per level; when an instance has used up
// its trials it reports the percentage scored per level, fits a psychometric function to it and
// reports the threshold and slope at a criterion. Several instances (one per entry of the trial list
// an enclosing trial design hands over) run with counters of their own.
//
// The levels come from a minimum, a maximum and a count (uniform or logarithmic spacing), from the
// custom list "Values" of the levels editor, or from an association parameter of the level
// variable's own name.
//
// Every procedure child that answers a response code (nAFC, yes/no, discrimination) has a slice of
// its own in the score tables: a result is scored in the slice of the procedure that produced it, and
// each trial gives one report entry per result, named "<method> (<procedure>)".

#include "methods/trialmethods/LevelSpacing_p.h"
#include "methods/trialmethods/MethodEvent_p.h"

#include <memory>
#include <optional>
#include <vector>

namespace tp {

// What a finished instance's fit is made with: the function's tag as the method was given it (a
// family without a direction takes the one the scores go in), the chance level, miss rate and
// criterion (proportions), and the level variable's name.
struct ConstantStimuliFitSettings {
    long function = 0;
    double chanceLevel = 0.0;
    double missRate = 0.0;
    double criterion = 0.0;
    QString variableName;
};
// A finished instance's fit to its scores: its "Fitting" and, when the fit is kept, the threshold
// and slope at the criterion; else the reason no fit was kept, which "Fitting" holds too.
struct ConstantStimuliFit {
    Dictionary fitting;
    std::optional<double> threshold;
    double slope = 0.0;
    QString notFitted;
};
// Fits the function to the percentages scored per level (samples: scored answers per level) and
// judges it: a fit kept has its parameters, a threshold and the judgement of the threshold against
// the levels and the answers; a fit refused (the function cannot follow the scores, it ran away, or
// it gives no threshold that may be read) has "Not Fitted" and the judgement of the answers alone.
// With a reason why no fit is to be made of these scores at all (the session stopped before the
// instance finished), the fit is refused for it and the answers are judged alone.
ConstantStimuliFit fitConstantStimuli(const Array& levels, const Array& scoring, const Array& samples,
                                      const ConstantStimuliFitSettings& settings,
                                      const QString& notToBeFitted = QString());

class ConstantStimuliMethod final : public InstanceMethod {
public:
    // The method built from a node's properties, or none after a set-up error logged on the run log:
    // an empty trial list, no "NameLevel" (0x403), a level variable the run already has that is not
    // an association parameter (0x406), a "TrialsLevel" below 1, a "SelectionLevel" that is none of
    // "Uniform", "Log 10" and "Custom", fewer than 2 levels for uniform or logarithmic spacing, an
    // empty list of levels, or a level that is not a number. Without a procedure child that answers
    // a response code the error 0xA01 is logged and the method is still built.
    static std::unique_ptr<ConstantStimuliMethod> createEvent(EventCreation& creation);

    // ---- the runner's contract
    int nbInstances() const override { return int(NbConstantStimuli); }
    int getTrialAtCurrentIndex() const override { return int(nbtrial[constantstimulindex]); }
    std::optional<Dictionary> getVariableAtCurrentIndex() override
    {
        return getVariableAtIndex(int(constantstimulindex));
    }
    // Chooses the first instance (at random for the information's orders 2, 3 and 5), sets the
    // instance's trial variables, evaluates the minimum and maximum again and writes the current
    // level's value into the level variable.
    void Prerun(const std::optional<Dictionary>& info) override;
    // Counts the trial, scores each result in its procedure's slice (1 Hit and 10 Yes score, 12
    // Unsure counts half, 2 Miss and 11 No nothing), chooses the next instance and level, and adds
    // one report entry per scored result; the entries of an instance's last trial carry its levels,
    // scores, fit, threshold and slope. The fit says whether the answers were ever above chance and
    // whether the threshold lies outside the levels tested (EstimateStanding.h), with a note when
    // either holds.
    void Run(const Array& responses, const std::optional<Dictionary>& withInfo, double withStartTime) override;
    using InstanceMethod::Run;
    // Each instance that ran trials without finishing keeps what it has: the entries of its last
    // trial carry the scores of the levels answered so far, and, where a function was chosen, a fit
    // not made for the reason that the run stopped.
    void runEndedEarly(EarlyEnd how) override;

    void NSLog() const override;

    // Starting at a random level and wrapping past the last, the first level of the instance with
    // trials left; -1 when it has none.
    int selectNexLevelForConstantStimuliIndex(unsigned instance) const;

    // ---- state, for the designer's checks and for tests
    LevelSpacing spacing() const { return SelectionLevel; }
    long fittingFunction() const { return FittingFunction; }
    // The level values as last computed.
    const std::vector<float>& levelValues() const { return paramVal; }
    unsigned trialsLeft(unsigned instance, unsigned level) const { return levelCounters[counterIndex(instance, level)]; }
    bool isInstanceFinished(unsigned instance) const { return isconstantstimulifinished[instance] != 0; }
    unsigned currentInstance() const { return constantstimulindex; }
    int currentLevel() const { return levelindex; }

private:
    explicit ConstantStimuliMethod(EventCreation& creation);

    bool setUp(const Dictionary& properties, const std::optional<Array>& data);
    void readFitting(const Dictionary& properties);
    // The level list and its spacing, from the association parameter of the level variable or from
    // the properties; false after a set-up error.
    bool readLevels(const Dictionary& properties, const Value& association);
    // The values of a listed spacing; false after a set-up error when a value is not a number.
    bool takeListedLevels(const std::vector<Value>& values);
    void initTables();
    // Logs a set-up error naming the method; false.
    bool setUpError(const QString& problem) const;

    // The value of level i of a generated spacing from the current minimum and maximum, or the
    // listed value.
    float levelValue(unsigned i) const;
    std::size_t counterIndex(unsigned instance, unsigned level) const
    {
        return std::size_t(instance) * NbLevels + level;
    }
    std::size_t scoreIndex(unsigned slice, unsigned instance, unsigned level) const
    {
        return (std::size_t(slice) * NbConstantStimuli + instance) * NbLevels + level;
    }
    // The score slice of each result: the counted procedure child that produced it, matched by name
    // in child order; -1 (logged) for a result of any other child.
    std::vector<int> resultSlices(const Array& responses) const;
    void score(unsigned slice, unsigned instance, unsigned level, long response);
    // A finished instance's levels, scores and fit for the procedure of the slice, added to entry.
    void addInstanceResults(Dictionary& entry, unsigned slice, unsigned instance) const;
    // The levels answered so far, their scores and counts for the procedure of the slice, and the
    // fit not made, added to entry.
    void addStoppedResults(Dictionary& entry, unsigned slice, unsigned instance, EarlyEnd how) const;
    // The fit of the scores, or its refusal for the reason given (none: fitted).
    void addFit(Dictionary& entry, const Array& levels, const Array& scoring, const Array& samples,
                const QString& notToBeFitted = QString()) const;

    std::optional<Dictionary> tagMinLevel, tagMaxLevel;
    unsigned NbConstantStimuli = 1;
    unsigned NbLevels = 0;
    float MinLevel = 0.0f;
    float MaxLevel = 0.0f;
    unsigned TrialsLevel = 0;
    LevelSpacing SelectionLevel = LevelSpacing::Undefined;
    long FittingFunction = 0;
    double MissRate = 0.0;
    double ChanceLevel = 0.0;
    double Criterion = 0.0;
    unsigned constantstimulindex = 0;
    int levelindex = 0;
    std::vector<float> paramVal;
    std::vector<unsigned> levelCounters;
    std::vector<unsigned> levelScores;
    std::vector<unsigned> levelUnsure;
    std::vector<unsigned> levelAnswered;  // answers scored, per score cell
    // The entries of each instance's last trial, with the slice of each (shared with the report).
    std::vector<std::vector<std::pair<Dictionary, unsigned>>> lastEntries;
    std::vector<unsigned> nbtrial;
    std::vector<char> isconstantstimulifinished;
};

}  // namespace tp
