#pragma once
// The gamma calibration a run linearises its display with: which reading sets each chromatic mode
// needs, the fitted response of each gun read from them, and the two forms of the correction (the
// display's own transfer formula, or correction values that the video-processor modes apply while
// textures are made).
//
// A gun's luminance for drive value v is modelled as g * v^gamma. Its parameters are stored as a
// number gamma, or an array whose first item is gamma and whose second, in an array of exactly two
// items, is the gain g; otherwise g = 1.

#include "model/values/PropertyList.h"

#include <array>
#include <optional>

namespace tp {

struct GunResponse {
    double gamma = 0.0;
    double gain = 1.0;
};

enum class GammaCorrection {
    DisplayFormula,   // the display's transfer formula per gun
    ProcessorValues,  // correction values applied to textures; the display's transfer linear
};

// What a chromatic mode needs: one reading set per gun ("R", "G", "B") or one for all three ("RGB").
struct GammaRequirement {
    long chromaticMode;
    bool perGun;
    GammaCorrection correction;
};

inline constexpr GammaRequirement kGammaRequirements[] = {
    {0, true, GammaCorrection::DisplayFormula},    // RGB
    {1, false, GammaCorrection::DisplayFormula},   // Achromatic
    {2, false, GammaCorrection::ProcessorValues},  // Mono Bits++
    {3, true, GammaCorrection::ProcessorValues},   // Color Bits++
    {4, true, GammaCorrection::DisplayFormula},    // Mono 10.8 bits Bit-Stealing
    {5, true, GammaCorrection::DisplayFormula},    // Mono 9.6 bits Bit-Stealing
    {6, true, GammaCorrection::DisplayFormula},    // 2x2 Dithering
    {7, true, GammaCorrection::DisplayFormula},    // 4x4 Dithering
    {8, true, GammaCorrection::DisplayFormula},    // 8x8 Dithering
    {10, false, GammaCorrection::ProcessorValues}, // Mono Bits#
    {11, true, GammaCorrection::ProcessorValues},  // Color Bits#
};

// The entry of a chromatic mode, or null for a mode no gamma correction is known for.
const GammaRequirement* gammaRequirementFor(long chromaticMode);

enum class GammaReadingStatus {
    Ok,
    NotMatching,  // no entry for the mode, no reading sets, or a reading set the mode needs is absent
    Missing,      // a gun has neither fitted parameters nor a gamma value
    NotValid,     // a gun's gamma or gain is not a finite positive number
};

struct GammaReading {
    GammaReadingStatus status = GammaReadingStatus::NotMatching;
    GammaCorrection correction = GammaCorrection::DisplayFormula;
    std::array<GunResponse, 3> guns{};  // red, green, blue
    int invalidGun = -1;                // the first gun found not valid
};

// Reads the responses the chromatic mode needs from a calibration's "ReadingSets": per gun the
// "FitData" -> "FitParams" of "R", "G" and "B" (the "GammaValue" of all three when any of them
// lacks fitted parameters), or the "RGB" set's fit (else its "GammaValue") for all three guns.
GammaReading readGammaReadingSets(const std::optional<Dictionary>& readingSets, long chromaticMode);

// A gun's stored parameters split into gamma and gain; gamma is NaN for an empty array.
GunResponse gunResponse(const Value& parameters);

// The display transfer formula (minimum 0, maximum g^(-1/gamma), exponent 1/gamma) that shows a
// requested level x as the drive value (x / g)^(1/gamma); single precision, as the display takes it.
std::array<float, 3> displayTransferFormula(const GunResponse& gun);
// The processor correction pair (1/gamma, g^(-1/gamma)), the power taken in single precision.
std::array<double, 2> processorCorrection(const GunResponse& gun);

}  // namespace tp
