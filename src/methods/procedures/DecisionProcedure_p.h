#pragma once
// The trial of the procedures that score one chosen answer against what the trial presented, the
// yes/no and the discrimination procedures: the inter-stimulus interval around the trial, the
// children started into the procedure's trial, one presentation (or, for a yes/no standard/test
// order, one per record), the answer taken during the presentation or awaited after it, the
// trial's decision record, the abort and no-answer codes, and the report entry. The subclasses say
// how many answers there are, what their decision record lists, and what an answer scores.

#include "methods/procedures/ProcedureEvent.h"

#include <array>
#include <vector>

namespace tp {

class DecisionProcedure : public ProcedureEvent {
public:
    // One trial with the enclosing method's variables: its response code (ProcedureResponse).
    long Run(const std::optional<Dictionary>& data) override;

    // The answer of the last trial: 1 to the number of answers, 0 for none.
    unsigned getSelectedDecision() const { return selectedDecision; }

protected:
    using ProcedureEvent::ProcedureEvent;

    // The number of answers (response inputs).
    virtual unsigned numberOfDecisions() const = 0;
    // The expressions the decision record lists the variables of, in order.
    virtual QStringList decisionTexts() const = 0;
    // What the first trial's decision record shows under "Choices".
    virtual Value choices() const = 0;
    // The presentation order of the children for this trial; empty for the plain presentation.
    virtual std::vector<int> presentationOrder() { return {}; }
    // Presents the trial's records one at a time in the order.
    virtual TimingResult presentInOrder(const ProcedureTrialInfo&, const std::vector<int>&) { return {}; }
    // The code of the answer selectedDecision (not 0) with its feedback.
    virtual long decide(const std::vector<int>& order) = 0;

    // The settings dump after the procedure's own first line: reaction-time collection, the shared
    // settings and the input of every answer.
    void logDecisionSettings() const;

    // Console lines of the subclass at points of the trial; null writes none.
    const char* unknownStimulusLine = nullptr;
    const char* abortLine = nullptr;
    const char* noResponseLine = nullptr;

    unsigned selectedDecision = 0;  // 1 to numberOfDecisions(); 0 none
    std::array<float, 4> backColor{};

private:
    // The presentation of the trial, with the answer taken in its pre-stimulus delay or during it.
    TimingResult Action(const std::vector<int>& order);
    void startTrial(const std::optional<Dictionary>& data);
    void collectAnswer(const TimingResult& result);
    Dictionary decisionRecordOfTrial(const std::optional<Dictionary>& data);
    long score(const std::vector<int>& order);
};

}  // namespace tp
