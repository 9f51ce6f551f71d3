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
// The direction of a psychometric tag, as the function table gives it.
Rise riseOfTag(long tag);
// The words a fit's record keeps a direction in ("Increasing", "Decreasing", "Either"), and back;
// none for other words.
QString riseName(Rise rise);
std::optional<Rise> riseOfName(const QString& name);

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

// Whether the answers as a whole lie above or below chance: the exact binomial probabilities, at the
// chance level, of as many counted answers or more and of as few or fewer. Judged where chance is
// above 0 (alternatives, intervals); each tail at the 5 % level.
struct OverallAboveChance {
    bool judged = false;
    double p = 1.0;       // as many or more
    double pBelow = 1.0;  // as few or fewer
    bool notShown = false;  // not shown above chance
    bool above() const { return judged && p < 0.05; }
    bool below() const { return judged && pBelow < 0.05; }
};

// What the answers say of chance, as a reader is told it: nothing to mark (they follow the level);
// below chance (response keys swapped, the instruction misread); not told from chance; or above
// chance without a shown dependence on the level (a sighted observer in too short a design).
enum class ChanceFinding { Nothing, BelowChance, NotToldFromChance, AboveChanceLevelNotShown };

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

// The trend test alone (see LevelDependence), chance being the proportion of the lowest answers of
// the steady observer that judges the design.
LevelDependence judgeLevelDependence(std::span<const TestedLevel> levels, Rise rise, double chanceLevel);

// A number a fit gives: the fitted value, or the mean of a bootstrap's resampled fits with their
// standard deviation as its spread.
struct FittedValue {
    double value = 0.0;
    std::optional<double> spread;
    FittedValue(double value) : value(value) {}  // a single fit's value, without a spread
    FittedValue(double value, double spread) : value(value), spread(spread) {}
};

// The one rule by which every number of a fit is judged before it is shown as an estimate, for the
// quick fit, a refit and the mean and spread of a bootstrap alike. Why a fitted function is no
// estimate: a parameter or a spread that is not a finite number; a position (alpha) more than ten
// times the span of the levels tested beyond them, or spread over more than ten spans; a width
// (beta, for the families measured in units of the level) more than twice that span, or spread over
// more than twice it; an exponent (a Weibull's beta, which has no unit) spread over more than
// three times its value. Empty for a fit that may be read; for a fit without tested levels only
// finiteness and the spread of an exponent are judged. The reason reads "alpha -9.9e+13 lies far
// outside the levels tested (-40 to 40)", "beta 125980 has a spread (sd 708552) many times its
// value".
QString runawayFitReason(FittedValue alpha, FittedValue beta, long tag, std::span<const TestedLevel> levels);

// Why a threshold found at the criterion is no estimate, by the same rule: a threshold or a slope
// that is not a finite number, a slope of zero there (a flat function reaches the criterion
// nowhere), a threshold more than ten spans of the levels tested beyond them or spread over more
// than ten spans, or a slope spread over more than three times its value. Empty for a threshold
// that may be read.
QString thresholdRefusalReason(FittedValue threshold, FittedValue slope, std::span<const TestedLevel> levels);

// The threshold of a fitted function at the criterion, as every reader of a fit takes it: found
// wherever the function meets the criterion, and refused with its reason where it meets it nowhere
// (the criterion outside the function's range, no finite level) or where thresholdRefusalReason
// refuses it. The criterion, gamma and delta are proportions.
struct CriterionThreshold {
    bool found = false;  // a threshold to read: refusal is empty
    double threshold = 0.0;
    double slope = 0.0;
    QString refusal;
};
CriterionThreshold thresholdAtCriterion(double alpha, double beta, double gamma, double delta, double criterion,
                                        long tag, std::span<const TestedLevel> levels);

// What the scores of an observer who saw show when no function was fitted to them: the largest
// step between neighbouring levels tested, in the direction judged ("the scores rise from 33 % at
// 1.375 to 100 % at 2.25"). Empty unless the standing finds the answers following the level or
// above chance.
QString scoresStepPhrase(std::span<const TestedLevel> levels, const EstimateStanding& standing);

// The tested levels of parallel arrays of levels, scores (percent) and, when given, the number of
// scored answers per level; a level whose score is not a number is left out.
std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples);

// What a reader is told, one phrase per finding, empty for a sound estimate: "<estimate> outside
// the levels tested (0.5 to 4)", "performance never above chance (50 %)", then what the tests found
// of chance: answers below it (and what that may mean); answers not told from it ("answers not
// shown to depend on the level (trend test p = 0.41)", "answers not shown to be above chance
// (binomial test p = 0.30)", and for a design too short to show a steady rise with the level, what
// it can show: "15 scored trials can show answers above chance (12 or more right) but are too few
// to show a steady rise with the level", or that it cannot tell any observer from chance); or answers above
// it whose dependence on the level the trials were too few to show. The posterior on alpha's spread
// follows the last two. The estimate's name ("threshold", "alpha") begins its phrase. Plain ASCII,
// so that every file format can carry it.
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

// The evidence a method's "Fitting" entry carries for the judgement: the direction it was judged
// in ("Judged Direction", or else the rise of its "FittingFunction") and, when it holds them, the
// Bayesian posterior and prior spreads of alpha.
EstimateEvidence evidenceOfFitting(const Dictionary& fitting);

// The name of the estimate a fit's record was judged by: "Judged Estimate", or for a record made
// before it was kept, "alpha" for the Bayesian method's (a fit with "Training Trials" or a
// posterior) and "threshold" for others.
QString judgedEstimateName(const Dictionary& fitting);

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
inline const QString kBelowChancePKey = QStringLiteral("Below Chance Test P");
// What the tests found of chance: "None", "Below Chance", "Not Told From Chance" or "Above Chance,
// Level Dependence Not Shown"; true under the next key when a design that short could not show it.
inline const QString kChanceFindingKey = QStringLiteral("Chance Finding");
inline const QString kTooFewTrialsToPlaceKey = QStringLiteral("Too Few Trials To Place Threshold");
// What the judgement weighed besides the levels and the chance level: the direction the trend test
// took, and the estimate judged ("threshold", "alpha").
inline const QString kJudgedDirectionKey = QStringLiteral("Judged Direction");
inline const QString kJudgedEstimateKey = QStringLiteral("Judged Estimate");
// The Bayesian method's posterior and prior standard deviations of alpha.
inline const QString kAlphaPosteriorStdKey = QStringLiteral("Alpha Posterior Std");
inline const QString kAlphaPriorStdKey = QStringLiteral("Alpha Prior Std");
// A fit kept as no estimate: its reason, in place of the fitted parameters.
inline const QString kNotFittedKey = QStringLiteral("Not Fitted");

// Adds the judgement to a method's "Fitting" entry: "Never Above Chance", "Outside Tested Levels"
// and "Judged Estimate" when an estimate was judged, the direction judged and the tests' keys when
// they were made, and a "Note" to read (the standing sentence, then the remark as a sentence of its
// own) when there is something to say. What the judgement weighed is all kept, so that every
// reader of the record judges it again alike.
void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark = QString());

}  // namespace tp
