/*
 * Holds what multimedia lists share: reading the presentation settings, choosing which entry comes
 * next, and taking a presentation from record to report. The settings are read before the entries,
 * because the mode and the RSVP count decide both the number of records and the selection order.
 * Run calls Start, which has the subclass's ComputeStimulus build a record and gives it to the
 * trial; Run then presents it and logs the measured times. currentreport carries the selected
 * entry from the building of the record to that log.
 */
#include "runner/multimedia/MultimediaEvent_p.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/timing/Timing.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/trial/stimulusTrial.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tp {
namespace {

// Pairs a stored text with its mode; several texts may lead to the same mode.
struct NamedMode {
    const char* name;
    long mode;
};

// Texts of "PresentationMode"; any other text, or none, is random selection.
constexpr NamedMode kPresentationModes[] = {
    {"Random Selection", PresentationMode::Random},
    {"Random", PresentationMode::Random},
    {"Random & reshuffle", PresentationMode::RandomReshuffle},
    {"Random w/o repeat", PresentationMode::RandomWithoutRepeat},
    {"Sequential", PresentationMode::Sequential},
    {"Reverse Sequential", PresentationMode::ReverseSequential},
    {"All Simultaneous", PresentationMode::AllSimultaneous},
    {"Predefined Sequence", PresentationMode::Sequential},
    {"Random Sequence", PresentationMode::RandomWithoutRepeat},
};

// The RSVP image count is kept in a signed byte.
constexpr int kMaxRSVPImages = std::numeric_limits<std::int8_t>::max();

// The comparison is case-sensitive, so "sequential" matches no row and gives random selection.
long presentationModeNamed(const QString& text)
{
    for (const NamedMode& entry : kPresentationModes)
        if (text == QLatin1String(entry.name))
            return entry.mode;
    return PresentationMode::Random;
}

}  // namespace

MultimediaEvent::MultimediaEvent(long eventType, EventCreation& creation) : GenericStimulus(eventType, creation)
{
    if (initialised())
        readPresentationSettings(creation.properties);
}

MultimediaEvent::~MultimediaEvent()
{
    appLog(QStringLiteral("dealloc MultimediaEvent '%1'").arg(getEventName()));
}

// Reads the mode, the RSVP flag and the image count, then takes the run's background. Without a
// run the background members keep their earlier values.
void MultimediaEvent::readPresentationSettings(const Dictionary& properties)
{
    presentationMode = presentationModeNamed(properties.stringValue(QStringLiteral("PresentationMode")));
    rsvpMode = properties.boolValue(QStringLiteral("RSVPMode"));
    const int count = properties.intValue(QStringLiteral("NbRSVPImages"));
    // Beyond the byte a count would wrap negative and ask for an immense number of records.
    const int held = std::clamp(count, 0, kMaxRSVPImages);
    // A count of 200 is held at 127 and one of -3 at 0, each with a warning; 5 passes unchanged.
    if (held != count)
        logRunWarning(QStringLiteral("Number of RSVP images (%1) for event '%2' is out of range, has been set to %3!")
                          .arg(count)
                          .arg(getEventName())
                          .arg(held));
    rsvpNbImages = std::int8_t(held);
    // RSVP counts records by rsvpNbImages and the simultaneous mode by the length of the list, so
    // the two cannot both hold.
    if (rsvpMode && presentationMode == PresentationMode::AllSimultaneous) {
        setFatalError(1);
        logRunError(QStringLiteral("Error in event '%1': RSVP mode cannot present all entries simultaneously!")
                        .arg(getEventName()));
        setInitialised(false);
        return;
    }
    if (RunContext* run = runContext()) {
        float background[4];
        run->getBackColor(background);
        Rb = background[0];
        Gb = background[1];
        Bb = background[2];
        Ab = background[3];
    }
}

// Needs the presentation settings already read. An empty list is refused here, which is what lets
// selectEntry take remainders by nbentries.
bool MultimediaEvent::readEntries(const Array& entries, const QString& mediaWord)
{
    nbentries = int(entries.count());
    setNbEvents(nbentries);
    if (nbentries == 0) {
        LogError(0x301, mediaWord);
        setInitialised(false);
        return false;
    }
    resetSelectionHistory(nbentries);
    initPosition(entries);
    return true;
}

float MultimediaEvent::getStimDuration() const
{
    // In RSVP, StimDuration is the time of one image: 5 images of 0.1 s last 0.5 s.
    return rsvpMode ? float(rsvpNbImages) * StimDuration : StimDuration;
}

void MultimediaEvent::getBackColor(float* rgba) const
{
    rgba[0] = Rb;
    rgba[1] = Gb;
    rgba[2] = Bb;
    rgba[3] = Ab;
}

int MultimediaEvent::getNbEvents(stimulusTrial*)
{
    return int(nbevents);
}

// With 8 entries, an RSVP of 5 images gives 5 records, the simultaneous mode 8, and the other
// modes 1. RSVP is tested first, so the list length plays no part in it.
unsigned MultimediaEvent::setNbEvents(int entryCount)
{
    if (rsvpMode)
        nbevents = std::uint32_t(std::max<int>(0, rsvpNbImages));
    else if (presentationMode == PresentationMode::AllSimultaneous)
        nbevents = std::uint32_t(std::max(0, entryCount));
    else
        nbevents = 1;
    return nbevents;
}

// Lays out the order in which entries are taken. Four entries give 3, 2, 1, 0 in reverse mode and
// 0, 1, 2, 3 otherwise, which the two shuffled modes then permute.
void MultimediaEvent::resetSelectionHistory(int entryCount)
{
    const int n = std::max(0, entryCount);
    selectionhistory.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        selectionhistory[std::size_t(i)] = presentationMode == PresentationMode::ReverseSequential ? n - 1 - i : i;
    if (presentationMode == PresentationMode::RandomWithoutRepeat
        || presentationMode == PresentationMode::RandomReshuffle) {
        // A Fisher-Yates shuffle: each position from the end swaps with one at or below it,
        // possibly itself. Lists of fewer than two entries skip the loop.
        for (int j = n - 1; j >= 1; --j) {
            const auto r = std::size_t(unsigned(random()) % unsigned(j + 1));
            std::swap(selectionhistory[std::size_t(j)], selectionhistory[r]);
        }
    }
    // One before the start, because selectEntry advances the index before reading it.
    selectionindex = -1;
}

// Random draws independently and may repeat an entry at once; the history and its index serve the
// ordered and shuffled modes. With three entries the index runs 0, 1, 2 and back to 0.
int MultimediaEvent::selectEntry(unsigned record)
{
    switch (presentationMode) {
    case PresentationMode::AllSimultaneous:
        return int(record);
    case PresentationMode::Random:
        return int(unsigned(random()) % unsigned(nbentries));
    default:
        // A used-up order is shuffled anew here, which also sets the index back to -1. Random
        // without repeat skips this and goes through its first order again.
        if (presentationMode == PresentationMode::RandomReshuffle && selectionindex == nbentries - 1)
            resetSelectionHistory(nbentries);
        selectionindex = (selectionindex + 1) % nbentries;
        return selectionhistory[std::size_t(selectionindex)];
    }
}

// With all entries shown together there is no single selection to name, so nothing is announced.
void MultimediaEvent::announceSelection(const Value& entry)
{
    if (presentationMode == PresentationMode::AllSimultaneous)
        return;
    if (currentreport)
        currentreport->setValue(QStringLiteral("Selection"), entry);
    if (RunContext* run = runContext())
        run->setSelectionWith(entry);
}

// The trial's reference point is in degrees and is returned in pixels. Without a trial, or for an
// event kept as fixation, the offset is zero.
QPointF MultimediaEvent::referencePoint(const stimulusTrial* trial) const
{
    if (!trial || isKeptAsFixation())
        return {};
    const QPointF degrees = trial->getRefPoint();
    // Loaded once so that both axes are converted with the same display record.
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    return QPointF(DegToPix(float(degrees.x()), display.get()), DegToPix(float(degrees.y()), display.get()));
}

std::vector<float> MultimediaEvent::placedSamples(const std::vector<float>& samples, float offset)
{
    std::vector<float> placed(samples.size());
    for (std::size_t f = 0; f < samples.size(); ++f)
        placed[f] = std::roundf(samples[f] + offset);
    return placed;
}

void MultimediaEvent::drawnSize(const Dictionary& entry, float& width, float& height)
{
    width = entry.floatValue(QStringLiteral("WidthScaling"));
    height = entry.floatValue(QStringLiteral("HeightScaling"));
    // Any other unit text leaves the stored numbers as they are.
    if (entry.stringValue(QStringLiteral("UnitScaling")) == QLatin1String("Deg")) {
        const CurrentPsychDisplay::Record display = thePsychDisplay.load();
        width = DegToPix(width, display.get());
        height = DegToPix(height, display.get());
    }
}

GenericEvent MultimediaEvent::openRecord(stimulusTrial* trial)
{
    appLog(QStringLiteral("Computing Stimulus '%1'").arg(getEventName()));
    // An empty report, unlike none, tells Start that there is something to return; it also drops
    // the previous presentation's selection.
    currentreport = Dictionary();
    RunContext* run = runContext();
    // Clears the run's selection so that an earlier entry does not linger until a new one is
    // announced.
    if (presentationMode != PresentationMode::AllSimultaneous && run)
        run->setSelectionWith(Value());
    GenericEvent record;
    record.stereo = stereoOfRun();
    UpdateParameters(trial);
    return record;
}

GenericEvent MultimediaEvent::ComputeStimulus(stimulusTrial*)
{
    appLog("Dummy ComputeStimulus Called in MultimediaEvent: this is unexpected!!!");
    return {};
}

std::optional<Dictionary> MultimediaEvent::Start(stimulusTrial* trial)
{
    // Cleared first, so that a ComputeStimulus which never opens a report makes Start return
    // nothing.
    currentreport.reset();
    StartTime = GetSecsSinceStartTime();
    GenericEvent record = ComputeStimulus(trial);
    // Must precede the hand-over, since the trial copies the record as it stands.
    placeAtTrialOnset(record, trial);
    trial->AddGenEventsList(record);
    // The trial keeps its own copy of the record and its payload.
    freeGenEvent(record);

    // The time spent preparing the record and giving it to the trial.
    PreFly = GetSecsSinceStartTime() - StartTime;
    if (!currentreport)
        return std::nullopt;
    currentreport->setValue(QStringLiteral("StartTime"), StartTime);
    currentreport->setValue(QStringLiteral("Prefly"), PreFly);
    appLog(QStringLiteral("Multimedia Report: %1").arg(describe(*currentreport)));
    return currentreport;
}

// Presents the event on its own. Start sets StartTime again, so the presentation and the report
// use the time at which preparation began.
void MultimediaEvent::Run(stimulusTrial* trial)
{
    StartTime = GetSecsSinceStartTime();
    // One record carries every entry of the presentation.
    beginPresentationAlone(trial, 1);
    Start(trial);

    float background[4];
    // backgroundColour is used when there is a run or the event clears to a colour of its own;
    // otherwise the stored background serves.
    if (runContext() || (controlsettings.ClearScreen && controlsettings.ClearColor))
        backgroundColour(background, true);
    else
        getBackColor(background);

    const TimingResult result = presentTrialRecords(trial, background, StartTime, &PreFly);
    ShowTime = result.onset;
    StimulusRT = result.RT;
    // An onset of 1.2 s and an offset of 1.7 s give a FlyTime of 0.5 s.
    FlyTime = result.offset - result.onset;
    EndTime = GetSecsSinceStartTime();

    Dictionary entry;
    // Which entry was shown stays in the presentation's report.
    if (currentreport && currentreport->contains(QStringLiteral("Selection")))
        entry.setValue(QStringLiteral("Selection"), currentreport->value(QStringLiteral("Selection")));
    logEventReport(entry);
}

// Adds the common fields to what the caller has already put in the entry. The offset is rebuilt as
// onset plus duration, so ShowTime and FlyTime must be set before the call.
void MultimediaEvent::logEventReport(Dictionary& entry)
{
    entry.setValue(QStringLiteral("Kind"), getEventKind());
    entry.setValue(QStringLiteral("Name"), getEventName());
    entry.setValue(QStringLiteral("StartTime"), StartTime);
    entry.setValue(QStringLiteral("EndTime"), EndTime);
    entry.setValue(QStringLiteral("Prefly"), PreFly);
    entry.setValue(QStringLiteral("Onset"), ShowTime);
    entry.setValue(QStringLiteral("Offset"), ShowTime + FlyTime);
    entry.setValue(QStringLiteral("Duration"), FlyTime);
    entry.setValue(QStringLiteral("stimulusRT"), StimulusRT);
    addReport(entry);
    LogReport(entry);
}

}  // namespace tp
