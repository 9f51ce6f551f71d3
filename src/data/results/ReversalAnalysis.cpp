#include "data/results/ReversalAnalysis_p.h"

#include "data/plot/PlotNames.h"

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

// Markers on the reversals used and the legend of the estimate.
void writeEstimate(Dictionary& dataSet, const std::vector<Reversal>& used, bool geometric, bool showReversals,
                   bool runsOwnChoices)
{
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

    const ReversalEstimate e = reversalMean(values, geometric);
    const QString variable = dataSet.dictionaryValue(QStringLiteral("Statistics")).stringValue(QStringLiteral("Variable"));
    const QString text = QStringLiteral("%1 = %2 %3 %4")
                             .arg(variable, QString::asprintf("%.3f", double(e.mean)),
                                  geometric ? QStringLiteral("*/") : QStringLiteral("±"),
                                  QString::asprintf("%.3f", double(e.spread)));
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

}  // namespace

TrackReversals findReversals(const std::vector<float>& levels)
{
    TrackReversals found;
    if (levels.empty())
        return found;
    float previous = levels.front();
    Direction direction = Direction::None;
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
    const Reversal last{qsizetype(levels.size()), levels.back()};
    found.troughs.push_back(last);
    found.all.push_back(last);
    return found;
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
    return dataSet.dictionaryValue(QStringLiteral("RawData"))
        .dictionaryValue(QStringLiteral("Threshold"))
        .dictionaryValue(QStringLiteral("Options"));
}

void staircaseAdditionalAnalysis(Dictionary dataSet, const ReversalChoices& choices)
{
    if (!isThresholdTrack(dataSet))
        return;
    const TrackReversals reversals = findReversals(levelsOf(dataSet));
    const Dictionary options = storedThresholdOptions(dataSet);
    const bool stored = !options.isEmpty();

    qint64 r = 0;
    if (stored) {
        r = qint64(options.intValue(QStringLiteral("LastReversal"))) - options.intValue(QStringLiteral("FirstReversal")) + 1;
    } else {
        const RunEstimate run = runEstimate(dataSet);
        r = qint64(bestMatchingCount(reversals.troughs, run.mean, run.std, false));
    }

    const QString& which = choices.peakTroughReversals;
    std::vector<Reversal> used;
    if (which == QLatin1String("Troughs") || which == QLatin1String("Troughs & Peaks"))
        takeLastBackwards(reversals.troughs, r, used);
    if (which == QLatin1String("Troughs & Peaks") || which == QLatin1String("Peaks"))
        takeLastBackwards(reversals.peaks, r - 1, used);

    const bool runsOwn = stored ? options.stringValue(QStringLiteral("MeanCalculation")) == choices.meanComputation
                                      && options.stringValue(QStringLiteral("TroughsPeaks")) == which
                                : choices.meanComputation == QLatin1String("Arithmetic")
                                      && which == QLatin1String("Troughs");
    writeEstimate(dataSet, used, isGeometric(choices.meanComputation), choices.showReversals, runsOwn);
}

void adjustmentAdditionalAnalysis(Dictionary dataSet, const ReversalChoices& choices)
{
    if (!isThresholdTrack(dataSet))
        return;
    const TrackReversals reversals = findReversals(levelsOf(dataSet));
    const RunEstimate run = runEstimate(dataSet);
    const std::size_t r = bestMatchingCount(reversals.all, run.mean, run.std, true);
    const std::vector<Reversal> used(reversals.all.end() - qsizetype(r), reversals.all.end());

    const Dictionary options = storedThresholdOptions(dataSet);
    const bool runsOwn = options.isEmpty() ? choices.meanComputation == QLatin1String("Arithmetic")
                                           : options.stringValue(QStringLiteral("MeanCalculation"))
                                                 == choices.meanComputation;
    writeEstimate(dataSet, used, isGeometric(choices.meanComputation), choices.showReversals, runsOwn);
}

}  // namespace tp
