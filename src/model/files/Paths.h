#pragma once
// Where every location the system names lives on Linux. All of them follow HOME and the XDG
// variables at the time of the call, so tests can redirect them.

#include <QString>

namespace tp::paths {

QString home();
QString applicationLog();          // <state>/Tessaphorine/Tessaphorine.log
QString applicationSupport();      // <data>/Tessaphorine/ (with a trailing slash)
QString machineStore();            // /var/lib/Tessaphorine/, or the user's folder when not writable
QString machineWideStore();        // /var/lib/Tessaphorine/ always, writable or not
QString userDefaultsFile();        // <config>/com.morrowfield.Tessaphorine.plist
QString desktop();                 // the desktop folder
QString defaultDataFolder();       // <desktop>/MyExperiments/
QString resources();               // the program's resource folder
QString resource(const QString& relative);

// Maps a location written the way the system names it ("~/Library/Application Support/
// Tessaphorine/...", "~/Library/Logs/Tessaphorine.log", "~/Desktop/...", "~/...") to its place here;
// other paths are returned unchanged.
QString resolve(const QString& systemPath);

// Tests only: the folder that stands for /var/lib, under which machineWideStore() lies; empty
// restores the system folder. Nothing outside the tests calls it, and no variable of the
// environment moves the machine-wide store: a user could set one to lift the preference lock.
void setMachineWideRootForTests(const QString& folder);

inline constexpr const char* bundleIdentifier = "com.morrowfield.Tessaphorine";
inline constexpr const char* applicationName = "Tessaphorine";

}  // namespace tp::paths
