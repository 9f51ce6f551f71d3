/*
 * Checks how version strings become release names and are ordered, how one build number sets a
 * preference, and how an error that holds several validation errors is reworded. The two version
 * tables use EXPECT, so a failing row prints its input and the rows after it still run. The later
 * tests build their input step by step, and there the order of the calls matters.
 */
#include "app/common/AppVersion.h"
#include "app/shell/ErrorPresentation_p.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

TEST(AppVersion, ReleaseNamesFollowTheMajorThenTheMinorNumber)
{
    // A major of 1 or more names the release alone, so "2.0.3" is "Release 2". Below that the
    // minor decides: 2 gives Alpha, 3 and up Beta. "-1.4" still goes by its 4, while "x.5" stays
    // Pre-Alpha despite its 5.
    const std::pair<const char*, const char*> cases[] = {
        {"0.1.5", "Pre-Alpha"}, {"0.0", "Pre-Alpha"},   {"0.2.0", "Alpha"}, {"0.9.1", "Beta"},
        {"0.3", "Beta"},        {"2.0.3", "Release 2"}, {"1", "Release 1"}, {"", "Pre-Alpha"},
        {"x.5", "Pre-Alpha"},   {"-1.4", "Beta"},
    };
    for (const auto& [version, name] : cases)
        EXPECT_EQ(ReleaseNameForVersion(version), name) << version;
}

TEST(AppVersion, NewerComparesMajorThenMinorThenPatchAsNumbers)
{
    struct Case {
        const char* own;
        const char* other;
        bool newer;
    };
    // As text "1.2.0" would sort after "1.10.0"; as numbers 2 is below 10. A missing part counts
    // as 0, so "1.2" equals "1.2.0" and the empty string equals "0.0.0".
    const Case cases[] = {
        {"1.2.0", "1.1.9", true}, {"1.2.0", "1.2.0", false}, {"1.2.0", "1.10.0", false},
        {"1.2.1", "1.2", true},   {"2.0", "1.99.99", true},  {"1.2", "1.2.0", false},
        {"1.2.0", "", true},      {"0.0.0", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVersionNewer(c.own, c.other), c.newer) << c.own << " > " << c.other;
}

TEST(AppVersion, VersionStringsComeFromTheBuild)
{
    EXPECT_EQ(getAppVersion(), QStringLiteral(TP_VERSION));
    EXPECT_FALSE(getAppBuildVersion().isEmpty());
    EXPECT_EQ(getAppFullVersion(), getAppVersion() + " (build " + getAppBuildVersion() + ")");
    EXPECT_EQ(ReleaseName(), ReleaseNameForVersion(getAppVersion()));
    // The running version is compared with itself, so a strict comparison says no.
    EXPECT_FALSE(isVersionNewerThan(getAppVersion()));
    EXPECT_TRUE(OfficialReleaseName().contains(getAppVersion()));
}

TEST(AppVersion, OnlyBuild1073TurnsTheIshiharaFeatureOn)
{
    const tp::test::TemporaryHome home;
    UserDefaults prefs;
    // Build 1072 goes first because the preferences are shared: it must leave the key absent, not
    // merely false, which could not be seen once 1073 has set it.
    applyIshiharaFeatureRule(prefs, "1072");
    EXPECT_FALSE(prefs.contains("IshiharaFeature"));
    applyIshiharaFeatureRule(prefs, "1073");
    EXPECT_EQ(prefs.objectForKey("IshiharaFeature"), Value(true));
}

TEST(ErrorPresentation, SeveralValidationErrorsAreDescribedByTheFirstThree)
{
    const QStringList five{"Name is missing.", "Index is negative.", "Group is missing.", "Path is too long.",
                           "Notes are too long."};
    const ApplicationError two{frameworkErrorDomain, multipleValidationErrorsCode, "Multiple errors", five.mid(0, 2)};
    LogCapture log;
    EXPECT_EQ(willPresentError(two).description,
              "2 validation errors have occurred:\nName is missing.\nIndex is negative.\n");
    EXPECT_TRUE(log.contains("Some error occurred: "));

    const ApplicationError many{frameworkErrorDomain, multipleValidationErrorsCode, "Multiple errors", five};
    const ApplicationError described = willPresentError(many);
    EXPECT_EQ(described.description, "5 validation errors have occurred.\nThe first 3 are:\n"
                                     "Name is missing.\nIndex is negative.\nGroup is missing.\n");
    // Only the description is rewritten; the code and all five detailed errors survive.
    EXPECT_EQ(described.code, multipleValidationErrorsCode);
    EXPECT_EQ(described.detailedErrors, five);

    // Any other error, of the same domain or not, is presented as it is.
    for (const ApplicationError& other : {ApplicationError{frameworkErrorDomain, 1570, "One error", five},
                                          ApplicationError{"Other", multipleValidationErrorsCode, "Other", five}})
        EXPECT_EQ(willPresentError(other).description, other.description);
}
