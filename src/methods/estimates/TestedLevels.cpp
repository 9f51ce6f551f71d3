/*
 * Gathers levels with their scores and trial counts, and finds the range of those that were really
 * tested; isTested is the one test of that, shared by the sorting and the range.
 */
#include "methods/estimates/TestedLevels.h"

#include "model/values/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace tp {

bool isTested(const TestedLevel& level) { return level.trials > 0.0 && std::isfinite(level.level); }

std::vector<TestedLevel> scoredLevelsInOrder(std::span<const TestedLevel> levels)
{
    std::vector<TestedLevel> tested;
    for (const TestedLevel& level : levels)
        if (isTested(level) && std::isfinite(level.percentCorrect))
            tested.push_back(level);
    std::sort(tested.begin(), tested.end(),
              [](const TestedLevel& a, const TestedLevel& b) { return a.level < b.level; });
    return tested;
}

std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples)
{
    std::vector<TestedLevel> tested;
    const qsizetype n = std::min(levels.count(), scoring.count());
    for (qsizetype i = 0; i < n; ++i) {
        if (!levels.at(i).isNumber() || !scoring.at(i).isNumber())
            continue;
        // Without samples each level counts as one trial; a level beyond the end of samples gets 0
        // and so stays in the list as untested.
        const double trials = samples ? (i < samples->count() ? samples->at(i).toDouble() : 0.0) : 1.0;
        tested.push_back({levels.at(i).toDouble(), scoring.at(i).toDouble(), trials});
    }
    return tested;
}

// Never 0 for finite levels, so it can serve as a unit: 0.5 to 4 gives 3.5, a single level of -30
// gives 30, and a single 0.2 gives 1.
double TestedRange::span() const { return highest > lowest ? highest - lowest : std::max(std::abs(highest), 1.0); }

TestedRange testedRange(std::span<const TestedLevel> levels)
{
    TestedRange range;
    for (const TestedLevel& level : levels) {
        if (!isTested(level))
            continue;
        if (!range.any) {
            range.lowest = range.highest = level.level;
            range.any = true;
        }
        range.lowest = std::min(range.lowest, level.level);
        range.highest = std::max(range.highest, level.level);
    }
    return range;
}

}  // namespace tp
