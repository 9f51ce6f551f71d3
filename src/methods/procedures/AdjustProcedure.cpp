/*
 * Runs adjustments: each trial shows the stimulus at the current value of one variable, and the
 * response moves that value for the adjustment's next trial. createEvent reads the settings and
 * makes adjustment 0 current, and Prerun may choose another before the first trial. Run then
 * prepares, presents, collects the answer, applies it and lets chooseNext pick the adjustment of
 * the following trial. Adjustments share the variable and the settings, but each keeps its own
 * value, step position and reversals. One ends by confirmation, by its last reversal, at the trial
 * limit or through runEndedEarly, and its threshold is then written.
 */
#include "methods/procedures/AdjustProcedure.h"

#include "methods/procedures/InstanceChoice_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/FirstErrorGuard.h"
#include "model/timing/Timing.h"
#include "presentation/window/GLWindow.h"
#include "runner/session/EstimateOutcome.h"
#include "runner/trial/ConditionsText.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {

// The screen at the start of the presentation: swapped, then cleared for the stimulus.
constexpr long kPresentationScreen = ClearTag::Swap | ClearTag::ClearAfterSwap;

// The three inputs of an adjustment.
constexpr unsigned kIncrease = 1;
// The inputs are numbered from 1 because a selectedDecision of 0 stands for no response.
constexpr unsigned kDecrease = 2;
// In a simple adjustment this input moves to the next step size or confirms; in an adaptive one it
// leaves the value as it is.
constexpr unsigned kThirdInput = 3;
constexpr unsigned kInputs = 3;

}  // namespace

AdjustProcedure::AdjustProcedure(EventCreation& creation, ProcedureServices* services)
    : ProcedureEvent(EventType::Adjust, creation, services)
{
}

// The order matters: the trial list fixes NbAdjustments, which sizes the vector, and the settings
// supply the mean and range from which the start values are drawn. Returns null when the trial
// list is empty or when the variable or the responses cannot be read.
std::unique_ptr<AdjustProcedure> AdjustProcedure::createEvent(EventCreation& creation, ProcedureServices* services)
{
    const Dictionary& properties = creation.properties;
    std::unique_ptr<AdjustProcedure> procedure(new AdjustProcedure(creation, services));
    if (!procedure->readTrialsList(creation.data))
        return nullptr;
    procedure->readSettings(properties);
    if (!procedure->readLevelVariable(properties, procedure->variableName)
        || !procedure->bindResponsesUnlessFailed(properties, kInputs, QStringLiteral("ResponseInput")))
        return nullptr;

    // These start values hold only until an adjustment's first trial, where prepareTrial draws
    // again with the mean and range evaluated for that trial.
    procedure->adjustments.assign(procedure->NbAdjustments, Adjustment{});
    for (Adjustment& adjustment : procedure->adjustments)
        adjustment.paramVal = procedure->initValMean + uniformdist(procedure->initValRange);
    procedure->makeCurrent(0);
    return procedure;
}

// Without a list there is a single adjustment with no condition; with one there is an adjustment
// for each entry, so the index of an adjustment is also the index of its condition. An empty list
// is an error, which keeps adjustments[0] valid for makeCurrent.
bool AdjustProcedure::readTrialsList(const std::optional<Array>& data)
{
    if (data && data->isEmpty()) {
        // No condition, no adjustment to run.
        runContext()->LogError(
            QStringLiteral("Error in Adjustment procedure '%1': the trial list of its Trial Design holds no trial")
                .arg(getEventName()));
        return false;
    }
    TrialsList = data;
    NbAdjustments = data ? unsigned(data->count()) : 1;
    appLog(QStringLiteral("NbAdjustments = %1").arg(NbAdjustments));
    if (data)
        appLog(QStringLiteral("TrialsList: %1").arg(conditionsText(*data)));
    return true;
}

void AdjustProcedure::readSettings(const Dictionary& properties)
{
    storeValue(this, QStringLiteral("AdjustMeanInit"), properties, &tagInitValMean, &initValMean, nullptr);
    storeValue(this, QStringLiteral("AdjustRangeInit"), properties, &tagInitValRange, &initValRange, nullptr);
    storeValue(this, QStringLiteral("AdjustStepSize"), properties, &tagStepSize, &stepSize, nullptr);
    // A non-zero stepSizeCount means that the step size is a series through which each adjustment
    // moves at its own pace.
    if (tagStepSize && format::typeOf(*tagStepSize) == format::kSequence)
        stepSizeCount = int(tagStepSize->arrayValue(format::kValues).count());

    // Negative counts are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // unsigned number.
    const auto count = [&](const char* key, unsigned fallback) {
        const QString name = QString::fromLatin1(key);
        return properties.contains(name) ? unsigned(std::max(0, properties.intValue(name))) : fallback;
    };
    // 0, also the default, means no limit on the number of trials.
    nbMaxTrials = count("AdjustMaxTrials", 0);
    nbTerminationReversals = count("AdjustNbReversals", 0);
    // Falls back on the termination count, so that by default every reversal up to the end enters
    // the estimate. It must therefore be read after that count.
    nbAnalyzedReversals = count("AdjustAnalyzedReversals", nbTerminationReversals);
    Adaptive = properties.boolValue(QStringLiteral("AdjustAdaptive"));
    StepSizeType = properties.stringValue(QStringLiteral("AdjustStepSizeType")) == QLatin1String("Relative")
                       ? RelativeStep
                       : FixedStep;
}

// Publishes the adjustment to the run context: its value goes into the adjusted variable and, if
// there is a trial list, its condition into the condition variables. The index must be below
// NbAdjustments.
void AdjustProcedure::makeCurrent(unsigned i)
{
    adjustmentindex = i;
    runContext()->setVariableWithFloatValue(variableName, adjustments[i].paramVal);
    if (TrialsList)
        setVariableWithTrialAtIndex(i);
}

void AdjustProcedure::setVariableWithTrialAtIndex(unsigned i)
{
    if (const std::optional<Dictionary> condition = getVariableAtIndex(int(i)))
        setConditionVariables(*runContext(), *condition);
}

std::optional<Dictionary> AdjustProcedure::getVariableAtIndex(int index) const
{
    return conditionAt(TrialsList, index);
}

std::optional<Dictionary> AdjustProcedure::getVariableAtCurrentIndex()
{
    const std::optional<Dictionary> condition = getVariableAtIndex(int(adjustmentindex));
    // Each trial names its adjustment's condition; one adjustment without conditions has none.
    if (condition)
        appLog(QStringLiteral("Adjustment #%1: %2").arg(adjustmentindex).arg(conditionsText(Array{*condition})));
    return condition;
}

// Chooses the starting adjustment from the given information, but only while no adjustment has run
// a trial; later calls leave the current choice alone.
void AdjustProcedure::Prerun(const std::optional<Dictionary>& info)
{
    if (!info)
        return;
    for (const Adjustment& adjustment : adjustments)
        if (adjustment.nbtrial != 0)
            return;
    makeCurrent(unsigned(firstInstance(info, int(NbAdjustments))));
}

// Runs one trial of the current adjustment and returns a ProcedureResponse code telling what the
// answer did. The value shown is kept in a local, because the answer may move paramVal before the
// trial is logged, and the relative step, the reversals and the threshold all refer to what the
// subject saw.
long AdjustProcedure::Run(const std::optional<Dictionary>& data, const std::optional<Dictionary>& withInfo)
{
    if (data)
        appLog(QStringLiteral("Run with data = %1").arg(conditionsText(Array{*data})));
    // Copied because chooseNext changes adjustmentindex before the log entry is written.
    const unsigned c = adjustmentindex;
    Adjustment& adjustment = adjustments[c];
    Dictionary entry;
    long code = ProcedureResponse::None;
    float value = 0.0f;
    {
        const FirstErrorGuard marksNode(*this);
        resetReactionTimes();
        selectedDecision = 0;
        StartTime = GetSecsSinceStartTime();
        prepareTrial(adjustment, c, data);
        // Must follow prepareTrial, which replaces the start value on the adjustment's first
        // trial.
        value = adjustment.paramVal;

        waitBeforeTrial();
        initTrialwithNbInstances(1, false);
        startStimuliAtIndex(0, QPointF(0.0, 0.0), true);
        completeStimuliWithBackColor(backColor.data());
        const TimingResult result = Action();
        endChildren(result);
        collectAnswer(result);

        // collectAnswer leaves -2.0 here when the run was aborted.
        if (poststimulusRT == -2.0) {
            appLog(QStringLiteral("ESC occurred during poststimulusRT (1)"));
            runContext()->setHasAborted(true);
            lastIntervalInput = QStringLiteral("ESC");
            code = ProcedureResponse::Aborted;
        } else if (selectedDecision == 0) {
            // The value stays for the adjustment's next trial.
            appLog(QStringLiteral("No response given: trial will be repeated!!!"));
            // The repeated trial still counts towards nbMaxTrials, since prepareTrial has already
            // increased nbtrial.
            lastIntervalInput = QStringLiteral("NA");
            code = ProcedureResponse::NoResponse;
        } else {
            // A relative step is a percentage of the value shown: a step size of 10 at value 50
            // moves by 5. Going up and then down does not return to the start: 50 becomes 55, then
            // 49.5.
            const float step = StepSizeType == RelativeStep ? stepSize * value / 100.0f : stepSize;
            code = Adaptive ? adjustAdaptively(adjustment, c, step, value) : adjustSimply(adjustment, step);
        }
        // Comes after the answer has been applied, so a confirmation or last reversal on the final
        // trial allowed keeps its own ending.
        if (nbMaxTrials != 0 && adjustment.nbtrial == nbMaxTrials)
            finish(adjustment, Ending::OutOfSteps);
    }
    chooseNext(c, withInfo);
    services().WaitSecs(double(ISI) * 0.5);
    EndTime = GetSecsSinceStartTime();

    entry.setValue(QStringLiteral("Instance Index"), c);
    entry.setValue(QStringLiteral("Trial Info"),
                   Dictionary{{QStringLiteral("Index Trial"), adjustment.nbtrial}, {QStringLiteral("Threshold"), value}});
    // Only the entry of the trial that ended the adjustment carries a threshold here.
    if (adjustment.finished)
        entry.setValue(QStringLiteral("Threshold"), threshold(adjustment, value));
    logEventReport(entry, -1, lastIntervalInput, std::nullopt, std::nullopt);
    // Kept so that runEndedEarly can still add a threshold if the run stops before this adjustment
    // finishes.
    adjustment.lastEntry = entry;
    adjustment.lastValue = value;
    return code;
}

// Closes the adjustments that have run at least one trial but are not finished; those that never
// started get no threshold. It uses lastValue, not paramVal, because the last answer may have
// moved paramVal to a level that was never shown.
void AdjustProcedure::runEndedEarly(EarlyEnd how)
{
    for (Adjustment& adjustment : adjustments) {
        if (adjustment.finished || !adjustment.lastEntry)
            continue;
        finish(adjustment, how == EarlyEnd::StoppedByUser ? Ending::StoppedByUser : Ending::StoppedByError);
        adjustment.lastEntry->setValue(QStringLiteral("Threshold"), threshold(adjustment, adjustment.lastValue));
    }
}

// Evaluates the settings for this trial and puts the adjustment's value into the variable. The
// condition is set on the trial first, as the evaluations below take the trial and its pedestal
// name.
void AdjustProcedure::prepareTrial(Adjustment& adjustment, unsigned c, const std::optional<Dictionary>& data)
{
    runContext()->getBackColor(backColor.data());
    trial->setRefPoint(QPointF(0.0, 0.0));
    trial->setCondition(data);
    updateVarList();
    const QString level = trial->getPedestalName();
    evaluateResponseTiming(level);
    // Each adjustment runs through the step-size series at its own position.
    if (stepSizeCount != 0)
        tagStepSize->setValue(format::kIndex, qint64(adjustment.stepSizeIndex));
    // The tag is shared by all adjustments, so its index has to be set just above, right before
    // each evaluation.
    stepSize = getVariableValue(this, tagStepSize, stepSize, level, trial.get());
    // The first trial draws the start value anew from the mean and range evaluated here.
    if (adjustment.nbtrial == 0) {
        initValMean = getVariableValue(this, tagInitValMean, initValMean, level, trial.get());
        initValRange = getVariableValue(this, tagInitValRange, initValRange, level, trial.get());
        adjustment.paramVal = initValMean + uniformdist(initValRange);
        appLog(QString::asprintf("Init for Adjustment #%u: mean = %f, std = %f, value = %f", c, double(initValMean),
                                 double(initValRange), double(adjustment.paramVal)));
    }
    // Written again because the draw above may have changed the value since makeCurrent published
    // it.
    runContext()->setVariableWithFloatValue(variableName, adjustment.paramVal);
    // Counted before the presentation, so the log numbers trials from 1 and the test for a first
    // trial above sees 0 only once.
    adjustment.nbtrial += 1;
    appLog(QString::asprintf("Adjustment(%u): %s = %f", c, qUtf8Printable(variableName), double(adjustment.paramVal)));
}

// Clears the screen and presents whatever the trial holds. With nothing to present it returns a
// default TimingResult, and the answer is left to collectAnswer.
TimingResult AdjustProcedure::Action()
{
    runContext()->getBackColor(backColor.data());
    ProcedureTrialInfo info;
    setTrialInfo(&info, backColor.data(), true);
    services().ClearStimuluswithBackColor(nullptr, info.fixationTag | kPresentationScreen);
    const unsigned sequences = trial->getSequenceNumber();
    const unsigned textures = trial->getTextureStimulusNumber();
    const unsigned dotSets = trial->getDotSetListNumber();
    const unsigned records = trial->getGenEventsListNumber();
    if (sequences == 0 && textures == 0 && dotSets == 0 && records == 0)
        return TimingResult{};
    const TimingResult result = ComplexAction(info, sequences, textures, dotSets, records);
    // A response time of 0 or more means that an input arrived during the presentation. A decision
    // already made is not overwritten.
    if (selectedDecision == 0 && result.RT >= 0.0)
        selectedDecision = inputSelectedInterval(kInputs);
    return result;
}

// Settles the answer after the presentation: an abort is marked with -2.0, an answer already given
// or a response window that has run out with -1.0, and otherwise it waits for an input. If that
// wait brings none, selectedDecision stays 0 and Run treats the trial as unanswered.
void AdjustProcedure::collectAnswer(const TimingResult& result)
{
    if (runContext()->hasAborted()) {
        poststimulusRT = -2.0;
        return;
    }
    if (ResponseTimeLimited || selectedDecision != 0) {
        // The presentation's response window has run, or it was answered.
        poststimulusRT = -1.0;
        return;
    }
    poststimulusRT = services().WaitResponseWithEscape(*trial, runContext()->GetKeyboardHID(), result.inputorigin);
    if (poststimulusRT >= 0.0) {
        selectedDecision = inputSelectedInterval(kInputs);
        // Shifts the time from the start of the input wait to the stimulus onset. With onset at
        // 10.0 s, input origin at 10.5 s and a wait of 0.3 s, the result is 0.8 s.
        poststimulusRT += result.inputorigin - result.onset;
    }
}

// Applies an answer of a simple adjustment, in which the subject sets the value freely and ends by
// confirming it. Only the third input can finish the adjustment here.
long AdjustProcedure::adjustSimply(Adjustment& adjustment, float step)
{
    switch (selectedDecision) {
    case kIncrease: adjustment.paramVal += step; return ProcedureResponse::Increment;
    case kDecrease: adjustment.paramVal -= step; return ProcedureResponse::Decrement;
    default: break;
    }
    // The third input moves along the step-size series; its last press ends the adjustment.
    waitRelease();
    // With a series of three step sizes, the first two presses select the second and third size
    // and the third press confirms. Without a series the count is 0, so the first press confirms.
    adjustment.stepSizeIndex += 1;
    if (stepSizeCount > adjustment.stepSizeIndex)
        return ProcedureResponse::StepSizeChange;
    finish(adjustment, Ending::Confirmed);
    return ProcedureResponse::Stop;
}

// Applies an answer of an adaptive adjustment and counts its reversals, the trials whose answer
// differs from the previous one. The value recorded for a reversal is the one shown on that trial,
// before the new step is applied.
long AdjustProcedure::adjustAdaptively(Adjustment& adjustment, unsigned c, float step, float value)
{
    long code = ProcedureResponse::NoResponse;
    if (selectedDecision == kThirdInput) {
        adjustment.lastResponse = kThirdInput;
    } else {
        if (adjustment.lastResponse != 0 && adjustment.lastResponse != selectedDecision) {
            // The estimate takes the last nbAnalyzedReversals reversals before the termination count.
            const bool used = nbAnalyzedReversals >= nbTerminationReversals
                              || adjustment.nbReversals >= nbTerminationReversals - nbAnalyzedReversals;
            // With 8 reversals to termination and 6 analysed, those numbered 0 and 1 are skipped
            // and 2 to 7 are used. The first test above also keeps the unsigned subtraction from
            // wrapping when more are analysed than asked for.
            if (used) {
                // Despite their names, these two fields hold running sums of the values and of
                // their squares; estimate turns them into a mean and a deviation.
                adjustment.meanVal += value;
                adjustment.stdVal += value * value;
                adjustment.nbUsedReversals += 1;
            }
            appLog(QString::asprintf("Adjustment #%u Reversal #%u Value = %f (%s)", c, adjustment.nbReversals,
                                     double(value), used ? "Used for estimation" : "Not used for estimation"));
            adjustment.nbReversals += 1;
            // Each reversal moves to the next step size and the last one is then kept, so a series
            // of three stops at index 2. The new size first applies on the adjustment's next
            // trial, as step was computed before this call.
            if (stepSizeCount != 0 && adjustment.stepSizeIndex < stepSizeCount - 1)
                adjustment.stepSizeIndex += 1;
        }
        if (selectedDecision == kIncrease) {
            adjustment.paramVal += step;
            code = ProcedureResponse::Increment;
        } else {
            adjustment.paramVal -= step;
            code = ProcedureResponse::Decrement;
        }
        adjustment.lastResponse = selectedDecision;
    }
    // A trial adds at most one reversal, so the equality cannot be jumped over. A termination
    // count of 0 is met on the first answered trial.
    if (adjustment.nbReversals == nbTerminationReversals) {
        finish(adjustment, Ending::LastReversal);
        waitRelease();
    }
    return code;
}

// Waits until the input is let go, so that one long press is not taken again as the answer to the
// next trial. The trial info is built only to learn which input to watch.
void AdjustProcedure::waitRelease()
{
    ProcedureTrialInfo info;
    setTrialInfo(&info, backColor.data(), true);
    services().WaitInputRelease(info.input);
}

void AdjustProcedure::finish(Adjustment& adjustment, Ending ending)
{
    // The first ending holds: a confirmation on the last trial allowed is a confirmation.
    if (!adjustment.finished)
        adjustment.ending = ending;
    adjustment.finished = true;
}

// A simple adjustment yields the confirmed value with a deviation of 0, or NaN for both if it was
// never confirmed. An adaptive one yields the mean and deviation of the reversals used so far,
// whatever its ending, and NaN if there are none. Reversals at 4 and 6 give sums of 10 and 52,
// hence a mean of 5, a variance of 26 - 25 = 1 and a deviation of 1.
AdjustProcedure::Estimate AdjustProcedure::estimate(const Adjustment& adjustment, float value) const
{
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    if (!Adaptive)
        return adjustment.ending == Ending::Confirmed ? Estimate{value, 0.0f} : Estimate{kNone, kNone};
    if (adjustment.nbUsedReversals == 0) {
        appLog(QStringLiteral("Not enough reversals to estimate mean \u00B1 std"));
        return {kNone, kNone};
    }
    const float n = float(adjustment.nbUsedReversals);
    const float mean = adjustment.meanVal / n;
    // Rounding can leave the variance of equal values just below 0.
    const float variance = adjustment.stdVal / n - mean * mean;
    return {mean, variance > 0.0f ? std::sqrt(variance) : 0.0f};
}

// Builds the log's threshold entry and warns when the adjustment fell short. An adaptive estimate
// cut off early is still reported, but with the reached flag false.
Dictionary AdjustProcedure::threshold(const Adjustment& adjustment, float value) const
{
    const Estimate e = estimate(adjustment, value);
    const bool reached = Adaptive ? adjustment.ending == Ending::LastReversal && adjustment.nbUsedReversals > 0
                                  : adjustment.ending == Ending::Confirmed;
    const char* ending = adjustment.ending == Ending::Confirmed        ? estimate::kConfirmed
                         : adjustment.ending == Ending::LastReversal   ? estimate::kLastReversal
                         : adjustment.ending == Ending::StoppedByUser  ? estimate::kStoppedByUser
                         : adjustment.ending == Ending::StoppedByError ? estimate::kStoppedByError
                                                                       : estimate::kOutOfSteps;
    // The variable's name is stored without its first and last characters.
    Dictionary entry{{QStringLiteral("Mean"), e.mean},
                     {QStringLiteral("Std"), e.std},
                     {QStringLiteral("Variable Name"), variableName.mid(1, variableName.size() - 2)},
                     {estimate::kReached, reached},
                     {estimate::kEnding, ending}};
    if (Adaptive) {
        entry.setValue(estimate::kReversals, adjustment.nbReversals);
        entry.setValue(estimate::kReversalsAsked, nbTerminationReversals);
        entry.setValue(estimate::kSamples, adjustment.nbUsedReversals);
    } else if (!reached) {
        // The value last shown is not a setting: the subject never confirmed it.
        entry.setValue(estimate::kLastValue, value);
    }
    // Comes last because the wording of the warning is drawn from the entry, which must hold its
    // counts by then.
    if (!reached)
        runContext()->LogWarning(
            QStringLiteral("Warning in Adjustment '%1': %2").arg(getEventName(), estimate::shortfallInWords(entry)));
    return entry;
}

// Picks the adjustment of the next trial among those not finished. When all are finished it ends
// the procedure and leaves the variable and the condition as they are; otherwise makeCurrent
// publishes the choice, which also brings a value just moved into the variable.
void AdjustProcedure::chooseNext(unsigned c, const std::optional<Dictionary>& info)
{
    const InstanceChoice next =
        nextInstance(int(c), int(NbAdjustments), info, [this](int i) { return adjustments[std::size_t(i)].finished; });
    if (next.allFinished) {
        isprocedurefinished = true;
        return;
    }
    makeCurrent(unsigned(next.instance));
}

// Logs the settings as they stand now: once trials have run, the mean, range and step size are
// those last evaluated by prepareTrial, not the ones first read.
void AdjustProcedure::NSLog() const
{
    appLog(QStringLiteral("\tAdjustment Event:"));
    if (Adaptive) {
        appLog(QStringLiteral("\t\tAdaptive Adjustment"));
        appLog(QString::asprintf("\t\tTermination criterion based on %u reversals", nbTerminationReversals));
        appLog(QString::asprintf("\t\tEstimation based on last %u reversals", nbAnalyzedReversals));
    } else {
        appLog(QStringLiteral("\t\tSimple Adjustment"));
    }
    appLog(QStringLiteral("\t\tParameter %1 with initial value: %2 \u00B1 %3, and %4 step size: %5")
               .arg(variableName, QString::asprintf("%f", double(initValMean)),
                    QString::asprintf("%f", double(initValRange)),
                    QLatin1String(StepSizeType == RelativeStep ? "relative" : "fixed"),
                    QString::asprintf(StepSizeType == RelativeStep ? "%f %%" : "%f", double(stepSize))));
    appLog(QString::asprintf("\t\tTermination criterion based on %u maximum trials", nbMaxTrials));
    DefaultLog();
    // Bounded by both sizes, as fewer responses than kInputs may be bound.
    for (std::size_t i = 0; i < inputEventforInterval.size() && i < kInputs; ++i)
        appLog(QStringLiteral("\t\tResponse for interval # %1: %2").arg(i + 1).arg(inputEventforInterval[i].text));
}

}  // namespace tp
