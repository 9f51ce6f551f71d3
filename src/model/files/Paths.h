#pragma once
// Where every location the system names lives on Linux. All of them follow HOME and the XDG
// variables at the time of the call, so tests can redirect them.

#include <QString>

namespace tp::paths {

QString home();
QString applicationLog();          // <state>/Tessaphorine/Tessaphorine.log
QString applicationSupport();      // <data>/Tessaphorine/ (with a trailing slash)
QString machineStore();            // /var/lib/Tessaphorine/, or the user's folder when not writable
QString userDefaultsFile();        // <config>/com.morrowfield.Tessaphorine.plist
QString desktop();                 // the desktop folder
QString defaultDataFolder();       // <desktop>/MyExperiments/
QString resources();               // the program's resource folder
QString resource(const QString& relative);

// Maps a location written the way the system names it ("~/Library/Application Support/
// Tessaphorine/...", "~/Library/Logs/Tessaphorine.log", "~/Desktop/...", "~/...") to its place here;
// other paths are returned unchanged.
QString resolve(const QString& systemPath);

inline constexpr const char* bundleIdentifier = "com.morrowfield.Tessaphorine";
inline constexpr const char* applicationName = "Tessaphorine";

}  // namespace tp::paths
