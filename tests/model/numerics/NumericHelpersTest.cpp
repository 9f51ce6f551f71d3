/*
 * Checks random deviates, shuffles, 3 by 3 matrix helpers and polygon conversions, largely against
 * values worked out by hand. The random helpers share the C library's random() sequence, so the
 * tests reseed it and compare results, or count how many draws a call used up. normaldist() has a
 * second piece of shared state, a kept deviate that srandom() does not clear. Tests that depend on
 * it first bring it to a known state with emptyNormalCache() or fillNormalCache(), because an
 * earlier test may have left it either way.
 */
#include "model/numerics/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <vector>

using namespace tp;

namespace {

constexpr unsigned testSeed = 20240611;

// The number of random() draws a call makes: after reseeding and the call, the next draw is the
// seeded sequence's draw at that index.
int drawsMadeBy(const std::function<void()>& call, unsigned seed = testSeed)
{
    // The search covers indices 0 to 63, so a call that makes 64 or more draws normally gives -1.
    // A call that reseeds with the same seed is counted from its own reseed.
    std::vector<long> sequence(64);
    srandom(seed);
    for (long& draw : sequence)
        draw = random();
    srandom(seed);
    call();
    const long next = random();
    for (size_t i = 0; i < sequence.size(); ++i)
        if (sequence[i] == next)
            return int(i);
    return -1;
}

// Leaves normaldist() without a kept deviate: a call that draws keeps one, the next returns it.
void emptyNormalCache()
{
    // A count of 0 means that the call returned the kept deviate. The loop ends after a call that
    // drew and so kept a new one, which the call below it uses up.
    while (drawsMadeBy([] { normaldist(); }) == 0) {
    }
    normaldist();
}

// Leaves normaldist() holding a kept deviate.
void fillNormalCache()
{
    // Emptying first makes the next call draw a pair; otherwise it might only use up a kept
    // deviate and leave none.
    emptyNormalCache();
    normaldist();
}

}  // namespace

TEST(NumericHelpers, DrawCountsPerHelper)
{
    int list[8];
    // A shuffle draws once for each k from n down to 2: 7 draws for 8 items, 4 for 5, none for 0
    // or 1. The Gaussian cases start with a kept deviate, so their one draw is the one that picks
    // the sign.
    const struct {
        const char* helper;
        std::function<void()> call;
        int draws;
    } cases[] = {
        {"uniformdist", [] { uniformdist(3.0f); }, 1},
        {"nuniformdist", [] { nuniformdist(); }, 1},
        {"randomIndexList n=1", [&] { randomIndexList(list, 1, true); }, 0},
        {"randomIndexList n=0", [&] { randomIndexList(list, 0, true); }, 0},
        {"randomIndexList n=8", [&] { randomIndexList(list, 8, true); }, 7},
        {"makeRandomNSArrayList shuffled", [] { makeRandomNSArrayList(5, true); }, 4},
        {"makeRandomNSArrayList in order", [] { makeRandomNSArrayList(5, false); }, 0},
        {"gaussiandist with a kept deviate", [] { fillNormalCache(); srandom(testSeed); gaussiandist(2.0f); }, 1},
        {"ngaussiandist with a kept deviate", [] { fillNormalCache(); srandom(testSeed); ngaussiandist(); }, 1},
    };
    for (const auto& c : cases) {
        // The cache fillers reseed themselves; count from the reseed inside the call.
        EXPECT_EQ(drawsMadeBy(c.call), c.draws) << c.helper;
    }
}

TEST(NumericHelpers, NormalDeviatesComeInPairsAndTheSecondDrawsNothing)
{
    emptyNormalCache();
    const int firstDraws = drawsMadeBy([] { normaldist(); });
    EXPECT_GE(firstDraws, 2);
    EXPECT_EQ(firstDraws % 2, 0);  // two draws per tried point
    EXPECT_EQ(drawsMadeBy([] { normaldist(); }), 0);

    // A seed reproduces the pair once the cache is empty again.
    srandom(7);
    // The declarators are evaluated from left to right, so a is the deviate that draws and b the
    // one kept with it.
    const float a = normaldist(), b = normaldist();
    srandom(7);
    EXPECT_EQ(normaldist(), a);
    EXPECT_EQ(normaldist(), b);

    // Reseeding does not clear a kept deviate.
    srandom(7);
    // This draws the same pair again and returns a, leaving b to outlast the next reseed.
    normaldist();
    srandom(7);
    EXPECT_EQ(normaldist(), b);
}

TEST(NumericHelpers, NormalDeviatesHaveUnitVariance)
{
    srandom(99);
    double sum = 0.0, squares = 0.0;
    // With 40000 samples the standard error is 1 / 200 = 0.005 for the mean and about 0.007 for
    // the variance, so the 0.03 tolerances leave at least four standard errors.
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        const double g = normaldist();
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        squares += g * g;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.03);
    EXPECT_NEAR(squares / n - mean * mean, 1.0, 0.03);
}

TEST(NumericHelpers, GaussianSignFollowsTheParityOfTheDrawAfterTheDeviate)
{
    emptyNormalCache();
    srandom(testSeed);
    // With nothing kept, this call draws for the deviate first and for the sign last. The replay
    // below follows that order: an odd last draw gives +2, an even one -2.
    const float scaled = gaussiandist(2.0f);
    normaldist();  // the kept one: the cache is empty again

    srandom(testSeed);
    const float deviate = normaldist();
    const long parity = random() % 2;
    EXPECT_FLOAT_EQ(scaled, (parity ? 2.0f : -2.0f) * deviate);
    normaldist();

    fillNormalCache();
    EXPECT_EQ(std::fabs(gaussiandist(0.0f)), 0.0f);
}

TEST(NumericHelpers, UniformDeviatesSpanTheirInterval)
{
    // Draws from 0 to 2147483647 map linearly onto the interval from -x to x, so 1073741824, half
    // of the range, gives 0. The upper end is checked as a bound because rounding to float must
    // not carry it past x.
    EXPECT_FLOAT_EQ(detail::uniformFromDraw(0, 1.0f), -1.0f);
    EXPECT_LE(detail::uniformFromDraw(2147483647, 1.0f), 1.0f);
    EXPECT_GT(detail::uniformFromDraw(2147483647, 1.0f), 0.999999f);
    EXPECT_FLOAT_EQ(detail::uniformFromDraw(1073741824, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(detail::nuniformFromDraw(0), -1.0f);
    EXPECT_LE(detail::nuniformFromDraw(2147483647), 1.0f);

    srandom(3);
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 10000; ++i) {
        const float u = uniformdist(2.0f);
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    EXPECT_GE(lowest, -2.0f);
    EXPECT_LT(lowest, -1.9f);
    EXPECT_LE(highest, 2.0f);
    EXPECT_GT(highest, 1.9f);
}

TEST(NumericHelpers, ShufflesAreSeededFisherYatesPermutations)
{
    const int n = 6;
    int list[n];
    srandom(testSeed);
    randomIndexList(list, n, true);

    // The same seed's draws applied from the end give the same order.
    int expected[n];
    std::iota(expected, expected + n, 0);
    srandom(testSeed);
    // Place k - 1 is swapped with one of the places 0 to k - 1, possibly itself. Changing the
    // direction or the modulus would give another order for the same seed.
    for (int k = n; k >= 2; --k)
        std::swap(expected[k - 1], expected[random() % k]);
    EXPECT_TRUE(std::equal(list, list + n, expected));

    srandom(testSeed);
    const Array shuffled = makeRandomNSArrayList(n, true);
    ASSERT_EQ(shuffled.count(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(shuffled.at(i).toInt(), expected[i]);

    const Array ordered = makeRandomNSArrayList(3, false);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(ordered, (Array{0, 1, 2}));

    // The 42 shows that the list is filled with indices even when there is nothing to shuffle.
    int single[1] = {42};
    randomIndexList(single, 1, true);
    EXPECT_EQ(single[0], 0);
}

TEST(NumericHelpers, InversesOfKnownMatrices)
{
    // The determinant of the general matrix is 2 * (12 - 1) - 1 * (4 - 0) = 18, the divisor of its
    // inverse's elements.
    const struct {
        const char* name;
        Matrix3 matrix, inverse;
    } cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"diagonal", {2, 0, 0, 0, 4, 0, 0, 0, 8}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}},
        {"general", {2, 1, 0, 1, 3, 1, 0, 1, 4}, {11.0 / 18, -4.0 / 18, 1.0 / 18, -4.0 / 18, 8.0 / 18, -2.0 / 18, 1.0 / 18, -2.0 / 18, 5.0 / 18}},
    };
    for (const auto& c : cases) {
        Matrix3 result{};
        EXPECT_TRUE(Inverse2(c.matrix.data(), result.data())) << c.name;
        // Inverse() works in its input array, so each case needs a float copy; Inverse2() reads
        // the matrix through a const pointer.
        float single[9], singleResult[9];
        for (int i = 0; i < 9; ++i)
            single[i] = float(c.matrix[size_t(i)]);
        EXPECT_TRUE(Inverse(single, singleResult)) << c.name;
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(result[size_t(i)], c.inverse[size_t(i)], 1e-12) << c.name << " element " << i;
            EXPECT_NEAR(singleResult[i], c.inverse[size_t(i)], 1e-6) << c.name << " element " << i;
            EXPECT_NEAR(single[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6) << "the float input ends as the identity";
        }
    }
}

TEST(NumericHelpers, SingularMatricesAreRefusedAndTheResultKept)
{
    // The second row is twice the first, so the determinant is 0. The 7s would show a partly
    // written result.
    const Matrix3 singular{1, 2, 3, 2, 4, 6, 0, 1, 1};
    Matrix3 result;
    result.fill(7.0);
    EXPECT_FALSE(Inverse2(singular.data(), result.data()));
    for (double v : result)
        EXPECT_EQ(v, 7.0);

    // This matrix has determinant -1, yet Inverse() is expected to refuse it for the zero in its
    // first place, and to leave element 1 as it was.
    float zeroPivot[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    float floatResult[9] = {};
    EXPECT_FALSE(Inverse(zeroPivot, floatResult));
    EXPECT_EQ(zeroPivot[1], 1.0f);
}

TEST(NumericHelpers, MatrixTimesVector)
{
    const double v[3] = {1.5, -2.0, 4.0};
    double out[3];
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MulMat3toVect3(identity, v, out);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], -2.0);
    EXPECT_EQ(out[2], 4.0);
    // Matrices are stored row by row: the first result is 1 * 1.5 + 2 * -2 + 3 * 4 = 9.5. Reading
    // by columns would give 21.5.
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MulMat3toVect3(m, v, out);
    EXPECT_DOUBLE_EQ(out[0], 1.5 - 4.0 + 12.0);
    EXPECT_DOUBLE_EQ(out[1], 6.0 - 10.0 + 24.0);
    EXPECT_DOUBLE_EQ(out[2], 10.5 - 16.0 + 36.0);
}

TEST(NumericHelpers, DisplayMatrixPrintsToStandardOutput)
{
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct {
        const double* matrix;
        const char* name;
        const char* expected;
    } cases[] = {
        {m, "M", "M = [\n\t1.000000\t2.000000\t3.000000\n\t4.000000\t5.000000\t6.000000\n\t7.000000\t8.000000\t9.000000\n]\n"},
        {m, nullptr, "[\n\t1.000000\t2.000000\t3.000000\n\t4.000000\t5.000000\t6.000000\n\t7.000000\t8.000000\t9.000000\n]\n"},
        {nullptr, "XYZtoRGB", "Undefined matrix: XYZtoRGB \n"},
        {nullptr, nullptr, "Undefined matrix: \n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        displayMatrix(c.matrix, c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
}

TEST(NumericHelpers, RegularPolygonSideAndRadius)
{
    // The side is 2 * r * sin(π / n): 2 * sin(30°) = 1 for a hexagon and 2 * sin(45°) = √2 for a
    // square.
    EXPECT_FLOAT_EQ(convertRadiusToSide(1.0f, 6), 1.0f);
    EXPECT_FLOAT_EQ(convertRadiusToSide(1.0f, 4), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(convertSideToRadius(std::sqrt(2.0f), 4), 1.0f);
    EXPECT_FLOAT_EQ(convertSideToRadius(convertRadiusToSide(3.5f, 7), 7), 3.5f);
    // Fewer than three sides make no polygon: no radius, and no division by a zero sine.
    for (int sides : {2, 1, 0, -3})
        EXPECT_EQ(convertSideToRadius(2.0f, sides), 0.0f) << sides;
}
