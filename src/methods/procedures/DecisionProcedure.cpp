/*
 * Runs one trial whose answer is a single choice, leaving the number of answers, the order of
 * presentation and the scoring to subclasses. Run clears the last answer, starts the children,
 * presents them, settles the answer and its reaction times, builds the decision record, scores,
 * and reports. The steps share selectedDecision, where 0 means that no answer has come yet, and
 * the two reaction times, where negative values mark a missing one. The record has to be built
 * between collecting the answer and scoring it.
 */
#include "methods/procedures/DecisionProcedure_p.h"

#include "methods/procedures/DecisionExpressions_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/services/FirstErrorGuard.h"
#include "model/timing/Timing.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

namespace tp {

long DecisionProcedure::Run(const std::optional<Dictionary>& data)
{
    Dictionary entry;
    Dictionary record;
    long code = ProcedureResponse::None;
    {
        // The inner block bounds the guard's life: it is gone before the end time is taken and the
        // entry is reported.
        const FirstErrorGuard marksNode(*this);
        startTrial(data);
        waitBeforeTrial();
        initTrialwithNbInstances(1, false);
        startStimuliAtIndex(0, QPointF(0.0, 0.0), true);
        completeStimuliWithBackColor(backColor.data());

        const std::vector<int> order = presentationOrder();
        const TimingResult result = Action(order);
        endChildren(result);
        collectAnswer(result);
        // Needs the answer settled by collectAnswer, and writes the method's values into the run's
        // variables before a subclass's decide is called.
        record = decisionRecordOfTrial(data);
        code = score(order);
        // This wait lies before EndTime is read, so it counts as part of the trial: an ISI of 1
        // adds 0.5 seconds here.
        services().WaitSecs(double(ISI) * 0.5);
    }
    EndTime = GetSecsSinceStartTime();
    logEventReport(entry, code, lastIntervalInput, data, Value(record));
    return code;
}

void DecisionProcedure::startTrial(const std::optional<Dictionary>& data)
{
    resetReactionTimes();
    selectedDecision = 0;
    StartTime = GetSecsSinceStartTime();
    runContext()->getBackColor(backColor.data());
    trial->setRefPoint(QPointF(0.0, 0.0));
    trial->setCondition(data);
    updateVarList();
    evaluateResponseTiming(trial->getPedestalName());
}

TimingResult DecisionProcedure::Action(const std::vector<int>& order)
{
    runContext()->getBackColor(backColor.data());
    ProcedureTrialInfo info;
    setTrialInfo(&info, backColor.data(), CollectRT);
    if (CollectRT)
        selectedDecision = preStimulusRTDurationWithTrialInfo(info, int(numberOfDecisions()));
    // An answer in the pre-stimulus delay ends the stimulus before it is shown.
    const bool endedEarly = selectedDecision != 0 && ResponseEndStimulus;

    const unsigned sequences = trial->getSequenceNumber();
    const unsigned textures = trial->getTextureStimulusNumber();
    const unsigned dotSets = trial->getDotSetListNumber();
    const unsigned records = trial->getGenEventsListNumber();
    TimingResult result;
    // Without an order everything is presented in one go; with one, only the records are, and
    // their absence leaves the result at its defaults.
    if (order.empty()) {
        if (sequences == 0 && textures == 0 && dotSets == 0 && records == 0) {
            if (unknownStimulusLine)
                appLog(QString::fromLatin1(unknownStimulusLine));
        } else if (!endedEarly) {
            result = ComplexAction(info, sequences, textures, dotSets, records);
        }
    } else {
        QStringList shown;
        for (int index : order)
            shown << QString::number(index);
        appLog(QStringLiteral("stimuliorder: (%1)").arg(shown.join(QStringLiteral(", "))));
        if (!endedEarly && records != 0)
            result = presentInOrder(info, order);
    }
    if (selectedDecision == 0) {
        stimulusRT = result.RT;
        // A negative time means no response during the presentation, so the inputs are not
        // consulted and the answer stays 0.
        if (stimulusRT >= 0.0)
            selectedDecision = inputSelectedInterval(numberOfDecisions());
    }
    return result;
}

void DecisionProcedure::collectAnswer(const TimingResult& result)
{
    // Comes first so that an aborted trial never waits for an answer; -2 sets it apart from the -1
    // of a missing time.
    if (runContext()->hasAborted()) {
        if (abortLine)
            appLog(QString::fromLatin1(abortLine));
        stimulusRT = -2.0;
        return;
    }
    const bool answered = selectedDecision != 0;
    if (ResponseTimeLimited) {
        // The presentation's own response window covered the time after the stimulus.
        if (!answered) {
            // With a stimulus of 0.5 seconds, a response at 0.8 moves to the post-stimulus time
            // and leaves -1 as the stimulus time; one at 0.3 stays where it is.
            poststimulusRT = -1.0;
        } else if (stimulusRT > result.duration) {
            poststimulusRT = stimulusRT;
            stimulusRT = -1.0;
        }
        return;
    }
    if (answered) {
        if (CollectRT)
            poststimulusRT = -1.0;
        else
            stimulusRT = -1.0;
        return;
    }
    // An answer during the presentation has returned above, so from here on the trial is still
    // unanswered.
    if (!CollectRT)
        stimulusRT = -1.0;
    poststimulusRT = services().WaitResponseWithEscape(*trial, runContext()->GetKeyboardHID(), result.inputorigin);
    if (poststimulusRT >= 0.0) {
        // The wait is measured from the input origin: with onset at 10.0, origin at 10.5 and a
        // wait of 0.3, the time becomes 0.8. A negative result is left as it is and the answer
        // stays 0.
        selectedDecision = inputSelectedInterval(numberOfDecisions());
        // Counted from the stimulus onset.
        poststimulusRT += result.inputorigin - result.onset;
    }
}

Dictionary DecisionProcedure::decisionRecordOfTrial(const std::optional<Dictionary>& data)
{
    Dictionary record = decisionRecord(*this, decisionTexts(), data);
    // The choices are shown once, with the first trial's entry.
    if (reportIndex() == -1)
        record.setValue(QStringLiteral("Choices"), choices());
    // This key holds the answer's number; the bracketed selection variable, if an expression names
    // it, is a separate entry with the selection's text.
    record.setValue(QStringLiteral("Selection"), int(selectedDecision));
    return record;
}

long DecisionProcedure::score(const std::vector<int>& order)
{
    // Tested before the missing answer, since an aborted trial can also have none and would
    // otherwise be scored as no response, with the wrong-answer sound.
    if (abortOnEscape())
        return ProcedureResponse::Aborted;
    if (selectedDecision == 0) {
        if (noResponseLine)
            appLog(QString::fromLatin1(noResponseLine));
        feedbackSound("wrong");
        lastIntervalInput = QStringLiteral("NA");
        return ProcedureResponse::NoResponse;
    }
    return decide(order);
}

void DecisionProcedure::logDecisionSettings() const
{
    if (CollectRT) {
        appLog(QStringLiteral("\t\tRTs collection"));
        const char* distribution = RTdelayType == 1 ? "Uniform" : RTdelayType == 2 ? "Gaussian" : "";
        appLog(QStringLiteral("\t\tPre-stimulus random delay with %1 distribution: %2 \u00B1 %3 secs")
                   .arg(QLatin1String(distribution), QString::asprintf("%f", double(RTdelayMean)),
                        QString::asprintf("%f", double(RTdelayRange))));
    }
    DefaultLog();
    // Bounded by both counts, as fewer inputs may be defined than the procedure has answers.
    const std::size_t inputs = std::min<std::size_t>(numberOfDecisions(), inputEventforInterval.size());
    for (std::size_t i = 0; i < inputs; ++i)
        appLog(QStringLiteral("\t\tResponse for interval # %1: %2").arg(i + 1).arg(inputEventforInterval[i].text));
}

}  // namespace tp
