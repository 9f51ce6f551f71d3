// The geometry page's logic: a typed size completes the geometry calibration, a change of unit
// converts the typed size and leaves the date alone, and the age line.
#include "calibration/panel/GeometryPageModel_p.h"

#include "calibration/records/CalibrationPages.h"
#include "support/calibration/CalibrationManagerFixture.h"

#include <gtest/gtest.h>

using namespace tp;
using test::calibrationRecord;
using test::daysAgo;

namespace {

// Follows a typed square size and a change of unit from the geometry page into the current record.
// Each test gives the manager one record, builds the page on it, calls the page and then reads the
// stored part back through geometry(). A typed size is a new calibration and renews the date,
// while a change of unit rewrites the same length and must keep the date.
class GeometryPageModelTest : public test::CalibrationManagerFixture {
protected:
    Dictionary geometry() const { return current().dictionaryValue("GeometryCalibration"); }
};

// The millimetres per pixel a run reads from a geometry part.
double millimetresPerPixel(const Dictionary& geometry)
{
    // The size is in centimetres or inches. Inches are first turned into centimetres, then the
    // length into millimetres and divided by the pixels it spans: 2.5 cm over 100 pixels gives
    // 0.25 mm.
    double size = geometry.doubleValue("SquareUnitSize");
    if (geometry.stringValue("Unit") == QLatin1String("in"))
        size *= 2.54;
    return size * 10.0 / geometry.doubleValue("SquarePixelSize");
}

}  // namespace

TEST_F(GeometryPageModelTest, ATypedSizeIsStoredAndDatedAndGivesRunsTheirPixelSize)
{
    // The part has a pixel size, a unit and a date 60 days back but no measured size, so the typed
    // 2.5 is the missing piece.
    managerWith(Array{calibrationRecord(
        "Lab", {{"GeometryCalibration", Dictionary{{"SquarePixelSize", "100"}, {"Unit", "cm"}, {"Date", daysAgo(60)}}}})});
    GeometryPageModel page(*made);
    ASSERT_TRUE(page.updateSizeGeometry(QStringLiteral("2.5")));
    EXPECT_EQ(geometry().stringValue("SquareUnitSize"), QStringLiteral("2.5"));
    EXPECT_EQ(geometry().stringValue("Unit"), QStringLiteral("cm"));
    // The age falls from 60 days to 0, so storing the size also stored a new date.
    EXPECT_EQ(made->nbDaysLastGeometryCalibration(current()), 0);
    EXPECT_DOUBLE_EQ(millimetresPerPixel(geometry()), 0.25);
    EXPECT_EQ(GeometryPageModel::lastCalibrationLine(geometry(), QDateTime::currentDateTimeUtc()),
              QStringLiteral("Last Calibration: 0 days ago"));
}

TEST_F(GeometryPageModelTest, UnitsBackAndForthReturnTheSizeAndLeaveTheDate)
{
    managerWith(Array{calibrationRecord(
        "Lab", {{"GeometryCalibration", Dictionary{{"SquarePixelSize", "100"}, {"SquareUnitSize", "2.5"},
                                                   {"Unit", "cm"}, {"Date", daysAgo(60)}}}})});
    GeometryPageModel page(*made);
    // False means that nothing had to change. Converting here would alter a size that is already
    // in centimetres.
    EXPECT_FALSE(page.changeMeasuredUnit(QStringLiteral("cm")));  // already stored
    EXPECT_TRUE(page.changeMeasuredUnit(QStringLiteral("in")));
    // 2.5 cm becomes about 0.984 in. The size on screen has not changed, so the millimetres per
    // pixel must stay at 0.25.
    EXPECT_FLOAT_EQ(geometry().floatValue("SquareUnitSize"), float(2.5 / 2.54));
    EXPECT_NEAR(millimetresPerPixel(geometry()), 0.25, 1e-6);
    EXPECT_TRUE(page.changeMeasuredUnit(QStringLiteral("cm")));
    EXPECT_FLOAT_EQ(geometry().floatValue("SquareUnitSize"), 2.5f);
    // Two conversions later the calibration still counts as 60 days old, because nobody measured
    // anything.
    EXPECT_EQ(made->nbDaysLastGeometryCalibration(current()), 60);
}

TEST_F(GeometryPageModelTest, ASizeTypedForARecordWithoutTheGeometryPartDoesNothing)
{
    managerWith(Array{calibrationRecord("Lab")});
    // The manager's sync stored the pages: take the part away again.
    made->getCurrentCalibration()->remove("GeometryCalibration");
    // The page is built after the part has been removed. A typed size must then be refused without
    // creating a new part that would hold a size but no pixel count.
    GeometryPageModel page(*made);
    EXPECT_FALSE(page.updateSizeGeometry(QStringLiteral("3")));
    EXPECT_FALSE(current().contains("GeometryCalibration"));
    EXPECT_EQ(GeometryPageModel::lastCalibrationLine(Dictionary{}, QDateTime::currentDateTimeUtc()),
              QStringLiteral("Last Calibration: ? days ago"));
}
