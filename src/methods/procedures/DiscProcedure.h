#pragma once
// The discrimination procedure: the subject chooses one of N alternatives, each with its own
// response input and its own decision set, a list of comparisons between two decision expressions
// joined by "&" (all must hold) or "|" (one suffices). The chosen alternative is right (Hit) when its
// set holds for the trial, else wrong (Miss). It alone offers multiple response collection: the
// durations and counts of the presses of the response inputs during the presentation, which the
// report entry carries under "MultipleInputs".

#include "methods/procedures/DecisionProcedure_p.h"

namespace tp {

class DiscProcedure final : public DecisionProcedure {
public:
    // The procedure of a tree node, or none when it cannot run (the error is on the run log): a
    // missing, empty or malformed "DecisionVarList", or fewer decision sets than alternatives (0x404,
    // tested first), a parameter that failed, or a response device or input the window lacks.
    // services null uses the run's standard services.
    static std::unique_ptr<DiscProcedure> createEvent(EventCreation& creation, ProcedureServices* services = nullptr);

    void NSLog() const override;

    unsigned getDiscN() const { return DiscN; }
    long getMultipleResponseCollectionProperties() const { return MultipleResponseCollectionProperties; }
    // One set per alternative: {"Combination": 1 or 2, "Variables": [{"variable", "value"}, ...]}.
    const Array& getDecisionVariableSets() const { return DecisionVariableSets; }

protected:
    unsigned numberOfDecisions() const override { return DiscN; }
    QStringList decisionTexts() const override;
    Value choices() const override { return Value(DecisionVariableSets); }
    long decide(const std::vector<int>& order) override;

private:
    DiscProcedure(EventCreation& creation, ProcedureServices* services);

    void readMultipleResponseCollection(const Dictionary& properties);
    // False when the list is missing, empty, holds an entry of another combination, or has fewer
    // sets than alternatives.
    bool readDecisionSets(const Dictionary& properties);
    // Whether one comparison holds for the trial; alternative is the chosen one, for the console.
    bool comparisonHolds(unsigned alternative, const QString& left, const QString& right);

    bool MultipleResponseCollection = false;
    bool ReportTotalDuration = false;
    bool ReportSelectionNumber = false;
    bool ReportSwappingStatistics = false;
    bool PressReleaseDetection = false;
    unsigned DiscN = 0;
    Array DecisionVariableSets;
};

}  // namespace tp
