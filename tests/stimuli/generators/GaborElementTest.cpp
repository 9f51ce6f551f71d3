/*
 * Checks the Gaussian and Gabor generators pixel by pixel against formulas worked out in double
 * precision, then their edge cases: a sigma of 0 and a zero width. The placement tests check the
 * cells and steps on which records land. They reseed random() and replay it, so they depend on how
 * many draws the placement takes and in what order.
 */
#include "stimuli/generators/GaborElement_p.h"
#include "stimuli/generators/MicroElements_p.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace tp;

TEST(GaborElementTest, ImagesFollowTheirClosedForms)
{
    const int w = 11, h = 9;
    const float sigma = 2.5f, wavelength = 4.0f;
    const auto gaussian = GaussianElementf(w, h, sigma);
    const auto gaussianBytes = GaussianElement(w, h, sigma);
    const auto gabor = GaborElementf(w, h, wavelength, sigma);
    const auto gaborBytes = GaborElement(w, h, wavelength, sigma);
    ASSERT_TRUE(gaussian && gaussianBytes && gabor && gaborBytes);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Column 5 and row 4 are the middle of an 11 x 9 element, so x and y are 0 there.
            const double x = i - 5, y = j - 4;
            const double g = std::exp(-(x * x + y * y) / (2.0 * sigma * sigma));
            // The Gabor carrier runs along the column index, not the centred x.
            const double c = std::cos(2.0 * std::numbers::pi * i / wavelength);
            const std::size_t k = std::size_t(j * w + i);
            // The float Gaussian is a mask cut at one half. Pixels within 1e-4 of the cut are
            // skipped, as single-precision rounding may put them on either side.
            if (std::fabs(g - 0.5) > 1e-4) {
                ASSERT_EQ(gaussian[k], g > 0.5 ? 1.0f : 0.0f) << i << "," << j;
            }
            ASSERT_NEAR(gaussianBytes[k], std::floor(g * 255.0), 1.0) << i << "," << j;
            ASSERT_NEAR(gabor[k], (g * c + 1.0) * 0.5, 1e-6) << i << "," << j;
            // The byte form carries a quarter of the modulation. At column 4, row 4, g is 0.923
            // and c is 1, so the byte is floor(1.231 * 0.5 * 255) = 156.
            ASSERT_NEAR(gaborBytes[k], std::floor((g * 0.25 * c + 1.0) * 0.5 * 255.0), 1.0) << i << "," << j;
        }
    EXPECT_EQ(gaussianBytes[4 * w + 5], 255);
}

TEST(GaborElementTest, ZeroSigmaAndBadSizes)
{
    const auto dot = GaussianElement(5, 5, 0.0f);
    // Index 12 is 2 * 5 + 2, the centre of the 5 x 5 element.
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(dot[std::size_t(k)], k == 12 ? 255 : 0) << k;

    LogCapture log;
    EXPECT_FALSE(GaborElementf(0, 3, 4.0f, 1.0f));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in GaborElementf: invalid element size 0 x 3")));
}

TEST(MicroElementsTest, RecordsAreSpreadOverTheArea)
{
    srandom(17);
    const QRectF area(10.0, -20.0, 100.0, 50.0);
    const std::vector<MicroElement> elements = InitMicroElement(4, 7u, -3, area);
    ASSERT_EQ(elements.size(), 4u);
    // Cells of 25 x 12.5: x in 10 + 12.5 + [0, 75), y in -20 + 6.25 + [0, 37), by whole steps.
    for (const MicroElement& e : elements) {
        EXPECT_GE(e.x, 22.5f);
        EXPECT_LT(e.x, 97.5f);
        EXPECT_EQ(e.x - 22.5f, std::floor(e.x - 22.5f));
        EXPECT_GE(e.y, -13.75f);
        EXPECT_LT(e.y, 23.25f);
        EXPECT_EQ(e.unsignedValue, 7u);
        EXPECT_EQ(e.signedValue, -3);
    }
    srandom(17);
    // Replays the seed used above: the offset range in x is 100 - 25 = 75 whole steps.
    const long firstX = random() % 75;
    EXPECT_EQ(elements[0].x, float(firstX) + 22.5f) << "x is drawn first";
    EXPECT_TRUE(InitMicroElement(0, 1, 1, area).empty());
}

TEST(MicroElementsTest, EmptyRangesPlaceWithoutDrawing)
{
    // One record fills the area: its cell is the whole area and no offset remains to draw.
    for (const QRectF& area : {QRectF(0, 0, 30, 40), QRectF(5, 5, 0.5, 0.5)}) {
        srandom(99);
        // The half-unit area gets three records: 0.5 less a cell of 0.167 leaves less than one
        // whole step, so there is nothing to draw either.
        const std::vector<MicroElement> one = InitMicroElement(area.width() < 1 ? 3 : 1, 0, 0, area);
        const long next = random();
        srandom(99);
        EXPECT_EQ(next, random()) << "no draw was taken";
        const float cellWidth = float(area.width()) / float(one.size());
        EXPECT_EQ(one[0].x, float(area.x()) + cellWidth / 2.0f);
    }
}
