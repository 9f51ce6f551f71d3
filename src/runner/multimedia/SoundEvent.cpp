/*
 * Opens the sounds of a list and turns each presentation into a record of the sounds to play. The
 * constructor sizes the per-entry arrays and opens each entry, reading its volume and loop flag
 * only once its media is open. For a presentation, ComputeStimulus opens the record first, which
 * evaluates the parameters and starts the report entry, then picks entries, sets each volume on
 * the media itself and hands the list to finishMediaRecord. Volumes are percentages until that
 * point, where they become fractions.
 */
#include "runner/multimedia/SoundEvent.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/values/MediaTimeText.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/media/Movie.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

const QString kSoundVolume = QStringLiteral("SoundVolume");

}  // namespace

std::unique_ptr<SoundEvent> SoundEvent::createEvent(EventCreation& creation)
{
    return builtOrNone(std::unique_ptr<SoundEvent>(new SoundEvent(creation)));
}

SoundEvent::SoundEvent(EventCreation& creation) : MediaListEvent(EventType::Sound, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    const Array entries = properties.arrayValue(QStringLiteral("SoundList"));
    if (!readEntries(entries, QStringLiteral("Sound")))
        return;
    // Needs the entry count, so it follows readEntries; the arrays below have to be sized before
    // openEntry indexes them.
    allocateMedia();
    const auto n = std::size_t(nbentries);
    Loop.assign(n, false);
    Volume.assign(n, 0.0f);
    tagVolume.assign(n, std::nullopt);
    for (int i = 0; i < nbentries; ++i)
        openEntry(i, entries.at(i).toDictionary());
    takeShortestDuration();
}

SoundEvent::~SoundEvent() = default;

std::optional<double> SoundEvent::storedDuration(const Dictionary& entry)
{
    const QString durationKey = QStringLiteral("Duration");
    // Tests for the key, not the value, so a stored number of 0 still takes precedence over the
    // time text.
    if (entry.contains(durationKey))
        return entry.doubleValue(durationKey);
    if (const std::optional<QTTime> time = QTTimeFromString(entry.stringValue(QStringLiteral("SoundDuration"))))
        return QTGetTimeInterval(*time);
    return std::nullopt;
}

bool SoundEvent::openEntry(int i, Dictionary entry)
{
    Movie* sound = openMedia(i, entry.stringValue(QStringLiteral("SoundName")),
                             entry.stringValue(QStringLiteral("SoundPath")), storedDuration(entry));
    if (!sound)
        return false;
    readVolume(i, entry);
    // Only the exact text "YES" loops; anything else plays once.
    Loop[std::size_t(i)] = entry.stringValue(QStringLiteral("Loop")) == QLatin1String("YES");
    sound->setLoop(Loop[std::size_t(i)] ? MovieLoop::Forward : MovieLoop::Off);
    return true;
}

void SoundEvent::readVolume(int i, Dictionary entry)
{
    const auto e = std::size_t(i);
    const Value stored = entry.value(kSoundVolume);
    // Has to precede storeValue, which would otherwise take the fraction for a percentage. A
    // stored 0.5 becomes "50.000000", and ComputeStimulus divides by 100 to get 0.5 again.
    if (stored.isNumber())
        entry.setValue(kSoundVolume, QString::asprintf("%f", stored.toDouble() * 100.0));
    storeValue(this, kSoundVolume, entry, &tagVolume[e], &Volume[e], nullptr);
    if (!tagVolume[e] && entry.contains(kSoundVolume))
        if (RunContext* run = runContext())
            tagVolume[e] = run->getVariableFormat(entry.value(kSoundVolume));
}

GenericEvent SoundEvent::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    const QString pedestal = trial ? trial->getPedestalName() : QString();
    EventItemList<MediaItemInfo> sounds;
    sounds.items.resize(nbevents);
    for (unsigned k = 0; k < nbevents; ++k) {
        const int e = chooseEntry(k, mediaNameArray);
        const auto i = std::size_t(e);
        const float volume = getVariableValue(this, tagVolume[i], Volume[i], pedestal, trial);
        // The report entry exists because openRecord made it. Sounds played together write the
        // same key in turn.
        currentreport->setValue(QStringLiteral("Volume"), volume);
        mediaArray[i]->setVolume(volume / 100.0f);
        // A sound record carries its media, its duration and the blending of the event's clearing.
        MediaItemInfo& item = sounds.items[k];
        item = MediaItemInfo{};
        // A borrowed pointer: the event has to keep its media for as long as the record is in use.
        item.media = mediaArray[i].get();
        item.duration = float(mediaDurationArray[i]);
        item.texEnv = 0;
        item.alpha = 0.0f;
        item.scale = 0.0f;
        item.bldSrc = controlsettings.SrcMode;
        item.bldDst = controlsettings.DstMode;
        if (controlsettings.ClearScreen)
            item.clearColor = controlsettings.ClearColor;
    }
    finishMediaRecord(record, std::move(sounds), trial);
    return record;
}

void SoundEvent::NSLog() const
{
    appLog(QStringLiteral("\tSound Event:"));
    for (int i = 0; i < nbentries; ++i) {
        appLog(QStringLiteral("\t\tSound #%1: %2").arg(i).arg(mediaNameArray.value(i)));
        appLog(QString::asprintf("\t\t\tVolume: %0.1f", double(Volume[std::size_t(i)])));
        if (Loop[std::size_t(i)])
            appLog(QStringLiteral("\t\t\tLooping sound"));
    }
    if (theWindow)
        logControlSettingsInfo(controlsettings, *theWindow, StimDuration);
}

}  // namespace tp
