#pragma once
// The gamma part of a calibration ("GammaCalibration"): its keys, the fit of a reading set with a
// display-gamma model, the correction (exponent e, maximum m) derived from a set, and the linearity
// of a correction check. Which sets a chromatic mode uses, and the (e, m) pair of fitted
// parameters, are the runner's (runner/experiment/GammaCalibration.h): one rule for both.

#include "model/values/PropertyList.h"

#include <array>
#include <optional>

namespace tp {

namespace gamma {
inline constexpr const char* kMeasurementType = "MeasurementType";
inline constexpr const char* kGuns = "Guns";
inline constexpr const char* kChromaticMode = "ChromaticMode";
inline constexpr const char* kNbReadings = "NbReadings";
inline constexpr const char* kSquarePixelSize = "SquarePixelSize";
inline constexpr const char* kBackgroundColor = "BackgroundColor";
inline constexpr const char* kGammaBits = "GammaBits";
inline constexpr const char* kGunBits = "GunBits";
inline constexpr const char* kSpecialBits = "SpecialBits";
inline constexpr const char* kReadingSets = "ReadingSets";
inline constexpr const char* kGunValues = "GunValues";
inline constexpr const char* kLumValues = "LumValues";
inline constexpr const char* kMinLum = "MinLum";
inline constexpr const char* kMaxLum = "MaxLum";
inline constexpr const char* kDate = "Date";
inline constexpr const char* kFitTag = "FitTag";
inline constexpr const char* kFitFunction = "FitFunction";
inline constexpr const char* kFitData = "FitData";
inline constexpr const char* kFitParams = "FitParams";
inline constexpr const char* kFitError = "FitError";
inline constexpr const char* kGammaValue = "GammaValue";
inline constexpr const char* kCorrection = "Correction";

// Reading-set keys.
inline constexpr const char* kSetWhite = "RGB";
inline constexpr const char* kSetRed = "R";
inline constexpr const char* kSetGreen = "G";
inline constexpr const char* kSetBlue = "B";
inline constexpr const char* kSetMono96 = "MBS9.6";
inline constexpr const char* kSetMono108 = "MBS10.8";

// The display-gamma models: L = v^p0, and L = p1 * v^p0 (the one gamma calibrations are fitted with).
inline constexpr long kGammaPowerTag = 10;
inline constexpr long kGainGammaPowerTag = 11;
}  // namespace gamma

// How many of the leading points a fit keeps: up to the last point whose rise above the previous
// kept top is larger than the rise before it (a flattening top is left out). At least 1 for n > 0.
int risingPointCount(const double* luminances, int n);

// Fits a reading set ({"GunValues", "LumValues", "FitTag"}) with its model, storing the model's
// name under "FitFunction" in the set. The result is {"FitParams", "FitError"}; none (logged) for a
// tag other than 10 and 11 or when the rising part has fewer points than the model has parameters.
std::optional<Dictionary> fitGammaReadings(Dictionary set);

// The correction of a reading set: from its fit (e = 1/p0, m = p1^(-1/p0), or 1 with one
// parameter), else from its typed "GammaValue" (e = 1/gamma, m = 1). None without either, or when
// the gamma is not a positive finite number.
std::optional<std::array<double, 2>> gammaCorrectionOf(const Dictionary& set);

// R^2 of a correction check against the identity line, in single precision:
// 1 - sum (x - y)^2 / (n * (mean(y^2) - mean(y)^2)); 0 when the luminances do not vary.
float correctionLinearity(const Array& gunValues, const Array& lumValues);

}  // namespace tp
