#pragma once
// The yes/no procedure: in every trial the subject answers yes, no or unsure with three response
// inputs. With decision expressions (correct/incorrect mode) they say whether the signal was there,
// and the answer is scored Hit, Miss, False Alarm or Correct Rejection (unsure counts as a Miss);
// without them the answer is reported as given (Yes, No, Unsure). A standard/test order presents a
// standard and a test child one after the other, their order drawn per trial, and names the child
// the subject picked (Standard or Test).

#include "methods/procedures/DecisionProcedure_p.h"

namespace tp {

class YesNoProcedure final : public DecisionProcedure {
public:
    // The procedure of a tree node, or none when it cannot run (the error is on the run log): a
    // parameter that failed, a standard/test order whose standard or test names no child, or a
    // response device or input the window lacks. services null uses the run's standard services.
    static std::unique_ptr<YesNoProcedure> createEvent(EventCreation& creation, ProcedureServices* services = nullptr);

    void NSLog() const override;
    // The third answer, whatever code the mode gives it.
    bool answeredUnsure() const override { return selectedDecision == 3; }

    bool getCorrectIncorrect() const { return CorrectIncorrect; }
    bool getRandomizeStandardTest() const { return RandomizeStandardTest; }
    bool getISIBetweenTestStandard() const { return ISIBetweenTestStandard; }
    int getStandardEventIndex() const { return StandardEventIndex; }
    int getTestEventIndex() const { return TestEventIndex; }
    long getDecisionVarCombine() const { return DecisionVarCombine; }
    const QStringList& getDecisionVariables() const { return DecisionVariables; }

protected:
    unsigned numberOfDecisions() const override { return 3; }
    QStringList decisionTexts() const override { return DecisionVariables; }
    Value choices() const override;
    std::vector<int> presentationOrder() override;
    TimingResult presentInOrder(const ProcedureTrialInfo& info, const std::vector<int>& order) override;
    long decide(const std::vector<int>& order) override;

private:
    YesNoProcedure(EventCreation& creation, ProcedureServices* services);

    void readDecisionVariables(const Dictionary& properties);
    // False when the order names a child that is not there (logged on the run log).
    bool readStandardTestOrder(const Dictionary& properties);
    bool signalPresent();
    long scoreCorrectIncorrect();
    long scoreStandardTest(const std::vector<int>& order);

    bool RandomizeStandardTest = false;
    bool ISIBetweenTestStandard = false;
    int StandardEventIndex = -1;
    int TestEventIndex = -1;
    bool CorrectIncorrect = false;
    QStringList DecisionVariables;
    long DecisionVarCombine = 0;  // DecisionCombination
};

}  // namespace tp
