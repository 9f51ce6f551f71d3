// The Bayesian grid: its axes, prior and likelihood, the choice of the level of least expected
// entropy, the update, degenerate answers, the prior's text; and a cross-check of every number it
// computes against the formulas evaluated here cell by cell in long double.

#include "methods/trialmethods/BayesianGrid.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <numeric>
#include <set>
#include <vector>

namespace tp {
namespace {

// The tag that selects the rising Weibull in initBayesian; ReferenceGrid::F further down writes
// out the same curve by hand.
constexpr int kIncreasingWeibull = 1;

// The starting 0.0 makes std::accumulate add in double; an int 0 would truncate each partial sum
// and turn a normalised prior into 0.
double sum(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// A Weibull grid: alpha 1..3, beta 1..4, levels 0.5..4, guess rate 0.5, lapse rate 0.01.
BayesianData weibullGrid(int alphaCount, int betaCount, int levelCount, int sampling = kLinearSampling,
                         double missRate = 0.01, double chanceLevel = 0.5)
{
    BayesianData data;
    // EXPECT and not ASSERT: a fatal assertion returns void, which a function returning a grid
    // cannot do. A refused grid is therefore reported here, but the calling test carries on with
    // it.
    EXPECT_TRUE(initBayesian(data, 1.0, 3.0, alphaCount, sampling, 1.0, 4.0, betaCount, sampling, 0.5, 4.0,
                             levelCount, sampling, kIncreasingWeibull, missRate, chanceLevel));
    return data;
}

TEST(BayesianGrid, AxesAreSpacedLinearlyOrByAConstantFactor)
{
    struct Case {
        int sampling;
        double min, max;
        int count;
        std::vector<double> values;
    };
    // Three samples from 1 to 100 lie 99 / 2 = 49.5 apart on the linear axis. On the logarithmic
    // one, value - min + 1 runs from 1 to 100 in factors of 10. For 0 to 8 it runs from 1 to 9 in
    // factors of 3, which gives 1 - 1, 3 - 1 and 9 - 1. The last case shows that a range may run
    // downwards.
    const Case cases[] = {
        {kLinearSampling, 1.0, 100.0, 3, {1.0, 50.5, 100.0}},
        {kLogSampling, 1.0, 100.0, 3, {1.0, 10.0, 100.0}},
        // From min, steps grow by a constant factor in (value - min + 1): 0, 2, 8 for 0 .. 8.
        {kLogSampling, 0.0, 8.0, 3, {0.0, 2.0, 8.0}},
        {kLinearSampling, 4.0, 1.0, 4, {4.0, 3.0, 2.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampling);
        BayesianData data;
        // One range serves all three axes. Where it starts at 0 the Weibull has no value at alpha
        // 0 and level 0, yet the build still returns true: finding such cells is left to
        // undefinedLikelihood.
        ASSERT_TRUE(initBayesian(data, c.min, c.max, c.count, c.sampling, c.min, c.max, c.count, c.sampling, c.min,
                                 c.max, c.count, c.sampling, kIncreasingWeibull, 0.0, 0.5));
        for (const std::vector<double>* axis : {&data.alphaValues, &data.betaValues, &data.levelValues}) {
            ASSERT_EQ(axis->size(), c.values.size());
            for (std::size_t i = 0; i < c.values.size(); ++i)
                EXPECT_NEAR((*axis)[i], c.values[i], 1e-12);
        }
        for (int i = 0; i < c.count && c.sampling == kLogSampling; ++i)
            EXPECT_DOUBLE_EQ(logParam(i, c.min, c.max, c.count), data.levelValues[std::size_t(i)]);
    }
}

TEST(BayesianGrid, AnUnknownSpacingOrFunctionIsLoggedAndLeavesZeros)
{
    LogCapture log;
    BayesianData data;
    // Alpha gets the unknown spacing 7 and the function the unknown tag 0. With 2 alphas the
    // spacing is logged twice; with 2 x 3 cells the function is logged 6 times, not 12, although
    // there are 2 levels.
    ASSERT_TRUE(initBayesian(data, 1, 3, 2, 7, 1, 4, 3, 1, 1, 2, 2, 1, 0, 0.0, 0.5));
    EXPECT_EQ(data.alphaValues, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(log.lines().count("Undefined sampling for Alpha!!!"), 2);
    EXPECT_EQ(log.lines().count("Undefined psychometric function!!!"), 6) << "once per cell";
    EXPECT_EQ(sum(data.likelihood), 0.0);
}

TEST(BayesianGrid, AnAxisOfFewerThanTwoSamplesIsRefused)
{
    struct Case {
        int alpha, beta, level;
        const char* axis;
    };
    // Two samples is the smallest count accepted, since the axis formulas divide by count - 1. A
    // negative count is refused like a count of 1, and a null axis name means that no axis is too
    // short.
    const Case cases[] = {{1, 3, 3, "Alpha"}, {3, 0, 3, "Beta"}, {3, 3, 1, "Level"}, {2, 2, -4, "Level"},
                          {2, 2, 2, nullptr}};
    for (const Case& c : cases) {
        const char* axis = shortBayesianAxis(c.alpha, c.beta, c.level);
        EXPECT_STREQ(axis, c.axis);
        BayesianData data;
        EXPECT_EQ(initBayesian(data, 1, 3, c.alpha, 1, 1, 4, c.beta, 1, 1, 2, c.level, 1, kIncreasingWeibull, 0, 0.5),
                  c.axis == nullptr);
        EXPECT_EQ(data.isBuilt(), c.axis == nullptr);
    }
}

TEST(BayesianGrid, ThePriorStartsUniformAndStaysNormalisedThroughUpdates)
{
    BayesianData data = weibullGrid(3, 3, 5);
    // Three alphas by three betas make 9 cells, and the likelihood holds one value per cell and
    // level, hence 9 x 5 = 45. Presentations are counted per level, so that vector has 5 entries.
    EXPECT_EQ(data.prior, std::vector<double>(9, 1.0 / 9.0));
    EXPECT_EQ(data.likelihood.size(), 45u);
    EXPECT_EQ(data.nbPresented, std::vector<int>(5, 0));
    const int answers[] = {1, 0, 1, 1, 0, 0, 1, 1};
    int presented = 0;
    for (int correct : answers) {
        // The choice comes before each update: it sets selectedIndex, which the update reads, and
        // it also counts the presentation, whatever the answer turns out to be.
        optimalBayesian(data);
        ++presented;
        EXPECT_NEAR(data.predictedCorrect[std::size_t(data.selectedIndex)]
                        + data.predictedWrong[std::size_t(data.selectedIndex)],
                    1.0, 1e-12);
        EXPECT_TRUE(updateBayesian(data, correct));
        EXPECT_NEAR(sum(data.prior), 1.0, 1e-12);
        EXPECT_EQ(data.selectedLevel, data.levelValues[std::size_t(data.selectedIndex)]);
    }
    EXPECT_EQ(std::accumulate(data.nbPresented.begin(), data.nbPresented.end(), 0), presented);
    EXPECT_EQ(std::accumulate(data.nbCorrect.begin(), data.nbCorrect.end(), 0), 5);
    EXPECT_GT(data.meanAlpha, 1.0);
    EXPECT_LT(data.meanAlpha, 3.0);
}

TEST(BayesianGrid, CellsThatPredictedSuccessLoseEverythingAfterAWrongAnswer)
{
    // No lapses: at level 4 the cells of alpha 1 (and steep betas) predict F = 1 to double precision.
    BayesianData data = weibullGrid(3, 3, 5, kLinearSampling, 0.0);
    const std::size_t L = 5, last = L - 1;
    std::vector<std::size_t> certain;
    // Tables are laid out cell by cell, so level l of cell c is at c * L + l. At alpha 1, beta 4
    // and level 4 the exponential is exp(-256), far below the spacing of doubles near 1, so F
    // rounds to exactly 1 and the exact comparison finds the cell.
    for (std::size_t c = 0; c < 9; ++c)
        if (data.likelihood[c * L + last] == 1.0)
            certain.push_back(c);
    ASSERT_FALSE(certain.empty());

    optimalBayesian(data);
    // Overrides the level just chosen, because only the last level is known to have cells with 1 -
    // F = 0. A wrong answer there multiplies their prior by exactly 0.
    data.selectedIndex = long(last);
    data.selectedLevel = data.levelValues[last];
    ASSERT_TRUE(updateBayesian(data, 0));
    for (std::size_t c : certain)
        EXPECT_EQ(data.prior[c], 0.0);
    EXPECT_NEAR(sum(data.prior), 1.0, 1e-12);

    // Cells of weight 0 remain in the grid, and an entropy term 0 * log(0) would be NaN. One such
    // term would spoil the sum of its level and the choice, so each table is checked over further
    // answers of both kinds.
    for (int trial = 0; trial < 5; ++trial) {
        optimalBayesian(data);
        for (double entropy : data.expectedEntropy)
            EXPECT_TRUE(std::isfinite(entropy));
        for (double p : data.posteriorCorrect)
            EXPECT_TRUE(std::isfinite(p));
        ASSERT_TRUE(updateBayesian(data, trial % 2));
        EXPECT_TRUE(std::isfinite(data.meanAlpha) && std::isfinite(data.meanBeta));
    }
}

TEST(BayesianGrid, ALongRunOfWrongAnswersLeavesNoSubnormalCellAndKeepsThePosterior)
{
    // Every answer wrong: the cells of low thresholds are driven towards 0 trial after trial.
    BayesianData data = weibullGrid(40, 20, 50);
    for (int trial = 0; trial < 400; ++trial) {
        optimalBayesian(data);
        ASSERT_TRUE(updateBayesian(data, 0));
    }
    int ruledOut = 0;
    // Subnormal doubles, below about 2.2e-308, lose precision and can be slow to compute with. A
    // weight must therefore be either exactly 0 or at least 1e-300, with nothing in between.
    for (double p : data.prior) {
        EXPECT_NE(std::fpclassify(p), FP_SUBNORMAL);
        EXPECT_TRUE(p == 0.0 || p >= 1e-300) << p;
        ruledOut += p == 0.0;
    }
    EXPECT_GT(ruledOut, 0) << "the run must reach the cells it is about";
    EXPECT_NEAR(sum(data.prior), 1.0, 1e-12);
    // The alpha axis has steps of 2 / 39, about 0.051, so the tolerance keeps the mean within one
    // step of the top.
    EXPECT_NEAR(data.meanAlpha, 3.0, 0.05) << "every wrong answer puts the threshold at the top of the axis";
}

TEST(BayesianGrid, AnAnswerPredictedWithProbabilityZeroLeavesThePrior)
{
    // Neither guesses nor lapses: at level 0 every cell predicts F = 0.
    BayesianData data;
    ASSERT_TRUE(initBayesian(data, 1, 3, 3, 1, 1, 4, 3, 1, 0.0, 4.0, 5, 1, kIncreasingWeibull, 0.0, 0.0));
    optimalBayesian(data);
    EXPECT_EQ(data.predictedCorrect[0], 0.0);
    // Forces level 0, where a correct answer has total probability 0 and Bayes' rule would divide
    // by it. The update must return false and keep the prior, though it still counts the answer.
    data.selectedIndex = 0;
    const std::vector<double> prior = data.prior;
    EXPECT_FALSE(updateBayesian(data, 1));
    EXPECT_EQ(data.prior, prior);
    EXPECT_EQ(data.nbCorrect[0], 1) << "the answer is still counted";
    // Here 1 - F is 1 in every cell and so is the total, so the weights are multiplied by 1 and
    // the prior stays put up to rounding.
    EXPECT_TRUE(updateBayesian(data, 0)) << "a wrong answer there was certain";
    for (std::size_t c = 0; c < prior.size(); ++c)
        EXPECT_NEAR(data.prior[c], prior[c], 1e-15);
}

TEST(BayesianGrid, ACellAndLevelWhereTheFunctionGivesNoProbabilityIsFound)
{
    struct Case {
        const char* title;
        double alphaMin, betaMin, levelMin;
        int tag;
        bool defined;
        double alpha, beta, level;  // the first undefined cell and level, in table order
    };
    constexpr int kIncreasingLogistic = 5;
    // With alpha 0 and level 0 the first undefined beta is 100 / 19 and not 0, because pow gives 1
    // for exponent 0 even when the base is NaN. At level -10, alpha 1 and beta 1 the power is an
    // ordinary number, -10, but 1 - exp(10) is about -22025: a value outside 0 to 1 counts as
    // undefined just as NaN does.
    const Case cases[] = {
        {"a Weibull on positive axes", 1, 1, 0, kIncreasingWeibull, true, 0, 0, 0},
        // 0 / 0: the axes from 0 to 100 in 20 samples, all three from 0.
        {"a Weibull at alpha 0 and level 0", 0, 0, 0, kIncreasingWeibull, false, 0, 100.0 / 19.0, 0},
        {"a Weibull at a negative level", 1, 1, -10, kIncreasingWeibull, false, 1, 1, -10},
        // (x - alpha) / 0 at x = alpha.
        {"a logistic of slope 0 at its alpha", 0, 0, 0, kIncreasingLogistic, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BayesianData data;
        LogCapture quiet;
        ASSERT_TRUE(initBayesian(data, c.alphaMin, 100, 20, kLinearSampling, c.betaMin, 100, 20, kLinearSampling,
                                 c.levelMin, 100, 20, kLinearSampling, c.tag, 0.02, 0.5));
        const std::optional<UndefinedLikelihood> undefined = undefinedLikelihood(data);
        ASSERT_EQ(undefined.has_value(), !c.defined);
        if (!undefined)
            continue;
        EXPECT_DOUBLE_EQ(undefined->alpha, c.alpha);
        EXPECT_DOUBLE_EQ(undefined->beta, c.beta);
        EXPECT_DOUBLE_EQ(undefined->level, c.level);
    }
}

// The range text to change in a grid that cannot estimate anything: the end of the axis whose values
// leave cells without a probability, or none when every value of every axis does.
TEST(BayesianGrid, AGridWithoutValueNamesTheRangeTextToChange)
{
    constexpr int kIncreasingLogistic = 5;
    struct Case {
        const char* title;
        // Minimum, maximum and count for alpha, then beta, then level. Index 0 is thus the alpha
        // minimum, 3 the beta minimum, 5 the beta count, 6 the level minimum and 8 the level
        // count.
        double ranges[9];
        int tag;
        double missRate;
        bool faulty;
        int rangeIndex;
        const char* shortAxis;
    };
    // A count that is too small points at the count itself, an undefined cell at the end of the
    // axis to move. A miss rate of 1.5 makes 1 - 0.5 - 1.5 = -1, so F falls from 0.5 towards -0.5
    // whatever the ranges are; no range is to blame and the index is -1.
    const Case cases[] = {
        {"the default grid", {1, 100, 20, 1, 10, 10, 0, 100, 20}, kIncreasingWeibull, 0.02, false, 0, nullptr},
        {"a Weibull from threshold 0 at level 0", {0, 100, 20, 1, 10, 10, 0, 100, 20}, kIncreasingWeibull, 0.02, true,
         0, nullptr},
        {"a Weibull from level -10", {1, 100, 20, 1, 10, 10, -10, 100, 20}, kIncreasingWeibull, 0.02, true, 6,
         nullptr},
        {"a logistic of slope 0", {0, 100, 20, 0, 10, 11, 0, 100, 20}, kIncreasingLogistic, 0.02, true, 3, nullptr},
        {"a miss rate of 150 %", {1, 100, 20, 1, 10, 10, 0, 100, 20}, kIncreasingWeibull, 1.5, true, -1, nullptr},
        {"one slope", {1, 100, 20, 1, 10, 1, 0, 100, 20}, kIncreasingWeibull, 0.02, true, 5, "Beta"},
        {"no level", {1, 100, 20, 1, 10, 10, 0, 100, 0}, kIncreasingWeibull, 0.02, true, 8, "Level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::optional<BayesianGridFault> fault = bayesianGridFault(c.ranges, kLinearSampling, c.tag, c.missRate, 0.5);
        ASSERT_EQ(fault.has_value(), c.faulty);
        if (!fault)
            continue;
        EXPECT_EQ(fault->rangeIndex, c.rangeIndex);
        EXPECT_STREQ(fault->shortAxis, c.shortAxis);
        EXPECT_EQ(fault->undefined.has_value(), c.shortAxis == nullptr && c.rangeIndex >= 0);
    }
}

TEST(BayesianGrid, AmongEqualMinimaTheLastLevelKeepsItsPlaceElseTheFirstWins)
{
    // Every level the same: every expected entropy equal, the last level chosen.
    BayesianData same;
    // A level range from 2 to 2 yields four identical columns. The search starts from the last
    // level and moves only to a strictly lower entropy, so index 3 stays.
    ASSERT_TRUE(initBayesian(same, 1, 3, 3, 1, 1, 4, 3, 1, 2.0, 2.0, 4, 1, kIncreasingWeibull, 0.01, 0.5));
    optimalBayesian(same);
    EXPECT_EQ(same.selectedIndex, 3);
    EXPECT_EQ(same.nbPresented, (std::vector<int>{0, 0, 0, 1}));

    // Levels 0 to 2 copies of one informative level, the last one telling nothing: the first wins.
    BayesianData data = weibullGrid(3, 3, 4);
    const std::size_t L = 4;
    for (std::size_t c = 0; c < 9; ++c) {
        // F, its logarithm and the logarithm of 1 - F are stored separately, so all three are
        // copied together; otherwise a level would mix two different functions.
        for (std::size_t l : {0, 2}) {
            data.likelihood[c * L + l] = data.likelihood[c * L + 1];
            data.logLikelihood[c * L + l] = data.logLikelihood[c * L + 1];
            data.logComplement[c * L + l] = data.logComplement[c * L + 1];
        }
        // With F = 0.5 in every cell both answers are equally likely everywhere, so each posterior
        // equals the uniform prior and the expected entropy stays at log(9), about 2.197.
        data.likelihood[c * L + 3] = 0.5;
        data.logLikelihood[c * L + 3] = data.logComplement[c * L + 3] = std::log(0.5);
    }
    optimalBayesian(data);
    EXPECT_EQ(data.expectedEntropy[0], data.expectedEntropy[2]);
    EXPECT_NEAR(data.expectedEntropy[3], std::log(9.0), 1e-12) << "the prior's own entropy";
    EXPECT_LT(data.expectedEntropy[0], data.expectedEntropy[3]);
    EXPECT_EQ(data.selectedIndex, 0);
}

TEST(BayesianGrid, ThePriorIsSavedAsTextRowByRow)
{
    QTemporaryDir folder;
    BayesianData data = weibullGrid(2, 3, 3);
    const QString path = folder.filePath("prior.txt");
    ASSERT_TRUE(savePrior(path, data));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One row per alpha and one column per beta: 2 rows of 3 cells at 1/6 each. A space follows
    // each number, the last of a row included.
    EXPECT_EQ(file.readAll(), QByteArray("0.166667 0.166667 0.166667 \n0.166667 0.166667 0.166667 \n"));
    EXPECT_FALSE(savePrior(folder.filePath("missing/prior.txt"), data));
}

TEST(BayesianGrid, ReleasedAGridIsNoLongerBuilt)
{
    BayesianData data = weibullGrid(3, 3, 3);
    releaseBayesian(data);
    EXPECT_FALSE(data.isBuilt());
    EXPECT_TRUE(data.likelihood.empty() && data.nbPresented.empty() && data.levelValues.empty());
    // Both calls now meet empty vectors: the choice has to return without a level to pick, and the
    // update has to report that the answer was not used.
    optimalBayesian(data);
    EXPECT_FALSE(updateBayesian(data, 1));
}

// ---- The cross-check: the Bayesian update written out from its formulas, in long double.

using Real = long double;

// An independent model whose state is the prior alone: step() derives everything else from it
// without changing it, and the caller then stores the posterior of the given answer as the next
// prior. Cell c stands for alpha c / B and beta c % B, as in the grid. The members are filled by
// position, so their order matters.
struct ReferenceGrid {
    std::vector<Real> alpha, beta, level, prior;
    Real gamma, delta;

    static std::vector<Real> axis(Real min, Real max, int n, bool logarithmic)
    {
        // At i = 0 the power is 1 and the value is min; at i = n - 1 it is max + 1 - min and the
        // value is max. n must be at least 2, or the division is by 0.
        std::vector<Real> values;
        for (int i = 0; i < n; ++i)
            values.push_back(logarithmic ? min + powl(10.0L, i * log10l(max + 1.0L - min) / (n - 1)) - 1.0L
                                         : min + i * (max - min) / (n - 1));
        return values;
    }

    Real F(std::size_t a, std::size_t b, std::size_t l) const
    {
        // Rises from gamma at level 0 towards 1 - delta. With gamma 0.5 and delta 0.02, a level
        // equal to alpha gives 0.5 + 0.48 * (1 - 1/e), about 0.803, whatever beta is.
        return gamma + (1.0L - gamma - delta) * (1.0L - expl(-powl(level[l] / alpha[a], beta[b])));
    }

    // Per level: p, the posteriors after each answer, and the expected entropy.
    struct Step {
        std::vector<Real> p, expected;
        std::vector<std::vector<Real>> correct, wrong;  // [level][cell]
        std::size_t choice = 0;
    };

    static Real entropy(const std::vector<Real>& q)
    {
        Real h = 0.0L;
        // A zero weight adds nothing to the entropy; computing it would give 0 times minus
        // infinity, which is NaN.
        for (Real x : q)
            if (x > 0.0L)
                h -= x * logl(x);
        return h;
    }

    Step step() const
    {
        Step s;
        const std::size_t B = beta.size(), cells = prior.size();
        for (std::size_t l = 0; l < level.size(); ++l) {
            // p is the chance of a correct answer averaged over the prior. Both posteriors divide
            // by p or 1 - p, so neither may be 0; the cross-check's guess and lapse rates keep p
            // between 0.5 and 0.98.
            Real p = 0.0L;
            for (std::size_t c = 0; c < cells; ++c)
                p += prior[c] * F(c / B, c % B, l);
            std::vector<Real> correct(cells), wrong(cells);
            for (std::size_t c = 0; c < cells; ++c) {
                const Real f = F(c / B, c % B, l);
                correct[c] = prior[c] * f / p;
                wrong[c] = prior[c] * (1.0L - f) / (1.0L - p);
            }
            s.p.push_back(p);
            s.expected.push_back(p * entropy(correct) + (1.0L - p) * entropy(wrong));
            s.correct.push_back(correct);
            s.wrong.push_back(wrong);
        }
        // Same tie rule as the grid: start from the last level and move only on a strictly smaller
        // value.
        s.choice = level.size() - 1;
        for (std::size_t l = 0; l < level.size(); ++l)
            if (s.expected[l] < s.expected[s.choice])
                s.choice = l;
        return s;
    }

    Real mean(bool ofAlpha) const
    {
        Real m = 0.0L;
        for (std::size_t c = 0; c < prior.size(); ++c)
            m += prior[c] * (ofAlpha ? alpha[c / beta.size()] : beta[c % beta.size()]);
        return m;
    }
};

TEST(BayesianGrid, EveryNumberAgreesWithTheFormulasInLongDouble)
{
    constexpr int A = 6, B = 5, L = 7;
    constexpr double gamma = 0.5, delta = 0.02;
    BayesianData grid;
    ASSERT_TRUE(initBayesian(grid, 0.8, 2.5, A, kLinearSampling, 1.0, 5.0, B, kLinearSampling, 0.3, 4.0, L,
                             kLogSampling, kIncreasingWeibull, delta, gamma));
    ReferenceGrid reference{ReferenceGrid::axis(0.8L, 2.5L, A, false),
                            ReferenceGrid::axis(1.0L, 5.0L, B, false),
                            ReferenceGrid::axis(0.3L, 4.0L, L, true),
                            std::vector<Real>(A * B, 1.0L / (A * B)),
                            gamma,
                            delta};

    const int answers[] = {1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1};
    std::vector<long> chosen;
    for (int correct : answers) {
        SCOPED_TRACE(chosen.size());
        // Taken before the grid moves on, so both sides start from the same prior.
        const ReferenceGrid::Step expected = reference.step();
        // The levels must not tie within rounding, or the choice would be a coin toss.
        for (std::size_t l = 0; l < std::size_t(L); ++l) {
            if (l != expected.choice) {
                ASSERT_GT(fabsl(expected.expected[l] - expected.expected[expected.choice]), 1e-8L);
            }
        }

        optimalBayesian(grid);
        for (std::size_t l = 0; l < std::size_t(L); ++l) {
            EXPECT_NEAR(grid.predictedCorrect[l], double(expected.p[l]), 1e-10);
            EXPECT_NEAR(grid.expectedEntropy[l], double(expected.expected[l]), 1e-10);
            for (std::size_t c = 0; c < std::size_t(A * B); ++c) {
                EXPECT_NEAR(grid.posteriorCorrect[c * L + l], double(expected.correct[l][c]), 1e-10);
                EXPECT_NEAR(grid.posteriorWrong[c * L + l], double(expected.wrong[l][c]), 1e-10);
            }
        }
        // Fatal on purpose: if the choices differed, the two sides would update on different
        // levels and each later comparison would fail without meaning.
        ASSERT_EQ(std::size_t(grid.selectedIndex), expected.choice);
        chosen.push_back(grid.selectedIndex);

        ASSERT_TRUE(updateBayesian(grid, correct));
        reference.prior = correct ? expected.correct[expected.choice] : expected.wrong[expected.choice];
        for (std::size_t c = 0; c < std::size_t(A * B); ++c)
            EXPECT_NEAR(grid.prior[c], double(reference.prior[c]), 1e-10);
        EXPECT_NEAR(grid.meanAlpha, double(reference.mean(true)), 1e-10);
        EXPECT_NEAR(grid.meanBeta, double(reference.mean(false)), 1e-10);
    }
    // The script explores: more than one level is chosen.
    EXPECT_GT(std::set<long>(chosen.begin(), chosen.end()).size(), 1u);
}

}  // namespace
}  // namespace tp
