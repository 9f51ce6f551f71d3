#pragma once
// Whether a psychometric estimate can be read as a measurement. An estimate that lies outside the
// levels tested comes from the fitted curve alone, and a fit to answers that were never above
// chance, or that do not rise with the level at all, says only that the observer did not tell the
// stimuli apart: such estimates are kept as computed, and this judges them so that every place
// that shows the estimate can say so in the same words (StandingPhrases) and keep it alike in a
// fit's record (EstimateRecord). A fit whose parameters ran away is no estimate at all (FitRefusals).
// Stateless; safe on any thread.

#include "methods/estimates/ChanceTests.h"
#include "methods/estimates/TestedLevels.h"

#include <optional>
#include <span>

namespace tp {

// How wide the Bayesian posterior on alpha remains after the scored trials, beside the prior's
// spread: standard deviations in units of the level.
struct PosteriorSpread {
    double posterior = 0.0;
    double prior = 0.0;
};

// What a judgement can weigh besides the levels and the chance level: the rise of the fitted
// function, and for the Bayesian method the spread of its posterior on alpha.
struct EstimateEvidence {
    Rise rise = Rise::Increasing;
    std::optional<PosteriorSpread> posterior;
    // The levels were chosen from the answers as they came (the Bayesian method): a trend test alone
    // then finds more trends at chance than its level says, so the answers must also be shown above
    // chance as a whole, where chance is above 0.
    bool adaptive = false;
};

// What the answers say of chance, as a reader is told it: nothing to mark (they follow the level);
// below chance (response keys swapped, the instruction misread); not told from chance; or above
// chance without a shown dependence on the level (a sighted observer in too short a design).
enum class ChanceFinding { Nothing, BelowChance, NotToldFromChance, AboveChanceLevelNotShown };

struct EstimateStanding {
    // The levels that were tested (at least one scored answer).
    TestedRange tested;
    // An estimate was judged, and it lies outside the levels tested (or is not a number).
    bool estimateJudged = false;
    bool outsideTested = false;
    // No tested level scored above the chance level.
    bool neverAboveChance = false;
    // The chance level the answers were judged against, as a proportion.
    double chanceLevel = 0.0;
    // Judged only when evidence was given.
    LevelDependence dependence;
    OverallAboveChance overall;
    std::optional<PosteriorSpread> posterior;
    // The evidence's direction, and what the tests found of chance.
    Rise rise = Rise::Increasing;
    ChanceFinding chance = ChanceFinding::Nothing;

    bool isSound() const { return !outsideTested && !neverAboveChance && chance == ChanceFinding::Nothing; }
    // The answers are shown to follow the level, or to lie above chance: an observer who saw.
    bool sighted() const { return (dependence.judged && !dependence.notShown) || overall.above(); }
};

// Judges an estimate (none: the answers alone) against the levels tested, with the chance level
// as a proportion. The direction of the fitted function does not matter: chance is the lower
// asymptote of the increasing and of the decreasing functions alike.
// With evidence, also whether the answers depend on the level at all (the levels' "trials" are
// then counts of answers, and their scores the percentage counted correct or yes).
EstimateStanding judgeEstimate(std::optional<double> estimate, std::span<const TestedLevel> levels,
                               double chanceLevel, const std::optional<EstimateEvidence>& evidence = std::nullopt);

}  // namespace tp
