/*
 * Maps a parameter's unit name to a code and, by that code, turns a value of the user's unit into
 * what the image is computed with. The name lookup is exact, and an unlisted name is unitless, so
 * its value passes through unchanged. The display is loaded anew for each conversion, so a value
 * converted earlier does not follow a later change of display.
 */
#include "stimuli/contrast/StimulusParameter_p.h"

#include "model/numerics/PsychDisplay.h"

#include <cmath>
#include <numbers>

namespace tp {
namespace {

struct NamedUnit {
    const char* name;
    std::int32_t code;
};

constexpr NamedUnit kUnits[] = {
    {"Spatial", SpatialUnit},
    {"Spatial (deg)", SpatialUnit},
    {"1/Spatial", SpatialFrequencyUnit},
    {"1/Spatial (cpd)", SpatialFrequencyUnit},
    {"Angle (deg)", AngleUnit},
    {"Fourier", FourierUnit},
    {"ArcMin", ArcMinUnit},
    {"Spatial (arcmin)", ArcMinUnit},
    {"Integer", IntegerUnit},
    {"Image File", ImageFileUnit},
    {"Pixel Scaled", PixelScaledUnit},
};

}  // namespace

std::int32_t parameterUnitCode(const QString& unitName)
{
    for (const NamedUnit& unit : kUnits)
        if (unitName == QLatin1String(unit.name))
            return unit.code;
    return UnitlessUnit;
}

float convertParameterValue(std::int32_t unit, float value)
{
    const auto display = thePsychDisplay.load();
    switch (unit) {
    case SpatialUnit:
        return DegToPix(value, display.get());
    case SpatialFrequencyUnit:
        // Goes through the period: 2 cycles per degree is a period of 0.5 degree, which becomes
        // pixels and is inverted again.
        return 1.0f / DegToPix(1.0f / value, display.get());
    case AngleUnit:
        return value * float(std::numbers::pi / 180.0);
    case FourierUnit: {
        const double pixelSize = display ? display->pixelSize : 0.0;
        const double distance = display ? display->viewingDistance : 0.0;
        return float(double(value) * 180.0 * std::atan(pixelSize / distance) / std::numbers::pi);
    }
    case ArcMinUnit:
        return DegToPix(value / 60.0f, display.get());
    case IntegerUnit:
        return std::trunc(value);
    case PixelScaledUnit:
        return setUpAngle(value) * float(std::numbers::pi / 180.0) / DegToPix(1.0f, display.get());
    default:
        return value;
    }
}

float setUpAngle(float degrees)
{
    // fmod keeps the sign of its dividend: 270 gives -90 and 540 gives 180, while -270 stays -270.
    const float remainder = std::fmod(degrees, 360.0f);
    return remainder > 180.0f ? remainder - 360.0f : remainder;
}

}  // namespace tp
