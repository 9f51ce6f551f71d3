/*
 * Takes an event's children over from its creation record and carries the event through a
 * presentation. Start goes through startRecord, which computes one record, places it on the trial
 * and frees its own copy, while startChosenChild leaves the records to one child. Subclasses build
 * a record between openRecord, which settles the duration, and finishRecord, which copies it. Run
 * wraps Start with the preparation, the frame loop and End, and these paths share currentreport.
 */
#include "runner/intervals/IntervalEvent.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/timing/Timing.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

namespace tp {
namespace {

// A child's [$name] reads the variable's last drawn value; its parent draws it, as [name].
QString drawnName(const QString& name)
{
    // "[$size]" has 7 characters, so mid(2, 4) cuts out "size" and the result is "[size]".
    if (name.startsWith(QLatin1String("[$")) && name.endsWith(u']'))
        return u'[' + name.mid(2, name.size() - 3) + u']';
    return name;
}

}  // namespace

// The base constructor runs on the creation record before the children are moved out of it;
// afterwards the list in that record must not be used. A record without children gives an empty
// list.
IntervalEvent::IntervalEvent(long eventType, EventCreation& creation)
    : PresentableEvent(eventType, creation),
      childrenEventList(creation.children ? std::move(*creation.children) : EventList())
{
    isInitialised = readControlSettings(creation.properties);
}

IntervalEvent::~IntervalEvent()
{
    appLog(QStringLiteral("dealloc IntervalEvent '%1'").arg(getEventName()));
}

QStringList IntervalEvent::getVarsList() const
{
    QStringList names = RunEvent::getVarsList();
    for (const auto& child : childrenEventList) {
        if (!child)
            continue;
        for (const QString& childName : child->getVarsList()) {
            const QString name = drawnName(childName);
            // Tested after the rewriting, so a parent's [a] and a child's [$a] give one entry;
            // names keep the order in which they are first met.
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

void IntervalEvent::setTimeInfo(const Dictionary& properties, float withMaxDuration)
{
    const QString durationKey = QStringLiteral("Duration");
    if (!properties.contains(durationKey) || properties.stringValue(durationKey) == QLatin1String("undefined")) {
        // Marks the duration as a constant, so openRecord does not evaluate a tag and
        // withMaxDuration stays in force for every trial.
        isDurationSet = true;
        tagDuration.reset();
        StimDuration = withMaxDuration;
        if (getEventType() != EventType::AssociationComposition)
            warnNoDuration(withMaxDuration);
    } else {
        readDuration(properties);
    }

    // Cleared before the early return below, so that an interval without both onset keys ends with
    // onset 0, type 0 and no reference event.
    tagOnset.reset();
    StimOnset = 0.0f;
    OnsetType = 0;
    SoaIsiEvent.clear();
    if (!properties.contains(QStringLiteral("Onset")) || !properties.contains(QStringLiteral("OnsetMode")))
        return;
    StimOnset = properties.floatValue(QStringLiteral("Onset"));
    const Value soaEvent = properties.value(QStringLiteral("SOAEvent"));
    if (!soaEvent.isNull())
        SoaIsiEvent = soaEvent.toString();
    // The stored codes are swapped against the property: OnsetMode 1 becomes 2 and anything else,
    // 0 included, becomes 1, which leaves 0 to mean that no onset was given.
    OnsetType = properties.intValue(QStringLiteral("OnsetMode")) == 1 ? 2 : 1;
}

GenericEvent IntervalEvent::computeRecord(stimulusTrial* trial, bool)
{
    return ComputeStimulus(trial);
}

std::optional<Dictionary> IntervalEvent::startRecord(stimulusTrial* trial, bool negative)
{
    currentreport = Dictionary();
    const double startTime = GetSecsSinceStartTime();
    GenericEvent record = computeRecord(trial, negative);
    // Must come before the record is added: the trial copies it, so a later change of onset would
    // not reach the copy.
    placeAtTrialOnset(record, trial);
    // A full list is the owner's concern: it sized the list with getNbEvents.
    trial->AddGenEventsList(record);
    // The trial keeps its own copy of the record and its payload.
    freeGenEvent(record);
    if (!currentreport)
        currentreport = Dictionary();
    currentreport->setValue(QStringLiteral("StartTime"), startTime);
    currentreport->setValue(QStringLiteral("Prefly"), GetSecsSinceStartTime() - startTime);
    return currentreport;
}

GenericEvent IntervalEvent::computeChosenChild(RunEvent* child, stimulusTrial* trial)
{
    if (!child)
        return {};
    StimDuration = child->getStimDuration();
    return child->ComputeStimulus(trial);
}

std::optional<Dictionary> IntervalEvent::startChosenChild(RunEvent* child, stimulusTrial* trial,
                                                          const QString& undefinedReport, bool undefinedWithoutChild)
{
    currentreport = Dictionary();
    const double startTime = GetSecsSinceStartTime();
    const std::optional<Dictionary> childReport = child ? child->Start(trial) : std::nullopt;
    if (childReport)
        currentreport->setValue(QStringLiteral("ChildReport"), *childReport);
    else if (child || undefinedWithoutChild)
        appLog(undefinedReport);
    currentreport->setValue(QStringLiteral("StartTime"), startTime);
    currentreport->setValue(QStringLiteral("Prefly"), GetSecsSinceStartTime() - startTime);
    return currentreport;
}

void IntervalEvent::Run(stimulusTrial* trial)
{
    const double startTime = GetSecsSinceStartTime();
    prepareRunAlone();
    // Sizes the trial's list before Start appends to it, and after prepareRunAlone, so the count
    // can depend on what that hook set up.
    beginPresentationAlone(trial, recordsOnItsOwn(trial));
    Start(trial);
    float background[4];
    backgroundColour(background, clearsWithOwnColour());
    beforeFrameLoop(trial);
    double prefly = 0.0;
    const TimingResult result = presentTrialRecords(trial, background, startTime, &prefly);
    // Replaces the times startRecord or startChosenChild wrote: here the start was taken before
    // any preparation, so the entry covers the whole run alone.
    if (currentreport) {
        currentreport->setValue(QStringLiteral("StartTime"), startTime);
        currentreport->setValue(QStringLiteral("Prefly"), prefly);
    }
    End(result);
}

unsigned IntervalEvent::recordsOnItsOwn(stimulusTrial* trial)
{
    // A negative count would turn into a huge capacity when converted to unsigned.
    return unsigned(std::max(0, getNbEvents(trial)));
}

int IntervalEvent::getNbEvents(stimulusTrial*)
{
    return 1;
}

GenericEvent IntervalEvent::openRecord(stimulusTrial* trial)
{
    appLog(QStringLiteral("Computing Stimulus '%1'").arg(getEventName()));
    if (trial && trial->getUpdateVarList())
        updateVarList();
    if (!currentreport)
        currentreport = Dictionary();
    // Evaluated after the variables were refreshed, and before finishRecord copies StimDuration
    // into the record and derives its last frame from it.
    if (!isDurationSet)
        StimDuration = getVariableValue(this, tagDuration, StimDuration, trial ? trial->getPedestalName() : QString(),
                                        trial);
    GenericEvent record;
    record.stereo = stereoOfRun();
    return record;
}

void IntervalEvent::finishRecord(GenericEvent& record, stimulusTrial* trial)
{
    record.duration = StimDuration;
    record.onset = 0.0f;
    record.firstframe = firstFrameOf(0.0f);
    record.lastframe = lastFrameOf(0.0f, StimDuration);
    record.nbframes = 0;
    fillRecordSettings(record, trial);
}

}  // namespace tp
