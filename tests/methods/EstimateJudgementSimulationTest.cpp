// The judgement of an estimate over simulated observers, in the designs of the demo experiments:
// sessions of observers at chance (random answers, always the same answer, yes at a fixed rate)
// must be marked, and the share of sighted observers marked is what a scientist running the demo
// can expect. Each session goes the way the run goes: the constant-stimuli scores fitted and kept
// or refused, the Bayesian grid placing and updating its trials.

#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/EstimateStanding.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/trialmethods/BayesianGrid.h"
#include "model/values/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tp {
namespace {

constexpr int kSessions = 1000;
constexpr double kWorstChanceUnmarked = 0.05;

// The probability that an observer answers correct (or yes) at a level; a chance observer ignores it.
using Observer = std::function<double(double level)>;

struct Design {
    const char* demo;
    std::vector<double> levels;
    int trialsPerLevel;  // constant stimuli; 0 for the Bayesian demo
    long family;         // the increasing tag of its function
    double chance, miss, criterion;
};

// The demos' own designs (levels, trials per level, function, chance and miss rates).
std::vector<double> spaced(double from, double to, int count)
{
    std::vector<double> levels;
    for (int i = 0; i < count; ++i)
        levels.push_back(from + (to - from) * i / (count - 1));
    return levels;
}

const Design kOrientation{"orientation (constant stimuli, 2AFC)", spaced(0.5, 4, 5), 3, 1, 0.5, 0.01, 0.75};
const Design kPlaid{"plaid (constant stimuli, yes/no)", spaced(0, 8, 5), 3, 1, 0.0, 0.01, 0.75};
const Design kDots{"dots (constant stimuli, yes/no)", spaced(-40, 40, 6), 3, 5, 0.0, 0.01, 0.75};
const Design kBayesian{"Bayesian (2AFC, 12 scored trials)", spaced(1, 30, 15), 0, 1, 0.5, 0.01, 0.75};

struct Verdict {
    bool marked = false;
    bool tooFewTrials = false;
    bool notFitted = false;
    bool noThreshold = false;  // refused for its threshold (not finite, flat, far away)
    EstimateStanding standing;
    QStringList phrases;
};

Verdict verdictOf(const EstimateStanding& standing, bool notFitted)
{
    return {notFitted || !standing.isSound(), standing.dependence.tooFewTrials, notFitted, false, standing,
            standingPhrases(standing, "threshold")};
}

// A finished constant-stimuli instance as the method judges it: a fit refused, run away or flat is
// marked as not fitted, a kept one by its standing.
Verdict judgeConstantStimuli(const Design& d, const std::vector<int>& correct)
{
    Array levels, scoring;
    std::vector<TestedLevel> tested;
    for (std::size_t i = 0; i < d.levels.size(); ++i) {
        const double percent = 100.0 * correct[i] / d.trialsPerLevel;
        levels.append(d.levels[i]);
        scoring.append(percent);
        tested.push_back({d.levels[i], percent, double(d.trialsPerLevel)});
    }
    // The demos name the direction: falling scores are refused by the increasing fit.
    const long tag = d.family;
    const Array asymptotes{d.chance, 1.0 - d.miss};
    const std::optional<Array> fit = fitDataSet(levels, scoring, tag, nullptr, &asymptotes);
    const EstimateEvidence evidence{riseOfTag(tag), std::nullopt};
    const EstimateStanding answers = judgeEstimate(std::nullopt, tested, d.chance, evidence);
    if (!fit || fit->count() < 2
        || !runawayFitReason(fit->at(0).toDouble(), fit->at(1).toDouble(), tag, tested).isEmpty())
        return verdictOf(answers, true);
    double threshold = 0, slope = 0;
    const bool found = PsychometricCriterion(fit->at(0).toDouble(), fit->at(1).toDouble(), d.chance, d.miss,
                                             d.criterion, int(tag), &threshold, &slope)
                       == kCriterionFound;
    if (found && !thresholdRefusalReason(threshold, slope, tested).isEmpty()) {
        Verdict refused = verdictOf(answers, true);
        refused.noThreshold = true;
        return refused;
    }
    return verdictOf(judgeEstimate(found ? std::optional(threshold) : std::nullopt, tested, d.chance, evidence), false);
}

Verdict constantStimuliSession(const Design& d, const Observer& observer, std::mt19937& random)
{
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<int> correct;
    for (double level : d.levels) {
        int count = 0;
        for (int t = 0; t < d.trialsPerLevel; ++t)
            count += uniform(random) < observer(level) ? 1 : 0;
        correct.push_back(count);
    }
    return judgeConstantStimuli(d, correct);
}

// The Bayesian demo's grid: alpha 1 to 20 (20 samples), beta 1 to 5 (5), levels 1 to 30 (15),
// linear; its two training trials never reach the grid.
Verdict bayesianSession(const Design& d, const Observer& observer, std::mt19937& random)
{
    BayesianData grid;
    initBayesian(grid, 1, 20, 20, kLinearSampling, 1, 5, 5, kLinearSampling, 1, 30, 15, kLinearSampling, int(d.family),
                 d.miss, d.chance);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int t = 0; t < 12; ++t) {
        optimalBayesian(grid);
        updateBayesian(grid, uniform(random) < observer(grid.selectedLevel) ? 1 : 0);
    }
    std::vector<TestedLevel> tested;
    for (std::size_t l = 0; l < grid.levelValues.size(); ++l) {
        const int n = grid.nbPresented[l];
        tested.push_back({grid.levelValues[l], n ? 100.0 * grid.nbCorrect[l] / n : 0.0, double(n)});
    }
    const EstimateEvidence evidence{Rise::Increasing, PosteriorSpread{alphaSpread(grid), uniformAlphaSpread(grid)},
                                    true};
    return verdictOf(judgeEstimate(grid.meanAlpha, tested, d.chance, evidence), false);
}

// Words that tell a reader the observer may not have seen anything.
bool possiblyAtChance(const QStringList& phrases)
{
    for (const QString& phrase : phrases)
        if (phrase.contains("too few to tell an observer from chance") || phrase.contains("too few to show a steady rise")
            || phrase.contains("not shown to be above chance")
            || phrase.contains("never above chance"))
            return true;
    return false;
}

struct Share {
    double marked = 0.0;
    double tooFewTrials = 0.0;
    double notFitted = 0.0, noThreshold = 0.0;
    // Of the sessions, each finding on chance as the reader is told it.
    double nothing = 0.0, below = 0.0, notTold = 0.0, aboveNotPlaced = 0.0;
    // Sessions a test shows above chance, and those of them described as possibly at chance.
    int shownAbove = 0, shownAboveYetAtChance = 0;
};

Share share(const Design& d, const Observer& observer, unsigned seed)
{
    std::mt19937 random(seed);
    Share share;
    for (int s = 0; s < kSessions; ++s) {
        const Verdict v = d.trialsPerLevel > 0 ? constantStimuliSession(d, observer, random)
                                               : bayesianSession(d, observer, random);
        const double one = 1.0 / kSessions;
        share.marked += v.marked ? one : 0.0;
        share.tooFewTrials += v.tooFewTrials ? one : 0.0;
        share.notFitted += v.notFitted ? one : 0.0;
        share.noThreshold += v.noThreshold ? one : 0.0;
        switch (v.standing.chance) {
        case ChanceFinding::Nothing:
            share.nothing += one;
            break;
        case ChanceFinding::BelowChance:
            share.below += one;
            break;
        case ChanceFinding::NotToldFromChance:
            share.notTold += one;
            break;
        case ChanceFinding::AboveChanceLevelNotShown:
            share.aboveNotPlaced += one;
            break;
        }
        if (v.standing.overall.above()) {
            ++share.shownAbove;
            share.shownAboveYetAtChance += possiblyAtChance(v.phrases) ? 1 : 0;
        }
    }
    return share;
}

double weibull(double level, double alpha, double beta, const Design& d)
{
    return level <= 0 ? d.chance : IncreasingWeibull(level, alpha, beta, d.chance, d.miss);
}

// Answers that ignore the level. In two alternatives always naming the same interval is right
// whenever the target was there, half the time; always wrong scores nothing.
struct ChanceObserver {
    const char* name;
    Observer answers;
};

std::vector<ChanceObserver> chanceObservers(const Design& d)
{
    if (d.chance > 0)
        return {{"random answers", [](double) { return 0.5; }},
                {"always the same key", [](double) { return 0.5; }},
                {"always wrong", [](double) { return 0.0; }}};
    return {{"random answers", [](double) { return 0.5; }},
            {"always yes", [](double) { return 1.0; }},
            {"always no", [](double) { return 0.0; }},
            {"yes at 30 %", [](double) { return 0.3; }},
            {"yes at 80 %", [](double) { return 0.8; }}};
}

struct SightedCase {
    const Design* design;
    Observer observer;  // threshold inside the levels tested
};

TEST(EstimateJudgementSimulation, ObserversAtChanceAreMarkedInEveryDemoDesign)
{
    const SightedCase cases[] = {
        {&kOrientation, [](double x) { return weibull(x, 1.8, 3, kOrientation); }},
        {&kPlaid, [](double x) { return weibull(x, 3.5, 3, kPlaid); }},
        {&kDots, [](double x) { return IncreasingLogistic(x, 0, 8, 0, 0.01); }},
        {&kBayesian, [](double x) { return weibull(x, 8, 3, kBayesian); }},
    };
    unsigned seed = 131;
    for (const SightedCase& c : cases) {
        const Design& d = *c.design;
        double worst = 0.0;
        for (const ChanceObserver& o : chanceObservers(d)) {
            SCOPED_TRACE(testing::Message() << d.demo << ", " << o.name);
            const Share chance = share(d, o.answers, ++seed);
            EXPECT_LE(1.0 - chance.marked, kWorstChanceUnmarked);
            worst = std::max(worst, 1.0 - chance.marked);
            EXPECT_EQ(chance.shownAboveYetAtChance, 0);
            // Answers always wrong where chance is above 0 lie below it, and are named so.
            if (d.chance > 0 && std::string(o.name) == "always wrong") {
                EXPECT_NEAR(chance.below, 1.0, 1e-9);
            }
        }
        const Share sighted = share(d, c.observer, ++seed);
        std::printf("[ judgement ] %s: chance sessions unmarked at most %.1f %%; sighted sessions marked %.1f %% "
                    "(not fitted %.1f %%, for want of a finite threshold %.1f %%); their answers: nothing to mark %.1f %%, above chance but the threshold "
                    "not placed %.1f %%, not told from chance %.1f %%, below chance %.1f %%; shown above chance %d "
                    "of %d, of them described as possibly at chance %d\n",
                    d.demo, 100.0 * worst, 100.0 * sighted.marked, 100.0 * sighted.notFitted, 100.0 * sighted.noThreshold,
                    100.0 * sighted.nothing,
                    100.0 * sighted.aboveNotPlaced, 100.0 * sighted.notTold, 100.0 * sighted.below,
                    sighted.shownAbove, kSessions, sighted.shownAboveYetAtChance);
        // No session whose answers a test shows above chance is described as possibly at chance.
        EXPECT_EQ(sighted.shownAboveYetAtChance, 0) << d.demo;
        // Where a sighted observer is marked more often than not, the mark says why: too few trials
        // to place the threshold, or to tell anyone from chance.
        if (sighted.marked > 0.5) {
            EXPECT_GT(sighted.tooFewTrials, 0.5) << d.demo;
        }
    }
}

// Observers whose answers are below chance (keys swapped) are named below chance, never told that
// the trials are too few to tell them from chance.
TEST(EstimateJudgementSimulation, AnswersBelowChanceAreNamedSo)
{
    unsigned seed = 977;
    for (const Design* d : {&kOrientation, &kBayesian}) {
        SCOPED_TRACE(d->demo);
        // A sighted observer with the keys swapped: right where the other is wrong.
        const Share swapped = share(*d, [d](double x) { return 1.0 - weibull(x, 1.8, 3, *d); }, ++seed);
        std::printf("[ judgement ] %s, keys swapped: named below chance %.1f %%, not told from chance %.1f %%\n",
                    d->demo, 100.0 * swapped.below, 100.0 * swapped.notTold);
        EXPECT_GT(swapped.below, 0.5);
    }
}

}  // namespace
}  // namespace tp
