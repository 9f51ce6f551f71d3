/*
 * Turns sound files and stored records into the dictionaries of a sound list, and converts their
 * durations and volumes. A new entry opens the file to measure its length, while loading a stored
 * one relies on the saved text and only asks whether the file exists. Both derive the numeric
 * duration from that text, so an entry keeps the same duration when it is loaded again. A volume
 * is a percent as text or a fraction as a number, and the value's type alone decides which is
 * meant.
 */
#include "editors/sounds/SoundEntries_p.h"

#include "model/files/Log.h"
#include "model/values/MediaTimeText.h"
#include "model/values/ValueStrings.h"
#include "presentation/media/SoundFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {

namespace {

constexpr const char* kSoundExtensions[] = {"aif", "aiff", "wav", "mp3"};

bool isSoundFileName(const QString& name)
{
    // suffix() is the part after the last dot and the comparison is case-sensitive, so "a.b.wav"
    // passes and "a.WAV" does not.
    const QString suffix = QFileInfo(name).suffix();
    return std::any_of(std::begin(kSoundExtensions), std::end(kSoundExtensions),
                       [&](const char* extension) { return suffix == QLatin1String(extension); });
}

}  // namespace

std::optional<Dictionary> makeSoundEntry(const QString& path)
{
    SoundSamples sound;
    QString error;
    // The rate becomes the time scale of the duration below, so a file that reads well but has no
    // positive rate is refused too.
    if (!readSoundFile(pathRelativeToBundle(path), sound, &error) || sound.sampleRate <= 0) {
        appLog(QStringLiteral("Warning in makeSoundEntry: '%1' is not a sound file that can be played (%2)")
                   .arg(path, error));
        return std::nullopt;
    }
    // The duration in frames of the sound's own rate, so that its text reads back exactly.
    const QString text = QTStringFromTime(QTTime{sound.frameCount(), sound.sampleRate});
    Dictionary entry;
    entry.setValue(QStringLiteral("SoundPath"), path);
    entry.setValue(QStringLiteral("SoundName"), QFileInfo(path).fileName());
    entry.setValue(QStringLiteral("SoundInfo"), text);
    entry.setValue(QStringLiteral("SoundDuration"), text);
    entry.setValue(QStringLiteral("SoundVolume"), QStringLiteral("50"));
    entry.setValue(QStringLiteral("Loop"), QStringLiteral("NO"));
    entry.setValue(QStringLiteral("Duration"), static_cast<float>(secondsOfDurationText(text)));
    return entry;
}

Dictionary loadSoundEntry(const Dictionary& stored)
{
    Dictionary entry;
    const QString text = stored.stringValue(QStringLiteral("SoundDuration"));
    const QString path = stored.stringValue(QStringLiteral("SoundPath"));
    entry.setValue(QStringLiteral("SoundName"), stored.value(QStringLiteral("SoundName")));
    entry.setValue(QStringLiteral("SoundPath"), stored.value(QStringLiteral("SoundPath")));
    entry.setValue(QStringLiteral("SoundDuration"), stored.value(QStringLiteral("SoundDuration")));
    // A missing volume becomes the number 0, which plays at gain 0, whereas a new entry starts at
    // the text "50", a gain of 0.5.
    entry.setValue(QStringLiteral("SoundVolume"), stored.contains(QStringLiteral("SoundVolume"))
                                                      ? stored.value(QStringLiteral("SoundVolume"))
                                                      : Value(0));
    entry.setValue(QStringLiteral("Loop"), stored.contains(QStringLiteral("Loop")) ? stored.value(QStringLiteral("Loop"))
                                                                                  : Value("NO"));
    entry.setValue(QStringLiteral("Duration"), static_cast<float>(secondsOfDurationText(text)));
    entry.setValue(QStringLiteral("SoundInfo"),
                   QFileInfo::exists(pathRelativeToBundle(path)) ? text : QStringLiteral("not found!"));
    return entry;
}

QStringList soundFilesInFolder(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QFileInfo& item : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (isSoundFileName(item.fileName()))
            paths.append(item.filePath());
    return paths;
}

double secondsOfDurationText(const QString& text)
{
    const std::optional<QTTime> time = QTTimeFromString(text);
    return time ? QTGetTimeInterval(*time) : 0.0;
}

float soundVolumeGain(const Value& volume)
{
    // The type is tested before any parsing: the number 0.5 is a gain of 0.5, while the text "0.5"
    // is half a percent, 0.005.
    if (volume.isNumber())
        return volume.toFloat();
    bool ok = false;
    const double percent = volume.toString().trimmed().toDouble(&ok);
    return ok ? static_cast<float>(percent / 100.0) : 0.0f;
}

QString soundVolumeText(const Value& volume)
{
    if (volume.isNumber())
        return QString::number(volume.toDouble() * 100.0);
    return volume.toString();
}

double shortestEntryDuration(const Array& entries)
{
    if (entries.isEmpty())
        return 0.0;
    // Infinity lets the first entry set the minimum, which is why an empty list has to leave
    // earlier. A loaded entry with an unreadable duration text counts as 0 seconds and makes the
    // result 0.
    double shortest = std::numeric_limits<double>::infinity();
    for (const Value& entry : entries)
        shortest = std::min(shortest, entry.toDictionary().doubleValue(QStringLiteral("Duration")));
    return shortest;
}

}  // namespace tp
