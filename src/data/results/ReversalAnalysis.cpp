#include "data/results/ReversalAnalysis_p.h"

#include "data/plot/PlotNames.h"
#include "model/values/NumberWords.h"
#include "runner/session/EstimateOutcome.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {

namespace {

enum class Direction { None, Down, Up };

bool isGeometric(const QString& meanTitle) { return meanTitle != QLatin1String("Arithmetic"); }

float arithmeticMean(const std::vector<float>& values)
{
    float sum = 0.0f;
    for (const float v : values)
        sum += v;
    return sum / float(values.size());
}

// The arithmetic mean and spread of the last k entries.
ReversalEstimate lastEntries(const std::vector<Reversal>& list, std::size_t k)
{
    std::vector<float> values;
    values.reserve(k);
    for (std::size_t i = list.size() - k; i < list.size(); ++i)
        values.push_back(list[i].y);
    ReversalEstimate estimate = reversalMean(values, false);
    if (k == 1)
        estimate.spread = 0.0f;
    return estimate;
}

// The count of last entries whose mean and spread come nearest to the run's estimate: the first
// count that beats both best distances (strictly, or with ties when ties are accepted).
std::size_t bestMatchingCount(const std::vector<Reversal>& list, float mean, float std, bool acceptTies)
{
    float bestMean = std::numeric_limits<float>::max();
    float bestSpread = std::numeric_limits<float>::max();
    std::size_t best = 0;
    for (std::size_t k = 1; k <= list.size(); ++k) {
        const ReversalEstimate e = lastEntries(list, k);
        const float dMean = std::fabs(mean - e.mean);
        const float dSpread = std::fabs(std - e.spread);
        const bool beats = acceptTies ? (dMean <= bestMean && dSpread <= bestSpread)
                                      : (dMean < bestMean && dSpread < bestSpread);
        if (beats) {
            best = k;
            bestMean = dMean;
            bestSpread = dSpread;
        }
    }
    return best;
}

// The last count entries of a list, from the last backwards; no more than the list holds.
void takeLastBackwards(const std::vector<Reversal>& list, qint64 count, std::vector<Reversal>& used)
{
    const auto n = qint64(list.size());
    for (qint64 i = n - 1; i >= 0 && i >= n - count; --i)
        used.push_back(list[std::size_t(i)]);
}

std::vector<float> levelsOf(const Dictionary& dataSet)
{
    std::vector<float> levels;
    const Array y = dataSet.arrayValue(QStringLiteral("Y"));
    levels.reserve(std::size_t(y.count()));
    for (const Value& v : y)
        levels.push_back(v.toFloat());
    return levels;
}

// The second line of the legend of an estimate not reached, or the whole legend of an adjustment
// that has no setting; none for an estimate reached.
QString outcomeLegend(const Dictionary& column, const QString& variable, const QString& estimateLine)
{
    const estimate::Standing standing = estimate::standingOf(column);
    if (!estimate::fallsShort(standing))
        return estimateLine;
    const QString words = estimate::standingInWords(standing);
    const QString ending = estimate::endingInWords(column);
    if (standing == estimate::Standing::NotSet)
        return QStringLiteral("%1 %2: %3").arg(variable, words, ending);
    return QStringLiteral("%1\n%2%3: %4").arg(estimateLine, words.left(1).toUpper(), words.mid(1), ending);
}

// "Contrast = 2.500 ± 0.500" or, for a geometric mean, "Contrast = 4.000 */ 2.000".
QString estimateLine(const QString& name, float mean, float spread, bool geometric)
{
    return QStringLiteral("%1 = %2 %3 %4")
        .arg(name, fixedOrWord(double(mean), 3), geometric ? QStringLiteral("*/") : QStringLiteral("±"),
             fixedOrWord(double(spread), 3));
}

// What a choice computes, in words: "Troughs & Peaks, geometric mean"; an adjustment has no
// reversal choice.
QString choicesInWords(const ReversalChoices& choices, bool withReversalChoice)
{
    const QString mean = isGeometric(choices.meanComputation) ? QStringLiteral("geometric mean")
                                                              : QStringLiteral("arithmetic mean");
    return withReversalChoice ? QStringLiteral("%1, %2").arg(choices.peakTroughReversals, mean) : mean;
}

// The estimate of choices other than the run's, saying what it computed, and the run's own on the
// line below as its data file holds it.
QString changedChoicesLegend(const Dictionary& dataSet, const QString& estimate, const ReversalChoices& choices,
                             bool withReversalChoice)
{
    const ReversalChoices own = runsOwnChoices(dataSet, choices);
    const Dictionary statistics = dataSet.dictionaryValue(QStringLiteral("Statistics"));
    const QString runs = estimateLine(QStringLiteral("Run's estimate"), statistics.floatValue(QStringLiteral("Mean")),
                                      statistics.floatValue(QStringLiteral("Std")), isGeometric(own.meanComputation));
    return QStringLiteral("%1 (%2)\n%3 (%4)")
        .arg(estimate, choicesInWords(choices, withReversalChoice), runs, choicesInWords(own, withReversalChoice));
}

// Markers on the reversals used and the legend of the estimate, with how the run said it ended when
// it was not reached.
void writeEstimate(Dictionary& dataSet, const std::vector<Reversal>& used, const ReversalChoices& choices,
                   bool withReversalChoice, bool runsOwnChoices)
{
    const bool geometric = isGeometric(choices.meanComputation);
    const bool showReversals = choices.showReversals;
    Array xs;
    Array ys;
    std::vector<float> values;
    for (const Reversal& r : used) {
        xs.append(qint64(r.x));
        ys.append(r.y);
        values.push_back(r.y);
    }
    dataSet.setValue(QStringLiteral("Markers"),
                     Dictionary{{"Type", "MultipleXY"}, {"X", xs}, {"Y", ys}, {"Show", showReversals}});

    // No reversal, no estimate: said as the run's own is, not as a level of 0.
    const ReversalEstimate e = values.empty() ? ReversalEstimate{NAN, NAN} : reversalMean(values, geometric);
    const QString variable = dataSet.dictionaryValue(QStringLiteral("Statistics")).stringValue(QStringLiteral("Variable"));
    QString line = estimateLine(variable, e.mean, e.spread, geometric);
    if (!runsOwnChoices)
        line = changedChoicesLegend(dataSet, line, choices, withReversalChoice);
    const QString text = outcomeLegend(storedThresholdColumn(dataSet), variable, line);
    std::optional<RGBAColor> colour;
    if (!runsOwnChoices)
        colour = RGBAColor{1.0, 0.0, 0.0, 1.0};
    dataSet.setValue(QStringLiteral("Legends"), createDataGraphViewLegend(text, QStringLiteral("Top Right"), colour));
}

struct RunEstimate {
    float mean;
    float std;
};

RunEstimate runEstimate(const Dictionary& dataSet)
{
    const Dictionary statistics = dataSet.dictionaryValue(QStringLiteral("Statistics"));
    return {statistics.floatValue(QStringLiteral("Mean")), statistics.floatValue(QStringLiteral("Std"))};
}

bool isThresholdTrack(const Dictionary& dataSet)
{
    return dataSet.stringValue(QStringLiteral("TitleName")) == QLatin1String(kThresholdTrackTitle);
}

// The turns of a track in the order found, without its final level; direction is left as the
// way the track went last.
TrackReversals turnsOf(const std::vector<float>& levels, Direction& direction)
{
    TrackReversals found;
    direction = Direction::None;
    if (levels.empty())
        return found;
    float previous = levels.front();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const float v = levels[i];
        if (direction == Direction::None) {
            if (v < previous)
                direction = Direction::Down;
            else if (v > previous)
                direction = Direction::Up;
        } else if (direction == Direction::Down && v > previous) {
            found.troughs.push_back({qsizetype(i), previous});
            found.all.push_back(found.troughs.back());
            direction = Direction::Up;
        } else if (direction == Direction::Up && v < previous) {
            found.peaks.push_back({qsizetype(i), previous});
            found.all.push_back(found.peaks.back());
            direction = Direction::Down;
        }
        previous = v;
    }
    return found;
}

// The reversals of a track that ended when its level crossed a limit. The level of the last trial is
// a reversal only when the step that crossed the limit went against the track's direction: up
// after a descent (a trough), or down after a climb (a peak).
TrackReversals reversalsBeforeLimit(const std::vector<float>& levels, bool aboveMaximum)
{
    Direction direction = Direction::None;
    TrackReversals found = turnsOf(levels, direction);
    if (levels.empty())
        return found;
    const Reversal last{qsizetype(levels.size()), levels.back()};
    if (aboveMaximum && direction == Direction::Down)
        found.troughs.push_back(last);
    else if (!aboveMaximum && direction == Direction::Up)
        found.peaks.push_back(last);
    else
        return found;
    found.all.push_back(last);
    return found;
}

// The reversals a staircase counted: the troughs numbered from firstReversal on (the first is 1)
// and the peaks after the first of them, or every peak from the start when firstReversal is 0.
TrackReversals countedFrom(const TrackReversals& reversals, qint64 firstReversal)
{
    TrackReversals counted;
    const auto firstTrough = std::size_t(std::max<qint64>(firstReversal, 1));
    if (reversals.troughs.size() < firstTrough)
        return counted;
    counted.troughs.assign(reversals.troughs.begin() + qsizetype(firstTrough - 1), reversals.troughs.end());
    const qsizetype from = firstReversal <= 0 ? -1 : counted.troughs.front().x;
    for (const Reversal& peak : reversals.peaks)
        if (peak.x > from)
            counted.peaks.push_back(peak);
    return counted;
}

bool endedAtLimit(const QString& ending)
{
    return ending == QLatin1String(estimate::kAboveMaximum) || ending == QLatin1String(estimate::kBelowMinimum);
}

}  // namespace

TrackReversals findReversals(const std::vector<float>& levels)
{
    Direction direction = Direction::None;
    TrackReversals found = turnsOf(levels, direction);
    if (levels.empty())
        return found;
    const Reversal last{qsizetype(levels.size()), levels.back()};
    found.troughs.push_back(last);
    found.all.push_back(last);
    return found;
}

Dictionary storedThresholdColumn(const Dictionary& dataSet)
{
    return dataSet.dictionaryValue(QStringLiteral("RawData")).dictionaryValue(QStringLiteral("Threshold"));
}

ReversalEstimate reversalMean(const std::vector<float>& values, bool geometric)
{
    if (values.empty())
        return {};
    const float c = float(values.size());
    if (!geometric) {
        const float mean = arithmeticMean(values);
        float squares = 0.0f;
        for (const float v : values)
            squares += v * v;
        // Rounding can leave equal values a variance just below 0, whose root is no number.
        return {mean, std::sqrt(std::max(squares / c - mean * mean, 0.0f))};
    }
    const float sign = values.front() < 0.0f ? -1.0f : 1.0f;
    for (const float v : values)
        if ((sign < 0.0f) != (v < 0.0f))
            return {};
    float product = 1.0f;
    for (const float v : values)
        product *= sign * v;
    const float g = std::pow(product, 1.0f / c);
    float s = 0.0f;
    for (const float v : values) {
        const float l = std::log(sign * v / g);
        s += l * l;
    }
    return {sign * g, std::exp(std::sqrt(s / c))};
}

Dictionary storedThresholdOptions(const Dictionary& dataSet)
{
    return storedThresholdColumn(dataSet).dictionaryValue(QStringLiteral("Options"));
}

namespace {

// Where a track keeps the choices the user made for it.
const QString kTrackChoices = QStringLiteral("AnalysisChoices");

ReversalChoices choicesOf(const Dictionary& options, const ReversalChoices& shown)
{
    ReversalChoices choices = shown;
    choices.peakTroughReversals = options.stringValue(QStringLiteral("TroughsPeaks"), QStringLiteral("Troughs"));
    choices.meanComputation = options.stringValue(QStringLiteral("MeanCalculation"), QStringLiteral("Arithmetic"));
    return choices;
}

}  // namespace

ReversalChoices runsOwnChoices(const Dictionary& dataSet, const ReversalChoices& shown)
{
    return choicesOf(storedThresholdOptions(dataSet), shown);
}

ReversalChoices trackChoices(const Dictionary& dataSet, const ReversalChoices& shown)
{
    const Value kept = dataSet.value(kTrackChoices);
    return kept.isDictionary() ? choicesOf(kept.toDictionary(), shown) : runsOwnChoices(dataSet, shown);
}

void keepTrackChoices(Dictionary dataSet, const ReversalChoices& choices)
{
    const ReversalChoices own = runsOwnChoices(dataSet, choices);
    if (own.peakTroughReversals == choices.peakTroughReversals && own.meanComputation == choices.meanComputation) {
        dataSet.remove(kTrackChoices);
        return;
    }
    dataSet.setValue(kTrackChoices, Dictionary{{"TroughsPeaks", choices.peakTroughReversals},
                                               {"MeanCalculation", choices.meanComputation}});
}

void staircaseAdditionalAnalysis(Dictionary dataSet, const ReversalChoices& choices)
{
    if (!isThresholdTrack(dataSet))
        return;
    const std::vector<float> levels = levelsOf(dataSet);
    const Dictionary options = storedThresholdOptions(dataSet);
    const bool stored = !options.isEmpty();
    const QString ending = storedThresholdColumn(dataSet).stringValue(QString::fromLatin1(estimate::kEnding));

    const QString& which = choices.peakTroughReversals;
    const bool troughs = which == QLatin1String("Troughs") || which == QLatin1String("Troughs & Peaks");
    const bool peaks = which == QLatin1String("Troughs & Peaks") || which == QLatin1String("Peaks");
    std::vector<Reversal> used;
    if (stored && (endedAtLimit(ending) || estimate::isStoppedEnding(ending))) {
        // Cut short at a limit, or by the run's stop: the reversals the run counted, however few,
        // and no final level that did not turn the track.
        Direction direction = Direction::None;
        const TrackReversals counted =
            countedFrom(endedAtLimit(ending)
                            ? reversalsBeforeLimit(levels, ending == QLatin1String(estimate::kAboveMaximum))
                            : turnsOf(levels, direction),
                        options.intValue(QStringLiteral("FirstReversal")));
        if (troughs)
            takeLastBackwards(counted.troughs, qint64(counted.troughs.size()), used);
        if (peaks)
            takeLastBackwards(counted.peaks, qint64(counted.peaks.size()), used);
    } else {
        const TrackReversals reversals = findReversals(levels);
        qint64 r = 0;
        if (stored) {
            r = qint64(options.intValue(QStringLiteral("LastReversal"))) - options.intValue(QStringLiteral("FirstReversal")) + 1;
        } else {
            const RunEstimate run = runEstimate(dataSet);
            r = qint64(bestMatchingCount(reversals.troughs, run.mean, run.std, false));
        }
        if (troughs)
            takeLastBackwards(reversals.troughs, r, used);
        if (peaks)
            takeLastBackwards(reversals.peaks, r - 1, used);
    }

    const bool runsOwn = stored ? options.stringValue(QStringLiteral("MeanCalculation")) == choices.meanComputation
                                      && options.stringValue(QStringLiteral("TroughsPeaks")) == which
                                : choices.meanComputation == QLatin1String("Arithmetic")
                                      && which == QLatin1String("Troughs");
    writeEstimate(dataSet, used, choices, true, runsOwn);
}

void adjustmentAdditionalAnalysis(Dictionary dataSet, const ReversalChoices& choices)
{
    if (!isThresholdTrack(dataSet))
        return;
    const std::vector<float> levels = levelsOf(dataSet);
    const Dictionary column = storedThresholdColumn(dataSet);
    std::vector<Reversal> used;
    const QString ending = column.stringValue(QString::fromLatin1(estimate::kEnding));
    if (!estimate::isReached(column)
        && (ending == QLatin1String(estimate::kOutOfSteps) || estimate::isStoppedEnding(ending))) {
        // The trials ran out, or the run stopped: the value last shown turned nothing, and the run
        // took its last reversals (none for an adjustment the subject never confirmed).
        Direction direction = Direction::None;
        const TrackReversals turns = turnsOf(levels, direction);
        const auto samples = std::min(std::size_t(std::max(0, column.intValue(QString::fromLatin1(estimate::kSamples)))),
                                      turns.all.size());
        used.assign(turns.all.end() - qsizetype(samples), turns.all.end());
    } else {
        const TrackReversals reversals = findReversals(levels);
        const RunEstimate run = runEstimate(dataSet);
        const std::size_t r = bestMatchingCount(reversals.all, run.mean, run.std, true);
        used.assign(reversals.all.end() - qsizetype(r), reversals.all.end());
    }

    const Dictionary options = storedThresholdOptions(dataSet);
    const bool runsOwn = options.isEmpty() ? choices.meanComputation == QLatin1String("Arithmetic")
                                           : options.stringValue(QStringLiteral("MeanCalculation"))
                                                 == choices.meanComputation;
    writeEstimate(dataSet, used, choices, false, runsOwn);
}

}  // namespace tp
