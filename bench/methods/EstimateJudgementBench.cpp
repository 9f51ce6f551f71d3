// The judgement of one estimate by its evidence, in the demo experiments' designs: the estimate
// placed among the levels tested, the trend test of the answers against a constant proportion, the
// steady observer that says whether the design could tell one from chance, and the check that the
// fit did not run away. The analysis window makes it once for every fit it shows.
#include "methods/estimates/EstimateStanding.h"
#include "methods/estimates/FitRefusals.h"
#include "methods/estimates/StandingPhrases.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using tp::TestedLevel;

struct DemoDesign {
    std::vector<TestedLevel> levels;
    double chance;
    long tag;
    tp::EstimateEvidence evidence;
};

DemoDesign design(int which)
{
    switch (which) {
    case 0:  // orientation: five tilts, three 2AFC answers each, Weibull
        return {{{0.5, 66.7, 3}, {1.375, 66.7, 3}, {2.25, 100, 3}, {3.125, 100, 3}, {4, 100, 3}}, 0.5, 1, {}};
    case 1:  // plaid: five contrasts, three yes/no answers each, Weibull
        return {{{0, 0, 3}, {2, 33.3, 3}, {4, 66.7, 3}, {6, 100, 3}, {8, 100, 3}}, 0.0, 1, {}};
    case 2:  // dots: six coherences, three yes/no answers each, logistic
        return {{{-40, 0, 3}, {-24, 0, 3}, {-8, 33.3, 3}, {8, 66.7, 3}, {24, 100, 3}, {40, 100, 3}}, 0.0, 5, {}};
    default: {  // Bayesian: fifteen contrasts of which the grid tested a few, twelve scored answers
        std::vector<TestedLevel> levels;
        for (int l = 0; l < 15; ++l)
            levels.push_back({1 + 29.0 * l / 14, l == 3 ? 50.0 : l == 5 ? 75.0 : l == 7 ? 100.0 : 0.0,
                              l == 3 ? 2.0 : l == 5 ? 4.0 : l == 7 ? 6.0 : 0.0});
        return {levels, 0.5, 1, {tp::Rise::Increasing, tp::PosteriorSpread{2.1, 5.77}}};
    }
    }
}

void BM_JudgeEstimateOfDemoDesign(benchmark::State& state)
{
    const DemoDesign d = design(int(state.range(0)));
    for (auto _ : state) {
        const QString runaway = tp::runawayFitReason(3.0, 2.0, d.tag, d.levels);
        const tp::EstimateStanding standing = tp::judgeEstimate(3.2, d.levels, d.chance, d.evidence);
        const QStringList phrases = tp::standingPhrases(standing, QStringLiteral("threshold"));
        benchmark::DoNotOptimize(runaway);
        benchmark::DoNotOptimize(phrases);
    }
}
// 0 orientation, 1 plaid, 2 dots, 3 Bayesian.
BENCHMARK(BM_JudgeEstimateOfDemoDesign)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
