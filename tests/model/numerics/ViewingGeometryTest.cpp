/*
 * Tests the arithmetic that ties a screen's size in millimetres, its pixel count and the viewing
 * distance to the field of view in degrees and the Nyquist frequency, in both directions. The
 * functions hand back optionals, so the tests dereference where a value must exist and check for
 * emptiness where an input is unknown. The later tests turn to displayGeometry, which picks
 * between a stored screen size and a calibration square, and to the text form of a length.
 */
#include "model/numerics/ViewingGeometry.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <numbers>
#include <utility>

using namespace tp;

TEST(ViewingGeometryTest, AThousandPixelsOnFortyCentimetresAtSixty)
{
    // 400 / 1024 has an exact binary form, so the figures below start without rounding error. Half
    // the screen over the distance is 200 / 600, whose arc tangent is 18.43 degrees, doubled to
    // 36.87. One degree at 600 mm covers about 10.47 mm or 26.8 pixels, and a cycle takes two
    // pixels, which gives 13.4.
    const float pixel = 400.0f / 1024.0f;
    EXPECT_FLOAT_EQ(pixel, 0.390625f);
    EXPECT_NEAR(*fieldOfViewDegrees(400.0f, 600.0f), 36.87f, 0.005f);
    EXPECT_NEAR(*nyquistFrequency(pixel, 600.0f), 13.4f, 0.05f);
    // The inverses can be compared exactly because they round to whole millimetres, which absorbs
    // the error left by the shortened angle 36.87.
    EXPECT_EQ(*viewingDistanceForFieldOfView(400.0f, 36.87f), 600.0f);
    EXPECT_EQ(*viewingDistanceForNyquist(400.0f, 1024, *nyquistFrequency(pixel, 600.0f)), 600.0f);
}

TEST(ViewingGeometryTest, GeometryCalibrationGivesThePixelSizeInEitherUnit)
{
    struct Case {
        Dictionary geometry;
        std::optional<float> pixel;
    };
    // A hundred pixels over 4 cm make 40 mm / 100 = 0.4 mm each, and 1.5748 inches times 25.4 is
    // the same 40 mm. Entries may be numbers or numeric texts.
    const Case cases[] = {
        {Dictionary{{"SquarePixelSize", "100"}, {"SquareUnitSize", "4"}, {"Unit", "cm"}}, 0.4f},
        {Dictionary{{"SquarePixelSize", 100}, {"SquareUnitSize", "1.5748"}, {"Unit", "in"}}, 0.4f},
        {Dictionary{{"SquarePixelSize", 100}, {"SquareUnitSize", 4}, {"Unit", "mm"}}, 0.4f},
        // A measurement missing, or a square of no size, gives no pixel size at all.
        {Dictionary{{"SquarePixelSize", 100}, {"SquareUnitSize", 4}}, std::nullopt},
        {Dictionary{{"SquareUnitSize", 4}, {"Unit", "cm"}}, std::nullopt},
        {Dictionary{{"SquarePixelSize", 0}, {"SquareUnitSize", 4}, {"Unit", "cm"}}, std::nullopt},
        {Dictionary{{"SquarePixelSize", 100}, {"SquareUnitSize", 0}, {"Unit", "cm"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> pixel = pixelSizeFromGeometryCalibration(c.geometry);
        // Ends the test on a mismatch, so the expected optional holds a value wherever it is
        // dereferenced below.
        ASSERT_EQ(pixel.has_value(), c.pixel.has_value()) << describe(c.geometry).toStdString();
        if (pixel) {
            EXPECT_NEAR(*pixel, *c.pixel, 1e-5f);
            EXPECT_NEAR(1024 * *pixel, 409.6f, 0.01f);
        }
    }
}

TEST(ViewingGeometryTest, UnknownSizesGiveNoDerivedValueRatherThanZeroOrInfinity)
{
    EXPECT_FALSE(fieldOfViewDegrees(0.0f, 600.0f));
    EXPECT_FALSE(fieldOfViewDegrees(400.0f, 0.0f));
    EXPECT_FALSE(nyquistFrequency(0.0f, 600.0f));
    EXPECT_FALSE(nyquistFrequency(0.39f, 0.0f));
    EXPECT_FALSE(viewingDistanceForFieldOfView(400.0f, 0.0f));
    // At 180 degrees the half angle is 90, where the tangent has no finite value and no distance
    // fits the screen.
    EXPECT_FALSE(viewingDistanceForFieldOfView(400.0f, 180.0f));
    EXPECT_FALSE(viewingDistanceForFieldOfView(0.0f, 36.87f));
    EXPECT_FALSE(viewingDistanceForNyquist(400.0f, 0, 13.4f));
    EXPECT_FALSE(viewingDistanceForNyquist(0.0f, 1024, 13.4f));
    EXPECT_FALSE(viewingDistanceForNyquist(400.0f, 1024, 0.0f));
}

TEST(ViewingGeometryTest, DistancesRoundToTheNearestMillimetre)
{
    // 300 mm at 90 degrees is 150 mm exactly; a slightly wider angle rounds down to 150 as well.
    EXPECT_EQ(*viewingDistanceForFieldOfView(300.0f, 90.0f), 150.0f);
    EXPECT_EQ(*viewingDistanceForFieldOfView(300.0f, 90.1f), 150.0f);
    EXPECT_EQ(*viewingDistanceForFieldOfView(300.0f, 80.0f), 179.0f);
}

// The screen's size is the stored one; only a square measured on the screen replaces it, and the
// field of view is always twice the arc tangent of half the size over the distance.
TEST(ViewingGeometryTest, OnlyAMeasuredSquareReplacesTheStoredSize)
{
    // The square a new calibration starts with: 100 pixels of the reported width, never measured.
    const Dictionary unmeasured{
        {"SquarePixelSize", "100"}, {"SquareUnitSize", QString::number(347.0 * 10.0 / 1366.0)}, {"Unit", "cm"}};
    // Unlike the square above, this one carries a Date. Its 3.0 cm over 100 pixels make 0.3 mm a
    // pixel, so 1366 by 768 pixels come to 409.8 by 230.4 mm.
    const Dictionary measured{{"SquarePixelSize", "100"},
                              {"SquareUnitSize", "3.0"},
                              {"Unit", "cm"},
                              {"Date", QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)}};
    struct Case {
        const char* what;
        float storedWidth, storedHeight;
        Dictionary square;
        float width, height;
        bool calibrated;
    };
    // An unmeasured square still serves when no size is stored: 2.54026 cm over 100 pixels is
    // 0.254026 mm a pixel, yet calibrated stays false.
    const Case cases[] = {
        {"a stored size alone", 347.0f, 195.0f, Dictionary(), 347.0f, 195.0f, false},
        {"a stored size and a square never measured", 347.0f, 195.0f, unmeasured, 347.0f, 195.0f, false},
        {"a stored size and a measured square", 347.0f, 195.0f, measured, 409.8f, 230.4f, true},
        {"no stored size and a square never measured", 0.0f, 0.0f, unmeasured, 1366 * 0.254026f, 768 * 0.254026f,
         false},
        {"no stored size and a measured square", 0.0f, 0.0f, measured, 409.8f, 230.4f, true},
        {"nothing known", 0.0f, 0.0f, Dictionary(), 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        const DisplayGeometry geometry = displayGeometry(c.storedWidth, c.storedHeight, 1366, 768, 600.0f, c.square);
        EXPECT_NEAR(geometry.widthMM, c.width, 0.01f) << c.what;
        EXPECT_NEAR(geometry.heightMM, c.height, 0.01f) << c.what;
        EXPECT_EQ(geometry.calibrated, c.calibrated) << c.what;
        // With nothing known the derived optionals are empty, so the loop moves on before the
        // lines that dereference them.
        if (c.height == 0.0f) {
            EXPECT_FALSE(geometry.heightDegrees()) << c.what;
            EXPECT_FALSE(geometry.nyquist()) << c.what;
            continue;
        }
        const double halfAngle = std::atan(c.height / 2.0 / 600.0) * 180.0 / std::numbers::pi;
        EXPECT_NEAR(*geometry.heightDegrees(), 2.0 * halfAngle, 1e-3) << c.what;
        EXPECT_NEAR(*geometry.pixelSizeMM(), c.width / 1366.0f, 1e-6f) << c.what;
    }
    // The figures a reader compares: 18.46 degrees high on the stored 195 mm, 21.74 on the measured.
    EXPECT_EQ(QString::number(*displayGeometry(347, 195, 1366, 768, 600, unmeasured).heightDegrees(), 'f', 2), "18.46");
    EXPECT_EQ(QString::number(*displayGeometry(347, 195, 1366, 768, 600, measured).heightDegrees(), 'f', 2), "21.74");
}

TEST(ViewingGeometryTest, LengthsReadAsTheyAreWritten)
{
    // Lengths are rounded to two decimals and lose their trailing zeros: 346.999512 becomes 347.00
    // and then "347".
    const std::pair<float, const char*> cases[] = {
        {347.0f, "347"}, {346.999512f, "347"}, {195.091965f, "195.09"}, {409.8f, "409.8"}, {600.0f, "600"}, {0.5f, "0.5"},
    };
    for (const auto& [length, text] : cases)
        EXPECT_EQ(millimetresText(length), text) << length;
}
