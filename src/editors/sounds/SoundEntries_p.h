#pragma once
// The entries of a sound list: made from a sound file, loaded from a stored list without opening
// any file, and the sound files lying directly in a folder. An entry holds "SoundPath" (as chosen),
// "SoundName", "SoundDuration" (the duration's text), "SoundInfo" (that text, or "not found!"),
// "SoundVolume" (percent as text; a stored number is the older fraction), "Loop" and "Duration"
// (seconds, read back from the text).

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

// The entry of the sound file at path (resolved against the media folder); nothing, with one log
// line, when the file is no readable sound.
std::optional<Dictionary> makeSoundEntry(const QString& path);

// The entry a stored one loads as: its name, path and duration text, its volume (the number 0 when
// missing) and loop ("NO" when missing), the duration read back from the text, and "not found!" as
// info when no file is at the resolved path. No sound file is opened.
Dictionary loadSoundEntry(const Dictionary& stored);

// The files directly inside the folder whose extension is exactly "aif", "aiff", "wav" or "mp3",
// by name; subfolders are not entered.
QStringList soundFilesInFolder(const QString& folder);

// The seconds of a duration text, 0 for a text that is no duration.
double secondsOfDurationText(const QString& text);

// A stored volume as the gain it plays at: a number as it is, a text as its percent / 100 (0 for a
// variable or an expression).
float soundVolumeGain(const Value& volume);
// A stored volume as its field shows it: a number x 100, a text as it is.
QString soundVolumeText(const Value& volume);

// The shortest "Duration" of the entries in seconds, 0 for none.
double shortestEntryDuration(const Array& entries);

}  // namespace tp
