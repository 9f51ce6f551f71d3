#pragma once
// The application's version strings and release names, and the feature switch that one build
// turns on.

#include <QString>

namespace tp {

class UserDefaults;

// The short version ("1.2.0") and the build version, both set by the build.
QString getAppVersion();
QString getAppBuildVersion();
// "%@ (build %@)": the short version and the build version.
QString getAppFullVersion();
// The release's name as the splash window shows it.
QString OfficialReleaseName();
// The name of the help book.
QString helpBookName();

// "Release N" for a major version N of 1 or more; below that, by the minor version, "Pre-Alpha"
// (1 or less), "Alpha" (2) or "Beta" (3 or more). A version reads as "%d.%d.%d", a missing part as 0.
QString ReleaseNameForVersion(const QString& version);
QString ReleaseName();
// YES when version is greater than other, comparing major, then minor, then patch numbers.
bool isVersionNewer(const QString& version, const QString& other);
// YES when the application's own version is newer than the given one.
bool isVersionNewerThan(const QString& version);

// The build "1073" turns the user default "IshiharaFeature" on.
void applyIshiharaFeatureRule(UserDefaults& prefs, const QString& buildVersion);

}  // namespace tp
