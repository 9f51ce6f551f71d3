/*
 * Checks the evaluation of psychometric functions by tag, the conversion between tags and names,
 * and the inversion that turns a criterion into a threshold and a slope. Evaluation is held
 * against a table of closed-form values. Inversion is held against closed-form inverses and
 * against a slow root-finder defined here that shares none of its search. That root-finder and
 * several threshold checks call the evaluation function again, so a fault in evaluation shows up
 * in the inversion tests too; look at the closed-form table first when both fail.
 */
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

using namespace tp;

namespace {

// A row is filled by position, so the order of the fields is the order in the table: the tag, the
// level x, then alpha and beta, then the value expected at x.
struct FunctionCase {
    int tag;
    double x, alpha, beta, expected;
};

// Expected values from the closed-form distribution functions (Weibull, normal, logistic, Cauchy,
// Gumbel), gamma = 0.5 and delta = 0.02.
constexpr FunctionCase functionCases[] = {
    {1, 1.5, 2.0, 3.0, 0.6652083145896792},  {2, 1.5, 2.0, 3.0, 0.8147916854103208},
    {1, 2.0, 2.0, 3.0, 0.8034178682377077},  {2, 2.0, 2.0, 3.0, 0.6765821317622923},
    {1, 3.0, 2.0, 3.0, 0.9635753032104003},  {2, 3.0, 2.0, 3.0, 0.5164246967895997},
    {3, 1.5, 2.0, 0.5, 0.5761545218870994},  {4, 1.5, 2.0, 0.5, 0.9038454781129006},
    {3, 2.0, 2.0, 0.5, 0.74},                {4, 2.0, 2.0, 0.5, 0.74},
    {3, 3.0, 2.0, 0.5, 0.9690799366648739},  {4, 3.0, 2.0, 0.5, 0.5109200633351261},
    {5, 1.5, 2.0, 0.5, 0.6290918822575977},  {6, 1.5, 2.0, 0.5, 0.8509081177424023},
    {5, 2.0, 2.0, 0.5, 0.74},                {6, 2.0, 2.0, 0.5, 0.74},
    {5, 3.0, 2.0, 0.5, 0.9227825974293835},  {6, 3.0, 2.0, 0.5, 0.5572174025706165},
    {7, 1.5, 2.0, 0.5, 0.53167425720575},    {8, 1.5, 2.0, 0.5, 0.94832574279425},
    {7, 2.0, 2.0, 0.5, 0.6765821317622923},  {8, 2.0, 2.0, 0.5, 0.8034178682377077},
    {7, 3.0, 2.0, 0.5, 0.9192430488766961},  {8, 3.0, 2.0, 0.5, 0.560756951123304},
    {17, 1.5, 2.0, 0.5, 0.6477436987734337}, {18, 1.5, 2.0, 0.5, 0.8322563012265662},
    {17, 2.0, 2.0, 0.5, 0.8034178682377077}, {18, 2.0, 2.0, 0.5, 0.6765821317622923},
    {17, 3.0, 2.0, 0.5, 0.979703370085121},  {18, 3.0, 2.0, 0.5, 0.500296629914879},
    {20, 1.5, 2.0, 0.5, 0.62},               {21, 1.5, 2.0, 0.5, 0.86},
    {20, 2.0, 2.0, 0.5, 0.74},               {21, 2.0, 2.0, 0.5, 0.74},
    {20, 3.0, 2.0, 0.5, 0.909159863527792},  {21, 3.0, 2.0, 0.5, 0.570840136472208},
};

}  // namespace

TEST(PsychometricFunctions, EveryTagMatchesItsClosedForm)
{
    for (const FunctionCase& c : functionCases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " x " << c.x);
        // At x = alpha the Weibull rows can be checked by hand: tag 1 gives 0.98 - 0.48 * exp(-1)
        // = 0.8034 and tag 2 gives 0.5 + 0.48 * exp(-1) = 0.6766. The two members of a pair mirror
        // each other between gamma and 1 - delta, so at the same x they add up to 0.5 + 0.98 =
        // 1.48.
        EXPECT_NEAR(PsychometricFunction(c.x, c.alpha, c.beta, 0.5, 0.02, c.tag), c.expected, 1e-12);
    }
    // With x equal to alpha the exponent is 1 whatever beta is, and with delta 0 the upper level
    // is 1, which leaves 1 - 0.5 * exp(-1).
    EXPECT_NEAR(IncreasingWeibull(1, 1, 3, 0.5, 0), 1 - 0.5 * std::exp(-1.0), 1e-15);
}

TEST(PsychometricFunctions, UnknownTagsLogAndGiveMinusOne)
{
    LogCapture log;
    // Being named is not enough to be evaluated: 9, 13 and 22 have names that convert back to
    // their tags in the next test, yet no function stands behind them here.
    for (int tag : {0, 9, 12, 13, 22, -1}) {
        // The result of a real function lies between gamma and 1 - delta, so -1 cannot be mistaken
        // for a probability.
        EXPECT_EQ(PsychometricFunction(1, 1, 1, 0.5, 0, tag), -1.0) << tag;
    }
    // Six tags were tried, so the count also requires exactly one log line per call.
    EXPECT_EQ(log.lines().count(QStringLiteral("Undefined psychometric function!!!")), 6);
}

TEST(PsychometricFunctions, NamesAndTagsConvertBothWays)
{
    for (long tag = 1; tag <= 22; ++tag) {
        const QString name = functionName(tag);
        // Tag 12 is a hole in the numbering: it has a null name, so there is nothing to convert
        // back.
        if (tag == 12) {
            EXPECT_TRUE(name.isNull());
            continue;
        }
        EXPECT_EQ(functionTagFullname(name), tag) << name.toStdString();
    }
    EXPECT_TRUE(functionName(0).isNull());
    EXPECT_TRUE(functionName(23).isNull());
    EXPECT_TRUE(functionName(-3).isNull());
    EXPECT_EQ(functionName(7), "Increasing Right Gumbel");

    // A direction that is neither of the two known words does not fail: "sideways" gives the
    // Logistic family tag 15, which is neither an increasing nor a decreasing tag. An unknown
    // family gives 0, and the match is case-sensitive, as "weibull" shows.
    struct TagCase {
        const char* family;
        const char* direction;
        int tag;
    };
    const TagCase cases[] = {
        {"Weibull", "Increasing", 1},         {"Weibull", "Decreasing", 2},
        {"Weibull", "", 13},                  {"Cumulative Gaussian", "Decreasing", 4},
        {"Logistic", "sideways", 15},         {"Gumbel", "Increasing", 7},
        {"Gumbel", "", 16},                   {"Right Gumbel", "Decreasing", 8},
        {"Left Gumbel", "Increasing", 17},    {"Left Gumbel", "", 19},
        {"Cauchy", "Decreasing", 21},         {"Cauchy", "", 22},
        {"Gamma Power", "Increasing", 10},    {"Gain Gamma Power", "", 11},
        {"Weibull Distribution", "", 0},      {"weibull", "Increasing", 0},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(functionTag(c.family, c.direction), c.tag) << c.family << "/" << c.direction;

    // A Gumbel with a direction but no side is read as the right one, so two names lead to tag 7
    // while functionName(7) gives back only the longer one.
    EXPECT_EQ(functionTagFullname("Increasing Gumbel"), 7);
    EXPECT_EQ(functionTagFullname("Decreasing Gumbel"), 8);
    // The bare family is not a full name, although functionTag("Gumbel", "") above gives 16. The
    // two lookups must not be swapped for families without a direction.
    EXPECT_EQ(functionTagFullname("Gumbel"), 0);
    EXPECT_EQ(functionTagFullname("increasing weibull"), 0);
}

TEST(PsychometricFunctions, DirectionAndFamilyOfEveryTagComeFromTheTable)
{
    const std::set<long> increasing{1, 3, 5, 7, 17, 20};
    const std::set<long> decreasing{2, 4, 6, 8, 18, 21};
    // The range runs one past each end of the tags 1 to 22, so that out-of-range values are shown
    // to be in no group.
    for (long tag = -1; tag <= 23; ++tag) {
        SCOPED_TRACE(testing::Message() << "tag " << tag);
        EXPECT_EQ(isIncreasingTag(tag), increasing.count(tag) == 1);
        EXPECT_EQ(isDecreasingTag(tag), decreasing.count(tag) == 1);
        // The two sets share no tag, so the sum is 0 or 1, and a tag counts as psychometric
        // exactly when it has a direction listed above.
        EXPECT_EQ(isPsychometricTag(tag), increasing.count(tag) + decreasing.count(tag) == 1);
        // Callers may test the tag instead of the pointer: the predicate and the lookup have to
        // agree for each tag, or a tag accepted for fitting would yield a null function.
        EXPECT_EQ(isPsychometricTag(tag), psychometricFunctionForTag(int(tag)) != nullptr);
        // The family chosen without a direction (13) names no function to fit.
        EXPECT_EQ(isWeibullTag(tag), tag == 1 || tag == 2);
    }
    // This tag has a name although functionTag gives 0 for the same words as a family, so the name
    // is not a way back to the tag through that function.
    EXPECT_EQ(functionName(kWeibullDistributionTag), "Weibull Distribution");
    EXPECT_TRUE(functionName(kCustomFitTag).isNull());
}

TEST(PsychometricCriterion, WeibullThresholdAndSlopeBothDirections)
{
    double threshold = 0, slope = 0;
    ASSERT_EQ(PsychometricCriterion(1, 3, 0.5, 0, 0.75, 1, &threshold, &slope), kCriterionFound);
    // The criterion 0.75 is halfway between 0.5 and 1, so exp(-x^3) must be 0.5 and x is the cube
    // root of ln 2, about 0.885. The slope there is 0.5 * 3 * x^2 * exp(-x^3) = 0.587.
    EXPECT_NEAR(threshold, std::cbrt(std::log(2.0)), 1e-11);
    EXPECT_NEAR(slope, 0.587, 0.001);

    // At the halfway criterion the falling function crosses at the same level as the rising one,
    // so only the sign of the slope changes.
    ASSERT_EQ(PsychometricCriterion(1, 3, 0.5, 0, 0.75, 2, &threshold, &slope), kCriterionFound);
    EXPECT_NEAR(threshold, std::cbrt(std::log(2.0)), 1e-11);
    EXPECT_NEAR(slope, -0.587, 0.001);
}

TEST(PsychometricCriterion, EveryFamilyReachesItsClosedFormThreshold)
{
    struct Case {
        int tag;
        double alpha, beta, threshold;
        int slopeSign;
    };
    // gamma 0.5, delta 0.02, criterion 0.75; thresholds from the inverse distribution functions.
    const Case cases[] = {
        {1, 2.0, 3.0, 1.8055031538862136, +1},   {2, 2.0, 3.0, 1.7345415646688314, -1},
        {3, 2.0, 0.5, 2.02612259018797, +1},     {4, 2.0, 0.5, 1.9738774098120297, -1},
        {5, -2.0, 0.5, -1.9583091955304743, +1}, {6, -2.0, 0.5, -2.0416908044695257, -1},
        {7, 2.0, 0.5, 2.213606044898052, +1},    {8, 2.0, 0.5, 2.153461808006897, -1},
        {17, 2.0, 0.5, 1.8465381919931028, +1},  {18, 2.0, 0.5, 1.786393955101948, -1},
        {20, 2.0, 0.5, 2.0327717314076192, +1},  {21, 2.0, 0.5, 1.9672282685923808, -1},
    };
    // The midpoint of these functions is (0.5 + 0.98) / 2 = 0.74, just under the criterion. A
    // symmetric rising function therefore has its threshold slightly above alpha and a falling one
    // slightly below. Tag 5 gives -2 + 0.5 * ln(0.25 / 0.23) = -1.9583.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag);
        double threshold = 0, slope = 0;
        ASSERT_EQ(PsychometricCriterion(c.alpha, c.beta, 0.5, 0.02, 0.75, c.tag, &threshold, &slope),
                  kCriterionFound);
        EXPECT_NEAR(threshold, c.threshold, 1e-11);
        // Multiplying by the expected sign makes one comparison serve both directions, and a slope
        // of 0 fails in either.
        EXPECT_GT(slope * c.slopeSign, 0.0);
    }
}

// A threshold is where the function meets the criterion, to the precision a reader inverting the
// fitted function by hand gets: not a thousandth of alpha away from it.
TEST(PsychometricCriterion, ThresholdIsTheInverseOfItsOwnAlphaAndBeta)
{
    struct Case {
        double alpha, beta, gamma, delta, criterion;
    };
    const Case cases[] = {{28.26, 18.52, 0.5, 0.01, 0.75}, {27.1, 3.2, 0.5, 0.01, 0.75},
                          {2.5, 2.0, 0.0, 0.01, 0.75},     {1500.0, 1.3, 1.0 / 3.0, 0.02, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " beta " << c.beta);
        double threshold = 0, slope = 0;
        ASSERT_EQ(PsychometricCriterion(c.alpha, c.beta, c.gamma, c.delta, c.criterion, 1, &threshold, &slope),
                  kCriterionFound);
        // Solves the increasing Weibull for x. In the first row the ratio is 0.24 / 0.49 = 0.4898,
        // its negative logarithm 0.7138, and the root of order 18.52 is 0.982, so the threshold is
        // 28.26 * 0.982 = 27.75.
        const double inverse =
            c.alpha * std::pow(-std::log((1 - c.delta - c.criterion) / (1 - c.delta - c.gamma)), 1 / c.beta);
        // The tolerance grows with alpha, so the row with alpha 1500 is held to the same relative
        // precision as the one with 2.5.
        EXPECT_NEAR(threshold, inverse, 1e-9 * c.alpha);
        EXPECT_NEAR(IncreasingWeibull(threshold, c.alpha, c.beta, c.gamma, c.delta), c.criterion, 1e-9);
    }
}

TEST(PsychometricCriterion, UnreachableCriteriaLeaveOutputsUntouched)
{
    struct Case {
        double gamma, delta, criterion;
        int tag;
        double alpha;
        int expected;
    };
    // The criterion must lie strictly between gamma and 1 - delta, so equality at either end is
    // refused. In the third row 0.55 lies between 0.5 and 0.6, but with the two ends reversed,
    // which is refused as well.
    const Case cases[] = {
        {0.5, 0.0, 0.5, 1, 1.0, kCriterionOutOfRange},   // at chance
        {0.5, 0.1, 0.9, 1, 1.0, kCriterionOutOfRange},   // at 1 - delta
        {0.6, 0.5, 0.55, 1, 1.0, kCriterionOutOfRange},  // chance above 1 - delta
        {0.5, 0.0, 0.75, 13, 1.0, kCriterionNoBracket},  // a tag nothing evaluates
        // A Weibull of alpha 0 has no level but 0, where it is not defined.
        {0.5, 0.0, 0.75, 1, 0.0, kCriterionNoBracket},
    };
    LogCapture log;
    for (const Case& c : cases) {
        // Values that no row could yield by chance, so any write to the outputs on a failed search
        // is noticed.
        double threshold = 123, slope = 456;
        EXPECT_EQ(PsychometricCriterion(c.alpha, 0.1, c.gamma, c.delta, c.criterion, c.tag,
                                        &threshold, &slope),
                  c.expected)
            << c.criterion << " tag " << c.tag;
        EXPECT_EQ(threshold, 123);
        EXPECT_EQ(slope, 456);
    }
}

namespace {

// A plain root-finder for the tests: the function sampled densely over a wide range around alpha
// (for a Weibull, over the levels of alpha's sign on a logarithmic scale), the first change of sign
// of F - c narrowed by halving.
std::optional<double> plainRoot(int tag, double alpha, double beta, double gamma, double delta, double c)
{
    // Shifted by the criterion, so that the level looked for is where this changes sign.
    const auto F = [&](double x) { return PsychometricFunction(x, alpha, beta, gamma, delta, tag) - c; };
    const bool weibull = tag == 1 || tag == 2;
    const int samples = 2000;
    // For a Weibull the samples run from alpha * 1e-8 to alpha * 1e8 in equal ratios and keep
    // alpha's sign. For the other families they span 1000 * (|beta| + 1) to each side of alpha, in
    // steps of |beta| + 1.
    const auto level = [&](int i) {
        const double u = double(i) / samples;
        return weibull ? alpha * std::pow(10.0, -8.0 + 16.0 * u)
                       : alpha - 1e3 * std::abs(beta) - 1e3 + u * (2e3 * std::abs(beta) + 2e3);
    };
    for (int i = 1; i <= samples; ++i) {
        double a = level(i - 1), b = level(i);
        if ((F(a) < 0) == (F(b) < 0))
            continue;
        // The functions are monotonic, so one crossing lies between a and b. Each pass moves the
        // end whose sign equals the midpoint's, which keeps the crossing enclosed; 200 halvings go
        // on until doubles can be split no further.
        for (int k = 0; k < 200; ++k) {
            const double m = (a + b) / 2;
            ((F(m) < 0) == (F(a) < 0) ? a : b) = m;
        }
        return (a + b) / 2;
    }
    return std::nullopt;
}

}  // namespace

// The criterion is found wherever the function meets it: alpha below, at and above zero, the
// criterion below and above the function's midpoint, rising and falling functions of every family.
// The dots demo's fit (alpha -47.26, beta 63.36) meets 75 % near 24.9, on the other side of zero.
TEST(PsychometricCriterion, FindsTheCriterionOnEitherSideOfZeroAndOfAlpha)
{
    const int tags[] = {1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 20, 21};
    const double alphas[] = {-47.26, -2.0, -0.5, 0.0, 0.5, 2.0, 30.0};
    // Beta is a width on the level axis for most families but an exponent for the Weibull, so the
    // two kinds need their own values.
    const double spreads[] = {0.5, 8.0, 63.36};
    const double exponents[] = {0.7, 3.0, 9.0};
    struct Rates {
        double gamma, delta, criterion;
    };
    const Rates rates[] = {{0.0, 0.01, 0.75}, {0.0, 0.01, 0.1}, {0.5, 0.02, 0.75}, {0.5, 0.02, 0.55},
                           {0.5, 0.02, 0.95}, {1.0 / 3.0, 0.0, 0.9}};
    int found = 0;
    for (int tag : tags) {
        const bool weibull = tag == 1 || tag == 2;
        for (double alpha : alphas)
            for (double beta : weibull ? exponents : spreads)
                for (const Rates& r : rates) {
                    SCOPED_TRACE(testing::Message() << "tag " << tag << ", alpha " << alpha << ", beta " << beta
                                                    << ", criterion " << r.criterion << " of " << r.gamma << " to "
                                                    << 1 - r.delta);
                    double threshold = 123, slope = 456;
                    const int code =
                        PsychometricCriterion(alpha, beta, r.gamma, r.delta, r.criterion, tag, &threshold, &slope);
                    // With alpha 0 there is no scale to divide the level by, so the search must
                    // report failure. The combination is skipped before the root-finder, whose
                    // samples would all be 0.
                    if (weibull && alpha == 0.0) {
                        EXPECT_EQ(code, kCriterionNoBracket);
                        continue;
                    }
                    const std::optional<double> root = plainRoot(tag, alpha, beta, r.gamma, r.delta, r.criterion);
                    ASSERT_TRUE(root.has_value());
                    ASSERT_EQ(code, kCriterionFound);
                    // Absolute below a level of 1 and relative above it, since roots near zero
                    // would make a purely relative tolerance vanish.
                    EXPECT_NEAR(threshold, *root, 1e-9 * std::max(1.0, std::abs(*root)));
                    EXPECT_NEAR(PsychometricFunction(threshold, alpha, beta, r.gamma, r.delta, tag), r.criterion,
                                1e-9);
                    // A Weibull of negative alpha lives on the negative levels, mirrored: its increasing
                    // member grows as the level falls.
                    const bool falls = isDecreasingTag(tag) != (weibull && alpha < 0.0);
                    EXPECT_GT(falls ? -slope : slope, 0.0);
                    ++found;
                }
    }
    // Guards against combinations dropping out of the loops unnoticed: 1512 in total less the 36
    // Weibull ones with alpha 0 leaves 1476.
    EXPECT_EQ(found, 12 * 7 * 3 * 6 - 2 * 3 * 6);

    double threshold = 0, slope = 0;
    ASSERT_EQ(PsychometricCriterion(-47.26, 63.36, 0.0, 0.01, 0.75, 5, &threshold, &slope), kCriterionFound);
    // Inverse of the rising logistic: (0.75 - 0) / (0.99 - 0.75) = 3.125, whose logarithm 1.139
    // times 63.36 is 72.19, which gives a level of 24.93.
    EXPECT_NEAR(threshold, -47.26 + 63.36 * std::log(0.75 / 0.24), 1e-9);
}
