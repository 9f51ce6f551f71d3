#pragma once
// The readings of one gamma run: how many a run may take and the "SpecialBits" it reports (by
// chromatic mode and run mode), the gun levels from 1.0 down to 0.0, the patch colour of each, and
// the values measured, stored in ascending level order. Made before the first reading; taking a
// reading allocates nothing.

#include "model/values/PropertyList.h"

#include <array>
#include <optional>
#include <vector>

namespace tp {

// The run modes of a gamma run.
namespace GammaRunMode {
constexpr int OneGun = 0;
constexpr int AllGuns = 1;
constexpr int MonoBitStealing108 = 4;
constexpr int MonoBitStealing96 = 5;
constexpr int Dithering2x2 = 6;
constexpr int Dithering4x4 = 7;
constexpr int Dithering8x8 = 8;
}  // namespace GammaRunMode

struct GammaReadingLimit {
    int readings;
    std::optional<Value> specialBits;  // absent in the plain modes
};

// Whether the chromatic mode is a high-precision encoding: mono or colour Bits++, mono or colour
// Bits#.
bool isHighPrecisionMode(long chromaticMode);

// The first that applies: a Bits++ or Bits# chromatic mode (32768, integer 14), a bit-stealing or
// dithering run mode, else the display's gamma-table capacity.
GammaReadingLimit gammaReadingLimit(long chromaticMode, int runMode, int tableCapacity);

// The gun factors of a "Guns" value: "White" all three, "Red", "Green", "Blue" one; else none.
std::array<float, 3> gunFactorsFor(const QString& guns);

class GammaRunReadings {
public:
    // count >= 2.
    GammaRunReadings(int count, int runMode, const std::array<float, 3>& gunFactors);

    int count() const { return n; }
    // The level of reading i (1 ... count): (1 / (count - 1)) * (count - i) in single precision.
    float levelOf(int i) const;
    // The patch colour of reading i; in the bit-stealing run modes the bytes of the level, / 255.
    void patchColour(int i, float rgba[4]) const;
    // Stores reading i at position count - i and logs it.
    void store(int i, float value);
    // "GunValues", "LumValues" normalised to 0..1 (all 0 when every value is equal), "MinLum" and
    // "MaxLum" into the result.
    void writeInto(Dictionary& result) const;

private:
    int n;
    int runMode;
    std::array<float, 3> factors;
    std::vector<float> levels;
    std::vector<float> values;
};

}  // namespace tp
