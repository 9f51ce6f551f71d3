#pragma once
// The levels a method tested, as the judgement of its estimate reads them: each level with its score
// and the number of answers scored there, and the range they span. Stateless; safe on any thread.

#include <span>
#include <vector>

namespace tp {

class Array;

// One level as the method tested it: its value, the percentage of its scored answers counted
// correct, and how many answers were scored there (none: the level was offered but not tested).
struct TestedLevel {
    double level = 0.0;
    double percentCorrect = 0.0;
    double trials = 1.0;
};

// Whether answers were scored at the level.
bool isTested(const TestedLevel& level);

// The tested levels whose score is a number, in order of level.
std::vector<TestedLevel> scoredLevelsInOrder(std::span<const TestedLevel> levels);

// The tested levels of parallel arrays of levels, scores (percent) and, when given, the number of
// scored answers per level; a level whose score is not a number is left out.
std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples);

// The levels that were tested (at least one scored answer), lowest and highest.
struct TestedRange {
    bool any = false;
    double lowest = 0.0;
    double highest = 0.0;
    // The width of the range, or for a single level its size (at least 1): what "far outside" is
    // measured in.
    double span() const;
};
TestedRange testedRange(std::span<const TestedLevel> levels);

}  // namespace tp
