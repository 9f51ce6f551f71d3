// Preparing a procedure's presentation: the trial's lists sized and its child stimuli started into
// it, the presentation records filled, the random pre-stimulus delay of reaction-time collection,
// and the screen positions of spatial alternatives.

#include "methods/procedures/ProcedureEvent.h"

#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/Errors.h"
#include "presentation/window/GLWindow.h"
#include "runner/events/EventTypes.h"
#include "runner/trial/stimulusTrial.h"

#include <array>

namespace tp {
namespace {

// Location codes 1 to 8: a step along each axis, on the axes at the radius, on the diagonals at
// radius times cos 45 degrees.
struct LocationStep {
    // A step is -1, 0 or 1. When both are nonzero the location lies on a diagonal.
    signed char x;
    signed char y;
};
// Code 1 is at index 0. The codes start on the negative x axis and go round in steps of 45
// degrees, with odd codes on the axes and even codes on the diagonals.
constexpr std::array<LocationStep, 8> kLocations{{
    {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1},
}};

// The pre-stimulus screen is shown, then the back buffer cleared for the stimulus.
constexpr long kSwapThenClearTags = ClearTag::Swap | ClearTag::ClearAfterSwap;

// Termination and collection codes of the presentation's response settings.
constexpr std::int32_t kResponseEndsPresentation = 2;
constexpr std::int32_t kResponseLeavesPresentation = 3;
// These two are values of the collection field, while the two above are values of terminate. The
// number 2 appears in both sets with different meanings.
constexpr std::int32_t kCollectAfterStimulus = 2;
constexpr std::int32_t kCollectWholeTrial = 1;

// Values of RTdelayType, which selects how RTdelayRange is turned into a random part of the delay.
constexpr long kUniformDelay = 1;
constexpr long kGaussianDelay = 2;

// Used both for counting records and for starting children, so the room reserved in the trial and
// the children that fill it follow the same rule.
bool isStartable(long type)
{
    const EventFamily family = eventFamily(type);
    return family == EventFamily::Stimulus || family == EventFamily::Interval;
}

// Intervals that present one of their children by the trial's condition, and may have none for it.
bool choosesByCondition(long type)
{
    return type == EventType::ConditionalComposition || type == EventType::AssociationComposition;
}

// Strings are taken as they are, and other values go through describe, so the error text can show
// a condition value of any type.
QString describeValue(const Value& value)
{
    return value.isString() ? value.toString() : describe(value);
}

}  // namespace

// Writes the offset from the centre into xy, which must not be null, and returns the code. An
// invalid code gives (0, 0) and the result 0, which is no valid code, so callers can tell the two
// apart.
int ProcedureEvent::getLocation(int location, float radius, QPointF* xy) const
{
    if (location < 1 || location > int(kLocations.size())) {
        appLog(QStringLiteral("Error in getLocation:atRadius:forXY : Location %1 not valid").arg(location));
        *xy = QPointF(0.0, 0.0);
        return 0;
    }
    const LocationStep step = kLocations[std::size_t(location - 1)];
    // Half the square root of 2 is cos 45 degrees, which keeps diagonal places at the same
    // distance from the centre as the others. With radius 10, code 2 gives about (-7.07, 7.07) and
    // code 3 gives (0, 10).
    const float diagonal = radius * 1.4142135f * 0.5f;
    const float distance = step.x != 0 && step.y != 0 ? diagonal : radius;
    *xy = QPointF(double(float(step.x) * distance), double(float(step.y) * distance));
    return location;
}

// Asks a child how many presentation records it will need for this trial. The answer may depend on
// the trial's condition, so that has to be set before the lists are sized.
int ProcedureEvent::countRecords(RunEvent& child)
{
    const long type = child.getEventType();
    if (!isStartable(type))
        return 0;
    const int count = child.getNbEvents(trial.get());
    // Zero is accepted silently from the other types. For a child that chooses by condition it
    // means that nothing fits, which is logged below, and the trial goes on without that child.
    if (count != 0 || !choosesByCondition(type))
        return count;
    const std::optional<Dictionary>& condition = trial->getCondition();
    if (type == EventType::AssociationComposition) {
        appLog(QStringLiteral("Warning in initTrialwithNbInstances ProcedureEVent: no event for "
                              "eventASSOCIATIONINTERVAL!"));
        // The logged value comes from the trial's condition when that holds the parameter, and
        // otherwise from the run's variable of the same name.
        const QString parameter = child.getParamName();
        const QString info = condition && condition->contains(parameter)
                                 ? QStringLiteral("%1 = %2").arg(parameter, describeValue(condition->value(parameter)))
                                 : QStringLiteral("%1 = %2").arg(
                                       parameter,
                                       QString::asprintf("%f", double(runContext()->getCopyVariable(parameter))));
        runContext()->LogError(ConversionErrorMsgWithInfo(RunMissingAssociation, child.getEventName(), info));
    } else {
        // Without a condition the error carries an empty value in place of the name.
        const Value conditionName = condition ? condition->value(QStringLiteral("ConditionName")) : Value();
        runContext()->LogError(ConversionErrorMsgWithInfo(RunMissingCondition, child.getEventName(), conditionName));
    }
    return 0;
}

// Sizes the trial's lists for m presentations of the children, and must run before
// startStimuliAtIndex starts them into the trial. A negative m counts as 0.
void ProcedureEvent::initTrialwithNbInstances(int m, bool deleteTextures)
{
    const EventList* children = getChildrenEventList();
    const unsigned instances = unsigned(std::max(0, m));
    // One place per child and instance: 2 children and m = 3 give 6. The record list is sized
    // separately, because one child may need several records.
    const unsigned listSize = unsigned(children ? children->size() : 0) * instances;
    trial->ResetSequenceList(listSize, deleteTextures);
    trial->ResetImage();
    trial->ResetTextureStimulusList(listSize, deleteTextures);
    unsigned total = 0;
    if (children)
        for (const auto& child : *children)
            if (child)
                total += unsigned(std::max(0, countRecords(*child)));
    // The sum over the children is for one presentation: if two children need 1 and 2 records, m =
    // 3 reserves 9.
    trial->ResetGenEventsList(instances * total);
    trial->setMixingMode(1);
    trial->freeCombinedImage();
    trial->setOnset(0.0f);
}

// Starts the children in list order into the shared trial. A null child or one of another family
// is logged and passed over, and those after it still start. The position and the flag are ignored
// here.
void ProcedureEvent::startStimuliAtIndex(unsigned index, QPointF, bool)
{
    // A trigger marks the first presentation of a trial only.
    trial->setAllowTrigger(index == 0);
    if (const EventList* children = getChildrenEventList()) {
        for (const auto& child : *children) {
            if (child && isStartable(child->getEventType()))
                child->Start(trial.get());
            else
                appLog(QStringLiteral("Unknown event in Procedure:startStimuliAtIndex!"));
        }
    }
    // Restored after the loop, so that the setting of a later presentation does not carry over to
    // starts made elsewhere on this trial.
    trial->setAllowTrigger(true);
}

// Adds nothing to the stimuli and ignores the colour.
void ProcedureEvent::completeStimuliWithBackColor(const float*) {}

// Gathers what one presentation needs from three sources: the window's settings, the trial and the
// procedure's own fields. The device index and accepted input must already be bound by
// setResponceDevice. The colour is kept as a pointer, so the caller's array must outlive the use
// of info.
void ProcedureEvent::setTrialInfo(ProcedureTrialInfo* info, const float* backColor, bool collectRT)
{
    const ProcedureServices& window = services();

    info->fixation = window.windowFixation();
    if (trial->getFixationMark()) {
        info->fixationTag = ClearTag::FixationMark;
    } else {
        // Both marks are blanked when the trial wants none, while the window's other fixation
        // settings stay as they were read.
        info->fixation.fixationMark = FixationMark{};
        info->fixation.secondFixationMark = FixationMark{};
        info->fixationTag = 0;
    }

    // Read first because it replaces the whole record. The lines below then put in the frame
    // duration and the trial's envelope.
    info->timing = window.windowTiming();
    info->timing.frameDuration = double(FrameDuration);
    info->timing.tempDuration = double(trial->getTempDuration());
    info->timing.tempModType = std::int32_t(trial->getTempModType());
    info->timing.tempSigma = double(trial->getTempSigma());

    WaitGenericInputEvent& input = info->input;
    // Starts from defaults, so that a reused info keeps no button mask or key set from an earlier
    // device.
    input = WaitGenericInputEvent{};
    input.ioIndex = trial->getIoIndex();
    input.inputHID = window.GetIOAtIndex(input.ioIndex);
    input.escapeHID = runContext()->GetKeyboardHID();
    input.theDevice = trial->getTheDevice();
    using namespace ResponseDevice;
    switch (input.theDevice) {
    case Mouse: input.Event.whichButton = trial->getTheMouseEvent(); break;
    case Keyboard: input.Event.whichKeys = trial->getKeysEvent(); break;
    case ButtonBox: input.Event.whichButton = trial->getTheBBoxEvent(); break;
    case Gaming: input.Event.whichButton = trial->getTheGamingEvent(); break;
    default: appLog(QStringLiteral("Device %1 not supported yet in setTrialInfo").arg(input.theDevice)); break;
    }
    input.terminate = ResponseEndStimulus ? kResponseEndsPresentation : kResponseLeavesPresentation;
    input.collection = ResponsePostStimulus ? kCollectAfterStimulus : kCollectWholeTrial;
    input.waitRelease = false;
    input.multiple = std::int32_t(MultipleResponseCollectionProperties);
    // The pre-stimulus delay sets a duration on its own copy of this record.
    input.duration = 0.0;
    input.RT = collectRT;
    // -1 stands for no limit, since 0 would be a valid limit.
    input.timelimited = ResponseTimeLimited ? double(ResponseTime) : -1.0;
    input.trialalarmperiod = 0.0;
    input.isi = double(ISI);

    info->backColor = backColor;
}

// Draws the delay, shows the pre-stimulus screen and polls for an answer during it. Returns the
// 1-based alternative chosen in the delay, or 0 when there was none, and leaves the time in
// prestimulusRT for addReactionTimes.
unsigned ProcedureEvent::preStimulusRTDurationWithTrialInfo(ProcedureTrialInfo info, int n)
{
    preRTduration = RTdelayMean;
    // With a range of 0 the delay is exactly the mean and the type is not looked at.
    if (RTdelayRange > 0.0f) {
        if (RTdelayType == kUniformDelay)
            preRTduration += uniformdist(RTdelayRange);
        else if (RTdelayType == kGaussianDelay)
            preRTduration += gaussiandist(RTdelayRange);
        else
            appLog(QString::asprintf("Warning: invalid value (%ld) for RTdelayType, preRTduration set to RTdelayMean "
                                     "(%f secs)",
                                     RTdelayType, double(RTdelayMean)));
    }
    // A random draw can take the sum below 0: a mean of 0.2 and a draw of -0.5 give -0.3, which
    // becomes 0 and so means no delay at all.
    preRTduration = std::max(0.0f, preRTduration);
    if (preRTduration == 0.0f) {
        // Resets the time from the previous trial, which would otherwise be reported as an
        // anticipation of this one.
        prestimulusRT = -1.0;
        return 0;
    }

    services().ClearStimuluswithBackColor(nullptr, info.fixationTag | kSwapThenClearTags);
    // A copy, so that the delay's duration stays out of the response settings of the presentation
    // itself.
    WaitGenericInputEvent delay = info.input;
    delay.duration = double(preRTduration);
    // Both "no answer" (-1) and Escape (-2) come back negative, and both end up as -1 below, with
    // no alternative selected.
    prestimulusRT = services().WaitEventDurationGetInputSince(delay, std::nullopt);
    unsigned selected = 0;
    // With responses taken after the stimulus only, an answer in the delay is an anticipation.
    if (prestimulusRT < 0.0 || ResponsePostStimulus)
        prestimulusRT = -1.0;
    else
        selected = inputSelectedInterval(unsigned(std::max(0, n)));
    appLog(QString::asprintf("prestimulusRT: %f\tselectedDecision: %u", prestimulusRT, selected));
    return selected;
}

}  // namespace tp
