/*
 * Converts a history of input changes to property-list data and sums up how often and how long the
 * inputs were held. The analysis passes the changes through one step function, which counts the
 * new input and closes the period of the previous one; a last step at endTime closes the period
 * still open. The changes must come in time order, or durations turn negative.
 */
#include "presentation/input/MultipleResponses_p.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace tp {

namespace {

struct InputPeriods {
    int pressed = 0;
    double duration = 0.0;
    double sumOfSquares = 0.0;
    double lastTime = 0.0;
};

}  // namespace

Array multipleResponseHistory(const std::vector<ResponseChange>& history)
{
    Array array;
    array.reserve(qsizetype(history.size()));
    for (const ResponseChange& change : history)
        array.append(Dictionary{{QStringLiteral("Time"), Value(change.time)},
                                {QStringLiteral("Input"), Value(QString::fromLatin1(change.input))}});
    return array;
}

Dictionary analyseMultipleResponses(const std::vector<ResponseChange>& history, int multiple,
                                    float endTime)
{
    const bool measuresReleases = (multiple & kMultipleMeasuresReleases) != 0;
    const QString none = QString::fromLatin1(kNoInputName);
    std::map<QString, InputPeriods> inputs;
    std::optional<QString> previous;

    // name empty: the final step at endTime, which counts as a press.
    auto step = [&](const QString* name, double time) {
        if (name) {
            InputPeriods& periods = inputs[*name];
            periods.lastTime = time;
            ++periods.pressed;
        }
        // Without the release bit, "None" is still counted in NbPressed but neither closes nor
        // opens a period. With left at 1.0, None at 1.4 and right at 2.0, left lasts 1.0, or 0.4
        // when the bit is set.
        const bool counts = measuresReleases || !name || *name != none;
        if (previous && counts) {
            InputPeriods& last = inputs[*previous];
            const double d = time - last.lastTime;
            last.duration += d;
            last.sumOfSquares += d * d;
        }
        if (counts && name)
            previous = *name;
    };
    for (const ResponseChange& change : history) {
        const QString name = QString::fromLatin1(change.input);
        step(&name, double(change.time));
    }
    // For an empty history there is no previous input to close, and the result is an empty
    // dictionary.
    step(nullptr, double(endTime));

    Dictionary analysis;
    for (const auto& [name, periods] : inputs) {
        const double n = periods.pressed;
        const double mean = n > 0 ? periods.duration / n : 0.0;
        // Mean of the squares minus the square of the mean: periods of 1 and 3 s give 10 / 2 - 2 *
        // 2 = 1. Rounding can leave a tiny negative value, hence the clamp before the root.
        const double variance = n > 0 ? periods.sumOfSquares / n - mean * mean : 0.0;
        analysis.setValue(name, Dictionary{{QStringLiteral("NbPressed"), Value(periods.pressed)},
                                           {QStringLiteral("Duration"), Value(periods.duration)},
                                           {QStringLiteral("MeanDuration"), Value(mean)},
                                           {QStringLiteral("StdDuration"),
                                            Value(std::sqrt(std::max(variance, 0.0)))}});
    }
    return analysis;
}

}  // namespace tp

