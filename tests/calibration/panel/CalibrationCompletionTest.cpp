// How complete and fresh a calibration record is: the level, its text and indicator, each part's
// title, picture and button, and the eight gamma sub-steps, over one table of records.
#include "calibration/panel/CalibrationCompletion_p.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// The clock is fixed and handed to updateCompletionLevel, so the expected ages never depend on the
// day the tests run. UTC keeps daylight saving out of the day arithmetic.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
constexpr int kThreshold = 30;

QDateTime ago(int days)
{
    // The extra minute puts the date just past a whole number of days: ago(30) is 30 January 2026
    // at 11:59, which is 30 full days old but not 31. The product is computed in 64 bits, since
    // seconds over many days would overflow an int.
    return kNow.addSecs(-(qint64(days) * 86400 + 60));
}

Dictionary dated(int days)
{
    return Dictionary{{"Date", ago(days)}};
}

// A reading set measured `measured` days ago, corrected `corrected` days ago (-1: never).
Dictionary readingSet(int measured, int corrected)
{
    Dictionary set{{"Date", ago(measured)}};
    // A negative age leaves the Correction key out entirely, which is how a set that was never
    // corrected looks. Zero still adds one, dated a minute before kNow.
    if (corrected >= 0)
        set.setValue("Correction", dated(corrected));
    return set;
}

Dictionary gammaPart(int measured, int corrected)
{
    // Four sets of equal age make the eight sub-steps move in halves: the four measurements share
    // one state and the four corrections share another. That is why the table below expects 0, 4
    // or 8 steps done.
    return Dictionary{{"ReadingSets", Dictionary{{"RGB", readingSet(measured, corrected)},
                                                 {"R", readingSet(measured, corrected)},
                                                 {"G", readingSet(measured, corrected)},
                                                 {"B", readingSet(measured, corrected)}}}};
}

}  // namespace

TEST(CalibrationCompletion, LevelTitlesAndPicturesOverRecords)
{
    struct Case {
        const char* name;
        Dictionary record;
        QString text;
        // The whole-number form of the level, which drops the fraction where the text rounds it.
        // Two thirds is 66.67, so the text says 67 and the indicator 66; one sixth is 16.67,
        // giving 17 and 16.
        int indicator;
        QString geometryImage, gammaImage, colorImage;
        QString gammaTitle;
        int subStepsDone;  // gamma sub-steps set off (counted up to date)
    };
    // Each of the three parts is worth a third. An expired geometry or colour part still earns its
    // full third, as the second case shows, while a gamma part that is measured but has no fresh
    // correction earns half of its third, or 16.67. A part without a date earns nothing.
    const Case cases[] = {
        {"nothing done", {}, "0 % Completed", 0, "ErrorMark", "ErrorMark", "ErrorMark",
         "Gamma calibration NOT completed yet!", 0},
        {"geometry and colour expired, no gamma",
         {{"GeometryCalibration", dated(40)}, {"ColorCalibration", dated(31)}},
         "67 % Completed", 66, "TmpCheckMark", "ErrorMark", "TmpCheckMark", "Gamma calibration NOT completed yet!", 0},
        {"all done and fresh",
         {{"GeometryCalibration", dated(1)}, {"GammaCalibration", gammaPart(2, 2)}, {"ColorCalibration", dated(30)}},
         "100 % Completed", 100, "OkCheckMark", "OkCheckMark", "OkCheckMark",
         "Gamma calibration completed and up-to-date", 8},
        {"gamma measured, never corrected", {{"GammaCalibration", gammaPart(3, -1)}}, "17 % Completed", 16,
         "ErrorMark", "ErrorMark", "ErrorMark", "Gamma calibration NOT completed yet!", 4},
        {"gamma corrected long ago", {{"GammaCalibration", gammaPart(3, 45)}}, "17 % Completed", 16, "ErrorMark",
         "TmpCheckMark", "ErrorMark", "Gamma calibration completed but expired!", 4},
        {"parts without dates", {{"GeometryCalibration", Dictionary{}}, {"ColorCalibration", Dictionary{}}},
         "0 % Completed", 0, "ErrorMark", "ErrorMark", "ErrorMark", "Gamma calibration NOT completed yet!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompletionLevel completion = updateCompletionLevel(c.record, kThreshold, kNow);
        EXPECT_EQ(completion.text(), c.text);
        EXPECT_EQ(completion.indicator(), c.indicator);
        EXPECT_EQ(completion.geometry.image, c.geometryImage);
        EXPECT_EQ(completion.gamma.image, c.gammaImage);
        EXPECT_EQ(completion.color.image, c.colorImage);
        EXPECT_EQ(completion.gamma.title, c.gammaTitle);
        // A sub-step counts as done when it is both off and disabled. Testing one flag alone would
        // not do, since the two together tell a finished step from one that can still be chosen.
        int done = 0;
        for (const GammaSubStep& step : completion.gammaSteps)
            done += !step.on && !step.enabled;
        EXPECT_EQ(done, c.subStepsDone);
    }
}

TEST(CalibrationCompletion, AFreshPartIsOnAndDisabledAnExpiredOneOffAndEnabled)
{
    // The two ages sit on either side of the 30-day threshold: a part exactly 30 days old is still
    // up to date, and one of 31 days has expired.
    const CompletionLevel fresh = updateCompletionLevel(
        {{"GeometryCalibration", dated(30)}, {"ColorCalibration", dated(31)}}, kThreshold, kNow);
    EXPECT_EQ(fresh.geometry.title, QStringLiteral("Geometry calibration completed and up-to-date"));
    EXPECT_TRUE(fresh.geometry.state);
    EXPECT_FALSE(fresh.geometry.enabled);
    EXPECT_EQ(fresh.color.title, QStringLiteral("Color calibration completed but expired!"));
    EXPECT_FALSE(fresh.color.state);
    EXPECT_TRUE(fresh.color.enabled);
    // Without a gamma part the sub-steps keep their resting state.
    for (const GammaSubStep& step : fresh.gammaSteps)
        EXPECT_FALSE(step.on);
}

TEST(CalibrationCompletion, OnlyTheFourKnownReadingSetsCount)
{
    Dictionary gamma = gammaPart(1, 1);
    // A fifth set, as fresh as the others, is added under a key outside R, G, B and RGB. The
    // indicator of 33 is one full third with its fraction dropped, so the extra set adds nothing
    // to the share.
    gamma.dictionaryValue("ReadingSets").setValue("MBS9.6", readingSet(1, 1));
    const CompletionLevel completion = updateCompletionLevel({{"GammaCalibration", gamma}}, kThreshold, kNow);
    EXPECT_EQ(completion.indicator(), 33);
    EXPECT_EQ(completion.gamma.image, QStringLiteral("OkCheckMark"));
    EXPECT_TRUE(completion.gamma.state);
    EXPECT_FALSE(completion.gamma.enabled);
}
