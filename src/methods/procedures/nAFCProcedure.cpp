/*
 * Runs a forced-choice trial in which one alternative, drawn at random, is the target and the
 * subject names it. Spatial trials gather all alternatives at their locations and show them in one
 * presentation; temporal trials show one alternative per interval. Run() drives the sequence:
 * reset, draw, evaluate parameters, present, collect a late answer, score, log. The steps share
 * selectedInterval, the three reaction times and lastResult. Alternatives are counted from 0
 * inside the code, but selectedInterval and the numbers given to the run start at 1, with 0 for
 * none.
 */
#include "methods/procedures/nAFCProcedure.h"

#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/services/FirstErrorGuard.h"
#include "model/timing/Timing.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace tp {
namespace {

// A spatial layout: its property text, the location codes of its alternatives in presentation
// order (alternative i at location i modulo their number) and the alternatives it takes.
struct LayoutEntry {
    const char* text;
    long code;
    // Only the first locationCount places are meant to be used; the rest of a shorter list is
    // zero-filled.
    std::array<int, 8> locations;
    unsigned locationCount;
    unsigned alternatives;
};

// In the square layout, for example, alternative 2 takes the third code and appears at location 6.
constexpr LayoutEntry kLayouts[] = {
    {"Vertical Split", nAFCProcedure::VerticalSplit, {1, 5}, 2, 2},
    {"Horizontal Split", nAFCProcedure::HorizontalSplit, {3, 7}, 2, 2},
    {"Square Split", nAFCProcedure::SquareSplit, {2, 4, 6, 8}, 4, 4},
    {"Diagonal Split", nAFCProcedure::DiagonalSplit, {1, 3, 5, 7}, 4, 4},
};
// Any other text: a custom layout, which has no alternative to place.
constexpr LayoutEntry kCustomLayout{"Custom Split (Not implemented yet!)", nAFCProcedure::CustomSplit,
                                    {1, 2, 3, 4, 5, 6, 7, 8}, 8, 0};

// The text must match exactly, including case. Anything else gives the custom layout, whose zero
// alternatives make readAlternatives() set AFCn to 0 and Run() refuse the trial.
const LayoutEntry& layoutNamed(const QString& text)
{
    for (const LayoutEntry& layout : kLayouts)
        if (text == QLatin1String(layout.text))
            return layout;
    return kCustomLayout;
}

// The reverse lookup, from the stored code; an unmatched code gives the custom layout.
const LayoutEntry& layoutOf(long code)
{
    for (const LayoutEntry& layout : kLayouts)
        if (layout.code == code)
            return layout;
    return kCustomLayout;
}

struct NamedCode {
    const char* text;
    long code;
};

constexpr NamedCode kTypes[] = {{"Spatial", nAFCProcedure::Spatial}, {"Temporal", nAFCProcedure::Temporal}};
constexpr NamedCode kPedestals[] = {
    {"Fixed", nAFCProcedure::FixedPedestal},
    {"Uniform", nAFCProcedure::UniformPedestal},
    {"Gaussian", nAFCProcedure::GaussianPedestal},
};

// Returns the code of the exactly matching text, or the fallback so that the caller decides what
// an unknown text means.
long namedCode(std::span<const NamedCode> table, const QString& text, long fallback)
{
    for (const NamedCode& entry : table)
        if (text == QLatin1String(entry.text))
            return entry.code;
    return fallback;
}

// The target alternative and the others, as the stimuli read them on the trial.
constexpr long kTargetAlternative = 2;
constexpr long kOtherAlternative = 1;

// A response does not end a temporal interval: every interval lasts its whole length.
constexpr std::int32_t kResponseLeavesInterval = 3;

// The screens before a presentation: the pre-fixation mark shown, and in full screen the frame kept.
constexpr long kBeforeLocations = ClearTag::Swap | ClearTag::PreFixationMark | ClearTag::KeepFrame;
constexpr long kBeforeInterval = ClearTag::Swap | ClearTag::PreFixationMark;

// "AFCn" as entered; a negative count is no count of alternatives.
unsigned enteredAlternatives(const Dictionary& properties)
{
    // The clamp comes before the cast, because -1 as unsigned would be a count of about four
    // billion.
    return unsigned(std::max(0, properties.intValue(QStringLiteral("AFCn"))));
}

}  // namespace

nAFCProcedure::nAFCProcedure(EventCreation& creation, ProcedureServices* services)
    : ProcedureEvent(EventType::NAFC, creation, services)
{
}

// readAlternatives() has to run first: it sets AFCType, on which the refusal and the reaction-time
// rule below depend. Inputs are bound with the entered count rather than AFCn, which the layout
// may have changed by then.
std::unique_ptr<nAFCProcedure> nAFCProcedure::createEvent(EventCreation& creation, ProcedureServices* services)
{
    const Dictionary& properties = creation.properties;
    std::unique_ptr<nAFCProcedure> procedure(new nAFCProcedure(creation, services));
    procedure->readAlternatives(properties);
    if (procedure->AFCType == Neither) {
        // Nothing would be shown, and the answer waited for without end.
        procedure->runContext()->LogError(
            QStringLiteral("Error in nAFC Procedure '%1': AFCType '%2' is neither Spatial nor Temporal")
                .arg(procedure->getEventName(), properties.stringValue(QStringLiteral("AFCType"))));
        return nullptr;
    }
    if (!procedure->readLevel(properties))
        return nullptr;
    // Reaction times need one presentation of all alternatives: only the spatial form has it.
    if (procedure->AFCType != Spatial)
        procedure->CollectRT = false;
    // Every entered alternative gets its input, also where the layout shows fewer.
    if (!procedure->bindResponsesUnlessFailed(properties, enteredAlternatives(properties),
                                              QStringLiteral("IntervalInput")))
        return nullptr;
    return procedure;
}

// Keeps two counts apart: nbResponses is the number of answers the subject can give, AFCn the
// number of alternatives shown. Entering 4 with "Vertical Split" logs a warning and leaves
// nbResponses at 4 but AFCn at 2.
void nAFCProcedure::readAlternatives(const Dictionary& properties)
{
    AFCn = enteredAlternatives(properties);
    nbResponses = AFCn;
    AFCType = namedCode(kTypes, properties.stringValue(QStringLiteral("AFCType")), Neither);
    if (AFCType == Neither) {
        nbResponses = 0;
        return;
    }
    // Temporal intervals need no layout, so the entered count stands.
    if (AFCType != Spatial)
        return;
    storeValue(this, QStringLiteral("AFCEccentricity"), properties, &tagEccentricity, &Eccentricity, nullptr);
    const LayoutEntry& layout = layoutNamed(properties.stringValue(QStringLiteral("AFCSpatialConf")));
    AFCSpatialConf = layout.code;
    if (AFCn != layout.alternatives) {
        runContext()->LogWarning(QString::asprintf("Mismatch between the provided numbers of alternative responses "
                                                      "(%u) and stimuli (%u) in nAFC Procedure '%s'",
                                                      AFCn, layout.alternatives, qUtf8Printable(getEventName())));
        AFCn = layout.alternatives;
    }
}

bool nAFCProcedure::readLevel(const Dictionary& properties)
{
    if (!readLevelVariable(properties, variableName))
        return false;
    storeValue(this, QStringLiteral("PedestalValue"), properties, &tagPedestalValue, &PedestalValue, nullptr);
    storeValue(this, QStringLiteral("PedestalRange"), properties, &tagPedestalRange, &PedestalRange, nullptr);
    PedestalType = namedCode(kPedestals, properties.stringValue(QStringLiteral("PedestalType")), NoPedestal);
    // Must follow readLevelVariable(), which supplies the name; evaluateTrialParameters() reads it
    // back from the trial as the level.
    trial->setPedestalName(variableName);
    return true;
}

// Runs one trial and returns its response code. An aborted presentation skips the wait for an
// answer but still passes through scoring and the event report.
long nAFCProcedure::Run(const std::optional<Dictionary>& data)
{
    RunContext* run = runContext();
    // This check also protects the draw below, where a count of 0 would be a division by zero.
    if (AFCn == 0) {
        // No layout, or no alternative entered: there is nothing to draw a target among.
        run->LogError(QStringLiteral("Error in nAFC Procedure '%1': no stimulus alternative to present")
                          .arg(getEventName()));
        return ProcedureResponse::None;
    }

    Dictionary entry;
    long code = ProcedureResponse::None;
    {
        // The guard covers the trial only: the block closes before the end time is taken and the
        // report is logged.
        const FirstErrorGuard marksNode(*this);
        resetTrial();
        // Drawn from 0 to AFCn - 1; the run is told the number starting at 1, so target 0 is
        // announced as 1.
        const unsigned target = unsigned(random() % long(AFCn));
        run->setnFCWith(Value(int(target + 1)));
        trial->setCondition(data);
        updateVarList();
        evaluateTrialParameters();

        // Cleared so that no timing of the previous trial reaches collectAnswer().
        lastResult = TimingResult{};
        bool completed = true;
        if (AFCType == Spatial)
            completed = presentSpatially(target);
        else if (AFCType == Temporal)
            completed = presentTemporally(target);
        if (completed)
            collectAnswer(lastResult);
        code = score(target);
        // This half of the interval follows the answer; the presentation methods wait their own
        // share before the stimuli.
        services().WaitSecs(double(ISI) * 0.5);
    }
    EndTime = GetSecsSinceStartTime();
    logEventReport(entry, code, lastIntervalInput, data, std::nullopt);
    return code;
}

// Brings back the state that one trial leaves for the next. A selectedInterval of 0 means no
// answer yet.
void nAFCProcedure::resetTrial()
{
    resetReactionTimes();
    selectedInterval = 0;
    StartTime = GetSecsSinceStartTime();
    runContext()->getBackColor(backColor.data());
    trial->setRefPoint(QPointF(0.0, 0.0));
}

// Values tied to variables are evaluated again in every trial, against the current level, before
// the pedestal is computed from them.
void nAFCProcedure::evaluateTrialParameters()
{
    const QString level = trial->getPedestalName();
    const stimulusTrial* current = trial.get();
    PedestalValue = getVariableValue(this, tagPedestalValue, PedestalValue, level, current);
    PedestalRange = getVariableValue(this, tagPedestalRange, PedestalRange, level, current);
    // Without a pedestal type the trial gets 0. A fixed pedestal ignores the range; the other two
    // add a fresh random deviation to the value in each trial.
    float pedestal = 0.0f;
    switch (PedestalType) {
    case FixedPedestal: pedestal = PedestalValue; break;
    case UniformPedestal: pedestal = PedestalValue + uniformdist(PedestalRange); break;
    case GaussianPedestal: pedestal = PedestalValue + gaussiandist(PedestalRange); break;
    default: break;
    }
    trial->setPedestal(pedestal);
    appLog(QString::asprintf("Pedestal = %f", double(pedestal)));
    evaluateResponseTiming(level);
}

// Collects the stimuli of all alternatives first and presents them with a single Action() call, so
// that they share one onset and one reaction time. Returns false if the run was aborted.
bool nAFCProcedure::presentSpatially(unsigned target)
{
    RunContext* run = runContext();
    const LayoutEntry& layout = layoutOf(AFCSpatialConf);
    Eccentricity = getVariableValue(this, tagEccentricity, Eccentricity, trial->getPedestalName(), trial.get());
    waitBeforePresentation(ISI * 0.25f, kBeforeLocations);

    initTrialwithNbInstances(int(AFCn), true);
    // Remembers how many records the first alternative added. If it added 2, the loop after the
    // presentation is built starts at record 2 and leaves the first alternative's fixation
    // enabled.
    unsigned firstRecords = 0;
    for (unsigned i = 0; i < AFCn; ++i) {
        run->setnFCIndexWith(Value(int(i + 1)));
        // The stimuli read their variables once per trial.
        trial->setUpdateVarList(i == 0);
        trial->setOnset(0.0f);
        QPointF position;
        getLocation(layout.locations[i % layout.locationCount], Eccentricity, &position);
        // Position and target mark must be set before the stimuli are started, as they are read
        // from the trial.
        trial->setRefPoint(position);
        trial->setIsTarget(i == target ? kTargetAlternative : kOtherAlternative);
        // Triggers fire with the first alternative only.
        startStimuliAtIndex(i, position, false);
        if (i == 0)
            firstRecords = trial->getGenEventsListNumber();
    }
    // All alternatives are built, so the index returns to 0, meaning none.
    run->setnFCIndexWith(Value(0));
    // A fixation stimulus is drawn once, not once per location.
    GenericEvent* records = trial->getGenEventsList();
    for (unsigned j = firstRecords; j < trial->getGenEventsListNumber(); ++j)
        if (records[j].fixation)
            records[j].enabled = false;
    trial->setUpdateVarList(true);
    completeStimuliWithBackColor(backColor.data());

    lastResult = Action(0);
    endChildren(lastResult);
    if (!run->hasAborted())
        return true;
    // -2 marks an aborted trial, distinct from the -1 used for no reaction time.
    stimulusRT = -2.0;
    return false;
}

// Builds, shows and ends each interval before the next is started. lastResult is overwritten each
// time, so a completed trial leaves the timing of the last interval for collectAnswer().
bool nAFCProcedure::presentTemporally(unsigned target)
{
    RunContext* run = runContext();
    for (unsigned i = 0; i < AFCn; ++i) {
        run->setnFCIndexWith(Value(int(i + 1)));
        trial->setUpdateVarList(i == 0);
        waitBeforePresentation(ISI * 0.5f, kBeforeInterval);
        initTrialwithNbInstances(1, false);
        trial->setIsTarget(i == target ? kTargetAlternative : kOtherAlternative);
        // Every interval is a first presentation: its triggers fire.
        startStimuliAtIndex(0, QPointF(0.0, 0.0), true);
        completeStimuliWithBackColor(backColor.data());
        // The argument is the number of intervals still to come: with three alternatives it is 2,
        // 1 and then 0.
        lastResult = Action(int(AFCn - i - 1));
        endChildren(lastResult);
        if (run->hasAborted()) {
            stimulusRT = -2.0;
            return false;
        }
    }
    run->setnFCIndexWith(Value(0));
    trial->setUpdateVarList(true);
    return true;
}

// Presents what the trial currently holds and records an answer given before or during it. The
// parameter matters only for temporal trials, where 0 marks the last interval.
TimingResult nAFCProcedure::Action(int remaining)
{
    runContext()->getBackColor(backColor.data());
    ProcedureTrialInfo info;
    if (AFCType == Spatial && CollectRT) {
        setTrialInfo(&info, backColor.data(), true);
        // A nonzero result is an answer given too early, during the random delay. The number of
        // inputs is limited to alternatives that are both shown and answerable.
        selectedInterval = preStimulusRTDurationWithTrialInfo(info, int(std::min(AFCn, nbResponses)));
    } else {
        setTrialInfo(&info, backColor.data(), false);
    }
    if (AFCType == Temporal) {
        info.input.terminate = kResponseLeavesInterval;
        // Only the last interval has the response window and the pause after it.
        if (remaining != 0) {
            info.input.timelimited = -1.0;
            info.input.isi = 0.0;
        }
    }

    const unsigned sequences = trial->getSequenceNumber();
    const unsigned textures = trial->getTextureStimulusNumber();
    const unsigned dotSets = trial->getDotSetListNumber();
    const unsigned records = trial->getGenEventsListNumber();
    // With nothing to draw, the empty result is returned before any presentation is attempted.
    if (sequences == 0 && textures == 0 && dotSets == 0 && records == 0) {
        appLog(QStringLiteral("Error in nAFC Procedure Action: unknown stimulus!"));
        return TimingResult{};
    }
    TimingResult result;
    // An answer in the pre-stimulus delay ends the trial's stimulus before it is shown.
    if (selectedInterval == 0 || !ResponseEndStimulus)
        result = ComplexAction(info, sequences, textures, dotSets, records);
    stimulusRT = result.RT;
    // A reaction time of 0 or more means an input arrived during the presentation; its answer
    // replaces one from the pre-stimulus delay. A negative time leaves the earlier selection as it
    // is.
    if (stimulusRT >= 0.0)
        selectedInterval = inputSelectedInterval(nbResponses);
    return result;
}

// Sorts the answer into the stimulus or post-stimulus reaction time, and waits for one if the
// presentation ended without it. The wait has no place in a time-limited trial, which therefore
// returns early.
void nAFCProcedure::collectAnswer(const TimingResult& result)
{
    appLog(QString::asprintf("selectedInterval (nbResponses = %u): %u", nbResponses, selectedInterval));
    if (ResponseTimeLimited) {
        // The presentation's own response window covered the time after the stimulus.
        if (selectedInterval == 0) {
            // With a stimulus of 0.5 s, an answer at 0.8 s came after it ended: the 0.8 moves to
            // poststimulusRT and stimulusRT becomes -1. An answer at 0.3 s stays where it is.
            poststimulusRT = -1.0;
        } else if (stimulusRT > result.duration) {
            poststimulusRT = stimulusRT;
            stimulusRT = -1.0;
        }
        return;
    }
    bool waits = false;
    if (!CollectRT) {
        // Without reaction-time collection the measured time is dropped, but an answer already
        // selected is kept and ends the trial without a wait.
        stimulusRT = -1.0;
        waits = selectedInterval == 0;
    } else {
        // An anticipation in the pre-stimulus delay does not end the trial.
        waits = selectedInterval == 0 || prestimulusRT >= 0.0;
        if (!waits)
            poststimulusRT = -1.0;
    }
    if (!waits)
        return;
    poststimulusRT = services().WaitResponseWithEscape(*trial, runContext()->GetKeyboardHID(), result.inputorigin);
    if (poststimulusRT >= 0.0) {
        selectedInterval = inputSelectedInterval(nbResponses);
        // The wait is measured from inputorigin, so the distance from the onset is added. With
        // onset 10.0, inputorigin 10.5 and an answer 0.3 s later, the stored time is 0.8 s after
        // onset.
        poststimulusRT += result.inputorigin - result.onset;
    } else {
        // A wait that ends without an answer also discards an anticipation selected earlier, so
        // the trial scores as no response.
        selectedInterval = 0;
    }
}

// Turns the selection into a code and plays its sound. The escape check comes first, so an aborted
// trial is neither scored nor given feedback.
long nAFCProcedure::score(unsigned target)
{
    if (abortOnEscape())
        return ProcedureResponse::Aborted;
    // Zero must be handled before the comparison below, where the unsigned subtraction would wrap
    // around.
    if (selectedInterval == 0) {
        lastIntervalInput = QStringLiteral("NA");
        feedbackSound("wrong");
        return ProcedureResponse::NoResponse;
    }
    // The answer counts from 1 and the target from 0: answer 3 hits target 2. An input beyond the
    // shown alternatives, such as answer 4 in a two-way layout, can match no target and is a Miss.
    if (selectedInterval - 1 == target) {
        feedbackSound("right");
        return ProcedureResponse::Hit;
    }
    feedbackSound("wrong");
    return ProcedureResponse::Miss;
}

void nAFCProcedure::NSLog() const
{
    if (AFCType == Spatial) {
        appLog(QString::asprintf("\tnAFC Event with %u stimulus alternatives:", AFCn));
        appLog(QStringLiteral("\t\tSpatial nFC with %1 at Eccentricity: %2 deg")
                   .arg(QLatin1String(layoutOf(AFCSpatialConf).text), QString::asprintf("%f", double(Eccentricity))));
        // The delay settings are logged only here, since reaction times are collected in the
        // spatial form alone.
        if (CollectRT) {
            appLog(QStringLiteral("\t\tRTs collection"));
            appLog(QStringLiteral("\t\tPre-stimulus random delay with %1 distribution: %2 \u00B1 %3 secs")
                       .arg(QLatin1String(RTdelayType == 2 ? "Gaussian" : "Uniform"),
                            QString::asprintf("%f", double(RTdelayMean)), QString::asprintf("%f", double(RTdelayRange))));
        }
    } else {
        appLog(QString::asprintf("\tnIFC Event with %u stimulus intervals:", AFCn));
        if (AFCType == Temporal)
            appLog(QStringLiteral("\t\tTemporal nFC"));
    }
    switch (PedestalType) {
    case FixedPedestal: appLog(QString::asprintf("\t\tFixed Pedestal with Value: %f", double(PedestalValue))); break;
    case UniformPedestal:
        appLog(QString::asprintf("\t\tUniform Pedestal in the range: %f +/- %f", double(PedestalValue),
                                 double(PedestalRange)));
        break;
    case GaussianPedestal:
        appLog(QString::asprintf("\t\tGaussian Pedestal with Sigma: %f +/- %f", double(PedestalValue),
                                 double(PedestalRange)));
        break;
    default: break;
    }
    DefaultLog();
    // Bound inputs can outnumber the alternatives shown, so the list stops at the smaller count.
    const std::size_t inputs = std::min<std::size_t>(AFCn, inputEventforInterval.size());
    for (std::size_t i = 0; i < inputs; ++i)
        appLog(QStringLiteral("\t\tResponse for interval # %1: %2").arg(i + 1).arg(inputEventforInterval[i].text));
}

}  // namespace tp
