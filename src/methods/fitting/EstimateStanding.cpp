#include "methods/fitting/EstimateStanding.h"

#include "model/values/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Scores are stored in single precision: a score that equals chance must not read as above it.
constexpr double kScoreTolerance = 1e-3;  // percentage points
// Levels are stored in single precision and thresholds computed in double: an estimate on the
// edge of the levels tested is inside them.
constexpr double kLevelTolerance = 1e-6;  // relative to the largest magnitude of the two ends

bool isTested(const TestedLevel& level) { return level.trials > 0.0 && std::isfinite(level.level); }

// A level or a percentage as a reader wants it: up to six significant digits, without the noise of
// single precision (a level stored as 0.1f reads 0.1).
QString readableNumber(double value) { return QString::number(value, 'g', 6); }

}  // namespace

EstimateStanding judgeEstimate(std::optional<double> estimate, std::span<const TestedLevel> levels,
                               double chanceLevel)
{
    EstimateStanding standing;
    standing.chanceLevel = chanceLevel;
    double best = -INFINITY;
    for (const TestedLevel& level : levels) {
        if (!isTested(level))
            continue;
        if (!standing.anyTested) {
            standing.lowestTested = standing.highestTested = level.level;
            standing.anyTested = true;
        }
        standing.lowestTested = std::min(standing.lowestTested, level.level);
        standing.highestTested = std::max(standing.highestTested, level.level);
        best = std::max(best, level.percentCorrect);
    }
    standing.neverAboveChance = !(best > chanceLevel * 100.0 + kScoreTolerance);
    if (estimate) {
        standing.estimateJudged = true;
        const double margin =
            kLevelTolerance * std::max(std::abs(standing.lowestTested), std::abs(standing.highestTested));
        const bool inside = standing.anyTested && *estimate >= standing.lowestTested - margin
                            && *estimate <= standing.highestTested + margin;
        standing.outsideTested = !inside;
    }
    return standing;
}

std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples)
{
    std::vector<TestedLevel> tested;
    const qsizetype n = std::min(levels.count(), scoring.count());
    for (qsizetype i = 0; i < n; ++i) {
        if (!levels.at(i).isNumber() || !scoring.at(i).isNumber())
            continue;
        const double trials = samples ? (i < samples->count() ? samples->at(i).toDouble() : 0.0) : 1.0;
        tested.push_back({levels.at(i).toDouble(), scoring.at(i).toDouble(), trials});
    }
    return tested;
}

QStringList standingPhrases(const EstimateStanding& standing, const QString& estimateName)
{
    QStringList phrases;
    if (standing.outsideTested) {
        if (!standing.anyTested)
            phrases << QStringLiteral("%1 from no tested level").arg(estimateName);
        else if (standing.lowestTested == standing.highestTested)
            phrases << QStringLiteral("%1 outside the one level tested (%2)")
                           .arg(estimateName, readableNumber(standing.lowestTested));
        else
            phrases << QStringLiteral("%1 outside the levels tested (%2 to %3)")
                           .arg(estimateName, readableNumber(standing.lowestTested),
                                readableNumber(standing.highestTested));
    }
    if (standing.neverAboveChance)
        phrases << QStringLiteral("performance never above chance (%1 %)")
                       .arg(readableNumber(standing.chanceLevel * 100.0));
    return phrases;
}

QString asSentence(const QStringList& phrases)
{
    QString sentence = phrases.join(QStringLiteral("; "));
    if (sentence.isEmpty())
        return sentence;
    sentence[0] = sentence[0].toUpper();
    return sentence + u'.';
}

void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark)
{
    fitting.setValue(kNeverAboveChanceKey, standing.neverAboveChance);
    if (standing.estimateJudged)
        fitting.setValue(kOutsideTestedLevelsKey, standing.outsideTested);
    QStringList sentences{asSentence(standingPhrases(standing, estimateName))};
    if (!remark.isEmpty())
        sentences << asSentence({remark});
    sentences.removeAll(QString());
    if (!sentences.isEmpty())
        fitting.setValue(kFittingNoteKey, sentences.join(u' '));
}

QString scoredTrialsPhrase(int trainingTrials, int scoredTrials)
{
    if (trainingTrials <= 0 || scoredTrials <= 0)
        return {};
    const QString training = trainingTrials == 1
                                 ? QStringLiteral("trial 1 was training")
                                 : QStringLiteral("trials 1 to %1 were training").arg(trainingTrials);
    const int first = trainingTrials + 1;
    const int last = trainingTrials + scoredTrials;
    const QString scored = first == last ? QStringLiteral("trial %1").arg(first)
                                         : QStringLiteral("trials %1 to %2").arg(first).arg(last);
    return QStringLiteral("estimated from %1 (%2)").arg(scored, training);
}

}  // namespace tp
