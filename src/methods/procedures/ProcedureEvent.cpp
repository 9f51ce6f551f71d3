/*
 * Sets up what the trial procedures have in common and supplies the steps they share while a trial
 * runs. The constructor takes over the child events, creates the private trial and reads the
 * shared properties; a subclass then finishes its own set-up with bindResponsesUnlessFailed. In a
 * trial, the reaction times are reset and the response timing is evaluated before the waits, which
 * depend on ISI. The three reaction times are the shared state through which abortOnEscape learns
 * that the subject pressed Escape.
 */
#include "methods/procedures/ProcedureEvent.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

#include <span>

namespace tp {
namespace {

// Temporal envelope types of the trial (TimingInfo::tempModType).
constexpr long kEnvelopeNone = 1;
constexpr long kEnvelopeSquare = 2;

// A property text and the type code it names.
struct NamedType {
    const char* name;
    long type;
};

constexpr NamedType kEnvelopes[] = {
    {"None", kEnvelopeNone}, {"Square", kEnvelopeSquare}, {"Gaussian", 3}, {"Triangle", 4}, {"Raised Cosinus", 5},
};

// Distributions of the pre-stimulus delay.
constexpr NamedType kDelayTypes[] = {{"Uniform", 1}, {"Gaussian", 2}};

// The type a property text names in a table; fallback when it names none.
long namedType(std::span<const NamedType> table, const QString& text, long fallback)
{
    // Names match exactly, including case, and the first match wins.
    for (const NamedType& entry : table)
        if (text == QLatin1String(entry.name))
            return entry.type;
    return fallback;
}

// The children whose presentation entries a trial closes: contrast stimuli, shapes, the timeline,
// conditional and association intervals, images, texts, movies and sounds.
constexpr long kReportingChildren[] = {
    EventType::ContrastStimulus,       EventType::Shape,
    EventType::TimelineComposition,    EventType::ConditionalComposition,
    EventType::AssociationComposition, EventType::Image,
    EventType::Text,                   EventType::Movie,
    EventType::Sound,
};

bool closesReport(long type)
{
    return std::find(std::begin(kReportingChildren), std::end(kReportingChildren), type)
           != std::end(kReportingChildren);
}

// "[$x]", a child's copy of a variable, stands for the variable "[x]".
QString plainVariableName(const QString& name)
{
    // The length minus 3 leaves out the two opening characters and the closing bracket: "[$x]" has
    // four characters, so one is taken from position 2, giving "[x]".
    if (name.startsWith(QLatin1String("[$")) && name.endsWith(u']'))
        return u'[' + name.mid(2, name.size() - 3) + u']';
    return name;
}

}  // namespace

// Members are initialized in the order the header declares them, so ownedServices must stay
// declared before procedureServices, which takes its pointer. Services passed in by the caller are
// not owned and must outlive the procedure.
ProcedureEvent::ProcedureEvent(long type, EventCreation& creation, ProcedureServices* services)
    : RunEvent(type, creation), trial(std::make_unique<stimulusTrial>()),
      ownedServices(services ? nullptr : makeStandardProcedureServices(*creation.run)),
      procedureServices(services ? services : ownedServices.get()), childrenEventList(std::move(creation.children))
{
    trial->setProcedureControl(this);
    DisplayIndex = creation.run->getDisplayIndex();
    // This must precede setUpTrial, which copies the frame duration into the trial.
    FrameDuration = float(creation.run->getFrameDuration());
    readSharedSettings(creation.properties);
    setUpTrial(creation.properties);
    readReactionTimeSettings(creation.properties);
}

// The destructor is defined here because the header only forward-declares stimulusTrial, and the
// owning pointer needs the complete type to delete it.
ProcedureEvent::~ProcedureEvent()
{
    appLog(QStringLiteral("dealloc ProcedureEvent '%1'").arg(getEventName()));
}

bool ProcedureEvent::isYes(const Dictionary& properties, const char* key)
{
    return properties.stringValue(QString::fromLatin1(key)) == QLatin1String("Yes");
}

void ProcedureEvent::readSharedSettings(const Dictionary& properties)
{
    // The tag is kept beside the number so that evaluateResponseTiming can work the value out
    // again for each trial.
    storeValue(this, QStringLiteral("ISI"), properties, &tagISI, &ISI, nullptr);
    Feedback = isYes(properties, "Feedback");
    ResponseEndStimulus = isYes(properties, "ResponseEndStimulus");
    // This setting is on unless the text is exactly "No", while the neighbouring ones are off
    // unless it is "Yes".
    ResponsePostStimulus = properties.stringValue(QStringLiteral("ResponsePostStimulus")) != QLatin1String("No");
    ResponseTimeLimited = isYes(properties, "ResponseTimeLimited");
    if (ResponseTimeLimited)
        storeValue(this, QStringLiteral("ResponseTime"), properties, &tagResponseTime, &ResponseTime, nullptr);
}

void ProcedureEvent::setUpTrial(const Dictionary& properties)
{
    trial->setAuditoryInd(isYes(properties, "AuditoryInd"));
    trial->setFixationMark(isYes(properties, "FixationMark"));
    const QString envelope = properties.stringValue(QStringLiteral("TempMod"));
    // The trial's present type is the fallback, so an unknown envelope name leaves it unchanged.
    // Such a name still takes the branch below that reads a duration and a sigma.
    trial->setTempModType(namedType(kEnvelopes, envelope, trial->getTempModType()));
    if (envelope == QLatin1String("None")) {
        trial->setTempDuration(0.0f);
        trial->setTempSigma(0.0f);
    } else {
        trial->setTempDuration(properties.floatValue(QStringLiteral("TempDuration")));
        // A square envelope has no ramp, whatever the properties still hold.
        trial->setTempSigma(envelope == QLatin1String("Square") ? 0.0f
                                                                : properties.floatValue(QStringLiteral("TempSigma")));
    }
    trial->setTerminate(0);
    trial->setFrameDuration(FrameDuration);
    trial->setRefPoint(QPointF(0.0, 0.0));
    trial->setIsImageCombined(false);
    trial->setWindow(runContext()->getGLWindow());
}

void ProcedureEvent::readReactionTimeSettings(const Dictionary& properties)
{
    CollectRT = isYes(properties, "CollectRT");
    if (!CollectRT)
        return;
    // Without a known distribution the type is 0, and the mean and range keep their initial 0.
    RTdelayType = namedType(kDelayTypes, properties.stringValue(QStringLiteral("RTdelayType")), 0);
    if (RTdelayType == 0)
        return;
    RTdelayMean = properties.floatValue(QStringLiteral("RTdelayMean"));
    RTdelayRange = properties.floatValue(QStringLiteral("RTdelayRange"));
}

QStringList ProcedureEvent::getVarsList() const
{
    QStringList names = RunEvent::getVarsList();
    if (!childrenEventList) {
        appLog(QStringLiteral("childrenEventList not initialized in procedure"));
        return names;
    }
    for (const auto& child : *childrenEventList) {
        if (!child)
            continue;
        // Names keep the order in which they are first met. Own "[x]" with a child listing "[$x]"
        // and "[y]" gives "[x]", "[y]".
        for (const QString& childName : child->getVarsList()) {
            const QString name = plainVariableName(childName);
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

void ProcedureEvent::updateVarList()
{
    // The qualified call bypasses the override above, which would bring in the children's
    // variables as well.
    QStringList names = RunEvent::getVarsList();
    names.removeAll(QStringLiteral("[SELECTION]"));
    logVariableValues(names);
}

const EventList* ProcedureEvent::getChildrenEventList() const
{
    // The pointer leads into this object's own list and is valid only while the procedure lives.
    return childrenEventList ? &*childrenEventList : nullptr;
}

void ProcedureEvent::setMultiplecollection(const Dictionary& collection)
{
    MultipleResponseCollectionReport = collection;
}

void ProcedureEvent::resetReactionTimes()
{
    // All three must be cleared before each trial, or an Escape (-2) left from an earlier one
    // would make abortOnEscape abort again.
    prestimulusRT = -1.0;
    stimulusRT = -1.0;
    poststimulusRT = -1.0;
    preRTduration = 0.0f;
}

void ProcedureEvent::evaluateResponseTiming(const QString& level)
{
    // Each result overwrites its field, and the waits read ISI from there, so this has to run
    // before waitBeforeTrial.
    ResponseTime = getVariableValue(this, tagResponseTime, ResponseTime, level, trial.get());
    ISI = getVariableValue(this, tagISI, ISI, level, trial.get());
}

void ProcedureEvent::waitBeforePresentation(float part, long clearTag)
{
    // With frames of 1/60 s, an interval of 0.5 s clears the window because 0.25 s exceeds a
    // frame, while one of 0.02 s does not because 0.01 s is shorter. The waits below run in both
    // cases.
    if (ISI * 0.5f >= FrameDuration)
        services().ClearStimuluswithBackColor(nullptr, clearTag);
    services().WaitSecs(double(part));
    if (trial->getAuditoryInd())
        services().playSound(QStringLiteral("auditory"));
    services().WaitSecs(double(part));
}

void ProcedureEvent::waitBeforeTrial()
{
    // An interval of 1 s gives two waits of 0.25 s, so half of the interval is spent here.
    waitBeforePresentation(ISI * 0.25f, ClearTag::Swap | ClearTag::PreFixationMark | ClearTag::KeepFrame);
}

void ProcedureEvent::endChildren(const TimingResult& result)
{
    // Neither a missing child list nor an empty slot is an error; both are passed over.
    if (const EventList* children = getChildrenEventList())
        for (const auto& child : *children)
            if (child && closesReport(child->getEventType()))
                child->End(result);
}

bool ProcedureEvent::abortOnEscape()
{
    // Exact equality works because -2 is a marker with an exact floating-point form, not a
    // measured time.
    const auto escaped = [](double rt) { return rt == -2.0; };
    if (!escaped(prestimulusRT) && !escaped(stimulusRT) && !escaped(poststimulusRT))
        return false;
    appLog(QString::asprintf("ESC occurred during prestimulusRT (%d) stimulusRT (%d) poststimulusRT (%d)",
                             int(escaped(prestimulusRT)), int(escaped(stimulusRT)), int(escaped(poststimulusRT))));
    runContext()->setHasAborted(true);
    lastIntervalInput = QStringLiteral("ESC");
    return true;
}

void ProcedureEvent::feedbackSound(const char* name)
{
    if (Feedback)
        services().playSound(QString::fromLatin1(name));
}

bool ProcedureEvent::readLevelVariable(const Dictionary& properties, QString& variableName)
{
    const QString level = properties.stringValue(QStringLiteral("NameLevel"));
    // The name is tested before the brackets are added, since "[]" would no longer look empty. A
    // level named Contrast becomes "[Contrast]".
    if (level.isEmpty()) {
        setFatalError(ParameterNameNotSet);
        runContext()->LogError(ConversionErrorMsg(ParameterNameNotSet, getEventName()));
        return false;
    }
    variableName = u'[' + level + u']';
    addToVarList(variableName);
    return true;
}

bool ProcedureEvent::bindResponsesUnlessFailed(const Dictionary& properties, unsigned nbRelations,
                                               const QString& relationType)
{
    // Only errors from earlier steps are logged here. setResponceDevice reports its own failures,
    // so the final check just turns them into the return value without a second log entry.
    if (const long code = getFatalError()) {
        runContext()->LogError(ConversionErrorMsg(code, getEventName()));
        return false;
    }
    setResponceDevice(properties, nbRelations, relationType);
    return getFatalError() == 0;
}

}  // namespace tp
