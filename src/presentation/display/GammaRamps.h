#pragma once
// Conversions between the system's gamma transfers (float tables 0..1, per-gun formulas) and the
// 16-bit ramps a display holds.

#include "presentation/display/DisplayBackend.h"

#include <cstdint>
#include <vector>

namespace tp {

// One gun of a transfer formula: value = minimum + (maximum - minimum) * input^gamma.
struct GunFormula {
    float minimum = 0.0f;
    float maximum = 1.0f;
    float gamma = 1.0f;

    bool operator==(const GunFormula&) const = default;
};

// A float table (0..1, clamped) as a ramp of size entries, linearly resampled when the sizes differ.
std::vector<std::uint16_t> rampFromTable(const std::vector<float>& table, int size);
GammaRamp rampFromTables(const std::vector<float>& red, const std::vector<float>& green,
                         const std::vector<float>& blue, int size);
// The ramp as entries floats, resampled when the sizes differ.
void tableFromRamp(const std::vector<std::uint16_t>& ramp, int entries, float* table);

// The formula over the ramp's whole input range.
std::vector<std::uint16_t> rampFromFormula(const GunFormula& formula, int size);
// The formula that best describes a ramp: its end values and the least-squares power between.
GunFormula formulaFromRamp(const std::vector<std::uint16_t>& ramp);

// The stimulus window's transfer table of capacity entries: entry k is
// minimum + (min(maximum, 1) - minimum) * (level / divisor)^gamma, where level is k on a 256-entry
// table (and the equivalent 8-bit level on a table of another size).
void transferTableFromFormula(const GunFormula& formula, int capacity, double divisor,
                              float* table);

}  // namespace tp
