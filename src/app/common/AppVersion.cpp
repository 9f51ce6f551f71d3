/*
 * Builds the version and release strings from two compile-time macros and compares versions by
 * their numbers. Release names and comparisons both go through readVersion, so unreadable text
 * counts as 0.0.0 instead of failing.
 */
#include "app/common/AppVersion.h"

#include "model/files/Paths.h"
#include "model/settings/PreferenceNames.h"
#include "model/settings/UserDefaults.h"

#include <array>

#ifndef TP_BUILD_VERSION
#define TP_BUILD_VERSION "1"
#endif

namespace tp {

namespace {

struct VersionNumbers {
    std::array<int, 3> parts{0, 0, 0};  // major, minor, patch
};

// Whole numbers separated by dots, read the way "%d.%d.%d" reads them: reading stops at the first
// part that is not a number, and the parts not read count as 0.
VersionNumbers readVersion(QStringView text)
{
    VersionNumbers version;
    qsizetype i = 0;
    for (int part = 0; part < 3; ++part) {
        // Each later part needs its dot: "1.2" stops here at the third part and gives 1, 2, 0.
        if (part > 0) {
            if (i >= text.size() || text[i] != u'.')
                break;
            ++i;
        }
        while (i < text.size() && text[i].isSpace())
            ++i;
        const qsizetype start = i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype digits = i;
        while (i < text.size() && text[i].isDigit())
            ++i;
        // A sign without digits counts as no number, so this part and those after it stay 0.
        if (i == digits)
            break;
        // The sign is part of the text converted; a number too large for an int becomes 0.
        version.parts[size_t(part)] = text.mid(start, i - start).toInt();
    }
    return version;
}

}  // namespace

QString getAppVersion()
{
    return QStringLiteral(TP_VERSION);
}

QString getAppBuildVersion()
{
    return QStringLiteral(TP_BUILD_VERSION);
}

QString getAppFullVersion()
{
    return QStringLiteral("%1 (build %2)").arg(getAppVersion(), getAppBuildVersion());
}

QString OfficialReleaseName()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(paths::applicationName), getAppVersion());
}

QString helpBookName()
{
    return QStringLiteral("%1 Help").arg(QLatin1String(paths::applicationName));
}

QString ReleaseNameForVersion(const QString& version)
{
    const auto [major, minor, patch] = readVersion(version).parts;
    (void)patch;
    if (major >= 1)
        return QStringLiteral("Release %1").arg(major);
    if (minor <= 1)
        return QStringLiteral("Pre-Alpha");
    if (minor == 2)
        return QStringLiteral("Alpha");
    return QStringLiteral("Beta");
}

QString ReleaseName()
{
    return ReleaseNameForVersion(getAppVersion());
}

bool isVersionNewer(const QString& version, const QString& other)
{
    // std::array compares element by element from the major number, so 1.10.0 is newer than 1.9.5,
    // which a comparison of the strings would reverse. Equal versions are not newer.
    return readVersion(version).parts > readVersion(other).parts;
}

bool isVersionNewerThan(const QString& version)
{
    return isVersionNewer(getAppVersion(), version);
}

// The rule only turns the feature on; any other build leaves the stored value as it was.
void applyIshiharaFeatureRule(UserDefaults& prefs, const QString& buildVersion)
{
    if (buildVersion == QLatin1String("1073"))
        prefs.setObject(true, QLatin1String(preference::ishiharaFeature));
}

}  // namespace tp
