/*
 * Puts the judgement held in an EstimateStanding into English phrases. standingPhrases goes
 * through the findings in a fixed order and collects a phrase for those that hold, and asSentence
 * can then join such a list into one sentence. The other functions word single facts that stand
 * beside it: the range tested, the largest step in the scores, the trials an estimate came from,
 * or why there was no fit. The small helpers at the top settle how probabilities and spreads are
 * rounded.
 */
#include "methods/estimates/StandingPhrases.h"

#include "methods/estimates/ChanceTests.h"
#include "methods/estimates/EstimateStanding.h"
#include "methods/estimates/TestedLevels.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tp {

namespace {

QString shortNumber(double value) { return QString::number(value, 'g', 2); }

// "p = 0.41", "p = 0.004", "p < 0.001".
QString pText(double p)
{
    // Checked before any rounding, since 0.0004 printed with three decimals would read 0.000, as
    // if the probability were nil.
    if (p < 0.001)
        return QStringLiteral("p < 0.001");
    // A third decimal is given below 0.01, where two would lose the figure: 0.004 keeps its 4
    // instead of reading 0.00, while 0.412 reads 0.41.
    return QStringLiteral("p = %1").arg(QString::number(p, 'f', p < 0.01 ? 3 : 2));
}

// What a design too short for the trend test can still show: answers above chance, from so many
// right on; or nothing that tells an observer from chance.
QString tooFewTrialsPhrase(const LevelDependence& dependence, const EstimateStanding& standing)
{
    const QString trials = readableNumber(dependence.scoredTrials);
    // Rounded before the cast, which alone would cut a count of 14.9999999 down to 14.
    const int n = int(std::round(dependence.scoredTrials));
    // Needs both a judged overall test and a number of right answers that would pass it; if either
    // is missing, control falls through to the plain statement at the end.
    if (standing.overall.judged)
        if (const std::optional<int> fewest = fewestShownAboveChance(n, standing.chanceLevel))
            return QStringLiteral("%1 scored trials can show answers above chance (%2 or more right) but are too few "
                                  "to show a steady rise with the level")
                .arg(trials)
                .arg(*fewest);
    return QStringLiteral("%1 scored trials are too few to tell an observer from chance").arg(trials);
}

QString posteriorPhrase(const PosteriorSpread& spread)
{
    return QStringLiteral("the posterior on alpha still spreads %1 (sd; the prior's %2)")
        .arg(shortNumber(spread.posterior), shortNumber(spread.prior));
}

}  // namespace

QString readableNumber(double value) { return QString::number(value, 'g', 6); }

QString testedRangeText(const TestedRange& range)
{
    return range.lowest == range.highest
               ? QStringLiteral("the one level tested (%1)").arg(readableNumber(range.lowest))
               : QStringLiteral("the levels tested (%1 to %2)")
                     .arg(readableNumber(range.lowest), readableNumber(range.highest));
}

QStringList standingPhrases(const EstimateStanding& standing, const QString& estimateName)
{
    QStringList phrases;
    // An empty range is caught first: its ends are both 0, so testedRangeText would name 0 as the
    // one level tested.
    if (standing.outsideTested) {
        if (!standing.tested.any)
            phrases << QStringLiteral("%1 from no tested level").arg(estimateName);
        else
            phrases << QStringLiteral("%1 outside %2").arg(estimateName, testedRangeText(standing.tested));
    }
    if (standing.neverAboveChance)
        phrases << QStringLiteral("performance never above chance (%1 %)")
                       .arg(readableNumber(standing.chanceLevel * 100.0));
    const LevelDependence& dependence = standing.dependence;
    const OverallAboveChance& overall = standing.overall;
    switch (standing.chance) {
    case ChanceFinding::Nothing:
        break;
    case ChanceFinding::BelowChance:
        phrases << QStringLiteral("answers below chance (binomial test %1): the response keys may have been "
                                  "swapped or the instruction misread")
                       .arg(pText(overall.pBelow));
        break;
    // The reasons below do not exclude one another, so this finding may add several phrases, in
    // this order.
    case ChanceFinding::NotToldFromChance:
        if (dependence.judged && dependence.notShown)
            phrases << QStringLiteral("answers not shown to depend on the level (trend test %1)")
                           .arg(pText(dependence.p));
        if (overall.judged)
            phrases << QStringLiteral("answers not shown to be above chance (binomial test %1)").arg(pText(overall.p));
        if (standing.posterior)
            phrases << posteriorPhrase(*standing.posterior);
        if (dependence.tooFewTrials)
            phrases << tooFewTrialsPhrase(dependence, standing);
        break;
    case ChanceFinding::AboveChanceLevelNotShown:
        phrases << QStringLiteral("answers above chance (binomial test %1) but not shown to depend on the level "
                                  "(trend test %2)")
                       .arg(pText(overall.p), pText(dependence.p));
        if (standing.posterior)
            phrases << posteriorPhrase(*standing.posterior);
        // The same flag as in the case above, worded differently: chance is already ruled out
        // here, so what the few trials limit is the placing of the threshold.
        if (dependence.tooFewTrials)
            phrases << QStringLiteral("%1 scored trials are too few to place the threshold well")
                           .arg(readableNumber(dependence.scoredTrials));
        break;
    }
    return phrases;
}

QString asSentence(const QStringList& phrases)
{
    QString sentence = phrases.join(QStringLiteral("; "));
    // Must come before the first letter is touched, since an empty string has no character 0.
    if (sentence.isEmpty())
        return sentence;
    sentence[0] = sentence[0].toUpper();
    return sentence + u'.';
}

QString scoresStepPhrase(std::span<const TestedLevel> levels, const EstimateStanding& standing)
{
    if (!standing.sighted())
        return {};
    const std::vector<TestedLevel> tested = scoredLevelsInOrder(levels);
    // The direction judged, or for either, the way the scores went from the lowest level to the highest.
    bool falling = standing.rise == Rise::Decreasing;
    // With no direction given, the two end scores decide; equal ends, or fewer than two levels,
    // count as rising.
    if (standing.rise == Rise::Either && tested.size() >= 2)
        falling = tested.back().percentCorrect < tested.front().percentCorrect;
    // The size stands for "no step found". It is returned on before best - 1 is used as an index,
    // which also covers an empty list.
    std::size_t best = tested.size();
    double largest = 0.0;
    for (std::size_t i = 1; i < tested.size(); ++i) {
        const double change = (tested[i].percentCorrect - tested[i - 1].percentCorrect) * (falling ? -1.0 : 1.0);
        // Only a step clearly larger than the last best replaces it, so among equal steps the one
        // at the lowest levels is told: scores of 50, 70 and 90 report 50 to 70. Flat scores, or
        // scores that only move against the direction, leave best unset.
        if (change > largest + kScoreTolerance) {
            largest = change;
            best = i;
        }
    }
    if (best == tested.size())
        return {};
    const TestedLevel& from = tested[best - 1];
    const TestedLevel& to = tested[best];
    return QStringLiteral("the scores %1 from %2 % at %3 to %4 % at %5")
        .arg(falling ? QStringLiteral("fall") : QStringLiteral("rise"), QString::number(from.percentCorrect, 'g', 3),
             readableNumber(from.level), QString::number(to.percentCorrect, 'g', 3), readableNumber(to.level));
}

QString scoredTrialsPhrase(int trainingTrials, int scoredTrials)
{
    if (trainingTrials <= 0 || scoredTrials <= 0)
        return {};
    const QString training = trainingTrials == 1
                                 ? QStringLiteral("trial 1 was training")
                                 : QStringLiteral("trials 1 to %1 were training").arg(trainingTrials);
    // Trials are numbered from 1 with the training first: 2 training and 12 scored trials give 3
    // to 14.
    const int first = trainingTrials + 1;
    const int last = trainingTrials + scoredTrials;
    const QString scored = first == last ? QStringLiteral("trial %1").arg(first)
                                         : QStringLiteral("trials %1 to %2").arg(first).arg(last);
    return QStringLiteral("estimated from %1 (%2)").arg(scored, training);
}

QString notFittedPhrase(const QString& reason) { return QStringLiteral("not fitted: %1").arg(reason); }

}  // namespace tp
