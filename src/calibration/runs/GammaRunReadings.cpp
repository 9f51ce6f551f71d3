/*
 * Plans and collects the readings of a gamma run. The caller picks a reading limit and gun
 * factors, then for each reading asks for the patch colour and stores the measured value. Readings
 * run from the brightest level down, while the two parallel vectors fill from the back, so
 * writeInto can emit them in ascending order without sorting.
 */
#include "calibration/runs/GammaRunReadings.h"

#include "calibration/records/GammaRecord.h"
#include "model/files/Log.h"
#include "presentation/textures/BitsEncoding.h"

#include <algorithm>
#include <iterator>

namespace tp {
namespace {

constexpr int kHighPrecisionLimit = 32768;
constexpr int kHighPrecisionBits = 14;
constexpr long kHighPrecisionModes[] = {2, 3, 10, 11};  // Mono/Color Bits++, Mono/Color Bits#

struct RunModeLimit {
    int runMode;
    int readings;
    double specialBits;
};
// OneGun and AllGuns have no row, so they take the table capacity and report no special bits.
constexpr RunModeLimit kRunModeLimits[] = {
    {GammaRunMode::MonoBitStealing108, 1786, 10.8}, {GammaRunMode::MonoBitStealing96, 766, 9.6},
    {GammaRunMode::Dithering2x2, 1024, 10.0},       {GammaRunMode::Dithering4x4, 4096, 12.0},
    {GammaRunMode::Dithering8x8, 16384, 14.0},
};

struct GunChoice {
    const char* name;
    std::array<float, 3> factors;
};
constexpr GunChoice kGunChoices[] = {
    {"White", {1.0f, 1.0f, 1.0f}},
    {"Red", {1.0f, 0.0f, 0.0f}},
    {"Green", {0.0f, 1.0f, 0.0f}},
    {"Blue", {0.0f, 0.0f, 1.0f}},
};

bool isBitStealing(int runMode)
{
    return runMode == GammaRunMode::MonoBitStealing108 || runMode == GammaRunMode::MonoBitStealing96;
}

}  // namespace

bool isHighPrecisionMode(long chromaticMode)
{
    return std::find(std::begin(kHighPrecisionModes), std::end(kHighPrecisionModes), chromaticMode)
           != std::end(kHighPrecisionModes);
}

GammaReadingLimit gammaReadingLimit(long chromaticMode, int runMode, int tableCapacity)
{
    // Tested before the run mode, so a dithering run in a Bits++ mode still gets 32768 readings.
    if (isHighPrecisionMode(chromaticMode))
        return {kHighPrecisionLimit, Value(kHighPrecisionBits)};
    for (const RunModeLimit& limit : kRunModeLimits)
        if (limit.runMode == runMode)
            return {limit.readings, Value(limit.specialBits)};
    return {tableCapacity, std::nullopt};
}

std::array<float, 3> gunFactorsFor(const QString& guns)
{
    for (const GunChoice& choice : kGunChoices)
        if (guns == QLatin1String(choice.name))
            return choice.factors;
    return {0.0f, 0.0f, 0.0f};
}

GammaRunReadings::GammaRunReadings(int count, int runMode, const std::array<float, 3>& gunFactors)
    : n(count), runMode(runMode), factors(gunFactors), levels(size_t(count)), values(size_t(count))
{
}

float GammaRunReadings::levelOf(int i) const
{
    // With n = 5 the step is 0.25: reading 1 gives 0.25 * 4 = 1.0 and reading 5 gives 0. A count
    // of 1 would divide by zero.
    return (1.0f / float(n - 1)) * float(n - i);
}

void GammaRunReadings::patchColour(int i, float rgba[4]) const
{
    const float level = levelOf(i);
    // The gun factors play no part in bit stealing; the level alone decides all three guns.
    if (isBitStealing(runMode)) {
        bitStealingColor(level, rgba, runMode);
        appLogf("Patch Color: (%f,%f,%f)", double(rgba[0]), double(rgba[1]), double(rgba[2]));
    } else {
        for (int gun = 0; gun < 3; ++gun)
            rgba[gun] = level * factors[size_t(gun)];
    }
    rgba[3] = 1.0f;
}

void GammaRunReadings::store(int i, float value)
{
    // With n = 5, reading 1 goes to position 4 and reading 5 to position 0. An i outside 1 to n
    // would index past the vectors.
    const size_t position = size_t(n - i);
    levels[position] = levelOf(i);
    values[position] = value;
    appLogf("Gun Intensity: %f\tLum Value: %f cd/m\xc2\xb2", double(levels[position]), double(value));
}

void GammaRunReadings::writeInto(Dictionary& result) const
{
    // Positions never stored still hold 0 and would count towards the minimum, so every reading
    // must be stored first.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const float minimum = *low;
    const float maximum = *high;
    const float range = maximum - minimum;
    Array gunValues, lumValues;
    gunValues.reserve(n);
    lumValues.reserve(n);
    for (size_t k = 0; k < size_t(n); ++k) {
        gunValues.append(levels[k]);
        // Values 2, 6 and 10 become 0, 0.5 and 1; the test avoids 0 / 0 when all are equal.
        lumValues.append(range > 0.0f ? (values[k] - minimum) / range : 0.0f);
    }
    result.setValue(gamma::kGunValues, gunValues);
    result.setValue(gamma::kLumValues, lumValues);
    result.setValue(gamma::kMinLum, minimum);
    result.setValue(gamma::kMaxLum, maximum);
}

}  // namespace tp
