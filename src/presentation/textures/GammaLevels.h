#pragma once
// The 16-bit gun levels of "Color Bits++"/"Color Bits#" (colourBitsGunLevel) read from a table
// instead of computed with a power per pixel. For a positive gamma and gain the level never falls
// as the luminance grows, so it is fixed by the luminances at which each level begins. Those are
// found once per gamma and gain with the scalar formula itself, so the table gives that formula's
// level for every positive finite luminance, bit for bit.
//
// The table is indexed by the luminance's bit pattern, which for positive floats grows with the
// value and beyond the first and last steps leaves the level as it is: the patterns between are
// cut into segments (the exponent and the mantissa's top bits), each segment into runs of a power
// of two short enough that the level steps at most once within a run, and each run holds its
// starting level and where it steps (TexelKernels_p.h).

#include "presentation/textures/TexelKernels_p.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tp {

class GammaLevelTable {
public:
    // The table of floor(L^gamma x gain x 65535 + 0.5) held to 16 bits; null where the level is not
    // a rising step function of the luminance the table can hold (gamma 1, a gamma or gain that is
    // not positive and finite, steps too close together).
    static std::unique_ptr<GammaLevelTable> make(float gamma, float gain);

    // The level of a positive finite luminance.
    std::uint16_t level(float luminance) const;
    // The bit patterns at which the level steps up, one per level above the lowest.
    const std::vector<std::uint32_t>& steps() const { return thresholds; }
    texels::LevelSteps view() const;

private:
    GammaLevelTable() = default;
    std::vector<std::uint32_t> thresholds;
    std::uint32_t below = 0, last = 0;  // the patterns a luminance's pattern is held to
    int segmentBits = 0;
    std::vector<std::uint32_t> segments;
    std::vector<std::uint32_t> runs;
    std::vector<std::uint32_t> window;  // empty: the steps are spread over too many segments
};

// The table of a gamma and gain, made on first use (unless not wanted now) and kept for the
// process; null where make() gives none, or when many different ones were made already.
const GammaLevelTable* colourBitsLevelTable(float gamma, float gain, bool make = true);

}  // namespace tp
