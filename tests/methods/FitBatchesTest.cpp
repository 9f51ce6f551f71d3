// The bootstrap and stability fits run in batches on the cores: a seed gives the same result, bit
// for bit, on one thread and on eight, for the built-in and the custom pipelines and every method.

#include "methods/fitting/CustomDataSetFit.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tp {
namespace {

// Calls setParallelThreadLimit for one scope. The destructor passes 0 rather than an earlier
// value, so an inner scope would also end the limit of an outer one.
struct ThreadLimit {
    explicit ThreadLimit(unsigned threads) { setParallelThreadLimit(threads); }
    ~ThreadLimit() { setParallelThreadLimit(0); }
};

// Seven levels of an increasing Weibull (alpha 2, beta 3), 40 trials each, answered by a seeded
// observer.
void observer(Array& x, Array& y, Array& sigma)
{
    // The constant seed gives both runs of a case the same data. Another standard library may draw
    // other counts, which does no harm because no expected count is written down.
    std::mt19937 generator(5);
    for (int level = 1; level <= 7; ++level) {
        const double value = 0.5 * level;
        const double p = PsychometricFunction(value, 2.0, 3.0, 0.5, 0.0, 1);
        std::binomial_distribution<int> hits(40, p);
        const double percent = 100.0 * hits(generator) / 40.0;
        x.append(value);
        y.append(percent);
        // The binomial standard error in percent: 20 of 40 right gives 100 * sqrt(0.25 / 40) =
        // 7.9. At 0 or 40 right it would be zero, and the floor of 1 keeps it usable as a divisor.
        sigma.append(std::max(1.0, 100.0 * std::sqrt(percent / 100.0 * (1 - percent / 100.0) / 40.0)));
    }
}

TEST(FitBatches, ASeedGivesTheSameResultOnOneThreadAndOnEight)
{
    LogCapture quiet;
    Array x, y, sigma;
    observer(x, y, sigma);
    const Array fixed{0.5, 1.0};
    // The data below use a = 0.2, b = 1.2 and c = 0.3, inside the ranges written here; the peak is
    // then 1 / 0.3 - 0.2 / 1.2 = 3.17.
    const QString csf = QStringLiteral("a = 0:1;b = 0:2;c = 0:0.5\n(a+b*x)*(e^(-c*x))\n? peak = 1/c-a/b");
    Array fx, fy, fsigma;
    for (double f : {0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0}) {
        fx.append(f);
        fy.append((0.2 + 1.2 * f) * std::exp(-0.3 * f) * (1.0 + 0.01 * std::sin(7 * f)));
        fsigma.append(0.05);
    }
    const struct {
        const char* name;
        long method;
        bool custom;
        const Array* sigma;
    } cases[] = {
        {"built-in parametric", kFitParametricBootstrap, false, nullptr},
        {"built-in non-parametric with sigma", kFitNonParametricBootstrap, false, &sigma},
        {"built-in non-parametric, random starts", kFitNonParametricBootstrap, false, nullptr},
        {"custom parametric", kFitParametricBootstrap, true, nullptr},
        {"custom non-parametric with sigma", kFitNonParametricBootstrap, true, &fsigma},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is set before the fit starts and lasts until it has returned. Both calls pass
        // the same seed, 21, so only the thread count differs.
        const auto run = [&](unsigned threads) {
            ThreadLimit limit(threads);
            FitOutcome outcome{};
            std::optional<Array> result =
                c.custom ? customfitDataSet(fx, fy, c.sigma, csf, nullptr, c.method, 120, 15, 1, c.sigma ? 1 : 0, 0,
                                            true, nullptr, &outcome, 21u)
                         : builtinfitDataSet(x, y, c.sigma, 1, nullptr, &fixed, c.method, 120, 15, 1, c.sigma ? 1 : 0,
                                             0, true, nullptr, &outcome, 21u);
            EXPECT_EQ(outcome, FitOutcome::Completed);
            return result;
        };
        const std::optional<Array> one = run(1);
        const std::optional<Array> eight = run(8);
        ASSERT_TRUE(one && eight);
        // Two empty results would compare equal and prove nothing.
        ASSERT_FALSE(one->isEmpty());
        // Exact equality, without a tolerance: even a sum taken in another order could show here.
        EXPECT_EQ(*one, *eight);
        EXPECT_EQ(one->at(0).toDictionary().intValue("NbSamples"), 120);
    }
}

}  // namespace
}  // namespace tp
