// Reaction-time histograms, statistics, counts and legends.

#include "data/results/ReactionTimes_p.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tp {
namespace {

// Checks the numbers behind a reaction-time plot: the histogram and its shares, the mean, spread
// and median, the trial counts, and the legend text made from the statistics. Times are stored in
// seconds and shown in milliseconds. The tests call the functions directly with small lists worked
// out by hand, and two helpers compare arrays as floats within a tolerance.
std::vector<float> floats(const Array& values)
{
    std::vector<float> out;
    for (const Value& v : values)
        out.push_back(v.toFloat());
    return out;
}

void expectFloats(const Array& values, const std::vector<float>& expected, const char* what)
{
    const std::vector<float> got = floats(values);
    // A difference in length ends the helper here, before the loop could read past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6) << what << " " << i;
}

TEST(ReactionTimeHistogram, BinsCoverZeroToMaxPlusOneAndShareTheWholeList)
{
    struct Case {
        const char* name;
        Array values;
        float width;
        RTWindow window;
        std::vector<float> x;
        std::vector<float> y;
        float step;
    };
    // In the first case the range is 0.65 + 1 = 1.65, and 1.65 / 0.5 = 3.3 rounds to 3 bins of
    // 0.55. The value 0.2 falls in the first, 0.6 and 0.65 in the second. A window from 0.3 leaves
    // out 0.2 but still divides by three. In the last case 1.1 / 5 rounds to 0, and one bin is
    // kept.
    const Case cases[] = {
        {"three values", {0.2, 0.6, 0.65}, 0.5f, {0.0f, 10.0f}, {0.0f, 0.55f, 1.1f}, {1 / 3.0f, 2 / 3.0f, 0.0f}, 0.55f},
        {"window from 0.3", {0.2, 0.6, 0.65}, 0.5f, {0.3f, 10.0f}, {0.0f, 0.55f, 1.1f}, {0.0f, 2 / 3.0f, 0.0f}, 0.55f},
        {"empty list", {}, 0.25f, {0.0f, 10.0f}, {0.0f, 0.25f, 0.5f, 0.75f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0.25f},
        {"negative values in bin 0", {-0.5, 0.5}, 1.0f, {-1.0f, 10.0f}, {0.0f, 0.75f}, {1.0f, 0.0f}, 0.75f},
        {"width above the range", {0.1}, 5.0f, {0.0f, 10.0f}, {0.0f}, {1.0f}, 1.1f},
    };
    for (const Case& c : cases) {
        const Dictionary h = MakeHistoXY(c.values, c.width, c.window);
        expectFloats(h.arrayValue("X"), c.x, c.name);
        expectFloats(h.arrayValue("Y"), c.y, c.name);
        EXPECT_NEAR(h.floatValue("XStep"), c.step, 1e-6) << c.name;
    }
}

TEST(ReactionTimeHistogram, AStrayValueWidensTheBinsInsteadOfMultiplyingThem)
{
    // The requested width would need about a thousand million bins. The number is capped and the
    // step grows instead, and the shares still add up to 1.
    const Dictionary h = MakeHistoXY(Array{0.3, 0.4, 1.0e6}, 0.001f, RTWindow{0.0f, 2.0e6f});
    EXPECT_EQ(h.arrayValue("X").count(), kMaximumHistogramBins);
    EXPECT_NEAR(h.floatValue("XStep"), (1.0e6f + 1.0f) / kMaximumHistogramBins, 1e-3);
    float total = 0;
    for (const Value& v : h.arrayValue("Y"))
        total += v.toFloat();
    EXPECT_NEAR(total, 1.0f, 1e-5);
}

TEST(ReactionTimeHistogram, ValuesThatAreNoNumbersAreNotCounted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The range comes from 0.2 alone, so 1.2 / 0.5 gives 2 bins of 0.6. The two other entries fall
    // in no bin but still count in the divisor, hence 1/3.
    const Dictionary h = MakeHistoXY(Array{0.2, nan, inf}, 0.5f, RTWindow{0.0f, 10.0f});
    expectFloats(h.arrayValue("X"), {0.0f, 0.6f}, "x");
    expectFloats(h.arrayValue("Y"), {1 / 3.0f, 0.0f}, "shares of the whole list");
}

TEST(ReactionTimeStatistics, MeanPopulationSpreadAndMedian)
{
    const RTWindow window{0.0f, 10.0f};
    const std::optional<Dictionary> four = Statistics(Array{4, 1, 3, 2}, false, window);
    ASSERT_TRUE(four);
    EXPECT_DOUBLE_EQ(four->doubleValue("Mean"), 2.5);
    // The squared deviations add up to 5, divided by the 4 samples and not by 3.
    EXPECT_NEAR(four->doubleValue("Std"), std::sqrt(1.25), 1e-12);
    EXPECT_DOUBLE_EQ(four->doubleValue("Median"), 2.5);
    EXPECT_EQ(four->intValue("# Samples"), 4);

    const std::optional<Dictionary> one = Statistics(Array{0.7}, false, window);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->doubleValue("Std"), 0.0);
    EXPECT_DOUBLE_EQ(one->doubleValue("Median"), 0.7);

    // Rounding can leave a computed variance slightly below zero, and its square root would be no
    // number.
    const std::optional<Dictionary> same = Statistics(Array{0.1, 0.1, 0.1}, false, window);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->doubleValue("Std"), 0.0) << "equal values have no spread, not a spread that is no number";

    EXPECT_FALSE(Statistics(Array{}, false, window));
    EXPECT_FALSE(Statistics(Array{20.0}, true, window)) << "nothing inside the window";
    const std::optional<Dictionary> windowed = Statistics(Array{0.2, 0.6, 20.0}, true, window);
    ASSERT_TRUE(windowed);
    EXPECT_EQ(windowed->intValue("# Samples"), 2);
}

TEST(ReactionTimeCounts, EveryPresentResponseTypeCounts)
{
    const Dictionary perType{{"RTs", Dictionary{{"Data", Array{0.1, 0.2, 0.3}}}},
                             {"postRTs", Dictionary{{"Data", Array{1.2}}}}};
    EXPECT_EQ(nbRTtrialsperresponsetype(perType), 4u);
    // Hit and Miss give 4 trials each. "Other" holds the same lists but adds nothing, so the total
    // is 8 and not 12.
    EXPECT_EQ(nbRTtrials(Dictionary{{"Hit", perType}, {"Miss", perType.deepMutableCopy()}, {"Other", perType}}), 8u);
    EXPECT_EQ(nbRTtrials(Dictionary{}), 0u);
}

TEST(ReactionTimeLegend, TwoLinesInMillisecondsAtTheBottomLeft)
{
    const std::optional<Dictionary> legend =
        makeLegendForRT(Dictionary{{"Mean", 0.4123}, {"Std", 0.05}, {"Median", 0.4}});
    ASSERT_TRUE(legend);
    EXPECT_EQ(legend->value("Text"), Value(Array{"RT = 412 ± 50 ms", "Median = 400 ms"}));
    EXPECT_EQ(legend->value("Position"), Value("Bottom Left"));
    EXPECT_FALSE(legend->contains("TextColor"));
    // Without statistics there is no legend at all, rather than one with empty lines.
    EXPECT_FALSE(makeLegendForRT(std::nullopt));
}

}  // namespace
}  // namespace tp
