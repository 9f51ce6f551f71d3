/*
 * Fits a display-gamma model to the luminance readings of a gun, derives the correction from a fit
 * or a typed gamma, and rates how linear corrected readings are. fitGammaReadings() cuts off the
 * end of the readings where the luminance no longer rises properly, then returns the fitted
 * parameters and error, the form gammaCorrectionOf() reads under the set's fit data.
 */
#include "calibration/records/GammaRecord.h"

#include "methods/fitting/FitModels.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "runner/experiment/GammaCalibration.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {
namespace {

int parameterCount(long tag)
{
    // 0 marks a tag that fitGammaReadings() refuses.
    return tag == gamma::kGammaPowerTag ? 1 : tag == gamma::kGainGammaPowerTag ? 2 : 0;
}

std::vector<double> doubles(const Array& values)
{
    std::vector<double> out;
    out.reserve(size_t(values.count()));
    for (const Value& v : values)
        out.push_back(v.toDouble());
    return out;
}

}  // namespace

int risingPointCount(const double* y, int n)
{
    if (n <= 0)
        return 0;
    double top = y[0];
    double step = 0.0;
    int last = 0;
    // A reading counts only when it exceeds the top by more than the last accepted step. For 0, 1,
    // 3, 6, 7 the steps are 1, 2 and 3; 7 is not above 6 + 3, so the result is 4. Weaker readings
    // before a later accepted one stay included.
    for (int i = 0; i < n; ++i)
        if (y[i] > top + step) {
            step = y[i] - top;
            top = y[i];
            last = i;
        }
    return last + 1;
}

std::optional<Dictionary> fitGammaReadings(Dictionary set)
{
    const long tag = set.intValue(gamma::kFitTag);
    set.setValue(gamma::kFitFunction, functionName(tag));
    const int parameters = parameterCount(tag);
    if (parameters == 0) {
        logError(QStringLiteral("fitGammaCalibration"), QStringLiteral("FitTag %1 is not a display-gamma model").arg(tag));
        return std::nullopt;
    }
    const std::vector<double> x = doubles(set.arrayValue(gamma::kGunValues));
    const std::vector<double> y = doubles(set.arrayValue(gamma::kLumValues));
    const int n = risingPointCount(y.data(), int(std::min(x.size(), y.size())));
    // A fit needs at least as many points as parameters.
    if (n < parameters) {
        logWarning(QStringLiteral("fitGammaCalibration"),
                   QStringLiteral("%1 rising readings cannot fit %2 parameters: no fit").arg(n).arg(parameters));
        return std::nullopt;
    }
    double fitted[2] = {1.0, 1.0};
    const double error = lm_fit(x.data(), y.data(), nullptr, n, fitted, parameters, nullptr, 0, tag);
    Array params;
    for (int k = 0; k < parameters; ++k)
        params.append(fitted[k]);
    return Dictionary{{gamma::kFitParams, params}, {gamma::kFitError, error}};
}

std::optional<std::array<double, 2>> gammaCorrectionOf(const Dictionary& set)
{
    GunResponse gun;
    // A fit takes precedence over a typed gamma, which sets the exponent only.
    if (set.contains(gamma::kFitData))
        gun = gunResponse(set.dictionaryValue(gamma::kFitData).value(gamma::kFitParams));
    else if (set.contains(gamma::kGammaValue))
        gun.gamma = set.doubleValue(gamma::kGammaValue);
    else
        return std::nullopt;
    // Written as a negation so that NaN is refused along with zero, negative and infinite values.
    if (!(std::isfinite(gun.gamma) && gun.gamma > 0.0) || !(std::isfinite(gun.gain) && gun.gain > 0.0))
        return std::nullopt;
    return processorCorrection(gun);
}

float correctionLinearity(const Array& gunValues, const Array& lumValues)
{
    const qsizetype n = std::min(gunValues.count(), lumValues.count());
    if (n == 0)
        return 0.0f;
    float residual = 0.0f, sum = 0.0f, sumSquares = 0.0f;
    for (qsizetype i = 0; i < n; ++i) {
        const float x = gunValues.at(i).toFloat();
        const float y = lumValues.at(i).toFloat();
        residual += (x - y) * (x - y);
        sum += y;
        sumSquares += y * y;
    }
    const float count = float(n);
    const float mean = sum / count;
    const float variance = sumSquares / count - mean * mean;
    // Equal luminances have no variance to divide by and rate 0.
    if (!(variance > 0.0f))
        return 0.0f;
    // Compares the squared distances from the line y = x with the spread of the luminances. Gun
    // values 0, 0.5, 1 with luminances 0, 0.4, 1 give 1 - 0.01 ÷ 0.5067, about 0.98; readings far
    // from the line can give a negative result.
    return 1.0f - residual / (count * variance);
}

}  // namespace tp
