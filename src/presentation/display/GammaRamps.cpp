/*
 * Converts gamma curves between float tables, power formulas and 16-bit ramps. Tables and ramps go
 * through one interpolating reader, so either can change length on the way, and every value bound
 * for a ramp is clamped and rounded in rampEntry. Formulas are evaluated entry by entry; the
 * reverse direction fits the exponent to the ramp's inner entries. The functions share no state
 * and need no order of calls.
 */
#include "presentation/display/GammaRamps.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

constexpr double kRampFull = 65535.0;

std::uint16_t rampEntry(double value)
{
    return std::uint16_t(std::lround(std::clamp(value, 0.0, 1.0) * kRampFull));
}

// Value at position j of `to` entries, read from `from` entries by linear interpolation.
template <typename Read>
double resampled(Read read, int from, int to, int j)
{
    // Equal lengths are copied entry for entry. A target of fewer than two entries also ends here,
    // because to - 1 would be a zero divisor below. The source must hold at least one entry, which
    // the callers check.
    if (from == to || to < 2)
        return read(std::min(j, from - 1));
    const double x = double(j) * double(from - 1) / double(to - 1);
    const int lower = std::min(int(x), from - 1);
    // The last target entry lands on from - 1, so upper is held there to stay inside the source.
    // From 3 entries to 5, j = 1 gives x = 0.5: half of entry 0 and half of entry 1.
    const int upper = std::min(lower + 1, from - 1);
    const double t = x - lower;
    return read(lower) * (1.0 - t) + read(upper) * t;
}

}  // namespace

std::vector<std::uint16_t> rampFromTable(const std::vector<float>& table, int size)
{
    std::vector<std::uint16_t> ramp(size_t(std::max(size, 0)));
    // An empty table yields a ramp of size zeros, not an empty one.
    if (table.empty())
        return ramp;
    const int from = int(table.size());
    auto read = [&](int k) { return double(table[size_t(k)]); };
    for (int j = 0; j < size; ++j)
        ramp[size_t(j)] = rampEntry(resampled(read, from, size, j));
    return ramp;
}

GammaRamp rampFromTables(const std::vector<float>& red, const std::vector<float>& green,
                         const std::vector<float>& blue, int size)
{
    return GammaRamp{rampFromTable(red, size), rampFromTable(green, size),
                     rampFromTable(blue, size)};
}

void tableFromRamp(const std::vector<std::uint16_t>& ramp, int entries, float* table)
{
    if (ramp.empty())
        return;
    auto read = [&](int k) { return double(ramp[size_t(k)]) / kRampFull; };
    for (int j = 0; j < entries; ++j)
        table[j] = float(resampled(read, int(ramp.size()), entries, j));
}

std::vector<std::uint16_t> rampFromFormula(const GunFormula& formula, int size)
{
    std::vector<std::uint16_t> ramp(size_t(std::max(size, 0)));
    const double span = double(formula.maximum) - double(formula.minimum);
    for (int k = 0; k < size; ++k) {
        const double x = size > 1 ? double(k) / double(size - 1) : 0.0;
        ramp[size_t(k)] = rampEntry(formula.minimum + span * std::pow(x, double(formula.gamma)));
    }
    return ramp;
}

GunFormula formulaFromRamp(const std::vector<std::uint16_t>& ramp)
{
    GunFormula formula;
    if (ramp.empty())
        return formula;
    const double low = ramp.front() / kRampFull;
    const double high = ramp.back() / kRampFull;
    formula.minimum = float(low);
    formula.maximum = float(high);
    // A flat or falling ramp has no range to divide by, and one of two entries has no inner point
    // to fit, so gamma keeps its default of 1.
    if (high <= low || ramp.size() < 3)
        return formula;
    // Least squares of log(y) = gamma * log(x) over the entries strictly inside the range.
    double sumXY = 0.0;
    double sumXX = 0.0;
    const double last = double(ramp.size() - 1);
    for (size_t k = 1; k + 1 < ramp.size(); ++k) {
        const double y = (ramp[k] / kRampFull - low) / (high - low);
        // The logarithm needs y above 0, and entries at or beyond the end values say nothing about
        // the power. For the ramp 0, 16384, 65535 the one inner point has x = 0.5 and y of about
        // 0.25, so gamma comes out near 2.
        if (y <= 0.0 || y >= 1.0)
            continue;
        const double lx = std::log(double(k) / last);
        sumXY += lx * std::log(y);
        sumXX += lx * lx;
    }
    // The sum stays 0 when every inner entry was skipped, as in a ramp that jumps straight from
    // low to high.
    if (sumXX > 0.0)
        formula.gamma = float(sumXY / sumXX);
    return formula;
}

void transferTableFromFormula(const GunFormula& formula, int capacity, double divisor,
                              float* table)
{
    const double minimum = formula.minimum;
    const double maximum = std::min(double(formula.maximum), 1.0);
    // On a table that is not 256 entries long, entry k stands for the 8-bit level it replaces, so
    // the curve spans the same input range whatever the table's length.
    const double levelsPerEntry = capacity > 1 ? 255.0 / double(capacity - 1) : 1.0;
    for (int k = 0; k < capacity; ++k) {
        // With 1024 entries, entry 1023 gives level 255, the same level as the last entry of a
        // 256-entry table.
        const double level = capacity == 256 ? double(k) : double(k) * levelsPerEntry;
        table[k] = float(minimum + (maximum - minimum) * std::pow(level / divisor,
                                                                  double(formula.gamma)));
    }
}

}  // namespace tp
