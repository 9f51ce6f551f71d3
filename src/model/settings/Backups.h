#pragma once
// Backup of the user's data and settings into one zip archive (".ztspx"), and its restoration.
//
// The archive names its members as the system always has, relative to the home folder: the data
// folder ("Desktop/MyExperiments/..." or, outside the home folder, its absolute path without the
// leading slash), "Library/Application Support/Tessaphorine/..." and
// "Library/Preferences/com.morrowfield.Tessaphorine.plist", so archives move between installations.

#include <QString>
#include <QStringList>

namespace tp {

// Writes the backup archive at archivePath (replacing a file there). Parts that do not exist are
// left out with a warning. False, with an error on the application log, when the archive could not
// be written whole. Temporary files that an unfinished backup left in the folder are removed.
bool ZipArchiveBackup(const QString& archivePath);

// Unpacks a backup archive into the Desktop, extracting only missing files and files the archive
// holds in a newer version; files named "Icon" are skipped. The archive is outside input: members
// with absolute paths, "..", links or special files are refused and nothing is written outside the
// Desktop. An archive that would unpack past the limits of the settings (total size, number of
// members) is refused whole before anything is written. False when the archive could not be read,
// was refused, or any member was refused or not written.
bool UnzipArchiveBackup(const QString& archivePath);

// The backup archives (".ztspx") directly in a folder that hold the experiments store
// (DefaultExperiments.etspx), the newest first by the time each was written. An archive that cannot
// be read is left out.
QStringList backupsHoldingExperiments(const QString& folder);

}  // namespace tp
