/*
 * Keeps the values a sound-list pane shows in step with the selected entries and the player. Paths
 * become entries through makeSoundEntry, and those that give none are skipped. Edits of volume or
 * loop are written to the selected entries, while setGUI goes the other way and turns a dictionary
 * into shown values. Volume and loop belong to the entries, so getGUI writes only the list's
 * duration and presentation order.
 */
#include "editors/sounds/SoundListDataSource_p.h"

#include "editors/sounds/SoundEntries_p.h"
#include "editors/sounds/ToneGenerator.h"
#include "model/files/Log.h"
#include "model/values/KeyDefaults.h"
#include "stimuli/sounds/AudioStimulusModel.h"

#include <QFileInfo>

#include <algorithm>

namespace tp {

namespace {

constexpr KeyDefault kSoundListDefaults[] = {
    {"Duration", "0."}, {"SoundVolume", "50"}, {"PresentationMode", "Random"}};

}  // namespace

QString SoundListDataSource::soundsFolder()
{
    return AudioStimulusModel::soundsFolder();
}

SoundListDataSource::SoundListDataSource(DesignerServices& designer)
    : MediaListFrame(designer, MediaListKind::Sound)
{
    // Called for its side effect: the folder is made when missing, so it exists before a panel
    // starts there.
    soundsFolder();
}

void SoundListDataSource::setDefaultDict(Dictionary properties) const
{
    if (!properties.contains(QStringLiteral("SoundList")))
        properties.setValue(QStringLiteral("SoundList"), Array());
    addMissingKeys(properties, kSoundListDefaults);
}

Dictionary SoundListDataSource::checkedEntry(const Dictionary& given)
{
    return loadSoundEntry(given);
}

std::optional<Dictionary> SoundListDataSource::makeSoundEntry(const QString& path) const
{
    // The qualification is needed: the member hides the free function of the same name, and an
    // unqualified call would recurse without end.
    return tp::makeSoundEntry(path);
}

QList<Dictionary> SoundListDataSource::entriesForPath(const QString& path)
{
    // Extensions are checked only for a folder's files; a path chosen directly goes to the reader
    // whatever its suffix.
    const QStringList files = QFileInfo(path).isDir() ? soundFilesInFolder(path) : QStringList{path};
    QList<Dictionary> entries;
    for (const QString& file : files)
        if (std::optional<Dictionary> entry = makeSoundEntry(file))
            entries.append(*entry);
    return entries;
}

bool SoundListDataSource::acceptFileDrop(const QStringList& paths, int)
{
    Array entries = getList();
    for (const QString& path : paths)
        if (std::optional<Dictionary> entry = makeSoundEntry(path))
            entries.append(*entry);
    // Equal counts mean that no dropped path gave an entry, so the list is left alone and the drop
    // is refused.
    if (entries.count() == items().count())
        return false;
    // Loading the grown list appends the new entries as they are and selects the last one.
    setList(entries);
    return true;
}

void SoundListDataSource::willChangeEntries()
{
    player.stopSound();
}

QString SoundListDataSource::addPanelStartFolder() const
{
    return soundsFolder();
}

void SoundListDataSource::addSound(QWidget* window, bool controlHeld)
{
    addEntries(window, controlHeld);
}

void SoundListDataSource::setGUI(Dictionary shown, bool updatePreview)
{
    if (!updatePreview && shown.contains(QStringLiteral("Duration")))
        showDuration(shown.stringValue(QStringLiteral("Duration")));
    // Without a volume the dictionary is logged and the volume shown before stays, but loop is
    // still updated, and anything other than "YES" turns it off.
    if (!shown.contains(QStringLiteral("SoundVolume")))
        appLog(QStringLiteral("dict = %1").arg(describe(shown)));
    else
        showVolume(soundVolumeText(shown.value(QStringLiteral("SoundVolume"))));
    loopSound = shown.stringValue(QStringLiteral("Loop")) == QLatin1String("YES");
    if (shown.contains(QStringLiteral("PresentationMode")))
        presentationMode = shownPresentationMode(shown.stringValue(QStringLiteral("PresentationMode")));
    changed();
}

void SoundListDataSource::showVolume(const QString& text)
{
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    volumeSliderEnabled = number;
    if (!number) {
        volumeText = text;
        return;
    }
    // The typed text survives when the value is in range, so "50.0" stays as it is, while "120"
    // puts the slider at 100 and the field at "100". Text that is no number has already left
    // above, with the slider disabled at its last value.
    volumeSlider = std::clamp(value, 0.0, 100.0);
    volumeText = volumeSlider == value ? text : QString::number(volumeSlider);
}

void SoundListDataSource::getGUI(Dictionary properties) const
{
    properties.setValue(QStringLiteral("Duration"), shortestEntryDuration(items()));
    properties.setValue(QStringLiteral("PresentationMode"), presentationMode);
}

void SoundListDataSource::setDefaultGUI()
{
    showDuration(QStringLiteral("0."));
    volumeText = QStringLiteral("50");
    volumeSlider = 50.0;
    volumeSliderEnabled = true;
    loopSound = false;
    player.setVolume(0.5f);
    presentationMode = QStringLiteral("Random");
    changed();
}

void SoundListDataSource::playSound()
{
    const int row = selectedRow();
    // No selection gives a negative row, which must not reach at().
    if (row < 0)
        return;
    player.playSound(items().at(row).toDictionary());
}

void SoundListDataSource::updateVolume(VolumeSender sender)
{
    // The slider's value has to reach the text first, since the entries and the player both take
    // the volume from volumeText. It is passed on as text, so "30" plays at a gain of 0.3.
    if (sender == VolumeSender::Slider)
        volumeText = QString::number(volumeSlider);
    writeToSelectedEntries(QStringLiteral("SoundVolume"), volumeText);
    tableViewAction();
    player.setVolume(soundVolumeGain(Value(volumeText)));
}

void SoundListDataSource::updateLoopSetting(bool on)
{
    loopSound = on;
    writeToSelectedEntries(QStringLiteral("Loop"), on ? QStringLiteral("YES") : QStringLiteral("NO"));
    changed();
}

bool SoundListDataSource::saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& image,
                                               QString* error)
{
    return ToneGenerator::saveSoundPanelDidEnd(fileName, returnCode, image, error);
}

}  // namespace tp
