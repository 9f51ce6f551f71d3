// The gamma page's logic: the guns each chromatic mode selects and enables, the bit-stealing guns
// and their reading counts, the typed gamma, the age line, and the data sets of the gamma plot.
#include "calibration/panel/GammaPageModel.h"

#include "calibration/records/CalibrationPages.h"
#include "support/calibration/CalibrationManagerFixture.h"
#include "support/data/RecordedPlot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;
using test::calibrationRecord;
using test::daysAgo;

namespace {

// Checks how the gamma page's state and the stored record follow each other. pageWith puts one
// record in a manager, builds the page on it and fills the page from the record's gamma part. A
// test then changes the page or the record, calls the model and compares controls(), page() and
// the record. gammaPart() and sets() fetch from the current record at each call, so they show what
// the model has written since. The dictionaries they return share storage with the record, so a
// value set through sets() is what the model sees next.
class GammaPageModelTest : public test::CalibrationManagerFixture {
protected:
    Dictionary gammaPart() const { return current().dictionaryValue("GammaCalibration"); }
    Dictionary sets() const { return gammaPart().dictionaryValue("ReadingSets"); }

    // The returned reference lasts until the next call, which replaces the model. The fill step is
    // needed because the tests expect the guns, the measurement type and the age line to be set as
    // soon as they get the page.
    GammaPageModel& pageWith(Dictionary gamma)
    {
        managerWith(Array{calibrationRecord("Lab", {{"GammaCalibration", gamma}})});
        model = std::make_unique<GammaPageModel>(*made);
        model->updateGammaCalibrationGUI(gammaPart());
        return *model;
    }

    // Built on the manager of the base fixture. As a member of the derived class it is destroyed
    // before the base's own members.
    std::unique_ptr<GammaPageModel> model;
};

// A gun measured at eleven levels with gamma 2.2, optionally with a perfect correction check.
Dictionary measuredSet(bool checked, int daysOld = 0)
{
    // Luminances are stored as fractions of the range MinLum to MaxLum. Level 0.5 gives 0.5 to the
    // power 2.2, about 0.218, which in the range 0.5 to 80 is about 17.8 cd/m².
    Array levels, luminances;
    for (int i = 0; i <= 10; ++i) {
        levels.append(i / 10.0);
        luminances.append(std::pow(i / 10.0, 2.2));
    }
    Dictionary set{{"GunValues", levels}, {"LumValues", luminances}, {"MinLum", 0.5}, {"MaxLum", 80.0},
                   {"Date", daysAgo(daysOld)}};
    // The check uses the same numbers for levels and luminances, so its points lie exactly on a
    // straight line. Without this entry the set counts as measured but not checked.
    if (checked)
        set.setValue("Correction", Dictionary{{"GunValues", levels}, {"LumValues", levels}, {"Date", daysAgo(daysOld)}});
    return set;
}

std::array<bool, 6> enabled(const GammaPageModel& page)
{
    return page.controls().gunEnabled;
}

}  // namespace

// Every record stores "Blue", so a different selection shows that the mode overrode it, while an
// unknown mode keeps the stored gun and enables all six. The new choice is also written back to
// the record. No reading sets exist here and Mono 10.8 is still enabled: filling the page goes by
// the mode alone, and the stricter test below needs changeGammaGun.
TEST_F(GammaPageModelTest, EachChromaticModeSelectsAndEnablesItsGuns)
{
    struct Case {
        const char* mode;
        const char* selected;
        std::array<bool, 6> guns;  // White, Red, Green, Blue, Mono 9.6, Mono 10.8
    };
    const Case cases[] = {
        {"Achromatic", "White", {true, false, false, false, false, false}},
        {"Mono Bits#", "White", {true, false, false, false, false, false}},
        {"RGB", "Red", {false, true, true, true, false, false}},
        {"Color Bits++", "Red", {false, true, true, true, false, false}},
        {"4x4 Dithering", "Red", {true, true, true, true, false, false}},
        {"Mono 9.6 bits Bit-Stealing", "Red", {false, true, true, true, true, false}},
        {"Mono 10.8 bits Bit-Stealing", "Red", {false, true, true, true, false, true}},
        {"Something else", "Blue", {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        GammaPageModel& page = pageWith(Dictionary{{"ChromaticMode", c.mode}, {"Guns", "Blue"}});
        EXPECT_EQ(page.page().guns, QLatin1String(c.selected)) << c.mode;
        EXPECT_EQ(enabled(page), c.guns) << c.mode;
        EXPECT_EQ(gammaPart().stringValue("Guns"), QLatin1String(c.selected)) << c.mode;
    }
}

TEST_F(GammaPageModelTest, Mono108IsAllowedOnlyOnceRedGreenAndBlueAreMeasuredAndChecked)
{
    // Blue is measured but has no Correction, and that one gap is enough to keep Mono 10.8
    // disabled.
    Dictionary readingSets{{"R", measuredSet(true)}, {"G", measuredSet(true)}, {"B", measuredSet(false)}};
    GammaPageModel& page =
        pageWith(Dictionary{{"ChromaticMode", "Mono 10.8 bits Bit-Stealing"}, {"NbReadings", "20"}, {"ReadingSets", readingSets}});
    page.changeGammaGun();
    EXPECT_FALSE(page.controls().gunEnabled[size_t(GammaGun::Mono108)]);

    // The write goes through a temporary dictionary yet reaches the record. The page notices it at
    // the next changeGammaGun call.
    sets().setValue("B", measuredSet(true));
    page.changeGammaGun();
    EXPECT_TRUE(page.controls().gunEnabled[size_t(GammaGun::Mono108)]);

    // Choosing a bit-stealing gun fixes the number of readings at 1786 and withdraws the gamma
    // measurement. Going back to an ordinary gun gives 256, not the 20 the record was made with.
    page.page().guns = QStringLiteral("Mono 10.8");
    page.changeGammaGun();
    EXPECT_EQ(page.page().nbReadings, QStringLiteral("1786"));
    EXPECT_FALSE(page.controls().gammaMeasurementOffered);

    page.page().guns = QStringLiteral("Red");
    page.changeGammaGun();
    EXPECT_EQ(page.page().nbReadings, QStringLiteral("256"));
    EXPECT_TRUE(page.controls().gammaMeasurementOffered);
}

TEST_F(GammaPageModelTest, ARecordSavedWithEyeOneShowsTheI1Display2)
{
    // The stored name is translated while the page is filled, with no further call. Whether the
    // record keeps "Eye-One" is not checked.
    GammaPageModel& page = pageWith(Dictionary{{"MeasurementType", "Eye-One"}, {"ChromaticMode", "RGB"}});
    EXPECT_EQ(page.page().measurementType, QStringLiteral("i1 Display 2"));
}

TEST_F(GammaPageModelTest, ATypedGammaReplacesTheMeasuredSetAndANonsenseOneIsRefused)
{
    // RGB mode selects red, so the typed gamma goes to the set "R".
    GammaPageModel& page = pageWith(Dictionary{{"ChromaticMode", "RGB"}, {"ReadingSets", Dictionary{{"R", measuredSet(true)}}}});
    ASSERT_EQ(page.page().guns, QStringLiteral("Red"));
    ASSERT_TRUE(page.updateGammaValue(QStringLiteral("2.4")));
    // The whole set is compared: levels, luminances, range, date and correction are all gone,
    // leaving the typed value alone.
    EXPECT_EQ(sets().dictionaryValue("R"), (Dictionary{{"GammaValue", 2.4}}));

    // "inf" and "nan" do parse as numbers in Qt, so a successful conversion is not enough: the
    // value must also be finite and above zero. After each refusal the field shows the last
    // accepted 2.4 again.
    for (const char* typed : {"0", "-1.5", "inf", "nan", "abc", ""}) {
        EXPECT_FALSE(page.updateGammaValue(QLatin1String(typed))) << typed;
        EXPECT_EQ(page.controls().gammaValue, QStringLiteral("2.4")) << typed;
    }
    EXPECT_EQ(sets().dictionaryValue("R"), (Dictionary{{"GammaValue", 2.4}}));
}

TEST_F(GammaPageModelTest, TheAgeLineShowsAQuestionMarkForAMissingCheck)
{
    // The first number is the age of the measurement, the second that of its check. A set measured
    // three days ago without a Correction gives "3/?".
    GammaPageModel& page = pageWith(Dictionary{{"ChromaticMode", "RGB"}, {"ReadingSets", Dictionary{{"R", measuredSet(false, 3)}}}});
    EXPECT_EQ(page.controls().lastCalibrationDate, QStringLiteral("Last Calibration/Checking: 3/? days ago"));
    EXPECT_EQ(GammaPageModel::lastCalibrationLine(std::nullopt, QDateTime::currentDateTimeUtc()),
              QStringLiteral("Last Calibration/Checking: ?/? days ago"));
}

TEST_F(GammaPageModelTest, ALinearityOfExactlyPoint99IsOk)
{
    // 0.99 and 0.989 sit on either side of the limit, which itself counts as good. The warning is
    // told apart by its text and by its opaque red colour.
    const Dictionary ok = GammaPageModel::linearityLegend(0.99f);
    EXPECT_EQ(ok.arrayValue("Text").at(0).toString(), QStringLiteral("Linearization Ok!"));
    EXPECT_EQ(ok.stringValue("Position"), QStringLiteral("Top Center"));
    const Dictionary warning = GammaPageModel::linearityLegend(0.989f);
    EXPECT_EQ(warning.arrayValue("Text").at(0).toString(), QStringLiteral("Linearization Warning"));
    EXPECT_EQ(warning.stringValue("TextColor"), QStringLiteral("1.000000;0.000000;0.000000;1.000000"));
}

TEST_F(GammaPageModelTest, ThePlotOfAMeasuredAndCheckedRedSet)
{
    // Green has data too but its box is not ticked, so the four data sets are red's points, red's
    // inverse curve, red's check and the identity line, in that order.
    GammaPageModel& page = pageWith(Dictionary{{"ChromaticMode", "RGB"},
                                               {"ReadingSets", Dictionary{{"R", measuredSet(true)}, {"G", measuredSet(true)}}}});
    const Array plotted = page.plotGammaCalibration(sets());
    ASSERT_EQ(plotted.count(), 4);  // green is not ticked

    const Dictionary points = plotted.at(0).toDictionary();
    EXPECT_EQ(points.stringValue("Type"), QStringLiteral("XY"));
    EXPECT_EQ(points.stringValue("Symbols"), QStringLiteral("Filled Square"));
    EXPECT_EQ(points.stringValue("Color"), QStringLiteral("1.000000;0.000000;0.000000;1.000000"));
    // The fit made while drawing stays in the record.
    EXPECT_TRUE(sets().dictionaryValue("R").value("FitData").isDictionary());
    // measuredSet stores no FitTag, so this value was also added while drawing.
    EXPECT_EQ(sets().dictionaryValue("R").intValue("FitTag"), 11);

    // The fit is y = gain * x^gamma. Solved for x it gives gain^(-1/gamma) * y^(1/gamma), so the
    // inverse curve takes 1/gamma and gain^(-1/gamma) as its parameters: about 0.4545 and 1 for
    // gamma 2.2 and gain 1.
    const Array fit = sets().dictionaryValue("R").dictionaryValue("FitData").arrayValue("FitParams");
    ASSERT_EQ(fit.count(), 2);
    const Dictionary inverse = plotted.at(1).toDictionary();
    EXPECT_EQ(inverse.stringValue("Type"), QStringLiteral("Function"));
    const Array params = inverse.arrayValue("FitParams");
    ASSERT_EQ(params.count(), 2);
    EXPECT_DOUBLE_EQ(params.at(0).toDouble(), 1.0 / fit.at(0).toDouble());
    EXPECT_DOUBLE_EQ(params.at(1).toDouble(), std::pow(fit.at(1).toDouble(), -1.0 / fit.at(0).toDouble()));
    EXPECT_NEAR(fit.at(0).toDouble(), 2.2, 1e-3);

    const Dictionary check = plotted.at(2).toDictionary();
    EXPECT_EQ(check.stringValue("Symbols"), QStringLiteral("Empty Circle"));
    EXPECT_EQ(check.dictionaryValue("Legends").arrayValue("Text").at(0).toString(), QStringLiteral("Linearization Ok!"));

    // A power function with exponent 1 is the line y = x, which a perfect correction would follow.
    const Dictionary identity = plotted.at(3).toDictionary();
    EXPECT_EQ(identity.stringValue("Function"), QStringLiteral("Gamma Power"));
    EXPECT_EQ(identity.arrayValue("FitParams"), (Array{1.0}));
}

TEST_F(GammaPageModelTest, TheLinearityLegendsAsThePlotViewDrawsThem)
{
    // Five readings at 0.1 and six at 0.9 make a step. The best straight line through them has an
    // R² of 0.75, far below the 0.99 limit.
    Dictionary poor = measuredSet(true);
    Array flat;
    for (int i = 0; i <= 10; ++i)
        flat.append(i < 5 ? 0.1 : 0.9);
    poor.dictionaryValue("Correction").setValue("LumValues", flat);
    GammaPageModel& page = pageWith(Dictionary{{"ChromaticMode", "RGB"},
                                               {"ReadingSets", Dictionary{{"R", measuredSet(true)}, {"G", poor}}}});
    // Entries 1 and 2 stand for red and green. They must be set before plotGammaCalibration, which
    // leaves out guns that are not ticked.
    page.controls().plotted = {false, true, true, false};
    test::RecordedPlot plot;
    const Array sets = page.plotGammaCalibration(this->sets());
    for (qsizetype i = 0; i < sets.count(); ++i)
        plot.graph.addData(sets.at(i).toDictionary());
    plot.draw();

    // text() gives null when nothing with that text was drawn, so each result is asserted before
    // its pen is read.
    const test::DrawnItem* ok = plot.device.text(QStringLiteral("Linearization Ok!"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->pen.color(), QColor(Qt::black));
    const test::DrawnItem* rSquared = plot.device.text(QStringLiteral("(R² = 1.000)"));
    ASSERT_NE(rSquared, nullptr);
    const test::DrawnItem* warning = plot.device.text(QStringLiteral("Linearization Warning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->pen.color(), QColor(Qt::red));
}
