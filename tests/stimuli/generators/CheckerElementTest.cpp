/*
 * Builds checkerboards with CheckerElement and compares them pixel by pixel with signs, windows
 * and sine formulas worked out in the tests. Plane 0 of an element holds the pattern and plane 1
 * the window, which is 1 inside the board and 0 outside. A test starts from the defaults in Board,
 * changes the fields it is about and calls make(), often several times on the same Board. Polar
 * boards also draw on a cache of coordinate planes that outlives a single board, so its counter is
 * compared before and after instead of with a fixed number.
 */
#include "stimuli/generators/CheckerElement.h"
#include "stimuli/generators/CoordinatePlanes.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

using namespace tp;

namespace {

constexpr double kPi = std::numbers::pi;

// The defaults give a Cartesian square-wave board of 2 by 2 checks, 10 pixels each, in the middle
// of 31 by 31 pixels. make() reads the fields as they are at the call, so a field changed in a
// loop stays changed for later boards.
struct Board {
    int w = 31;
    int h = 31;
    float ringRowPosition = 0.0f;
    float columnWedgePosition = 0.0f;
    int nbRowRings = 2;
    int nbColumnWedges = 2;
    float ringRowSize = 10.0f;
    float columnWedgeSize = 10.0f;
    float rxPhase = 0.0f;
    float thetaYPhase = 0.0f;
    float rxShift = 0.0f;
    float thetaYShift = 0.0f;
    int rxDiscrete = 0;
    int thetaYDiscrete = 0;
    long type = CartesianChecker;
    long rxModulation = SquareWaveModulation;
    long thetaYModulation = SquareWaveModulation;

    ElementBuffer make() const
    {
        return CheckerElement(w, h, ringRowPosition, columnWedgePosition, nbRowRings, nbColumnWedges, ringRowSize,
                              columnWedgeSize, rxPhase, thetaYPhase, rxShift, thetaYShift, rxDiscrete,
                              thetaYDiscrete, type, rxModulation, thetaYModulation);
    }
};

// Value of the plane at centred coordinates.
float at(const ElementBuffer& e, int plane, int x, int y)
{
    // The integer halves put the origin on a pixel: width 31 gives x from -15 to 15, an even width
    // of 40 gives -20 to 19.
    return e.at(plane, x + e.width() / 2, y + e.height() / 2);
}

std::vector<float> planeOf(const ElementBuffer& element, int index)
{
    return std::vector<float>(element.plane(index), element.plane(index) + element.planeSize());
}

}  // namespace

TEST(CheckerElementTest, CartesianChecksAlternateInsideAWindowOfWholeChecks)
{
    const ElementBuffer board = Board{}.make();
    ASSERT_TRUE(board);
    int inside = 0;
    for (int y = -15; y <= 15; ++y)
        for (int x = -15; x <= 15; ++x) {
            // Two checks of 10 pixels reach 10 to either side, and the edge itself is outside.
            // That leaves -9 to 9, or 19 pixels per axis, which the count after the loops
            // confirms.
            const bool within = std::abs(x) < 10 && std::abs(y) < 10;
            ASSERT_EQ(at(board, 1, x, y), within ? 1.0f : 0.0f) << x << "," << y;
            inside += within;
            if (!within) {
                ASSERT_EQ(at(board, 0, x, y), 0.0f);
                continue;
            }
            // Columns: sin(-x pi/10), so x >= 0 (sin 0 counting as -1) is -1; rows: sin(y pi/10).
            const float column = x >= 0 ? -1.0f : 1.0f;
            const float row = y > 0 ? 1.0f : -1.0f;
            // At (5, 5) the column is sin(-pi/2) = -1 and the row sin(pi/2) = 1, so the pixel is
            // -1.
            ASSERT_EQ(at(board, 0, x, y), column * row) << x << "," << y;
        }
    EXPECT_EQ(inside, 19 * 19);
}

TEST(CheckerElementTest, ASingleCheckAxisTakesAQuarterTurnOfPhase)
{
    Board b;
    b.nbColumnWedges = 1;
    b.rxModulation = SinusoidalModulation;
    for (float phase : {0.0f, -30.0f, 45.0f}) {
        b.rxPhase = phase;
        const ElementBuffer board = b.make();
        // With a single column the phase passes on just its sign, and 0 goes with the negatives: 0
        // and -30 both become -90 degrees, 45 becomes +90. The sine then peaks, up or down, in the
        // middle of the check at x = 0.
        const double replaced = phase > 0.0f ? kPi / 2.0 : -kPi / 2.0;
        for (int y = -9; y <= 9; ++y)
            for (int x = -4; x <= 4; ++x) {
                const double row = y > 0 ? 1.0 : -1.0;
                ASSERT_NEAR(at(board, 0, x, y), std::sin(replaced - x * kPi / 10.0) * row, 1e-6)
                    << "phase " << phase << " at " << x << "," << y;
            }
        EXPECT_EQ(at(board, 1, 5, 0), 0.0f) << "the single column is 10 pixels wide";
    }
}

TEST(CheckerElementTest, PolarRingsExcludeTheirEdges)
{
    Board b;
    b.type = PolarChecker;
    b.ringRowPosition = 3.0f;
    b.ringRowSize = 2.0f;
    b.nbColumnWedges = 8;
    b.columnWedgeSize = 45.0f;  // the full turn
    const ElementBuffer board = b.make();
    // Two rings of 2 pixels starting at 3 cover radii between 3 and 7. Points at exactly 3 or 7
    // are out, as are (1, 1) at 1.41 and (6, 5) at 7.81. Among the inside points, (1, 3) at 3.16
    // and (6, 3) at 6.71 lie close to the two edges.
    const std::pair<int, int> outside[] = {{3, 0}, {0, -3}, {7, 0}, {0, 7}, {-7, 0}, {1, 1}, {6, 5}};
    const std::pair<int, int> inside[] = {{1, 3}, {4, 0}, {6, 3}, {-5, -4}, {0, -6}};
    for (const auto& [x, y] : outside)
        EXPECT_EQ(at(board, 1, x, y), 0.0f) << x << "," << y;
    for (const auto& [x, y] : inside)
        EXPECT_EQ(at(board, 1, x, y), 1.0f) << x << "," << y;
}

TEST(CheckerElementTest, OneWedgeOfAFullTurnCoversIt)
{
    Board b;
    b.type = PolarChecker;
    b.ringRowPosition = 0.5f;
    b.ringRowSize = 3.0f;
    b.nbRowRings = 4;
    b.nbColumnWedges = 1;
    b.columnWedgeSize = 360.0f;
    // A wedge of 360 degrees has no side edges, so turning it by 45 must not change the window.
    b.columnWedgePosition = 45.0f;
    const ElementBuffer board = b.make();
    for (int y = -15; y <= 15; ++y)
        for (int x = -15; x <= 15; ++x) {
            const double r = std::hypot(x, y);
            // Four rings of 3 pixels from 0.5 end at 12.5. The centre pixel, at radius 0, stays
            // outside.
            ASSERT_EQ(at(board, 1, x, y), r > 0.5 && r < 12.5 ? 1.0f : 0.0f) << x << "," << y;
        }
}

TEST(CheckerElementTest, DiscreteShiftOfHalfATurnMakesStripes)
{
    Board b;
    // With the discrete shift, one row of checks is moved by 180 degrees against the next, which
    // is one check width and flips the column sign. The row sign flips at the same place, the two
    // cancel, and a column keeps one value from top to bottom.
    b.rxDiscrete = 1;
    b.rxShift = 180.0f;
    // A degree of phase keeps every pixel off the check edges, where sin is exactly 0.
    b.rxPhase = 1.0f;
    b.thetaYPhase = 1.0f;
    const ElementBuffer board = b.make();
    std::set<float> columnValues;
    for (int x = -9; x <= 9; ++x) {
        for (int y = -9; y <= 9; ++y)
            ASSERT_EQ(at(board, 0, x, y), at(board, 0, x, -9)) << "column " << x << " row " << y;
        columnValues.insert(at(board, 0, x, 0));
    }
    // Both signs must occur, since a board of one constant value would pass the column comparison
    // too.
    EXPECT_EQ(columnValues, (std::set<float>{-1.0f, 1.0f}));

    // Continuous shifts slant the board instead.
    b.rxDiscrete = 0;
    b.rxShift = 18.0f;
    const ElementBuffer slanted = b.make();
    EXPECT_NE(planeOf(slanted, 0), planeOf(board, 0));
}

TEST(CheckerElementTest, ContinuousShiftsFollowTheirClosedForm)
{
    Board b;
    // An even width and an odd height tell the two origins apart. 20 / 2 and 20 / 2.0 agree, but
    // 17 / 2 is 8 and 17 / 2.0 is 8.5, so on the middle row the 7 degree shift already adds -3.5
    // degrees.
    b.w = 20;
    b.h = 17;
    b.nbRowRings = 3;
    b.nbColumnWedges = 3;
    b.ringRowSize = 5.0f;
    b.columnWedgeSize = 6.0f;
    b.rxPhase = 20.0f;
    b.thetaYPhase = -35.0f;
    b.rxShift = 7.0f;
    b.thetaYShift = -4.0f;
    b.rxModulation = b.thetaYModulation = SinusoidalModulation;
    const ElementBuffer board = b.make();
    for (int j = 0; j < b.h; ++j)
        for (int i = 0; i < b.w; ++i) {
            const double x = i - b.w / 2, y = j - b.h / 2;
            // Three checks of 6 and of 5 pixels reach 9 and 7.5 from the centre; the formula holds
            // inside that window.
            if (std::fabs(x) >= 9.0 || std::fabs(y) >= 7.5)
                continue;
            // The continuous shifts count from the exact middle, w/2 and h/2.
            const double at = y * kPi / 5.0 - 35.0 * kPi / 180.0;
            const double ar = 20.0 * kPi / 180.0 - x * kPi / 6.0;
            const double zt = at + (-4.0 * kPi / 180.0) * (i - b.w / 2.0);
            const double zr = ar + (7.0 * kPi / 180.0) * (j - b.h / 2.0);
            ASSERT_NEAR(board.at(0, i, j), std::sin(zr) * std::sin(zt), 2e-6) << i << "," << j;
        }
}

TEST(CheckerElementTest, UnknownTypesAreDrawnAsPolar)
{
    Board b;
    b.type = PolarChecker;
    b.nbColumnWedges = 6;
    b.columnWedgeSize = 30.0f;
    b.ringRowSize = 4.0f;
    const ElementBuffer polar = b.make();
    b.type = 0;
    const ElementBuffer unknown = b.make();
    ASSERT_TRUE(unknown);
    // The comparison is exact, so type 0 has to yield the very same floats as PolarChecker in both
    // planes.
    EXPECT_EQ(planeOf(unknown, 0), planeOf(polar, 0));
    EXPECT_EQ(planeOf(unknown, 1), planeOf(polar, 1));
}

TEST(CheckerElementTest, WedgeDirectionIsTakenModuloAFullTurn)
{
    Board b;
    b.type = PolarChecker;
    b.nbColumnWedges = 2;
    b.columnWedgeSize = 30.0f;
    b.columnWedgePosition = 90.0f;
    const ElementBuffer reference = b.make();
    // 450 - 360, -270 + 360 and -630 + 720 are all 90, so one added or subtracted turn is not
    // enough for the last value.
    for (float direction : {450.0f, -270.0f, -630.0f}) {
        b.columnWedgePosition = direction;
        const ElementBuffer board = b.make();
        EXPECT_EQ(planeOf(board, 1), planeOf(reference, 1)) << direction;
    }
    // The 60 degrees of wedges centred on 90 degrees: straight up the y axis, never along x.
    EXPECT_EQ(at(reference, 1, 0, 10), 1.0f);
    EXPECT_EQ(at(reference, 1, 0, -10), 0.0f);
    EXPECT_EQ(at(reference, 1, -10, 1), 0.0f);
}

TEST(CheckerElementTest, PolarPlanesAreMadeOncePerSize)
{
    const CoordinatePlaneCache& planes = detail::checkerElementPlanes();
    Board b;
    b.type = PolarChecker;
    b.w = b.h = 40;
    b.make();
    // The count is a baseline, not an expected number, because the cache may already hold planes
    // made for other boards. A new ring size at the same 40 by 40 must not raise it.
    const int made = planes.planesMade();
    b.ringRowSize = 3.0f;
    b.make();
    EXPECT_EQ(planes.planesMade(), made);
    b.type = CartesianChecker;
    // The width changes along with the type: at the old size the planes would be in the cache
    // already and the count could not show whether the Cartesian board had asked for any.
    b.w = 41;
    b.make();
    EXPECT_EQ(planes.planesMade(), made) << "a Cartesian board needs no planes";
}

TEST(CheckerElementTest, InvalidSizeGivesNullAndALogLine)
{
    // The capture has to exist before make() runs, or the line would not be in it.
    LogCapture log;
    Board b;
    b.w = 0;
    EXPECT_FALSE(b.make());
    EXPECT_TRUE(log.contains(QStringLiteral("Error in CheckerElement: invalid element size 0 x 31")));
}
