/*
 * Checks the functions of the expression language by evaluating short texts to one float and
 * comparing it with a known number, a direct call or a second evaluation. The helper also demands
 * status 0, so a text that fails to evaluate fails its test. Some results depend on state kept
 * between calls: the current display, the random generator with its spare deviate, and the running
 * series of randseries. The order of calls inside those tests therefore matters.
 */
#include "model/expression/ExpressionEval.h"
#include "model/expression/ExpressionFunctions.h"
#include "model/numerics/PsychDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tp;

namespace {

float scalar(const std::string& text)
{
    // The evaluator takes a writable buffer, hence the copy. Starting from NaN makes a numeric
    // comparison fail if no value is written.
    std::string copy = text;
    float value = NAN;
    EXPECT_EQ(EvaluateExpression(copy.data(), &value, 1), 0) << text;
    return value;
}

}  // namespace

TEST(ExpressionFunctions, TableHasFiftySevenRowsInOrder)
{
    // The 58 entries include a closing one of arity 0 at index 57, which the count of reductions
    // skips by testing arity first.
    EXPECT_EQ(Funcs.size(), 58u);
    EXPECT_STREQ(Funcs[0].name, "sin");
    EXPECT_STREQ(Funcs[30].name, "conv");
    EXPECT_STREQ(Funcs[56].name, "randseries");
    EXPECT_EQ(Funcs[57].arity, 0);
    int reductions = 0;
    for (const FunctionEntry& entry : Funcs)
        if (entry.arity && !entry.elementWise)
            ++reductions;
    EXPECT_EQ(reductions, 6);
    EXPECT_EQ(findFunction("hsmoothstep")->arity, 3);
    EXPECT_EQ(findFunction("gnoise")->arity, 5);
    EXPECT_EQ(findFunction("nothing"), nullptr);
}

TEST(ExpressionFunctions, ScalarForms)
{
    struct Case {
        const char* text;
        float value;
    };
    // Some expected values do not follow from the names: cmin(3, 5) is 5, cmax(3, 5) is 3 and
    // sign(0) is 1. Halves round away from zero. For hsmoothstep(0.25, 0, 1) the cubic gives
    // 3*0.0625 - 2*0.015625 = 0.15625. degtopix and pixtodeg give 0 while no display is current.
    const Case cases[] = {
        {"sign(0)", 1},          {"sign(-3)", -1},          {"rect(-2)", 0},
        {"rect(2)", 2},          {"round(2.5)", 3},         {"round(-2.5)", -3},
        {"hsmoothstep(0.5, 0, 1)", 0.5f},                   {"hsmoothstep(0.25, 0, 1)", 0.15625f},
        {"hsmoothstep(3, 0, 1)", 1}, {"step(1, 1)", 1},      {"step(2, 1)", 0},
        {"cmin(3, 5)", 5},       {"cmax(3, 5)", 3},         {"clip(7, 0, 5)", 5},
        {"clip(-1, 0, 5)", 0},   {"cminmax(2, 0, 5)", 2},   {"length(3)", 1},
        {"mean(4)", 4},          {"min(4)", 4},             {"std(4)", 4},
        {"shift(4, 1, 1)", 4},   {"norm(4, 0, 1)", 4},      {"dshiftp(4, 1)", 4},
        {"phase(4)", 4},         {"mag(-4)", 4},            {"conv(2, 8)", 4},
        {"ifft(2, 0)", 2},       {"dist(3, 4)", 5},         {"hypot(3, 4)", 5},
        {"pow(2, 10)", 1024},    {"atan2(1, 0)", 3.1415927f / 2}, {"log2(8)", 3},
        {"bessj0(0)", 1},        {"bessj0(10)", -0.2459358f}, {"bessj0(-10)", -0.2459358f},
        {"bessj0(2.404825558)", 0}, {"degtopix(2)", 0},     {"pixtodeg(40)", 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(scalar(c.text), c.value, 1e-6f) << c.text;
    EXPECT_NEAR(scalar("deg(rad(30))"), 30.0f, 1e-5f);
    EXPECT_TRUE(std::isnan(scalar("sqrt(-1)")));
}

TEST(ExpressionFunctions, DisplayGeometryFunctionsUseTheCurrentDisplay)
{
    thePsychDisplay = InitPsychDisplay(0, 1024, 768, 0.3f, 570.0f, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
    EXPECT_NEAR(scalar("degtopix(2)"), DegToPix(2.0f, thePsychDisplay), 1e-3f);
    EXPECT_NEAR(scalar("pixtodeg(40)"), PixToDeg(40.0f, thePsychDisplay), 1e-5f);
    // Rules out that the comparisons above agree only because both sides are 0.
    EXPECT_GT(scalar("degtopix(2)"), 60.0f);
    thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay));
    EXPECT_EQ(scalar("degtopix(2)"), 0.0f);
}

TEST(ExpressionFunctions, SeededNoiseIsReproducible)
{
    const float first = scalar("unoise(7, 0, 0)");
    EXPECT_EQ(scalar("unoise(7, 0, 0)"), first);
    EXPECT_EQ(scalar("unoise(7, 99, 3)"), first) << "only the seed is read";
    EXPECT_GE(first, -1.0f);
    EXPECT_LT(first, 1.0f);
    EXPECT_NE(scalar("unoise(8, 0, 0)"), first);

    randg(0, 1);  // leaves a spare behind
    // A seeded gnoise must not consume that spare: if the first call did, the second would draw
    // from the seed and differ.
    const float gaussian = scalar("gnoise(10, 2, 5, 0, 0)");
    EXPECT_EQ(scalar("gnoise(10, 2, 5, 0, 0)"), gaussian);
}

TEST(ExpressionFunctions, GaussianDeviatesComeInPairs)
{
    double sum = 0, squares = 0;
    // With 20000 draws the standard error of the mean is 2/sqrt(20000), about 0.014, so a
    // tolerance of 0.1 leaves ample room for chance.
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = randg(3.0f, 2.0f);
        sum += v;
        squares += v * v;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 3.0, 0.1);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2.0, 0.1);

    // The second of a pair needs no draw from the generator.
    srandom(11);
    const long firstOfSeed = random();
    srandom(11);
    randg(0, 1);
    // An unchanged first draw shows that randg took nothing from the generator. Either way a spare
    // is pending afterwards, so the last randg starts from a known state.
    if (random() == firstOfSeed)
        randg(0, 1);  // that call used an earlier spare; this one makes a pair
    srandom(11);
    randg(0, 1);
    EXPECT_EQ(random(), firstOfSeed);
}

TEST(ExpressionFunctions, RandomSeriesRunsOffThenOn)
{
    std::vector<float> values;
    for (int i = 0; i < 10; ++i)
        values.push_back(scalar("randseries(2, 0, 3, 0)"));
    // The third argument sets the off run and the first the on run. Ten calls give two cycles of
    // three zeros and two ones, because the position carries over from call to call.
    EXPECT_EQ(values, (std::vector<float>{0, 0, 0, 1, 1, 0, 0, 0, 1, 1}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scalar("randseries(2.5, 0, 3, 0)"), 0.0f);

    // Negative variations and lengths below one give runs of at least one element.
    values.clear();
    for (int i = 0; i < 6; ++i)
        values.push_back(scalar("randseries(0, -1, 0, -1)"));
    EXPECT_EQ(values, (std::vector<float>{0, 1, 0, 1, 0, 1}));
}

// Counts and seeds out of any integer's range, or not numbers at all, read as the nearest count
// and as seed 0.
TEST(ExpressionFunctions, OutOfRangeCountsAndSeedsAreClamped)
{
    EXPECT_EQ(scalar("unoise(sqrt(-1), 0, 0)"), scalar("unoise(0, 0, 0)"));
    EXPECT_EQ(scalar("gnoise(1, 2, sqrt(-1), 0, 0)"), scalar("gnoise(1, 2, 0, 0, 0)"));
    // 10^41 overflows float to infinity, which must read as 4294967040, the greatest float below
    // 2^32.
    EXPECT_EQ(scalar("unoise(pow(10, 41), 0, 0)"), scalar("unoise(4294967040, 0, 0)"));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scalar("randseries(pow(10, 30), pow(10, 41), pow(10, 30), pow(10, 41))"), 0.0f) << "an off run of 2^31 draws";
    std::vector<float> values;
    for (int i = 0; i < 4; ++i)
        values.push_back(scalar("randseries(-pow(10, 41), -pow(10, 30), -pow(10, 41), -pow(10, 30))"));
    EXPECT_EQ(values, (std::vector<float>{0, 1, 0, 1})) << "runs of one";
    EXPECT_EQ(scalar("randseries(sqrt(-1), 0, sqrt(-1), 0)"), 0.0f) << "a series that restarts at every call";
}
