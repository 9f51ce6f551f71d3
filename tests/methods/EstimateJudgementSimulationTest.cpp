// The judgement of an estimate over simulated observers, in the designs of the demo experiments and
// of the wizard's Bayesian yes/no: sessions of observers at chance (random answers, always the same
// answer, yes at a fixed rate) must be marked, and the share of sighted observers marked is what a
// scientist running the demo can expect. Each session goes through the method's own code: the
// constant-stimuli scores fitted and kept or refused as the method keeps them, the Bayesian grid
// placing and updating its trials and its answers counted as the method counts them.

#include "methods/estimates/EstimateRecord.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/procedures/ProcedureResponse.h"
#include "methods/trialmethods/BayesianGrid.h"
#include "methods/trialmethods/BayesianMethod.h"
#include "methods/trialmethods/ConstantStimuliMethod.h"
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
    bool noThreshold = false;  // refused for its threshold (none, not finite, flat, far away)
    // Neither a threshold nor a reason for its absence: a reader is left guessing.
    bool silent = false;
    // A threshold kept from a fit whose alpha lies below zero and its threshold above it.
    bool acrossZero = false;
    EstimateStanding standing;
    QStringList phrases;
};

// A method's "Fitting" as a reader of the data file judges it again: from the levels, the scores
// and what the record kept of its judgement.
Verdict verdictOfFitting(const Dictionary& fitting, std::optional<double> estimate, const std::vector<TestedLevel>& tested,
                         double chance)
{
    Verdict v;
    v.notFitted = fitting.contains(kNotFittedKey);
    v.noThreshold = v.notFitted && fitting.stringValue(kNotFittedKey).contains("gives no threshold");
    v.standing = judgeEstimate(v.notFitted ? std::nullopt : estimate, tested, chance, evidenceOfFitting(fitting));
    v.marked = v.notFitted || !v.standing.isSound();
    v.tooFewTrials = v.standing.dependence.tooFewTrials;
    v.phrases = standingPhrases(v.standing, "threshold");
    return v;
}

// A finished constant-stimuli instance, fitted and judged by the method's own fit.
Verdict judgeConstantStimuli(const Design& d, const std::vector<int>& correct)
{
    Array levels, scoring, samples;
    std::vector<TestedLevel> tested;
    for (std::size_t i = 0; i < d.levels.size(); ++i) {
        const double percent = 100.0 * correct[i] / d.trialsPerLevel;
        levels.append(d.levels[i]);
        scoring.append(float(percent));
        samples.append(d.trialsPerLevel);
        tested.push_back({d.levels[i], double(float(percent)), double(d.trialsPerLevel)});
    }
    // The demos name the direction: falling scores are refused by the increasing fit.
    const ConstantStimuliFit fit = fitConstantStimuli(
        levels, scoring, samples, ConstantStimuliFitSettings{d.family, d.chance, d.miss, d.criterion, "Level"});
    Verdict v = verdictOfFitting(fit.fitting, fit.threshold, tested, d.chance);
    v.silent = !fit.threshold && !fit.fitting.contains(kNotFittedKey);
    v.acrossZero = fit.threshold && fit.fitting.doubleValue("Alpha") < 0.0 && *fit.threshold > 0.0;
    return v;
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
// linear; its two training trials never reach the grid. Its 2AFC answers are hits and misses.
Verdict bayesianSession(const Design& d, const Observer& observer, std::mt19937& random)
{
    BayesianData grid;
    initBayesian(grid, 1, 20, 20, kLinearSampling, 1, 5, 5, kLinearSampling, 1, 30, 15, kLinearSampling, int(d.family),
                 d.miss, d.chance);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int t = 0; t < 12; ++t) {
        optimalBayesian(grid);
        const long code = uniform(random) < observer(grid.selectedLevel) ? ProcedureResponse::Hit : ProcedureResponse::Miss;
        updateBayesian(grid, bayesianAnswer(Array{Dictionary{{"Response", code}}}) == BayesianAnswer::Correct);
    }
    const Dictionary fitting = bayesianFitting(grid, BayesianFitSettings{d.family, d.chance, d.miss, d.criterion,
                                                                         "Contrast", 2, 12});
    const Array samples = fitting.arrayValue("Nb Samples");
    return verdictOfFitting(fitting, grid.meanAlpha,
                            testedLevels(fitting.arrayValue("Levels"), fitting.arrayValue("Scoring"), &samples), d.chance);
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
    double notFitted = 0.0, noThreshold = 0.0, silent = 0.0, acrossZero = 0.0;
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
        share.silent += v.silent ? one : 0.0;
        share.acrossZero += v.acrossZero ? one : 0.0;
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
            EXPECT_EQ(chance.silent, 0.0);
            // Answers always wrong where chance is above 0 lie below it, and are named so.
            if (d.chance > 0 && std::string(o.name) == "always wrong") {
                EXPECT_NEAR(chance.below, 1.0, 1e-9);
            }
        }
        const Share sighted = share(d, c.observer, ++seed);
        std::printf("[ judgement ] %s: chance sessions unmarked at most %.1f %%; sighted sessions marked %.1f %% "
                    "(not fitted %.1f %%, of them for want of a threshold %.1f %%; without a threshold and without "
                    "a reason %.1f %%); their answers: nothing to mark %.1f %%, above chance but the threshold not "
                    "placed %.1f %%, not told from chance %.1f %%, below chance %.1f %%; shown above chance %d of %d, "
                    "of them described as possibly at chance %d\n",
                    d.demo, 100.0 * worst, 100.0 * sighted.marked, 100.0 * sighted.notFitted,
                    100.0 * sighted.noThreshold, 100.0 * sighted.silent, 100.0 * sighted.nothing,
                    100.0 * sighted.aboveNotPlaced, 100.0 * sighted.notTold, 100.0 * sighted.below,
                    sighted.shownAbove, kSessions, sighted.shownAboveYetAtChance);
        // Every sighted session keeps a threshold or says why it has none.
        EXPECT_EQ(sighted.silent, 0.0) << d.demo;
        if (&d == &kDots) {
            std::printf("[ judgement ] %s: thresholds kept from fits whose alpha lies below zero and the threshold "
                        "above it %.1f %%\n",
                        d.demo, 100.0 * sighted.acrossZero);
            EXPECT_GT(sighted.acrossZero, 0.05) << "the sessions that lost their threshold keep it";
        }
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

// The wizard's Bayesian yes/no, as the wizard makes it: a Weibull grid (alpha 1 to 100 in 20,
// beta 1 to 10 in 10, levels 0 to 100 in 20, linear), 5 training and 30 scored trials, miss rate
// 2 %, chance 50 %; a yes is right when the trial's signal is present, which it is in half the
// trials at random, and the third key is "unsure". An observer who sees the signal (a yes that rises
// with the level, no false alarms) answers from the level; a perfect one is always right.
struct YesNoObserver {
    const char* name;
    // The answer (1 yes, 2 no, 3 unsure) at a level, the signal present or not.
    std::function<int(double level, bool present, std::mt19937&)> answer;
};

struct YesNoShare {
    double percentCorrect = 0.0;  // of all scored answers, an unsure one counting half
    double below = 0.0, notTold = 0.0, nothing = 0.0, aboveNotPlaced = 0.0;
};

YesNoShare wizardYesNoShare(const YesNoObserver& observer, unsigned seed)
{
    constexpr int kTraining = 5;
    constexpr int kScored = 30;
    std::mt19937 random(seed);
    std::bernoulli_distribution signal(0.5);
    YesNoShare share;
    double counted = 0.0;
    for (int s = 0; s < kSessions; ++s) {
        BayesianData grid;
        initBayesian(grid, 1, 100, 20, kLinearSampling, 1, 10, 10, kLinearSampling, 0, 100, 20, kLinearSampling, 1,
                     0.02, 0.5);
        // The training trials' answers never reach the grid.
        for (int t = 0; t < kScored; ++t) {
            optimalBayesian(grid);
            const bool present = signal(random);
            const int answer = observer.answer(grid.selectedLevel, present, random);
            // The yes/no's codes with a rule: an unsure answer is a miss, the record says it was unsure.
            const long code = answer == 1 ? (present ? ProcedureResponse::Hit : ProcedureResponse::FalseAlarm)
                              : answer == 2 ? (present ? ProcedureResponse::Miss : ProcedureResponse::CorrectRejection)
                                            : ProcedureResponse::Miss;
            Dictionary record{{"Response", code}};
            if (answer == 3)
                record.setValue("Unsure", true);
            switch (bayesianAnswer(Array{record})) {
            case BayesianAnswer::Correct:
                updateBayesian(grid, 1);
                break;
            case BayesianAnswer::Wrong:
                updateBayesian(grid, 0);
                break;
            case BayesianAnswer::Unsure:
                holdBayesian(grid);
                break;
            }
        }
        const Dictionary fitting =
            bayesianFitting(grid, BayesianFitSettings{1, 0.5, 0.02, 0.75, "Contrast", kTraining, kScored});
        const Array samples = fitting.arrayValue("Nb Samples");
        const std::vector<TestedLevel> tested =
            testedLevels(fitting.arrayValue("Levels"), fitting.arrayValue("Scoring"), &samples);
        for (const TestedLevel& level : tested)
            counted += level.trials * level.percentCorrect / 100.0;
        const Verdict v = verdictOfFitting(fitting, grid.meanAlpha, tested, 0.5);
        const double one = 1.0 / kSessions;
        const QString finding = fitting.stringValue(kChanceFindingKey);
        share.below += finding == "Below Chance" ? one : 0.0;
        share.notTold += finding == "Not Told From Chance" ? one : 0.0;
        share.nothing += finding == "None" ? one : 0.0;
        share.aboveNotPlaced += v.standing.chance == ChanceFinding::AboveChanceLevelNotShown ? one : 0.0;
    }
    share.percentCorrect = 100.0 * counted / (double(kSessions) * kScored);
    return share;
}

TEST(EstimateJudgementSimulation, TheWizardsBayesianYesNoCountsRightAnswersAgainstItsOwnChance)
{
    const auto uniformKey = [](int keys) {
        return [keys](double, bool, std::mt19937& random) { return std::uniform_int_distribution<int>(1, keys)(random); };
    };
    const YesNoObserver perfect{"perfect", [](double, bool present, std::mt19937&) { return present ? 1 : 2; }};
    const YesNoObserver sighted{"sighted (Weibull alpha 30, beta 3)", [](double level, bool present, std::mt19937& random) {
                                    const double yes = present ? IncreasingWeibull(level, 30, 3, 0.0, 0.02) : 0.0;
                                    return std::bernoulli_distribution(yes)(random) ? 1 : 2;
                                }};
    const YesNoObserver guessers[] = {
        {"yes, no and unsure alike", uniformKey(3)},
        {"yes and no alike", uniformKey(2)},
        {"always unsure", [](double, bool, std::mt19937&) { return 3; }},
    };
    unsigned seed = 5151;
    const YesNoShare right = wizardYesNoShare(perfect, ++seed);
    std::printf("[ judgement ] wizard Bayesian yes/no, %s: %.1f %% right; told from chance %.1f %%, below chance "
                "%.1f %%\n",
                perfect.name, right.percentCorrect, 100.0 * (1.0 - right.notTold - right.below), 100.0 * right.below);
    // A perfect observer scores every answer and reaches the criterion of 75 %.
    EXPECT_DOUBLE_EQ(right.percentCorrect, 100.0);
    EXPECT_EQ(right.below + right.notTold, 0.0);

    const YesNoShare seen = wizardYesNoShare(sighted, ++seed);
    std::printf("[ judgement ] wizard Bayesian yes/no, %s: %.1f %% right; nothing to mark %.1f %%, above chance "
                "but not placed %.1f %%, not told from chance %.1f %%, below chance %.1f %%\n",
                sighted.name, seen.percentCorrect, 100.0 * seen.nothing, 100.0 * seen.aboveNotPlaced,
                100.0 * seen.notTold, 100.0 * seen.below);
    EXPECT_EQ(seen.below, 0.0);
    EXPECT_GT(seen.percentCorrect, 75.0);

    for (const YesNoObserver& guesser : guessers) {
        SCOPED_TRACE(guesser.name);
        const YesNoShare guess = wizardYesNoShare(guesser, ++seed);
        std::printf("[ judgement ] wizard Bayesian yes/no, guessing %s: %.1f %% right; not told from chance "
                    "%.1f %%, below chance %.1f %%\n",
                    guesser.name, guess.percentCorrect, 100.0 * guess.notTold, 100.0 * guess.below);
        // A guess is right half the time, an unsure answer counting half: the answers lie at the
        // chance level the judgement uses, and are named below it no more often than the binomial
        // test's 5 % level allows (within the sampling error of a thousand sessions).
        EXPECT_NEAR(guess.percentCorrect, 50.0, 1.0);
        EXPECT_LE(guess.below, 0.07);
        EXPECT_GE(guess.notTold, 0.85);
    }
}

}  // namespace
}  // namespace tp
