/*
 * Reads fitted or plain gamma values from stored reading sets and turns them into the numbers that
 * correct a display. readGammaReadingSets picks the sets the chromatic mode requires, converts
 * each gun through gunResponse and reports a status; displayTransferFormula and
 * processorCorrection then invert a gun's response. Both divide by the gamma and raise the gain to
 * a negative power, so they need guns from a reading whose status is Ok.
 */
#include "runner/experiment/GammaCalibration.h"

#include <cmath>
#include <limits>

namespace tp {
namespace {

constexpr const char* kGunSets[3] = {"R", "G", "B"};

// The fitted parameters of a reading set, or null.
Value fitParameters(const Dictionary& set)
{
    return set.dictionaryValue(QStringLiteral("FitData")).value(QStringLiteral("FitParams"));
}

bool isValid(const GunResponse& gun)
{
    // Zero, negative, infinite and NaN values all fail, which keeps the later division and power
    // finite in ordinary ranges.
    return std::isfinite(gun.gamma) && gun.gamma > 0.0 && std::isfinite(gun.gain) && gun.gain > 0.0;
}

}  // namespace

const GammaRequirement* gammaRequirementFor(long chromaticMode)
{
    for (const GammaRequirement& requirement : kGammaRequirements)
        if (requirement.chromaticMode == chromaticMode)
            return &requirement;
    return nullptr;
}

GunResponse gunResponse(const Value& parameters)
{
    if (!parameters.isArray())
        return {parameters.toDouble(), 1.0};
    const Array items = parameters.toArray();
    // NaN is not a usable gamma, so an empty array ends as NotValid and is not mistaken for a real
    // value.
    if (items.isEmpty())
        return {std::numeric_limits<double>::quiet_NaN(), 1.0};
    // The second item counts as the gain only in an array of exactly two: [2.2, 1.5] gives gamma
    // 2.2 and gain 1.5, while any other length keeps gain 1.
    return {items.at(0).toDouble(), items.count() == 2 ? items.at(1).toDouble() : 1.0};
}

GammaReading readGammaReadingSets(const std::optional<Dictionary>& readingSets, long chromaticMode)
{
    GammaReading reading;
    const GammaRequirement* requirement = gammaRequirementFor(chromaticMode);
    if (!requirement || !readingSets)
        return reading;
    reading.correction = requirement->correction;

    std::array<Value, 3> parameters;
    if (requirement->perGun) {
        for (const char* name : kGunSets)
            if (!readingSets->value(QLatin1String(name)).isDictionary())
                return reading;
        // The fit is used for all three guns or for none. If only G lacks one, R and B fall back
        // to their GammaValue too, so the guns never mix two kinds of reading.
        bool fitted = true;
        for (int gun = 0; gun < 3; ++gun) {
            parameters[gun] = fitParameters(readingSets->dictionaryValue(QLatin1String(kGunSets[gun])));
            fitted = fitted && !parameters[gun].isNull();
        }
        if (!fitted)
            for (int gun = 0; gun < 3; ++gun)
                parameters[gun] =
                    readingSets->dictionaryValue(QLatin1String(kGunSets[gun])).value(QStringLiteral("GammaValue"));
    } else {
        if (!readingSets->value(QStringLiteral("RGB")).isDictionary())
            return reading;
        const Dictionary set = readingSets->dictionaryValue(QStringLiteral("RGB"));
        Value shared = fitParameters(set);
        if (shared.isNull())
            shared = set.value(QStringLiteral("GammaValue"));
        parameters.fill(shared);
    }

    // One null gun makes the whole reading Missing, before any gun is converted.
    for (const Value& gun : parameters)
        if (gun.isNull()) {
            reading.status = GammaReadingStatus::Missing;
            return reading;
        }
    reading.status = GammaReadingStatus::Ok;
    for (int gun = 0; gun < 3; ++gun) {
        reading.guns[gun] = gunResponse(parameters[gun]);
        // The first bad gun is kept: with G and B both bad, invalidGun is 1. The loop still
        // converts the remaining guns.
        if (reading.invalidGun < 0 && !isValid(reading.guns[gun])) {
            reading.invalidGun = gun;
            reading.status = GammaReadingStatus::NotValid;
        }
    }
    return reading;
}

std::array<float, 3> displayTransferFormula(const GunResponse& gun)
{
    // Inverts light = gain * v^gamma, which gives v = gain^(-1/gamma) * light^(1/gamma). Gamma 2
    // and gain 4 give the factor 0.5 and the exponent 0.5.
    const float exponent = float(1.0 / gun.gamma);
    return {0.0f, std::pow(float(gun.gain), -exponent), exponent};
}

std::array<double, 2> processorCorrection(const GunResponse& gun)
{
    const double exponent = 1.0 / gun.gamma;
    // The exponent comes first here and the factor second, the reverse of displayTransferFormula.
    // The power is computed in float and then widened, so the factor has only float precision.
    return {exponent, double(std::pow(float(gun.gain), float(-exponent)))};
}

}  // namespace tp
