/*
 * Turns lists of reaction times into a histogram, summary figures and a legend, and counts the
 * times stored in a record. Histogram and statistics each work from the raw list, while the legend
 * is built from the dictionary Statistics returns, scaled from seconds to milliseconds. No state
 * is kept between calls.
 */
#include "data/results/ReactionTimes_p.h"

#include "data/plot/PlotNames.h"
#include "model/files/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tp {

Dictionary MakeHistoXY(const Array& list, float binWidth, const RTWindow& window)
{
    // Values outside the window count here too, so the range of the bins does not move when the
    // window changes. Starting at 0 gives an empty list the range [0, 1).
    float largest = 0.0f;
    for (const Value& value : list)
        if (const float v = value.toFloat(); std::isfinite(v))
            largest = std::max(largest, v);

    // A largest time of 0.5 with a width of 0.4 gives 1.5 / 0.4 = 3.75, so 4 bins, and the step
    // below becomes 0.375 to fill the range exactly.
    const float bins = std::round((largest + 1.0f) / binWidth);
    int n = 1;
    if (!(bins >= 1.0f))  // 0, negative or not a number
        n = 1;
    else
        n = bins >= float(kMaximumHistogramBins) ? kMaximumHistogramBins : int(bins);
    const float step = (largest + 1.0f) / float(n);

    std::vector<float> counts(std::size_t(n), 0.0f);
    for (const Value& value : list) {
        const float v = value.toFloat();
        if (!std::isfinite(v) || !window.contains(v))
            continue;
        // A negative time the window lets through goes to the first bin; a negative index must not
        // reach the vector.
        const float position = std::max(v / step, 0.0f);
        // From 16777216 on, a float cannot hold the + 1 above, so the largest value can land on n
        // itself.
        if (position < float(n)) {
            counts[std::size_t(position)] += 1.0f;
        } else {
            appLog(QStringLiteral("Error in MakeHistoXY: memory overflow with k = %1 (nbbins= %2)")
                       .arg(qint64(position))
                       .arg(n));
        }
    }

    // With one of four values outside the window the shares add up to 0.75, not 1.
    const float total = float(list.count());
    Array x;
    Array y;
    x.reserve(n);
    y.reserve(n);
    for (int i = 0; i < n; ++i) {
        x.append(float(i) * step);
        y.append(total > 0.0f ? counts[std::size_t(i)] / total : 0.0f);
    }
    return Dictionary{{"X", x}, {"Y", y}, {"XStep", step}};
}

std::optional<Dictionary> Statistics(const Array& list, bool withFilter, const RTWindow& window)
{
    std::vector<double> kept;
    kept.reserve(std::size_t(list.count()));
    for (const Value& value : list) {
        const double v = value.toDouble();
        if (!withFilter || window.contains(v))
            kept.push_back(v);
    }
    if (kept.empty())
        return std::nullopt;

    const double n = double(kept.size());
    double sum = 0.0;
    double squares = 0.0;
    for (const double v : kept) {
        sum += v;
        squares += v * v;
    }
    // For 0.2, 0.4 and 0.6 the mean is 0.4 and the spread sqrt(0.56 / 3 - 0.16), about 0.163.
    const double mean = sum / n;
    // Rounding can leave equal values a variance just below 0, whose root is no number.
    const double std = kept.size() < 2 ? 0.0 : std::sqrt(std::max(squares / n - mean * mean, 0.0));

    std::sort(kept.begin(), kept.end());
    const std::size_t half = kept.size() / 2;
    const double median = kept.size() % 2 == 0 ? (kept[half - 1] + kept[half]) / 2.0 : kept[half];

    return Dictionary{{"Mean", mean}, {"Std", std}, {"Median", median}, {"# Samples", qint64(kept.size())}};
}

unsigned nbRTtrialsperresponsetype(const Dictionary& record)
{
    // A name the record lacks adds nothing.
    unsigned count = 0;
    for (const char* name : {"RTs", "preRTs", "postRTs"})
        if (record.contains(QLatin1String(name)))
            count += unsigned(record.dictionaryValue(QLatin1String(name)).arrayValue(QStringLiteral("Data")).count());
    return count;
}

unsigned nbRTtrials(const Dictionary& record)
{
    unsigned count = 0;
    for (const char* name : {"Correct Rejection", "Hit", "Miss", "False Alarm"})
        if (record.contains(QLatin1String(name)))
            count += nbRTtrialsperresponsetype(record.dictionaryValue(QLatin1String(name)));
    return count;
}

std::optional<Dictionary> makeLegendForRT(const std::optional<Dictionary>& statistics)
{
    if (!statistics)
        return std::nullopt;
    const QString text = QString::asprintf("RT = %.0f ± %.0f ms\nMedian = %.0f ms",
                                           statistics->doubleValue("Mean") * 1000.0,
                                           statistics->doubleValue("Std") * 1000.0,
                                           statistics->doubleValue("Median") * 1000.0);
    return createDataGraphViewLegend(text, QStringLiteral("Bottom Left"));
}

}  // namespace tp
