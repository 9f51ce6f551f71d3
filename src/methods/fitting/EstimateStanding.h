#pragma once
// Whether a psychometric estimate can be read as a measurement. An estimate that lies outside the
// levels tested comes from the fitted curve alone, and a fit to answers that were never above
// chance, or that do not rise with the level at all, says only that the observer did not tell the
// stimuli apart: such estimates are kept as computed, and this judges them so that every place
// that shows the estimate can say so in the same words. A fit whose parameters ran away is no
// estimate at all, and is judged here too. Stateless; safe on any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace tp {

class Array;
class Dictionary;

// One level as the method tested it: its value, the percentage of its scored answers counted
// correct, and how many answers were scored there (none: the level was offered but not tested).
struct TestedLevel {
    double level = 0.0;
    double percentCorrect = 0.0;
    double trials = 1.0;
};

// Whether the answers depend on the level: a one-sided test for a trend in the proportions over the
// ranks of the levels tested (Cochran-Armitage's statistic, its p exact given the answers counted,
// or from the normal distribution for a large design), against a proportion that is the same at
// every level, as answers at chance give it whatever the chance level (a random responder of
// yes/no included). Answers that are all the same never show a trend.
struct LevelDependence {
    bool judged = false;  // at least two levels with counted answers
    double scoredTrials = 0.0;
    double z = 0.0;  // the trend's standard score, with a continuity correction (normal approximation)
    double p = 1.0;  // the probability of a trend as large under a constant proportion
    // Not shown at the 5 % level: the answers may as well come from an observer at chance.
    bool notShown = false;
    // The design's trials are too few for an observer whose answers rise steadily from chance to
    // the top across the levels tested to show it, so that a mark is expected even of such an
    // observer.
    bool tooFewTrials = false;
};

// The direction in which the function fitted to the answers rises with the level: the one its
// tag names, or either when the direction was chosen from the answers themselves (a family named
// without one), which the test then weighs on both sides.
enum class Rise { Increasing, Decreasing, Either };
// The direction of a psychometric tag: decreasing for 2, 4, 6, 8, 18 and 21.
Rise riseOfTag(long tag);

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

// Whether the answers as a whole are above chance: the exact binomial probability of as many
// counted answers or more from an observer at the chance level.
struct OverallAboveChance {
    bool judged = false;
    double p = 1.0;
    bool notShown = false;  // at the 5 % level
};

struct EstimateStanding {
    // The levels that were tested (at least one scored answer), lowest and highest.
    bool anyTested = false;
    double lowestTested = 0.0;
    double highestTested = 0.0;
    // An estimate was judged, and it lies outside [lowest, highest] (or is not a number).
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

    bool isSound() const
    {
        return !outsideTested && !neverAboveChance && !dependence.notShown && !overall.notShown;
    }
};

// Judges an estimate (none: the answers alone) against the levels tested, with the chance level
// as a proportion. The direction of the fitted function does not matter: chance is the lower
// asymptote of the increasing and of the decreasing functions alike.
// With evidence, also whether the answers depend on the level at all (the levels' "trials" are
// then counts of answers, and their scores the percentage counted correct or yes).
EstimateStanding judgeEstimate(std::optional<double> estimate, std::span<const TestedLevel> levels,
                               double chanceLevel, const std::optional<EstimateEvidence>& evidence = std::nullopt);

// The trend test alone (see LevelDependence), chance being the proportion of the lowest answers of
// the steady observer that judges the design.
LevelDependence judgeLevelDependence(std::span<const TestedLevel> levels, Rise rise, double chanceLevel);

// Why a fitted function is no estimate: a parameter that is not a finite number, a position
// (alpha) more than ten times the span of the levels tested beyond them, or a spread (beta, for the
// families measured in units of the level) more than twice that span. Empty for a fit that may be read; for a fit without
// tested levels only finiteness is judged. The reason reads "alpha -9.9e+13 lies far outside the
// levels tested (-40 to 40)".
QString runawayFitReason(double alpha, double beta, long tag, std::span<const TestedLevel> levels);

// The tested levels of parallel arrays of levels, scores (percent) and, when given, the number of
// scored answers per level; a level whose score is not a number is left out.
std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples);

// What a reader is told, one phrase per finding, empty for a sound estimate: "<estimate> outside
// the levels tested (0.5 to 4)", "performance never above chance (50 %)", "answers not shown to
// rise with the level (trend test p = 0.41)", with, for the last, how wide the posterior on alpha
// remains and whether the trials were too few to tell any observer from chance. The estimate's
// name ("threshold", "alpha") begins its phrase. Plain ASCII, so that every file format can carry
// it.
QStringList standingPhrases(const EstimateStanding& standing, const QString& estimateName);

// Phrases as one sentence: the first letter capitalised, "; " between them, a full stop at the end;
// empty for no phrase.
QString asSentence(const QStringList& phrases);

// Which trials of an adaptive method's instance its estimate came from, when the first ones were
// training whose answers it did not use: "estimated from trials 3 to 14 (trials 1 to 2 were
// training)"; empty without training trials or scored trials.
QString scoredTrialsPhrase(int trainingTrials, int scoredTrials);

// The phrase of a fit kept as no estimate: "not fitted: <reason>".
QString notFittedPhrase(const QString& reason);

// The evidence a method's "Fitting" entry carries for the judgement: the rise of its
// "FittingFunction" and, when it holds them, the Bayesian posterior and prior spreads of alpha.
EstimateEvidence evidenceOfFitting(const Dictionary& fitting);

// The keys under which a method's "Fitting" entry, and so the session's data file, keeps the
// judgement and the trials the estimate came from.
inline const QString kNeverAboveChanceKey = QStringLiteral("Never Above Chance");
inline const QString kOutsideTestedLevelsKey = QStringLiteral("Outside Tested Levels");
inline const QString kTrainingTrialsKey = QStringLiteral("Training Trials");
inline const QString kFittingNoteKey = QStringLiteral("Note");
// The trend test's verdict and its p, when it was made.
inline const QString kAnswersAtChanceKey = QStringLiteral("Answers Not Shown To Depend On Level");
inline const QString kTrendPKey = QStringLiteral("Trend Test P");
inline const QString kTooFewTrialsKey = QStringLiteral("Too Few Trials To Tell From Chance");
inline const QString kAboveChancePKey = QStringLiteral("Above Chance Test P");
// The Bayesian method's posterior and prior standard deviations of alpha.
inline const QString kAlphaPosteriorStdKey = QStringLiteral("Alpha Posterior Std");
inline const QString kAlphaPriorStdKey = QStringLiteral("Alpha Prior Std");
// A fit kept as no estimate: its reason, in place of the fitted parameters.
inline const QString kNotFittedKey = QStringLiteral("Not Fitted");

// Adds the judgement to a method's "Fitting" entry: "Never Above Chance", "Outside Tested Levels"
// when an estimate was judged, the trend test's keys when it was made, and a "Note" to read (the
// standing sentence, then the remark as a sentence of its own) when there is something to say.
void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark = QString());

}  // namespace tp
