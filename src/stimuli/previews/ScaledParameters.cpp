/*
 * Converts the parameters of a stimulus's program to preview units, in two variants that share one
 * loop. convertedParams builds the new list and treats the size and image files itself; the rest
 * goes to the caller's conversion, Scaler for a preview at time 0 or movieValue for a movie frame.
 * The unit label picks the conversion through one table for both variants, though their arithmetic
 * differs for some conversions. Lengths and frequencies go through thePsychDisplay, so a result
 * holds for the display that was current at the call.
 */
#include "stimuli/previews/ScaledParameters.h"

#include "model/expression/ExpressionEval.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "stimuli/expression/ProgramText_p.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/previews/ShaderParameters_p.h"

#include <cmath>
#include <numbers>

namespace tp {

namespace {

enum class Conversion { Spatial, ArcMin, Frequency, Angle, Fourier, Integer, PixelScaled, ImageFile, None };

struct UnitConversion {
    const char* unit;
    Conversion conversion;
};

// Short and long labels of the same unit share a conversion. A label without a row, such as
// kUnitlessUnit, becomes None and its value passes unchanged, so a new unit needs a row here and a
// case in both switches.
constexpr UnitConversion kUnitConversions[] = {
    {"Spatial", Conversion::Spatial},
    {kSpatialUnit, Conversion::Spatial},
    {"ArcMin", Conversion::ArcMin},
    {kArcMinUnit, Conversion::ArcMin},
    {"1/Spatial", Conversion::Frequency},
    {kSpatialFrequencyUnit, Conversion::Frequency},
    {kAngleUnit, Conversion::Angle},
    {kFourierUnit, Conversion::Fourier},
    {kIntegerUnit, Conversion::Integer},
    {kPixelScaledUnit, Conversion::PixelScaled},
    {kImageFileUnit, Conversion::ImageFile},
};

Conversion conversionOf(const QString& unit)
{
    for (const UnitConversion& row : kUnitConversions)
        if (unit == QLatin1String(row.unit))
            return row.conversion;
    return Conversion::None;
}

// Display pixels of a visual angle on the current display.
double D(double degrees) { return double(DegToPix(float(degrees), thePsychDisplay)); }

// Degrees in (-180, 180] for angles from -360 on, in radians.
double radians(double degrees)
{
    // fmod brings the angle within one turn first: 540 becomes 180 and stays, while 270 exceeds
    // 180 and becomes -90.
    double a = std::fmod(degrees, 360.0);
    if (a > 180.0)
        a -= 360.0;
    return a * std::numbers::pi / 180.0;
}

// Display pixels per degree of visual angle around the line of sight.
double pixelsPerDegree()
{
    const double pixelSize = thePsychDisplay ? thePsychDisplay->pixelSize : 0.0;
    const double distance = thePsychDisplay ? thePsychDisplay->viewingDistance : 0.0;
    // The reciprocal of degreesPerPixel() below: atan gives the angle of one pixel in radians, and
    // 360 / 2 pi turns it into degrees.
    return 2.0 * std::numbers::pi / (360.0 * std::atan(pixelSize / distance));
}

class Scaler {
public:
    Scaler(int size, float scale, long* flags) : size(size), scale(scale), flags(flags) {}

    Value scaled(Conversion conversion, double v) const
    {
        switch (conversion) {
        case Conversion::Spatial:
            return D(v) * scale;
        case Conversion::ArcMin:
            return D(v / 60.0) * scale;
        case Conversion::Frequency:
            // A period of 20 display pixels at scale 0.5 covers 10 preview pixels, which gives 0.1
            // cycles per preview pixel.
            return 1.0 / (period(v) * scale);
        case Conversion::Angle:
            return radians(v);
        case Conversion::Fourier:
            // Called for its aliasing check alone; the result is not used.
            period(v);
            // Cycles across the whole preview. With size 200, scale 0.5 and 40 pixels per degree
            // the preview spans 400 display pixels, or 10 degrees, so 2 cycles per degree give 20.
            return size * (v / scale) / pixelsPerDegree();
        case Conversion::Integer:
            return std::trunc(v);
        case Conversion::PixelScaled:
            // The property is a rotation per degree of visual angle; dividing by the preview
            // pixels in one degree makes it a rotation per preview pixel.
            return radians(v) / (D(1.0) * scale);
        case Conversion::ImageFile:
        case Conversion::None:
            break;
        }
        return v;
    }

private:
    // Display pixels per cycle of a frequency in cycles per degree; a period below 2 pixels is
    // aliased on the display.
    double period(double frequency) const
    {
        const double p = D(1.0 / frequency);
        // The test uses display pixels, before scale is applied, so zooming the preview does not
        // change the warning.
        if (flags && p < 2.0)
            *flags |= PreviewAliased;
        return p;
    }

    int size;
    double scale;
    long* flags;
};

// Each parameter of the list with its value converted: the size scaled (a size that is not a number
// is an evaluation error where sizeMustEvaluate), an image file's name kept as it is, every other
// value by convert(conversion, text).
template <typename Convert>
Array convertedParams(const Array& params, float scale, bool sizeMustEvaluate, Convert convert)
{
    Array converted;
    for (const Value& entry : params) {
        const Dictionary parameter = entry.toDictionary();
        const QString name = parameter.stringValue(QStringLiteral("varName"));
        const QString unit = parameter.stringValue(QStringLiteral("unitName"));
        const QString text = parameterValueText(parameter.value(QStringLiteral("valueName")));
        const Conversion conversion = conversionOf(unit);
        // Starts as the text, which is what remains for an image file and for a size that does not
        // evaluate.
        Value value = text;
        float edge = 0.0f;
        if (name == QLatin1String("size")) {
            // The name is tested before the unit, so the size is taken as degrees whatever its
            // label. isScalar sees no other variables, so a size written in terms of DURATION does
            // not get the value that the other parameters would.
            if (isScalar(name, text, &edge))
                value = D(edge) * scale;
            else if (sizeMustEvaluate)
                EvaluationError(-1);
        } else if (conversion != Conversion::ImageFile) {
            value = convert(conversion, text);
        }
        converted.append(Dictionary{{QStringLiteral("varName"), name},
                                    {QStringLiteral("unitName"), unit},
                                    {QStringLiteral("valueName"), value}});
    }
    return converted;
}

}  // namespace

Array CreateScaledParamsList(int size, float scale, long* flags, const Array& params, const Dictionary& variables)
{
    const Scaler scaler(size, scale, flags);
    return convertedParams(params, scale, true, [&](Conversion conversion, const QString& text) {
        return scaler.scaled(conversion, defaultFloatValue(text, 0.0f, &variables));
    });
}

int isScalar(const QString& name, const QString& value, float* out)
{
    // The list holds the one parameter itself, so an expression that refers to other names finds
    // no values for them here.
    const Array parameter{Dictionary{{QStringLiteral("varName"), name}, {QStringLiteral("valueName"), value}}};
    float result = 0.0f;
    if (!checkExpression(name, parameter, &result, 0))
        return 0;
    // Written on success only; after a 0 the caller's variable keeps its old value.
    if (out)
        *out = result;
    return 1;
}

namespace {

// The angle of one display pixel around the line of sight, in degrees.
double degreesPerPixel()
{
    const double pixelSize = thePsychDisplay ? thePsychDisplay->pixelSize : 0.0;
    const double distance = thePsychDisplay ? thePsychDisplay->viewingDistance : 0.0;
    return std::atan(pixelSize / distance) * 180.0 / std::numbers::pi;
}

Value movieValue(Conversion conversion, double v, int size, double scale, std::optional<bool>* aliased)
{
    switch (conversion) {
    case Conversion::Spatial:
        return D(v) * scale;
    case Conversion::ArcMin:
        return D(v / 60.0) * scale;
    case Conversion::Frequency: {
        const double period = D(1.0 / v);
        // Assigned rather than ORed, unlike the flag in Scaler, so a later frequency parameter
        // replaces the answer of an earlier one.
        if (aliased)
            *aliased = period < 2.0;
        return 1.0 / (scale * period);
    }
    case Conversion::Angle:
        // 450 degrees give 2.5 pi here, where Scaler gives 0.5 pi.
        return v * std::numbers::pi / 180.0;
    case Conversion::Fourier:
        // With size 200 and 0.025 degrees per pixel, 2 cycles per degree give 10, whatever the
        // scale.
        return size * v * degreesPerPixel();
    case Conversion::Integer:
        return std::trunc(v);
    // PixelScaled also ends here, so a movie passes on the number as it was evaluated.
    default:
        return v;
    }
}

}  // namespace

Array CreateMovieParamsList(int size, float scale, float time, const Array& params, const Dictionary& variables,
                            std::optional<bool>* aliased)
{
    // With false, a size that does not evaluate stays text without raising an evaluation error.
    return convertedParams(params, scale, false, [&](Conversion conversion, const QString& text) {
        return movieValue(conversion, defaultFloatValue(text, time, &variables), size, scale, aliased);
    });
}

}  // namespace tp
