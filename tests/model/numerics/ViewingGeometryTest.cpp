#include "model/numerics/ViewingGeometry.h"

#include <gtest/gtest.h>

using namespace tp;

TEST(ViewingGeometryTest, AThousandPixelsOnFortyCentimetresAtSixty)
{
    const float pixel = 400.0f / 1024.0f;
    EXPECT_FLOAT_EQ(pixel, 0.390625f);
    EXPECT_NEAR(*fieldOfViewDegrees(400.0f, 600.0f), 36.87f, 0.005f);
    EXPECT_NEAR(*nyquistFrequency(pixel, 600.0f), 13.4f, 0.05f);
    EXPECT_EQ(*viewingDistanceForFieldOfView(400.0f, 36.87f), 600.0f);
    EXPECT_EQ(*viewingDistanceForNyquist(400.0f, 1024, *nyquistFrequency(pixel, 600.0f)), 600.0f);
}

TEST(ViewingGeometryTest, GeometryCalibrationGivesThePixelSizeInEitherUnit)
{
    struct Case {
        Dictionary geometry;
        std::optional<float> pixel;
    };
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
