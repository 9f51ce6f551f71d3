/*
 * Turns a checkerboard's properties into an element buffer for the editor preview, or into a
 * parameter list with a line of shader code. Both paths read their codes through codesFrom, each
 * with its own rule table, so the discrete shift flags are derived before they are used. The
 * preview path converts lengths and continuous shifts to preview pixels itself, while the shader
 * path passes on the property text with the name of a unit.
 */
#include "stimuli/previews/CheckerPreview.h"

#include "model/numerics/PsychDisplay.h"
#include "stimuli/generators/CheckerElement.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/previews/PropertyCodes_p.h"
#include "stimuli/previews/ShaderParameters_p.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// "ShiftMode": the first letter is the RX shift, the second the ThetaY shift; D discrete.
enum ShiftMode : int { ContinuousShifts = 0, DiscreteThetaY = 1, DiscreteRX = 2, DiscreteShifts = 3 };

// The rule tables fill the first four fields from property text. The two discrete flags follow
// from shiftMode and hold their real values only after deriveShifts has run.
struct CheckerCodes {
    int checkerType = 0;
    int rxModulation = 0;
    int thetaYModulation = 0;
    int shiftMode = ContinuousShifts;
    // Derived from the shift mode.
    int rxDiscrete = 0;
    int thetaYDiscrete = 0;

    void deriveShifts()
    {
        // The mode is a pair of bits: "D-C" is 2 and sets only rxDiscrete, "C-D" is 1 and sets
        // only thetaYDiscrete, and "D-D" is 3 and sets both.
        rxDiscrete = (shiftMode & DiscreteRX) ? 1 : 0;
        thetaYDiscrete = (shiftMode & DiscreteThetaY) ? 1 : 0;
    }
};

// Two continuous shifts have no entry here; any text not listed takes ContinuousShifts, the
// default in both rule tables.
constexpr NamedCode kShiftModeNames[] = {
    {"C-D", DiscreteThetaY}, {"D-C", DiscreteRX}, {"D-D", DiscreteShifts}};

// The preview's codes: an unknown type is 0 (drawn as polar), an unknown modulation 0 (sinusoidal).
constexpr NamedCode kPreviewTypeNames[] = {{"Cartesian", CartesianChecker}, {"Polar", PolarChecker}};
constexpr NamedCode kPreviewModulationNames[] = {{"Square-Wave", SquareWaveModulation},
                                                 {"Sinusoidal", SinusoidalModulation}};
constexpr CodeRule<CheckerCodes> kCheckerPreviewCodes[] = {
    {"CheckerType", kPreviewTypeNames, 0, &CheckerCodes::checkerType},
    {"RXAxisModulation", kPreviewModulationNames, 0, &CheckerCodes::rxModulation},
    {"ThetaYAxisModulation", kPreviewModulationNames, 0, &CheckerCodes::thetaYModulation},
    {"ShiftMode", kShiftModeNames, ContinuousShifts, &CheckerCodes::shiftMode},
};

// The shader's codes: anything but Cartesian is polar, anything but a square wave sinusoidal.
constexpr NamedCode kShaderTypeNames[] = {{"Cartesian", CartesianChecker}};
constexpr NamedCode kShaderModulationNames[] = {{"Square-Wave", SquareWaveModulation}};
constexpr CodeRule<CheckerCodes> kCheckerShaderCodes[] = {
    {"CheckerType", kShaderTypeNames, PolarChecker, &CheckerCodes::checkerType},
    {"RXAxisModulation", kShaderModulationNames, SinusoidalModulation, &CheckerCodes::rxModulation},
    {"ThetaYAxisModulation", kShaderModulationNames, SinusoidalModulation, &CheckerCodes::thetaYModulation},
    {"ShiftMode", kShiftModeNames, ContinuousShifts, &CheckerCodes::shiftMode},
};

using CheckerRow = ShaderRow<CheckerCodes>;

// Rows with a null property take their value from a field of CheckerCodes instead of from the
// dictionary. RXShift and ThetaYShift are left out because their unit depends on the shift mode,
// which a constant table cannot express.
constexpr CheckerRow kCartesianRows[] = {{"NbRowRings", kIntegerUnit, "NbRowRings"},
                                  {"NbColumnWedges", kIntegerUnit, "NbColumnWedges"},
                                  {"RingRowSize", kSpatialUnit, "RingRowSize"},
                                  {"ColumnWedgeSize", kSpatialUnit, "ColumnWedgeSize"},
                                  {"discRXShift", kIntegerUnit, nullptr, &CheckerCodes::rxDiscrete},
                                  {"discThetaYShift", kIntegerUnit, nullptr, &CheckerCodes::thetaYDiscrete},
                                  {"RXPhase", kAngleUnit, "RXPhase"},
                                  {"ThetaYPhase", kAngleUnit, "ThetaYPhase"}};
// The polar RX shift is always per radian of angle, and a wedge size is in degrees of angle.
constexpr CheckerRow kPolarRows[] = {{"RingRowPos", kSpatialUnit, "RingRowPos"},
                              {"ColumnWedgePos", kAngleUnit, "ColumnWedgePos"},
                              {"NbRowRings", kIntegerUnit, "NbRowRings"},
                              {"NbColumnWedges", kIntegerUnit, "NbColumnWedges"},
                              {"RingRowSize", kSpatialUnit, "RingRowSize"},
                              {"ColumnWedgeSize", kUnitlessUnit, "ColumnWedgeSize"},
                              {"discRXShift", kIntegerUnit, nullptr, &CheckerCodes::rxDiscrete},
                              {"discThetaYShift", kIntegerUnit, nullptr, &CheckerCodes::thetaYDiscrete},
                              {"RXPhase", kAngleUnit, "RXPhase"},
                              {"ThetaYPhase", kAngleUnit, "ThetaYPhase"},
                              {"RXShift", kAngleUnit, "RXShift"}};
constexpr CheckerRow kModulationRows[] = {{"RXAxisModulation", kIntegerUnit, nullptr, &CheckerCodes::rxModulation},
                                   {"ThetaYAxisModulation", kIntegerUnit, nullptr, &CheckerCodes::thetaYModulation}};

// Apart from x and y, each argument is the name of an entry appended by
// createGLSLCheckerStimulusParamsList, so a uniform renamed in the tables must be renamed here as
// well.
const char* const kCartesianCode =
    "vec2 z_xy = CartesianCheckerElement(x,y, NbRowRings,NbColumnWedges,RingRowSize,ColumnWedgeSize, "
    "RXPhase,ThetaYPhase,RXShift,ThetaYShift, discRXShift,discThetaYShift, "
    "RXAxisModulation,ThetaYAxisModulation); z = z_xy.x; za = z_xy.y;";
// Takes the same names as the Cartesian call plus RingRowPos and ColumnWedgePos, which only the
// polar rows append.
const char* const kPolarCode =
    "vec2 z_xy = PolarCheckerElement(r,theta, RingRowPos,ColumnWedgePos, "
    "NbRowRings,NbColumnWedges,RingRowSize,ColumnWedgeSize, RXPhase,ThetaYPhase,RXShift,ThetaYShift, "
    "discRXShift,discThetaYShift, RXAxisModulation,ThetaYAxisModulation); z = z_xy.x; za = z_xy.y;";

// A continuous shift is per pixel of the preview; a discrete one per check, in degrees.
const char* shiftUnit(int discrete) { return discrete ? kAngleUnit : kPixelScaledUnit; }

// Both paths come through here so that deriveShifts cannot be forgotten after the codes are read.
template <typename Rules> CheckerCodes codesFrom(const Dictionary& properties, const Rules& rules)
{
    CheckerCodes codes = readCodes<CheckerCodes>(properties, rules);
    codes.deriveShifts();
    return codes;
}

// A count of checks, truncated toward zero.
int checkCount(float value) { return int(std::trunc(std::clamp(value, -1.0e9f, 1.0e9f))); }

}  // namespace

ElementBuffer createCheckerStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind, float time)
{
    PreviewInputs inputs(properties, flags, lightColour, darkColour, colourKind, time);
    // Counts are clamped to a thousand million either way before the cast, since converting a
    // float beyond the range of int is undefined; 7.9 gives 7 and -0.5 gives 0.
    const int nbRowRings = checkCount(inputs.value("NbRowRings"));
    const int nbColumnWedges = checkCount(inputs.value("NbColumnWedges"));
    float ringRowSize = inputs.value("RingRowSize");
    float columnWedgeSize = inputs.value("ColumnWedgeSize");
    const float rxPhase = inputs.value("RXPhase");
    const float thetaYPhase = inputs.value("ThetaYPhase");
    float rxShift = inputs.value("RXShift");
    float thetaYShift = inputs.value("ThetaYShift");
    float ringRowPosition = inputs.value("RingRowPos");
    const float columnWedgePosition = inputs.value("ColumnWedgePos");
    const CheckerCodes codes = codesFrom(properties, kCheckerPreviewCodes);
    const bool cartesian = codes.checkerType == CartesianChecker;

    // Lengths to preview pixels; a continuous shift per degree becomes a shift per preview pixel.
    ringRowSize = DegToPix(ringRowSize, thePsychDisplay) * scale;
    ringRowPosition = DegToPix(ringRowPosition, thePsychDisplay) * scale;
    // Only a Cartesian column has a width in degrees of visual angle. A polar wedge size is an
    // angle on the board and must not change with the preview's scale.
    if (cartesian)
        columnWedgeSize = DegToPix(columnWedgeSize, thePsychDisplay) * scale;
    // If one degree is 40 display pixels and the scale is 0.5, this is 20, and a continuous shift
    // of 60 per degree becomes 3 per preview pixel.
    const float pixelsPerDegree = DegToPix(1.0f, thePsychDisplay) * scale;
    // The polar RX shift is per radian and a discrete shift is per check; neither is measured
    // along a length, so both pass undivided.
    if (cartesian && !codes.rxDiscrete)
        rxShift /= pixelsPerDegree;
    // Unlike the RX shift, a continuous ThetaY shift is divided on polar boards too.
    if (!codes.thetaYDiscrete)
        thetaYShift /= pixelsPerDegree;

    // The lengths are in preview pixels by now, while columnWedgePosition and the two phases go in
    // as they were evaluated.
    ElementBuffer element =
        CheckerElement(size, size, ringRowPosition, columnWedgePosition, nbRowRings, nbColumnWedges, ringRowSize,
                       columnWedgeSize, rxPhase, thetaYPhase, rxShift, thetaYShift, codes.rxDiscrete,
                       codes.thetaYDiscrete, codes.checkerType, codes.rxModulation, codes.thetaYModulation);
    // The null buffer is still returned, so a caller has to test the result or the flag before
    // using it.
    if (!element)
        inputs.flag(PreviewNotGenerated);
    return element;
}

// Delegates with time 0, so that the still and the timed preview share one conversion.
ElementBuffer createCheckerStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind)
{
    return createCheckerStimulusPreview(size, scale, properties, flags, lightColour, darkColour, colourKind, 0.0f);
}

// Entries are added after whatever params already holds. A Cartesian board gets 8 rows, RXShift,
// ThetaYShift and 2 modulations, 12 in all; a polar one gets 11 rows, ThetaYShift and 2
// modulations, 14 in all.
QString createGLSLCheckerStimulusParamsList(Array& params, const Dictionary& properties)
{
    const CheckerCodes codes = codesFrom(properties, kCheckerShaderCodes);
    const bool cartesian = codes.checkerType == CartesianChecker;
    if (cartesian) {
        appendShaderRows<CheckerCodes>(params, properties, kCartesianRows, codes);
        // Only the Cartesian RX shift changes its unit with the mode; the polar one has a fixed
        // unit and comes from kPolarRows.
        appendShaderParameter(params, "RXShift", shiftUnit(codes.rxDiscrete),
                              properties.stringValue(QStringLiteral("RXShift")));
    } else {
        appendShaderRows<CheckerCodes>(params, properties, kPolarRows, codes);
    }
    appendShaderParameter(params, "ThetaYShift", shiftUnit(codes.thetaYDiscrete),
                          properties.stringValue(QStringLiteral("ThetaYShift")));
    appendShaderRows<CheckerCodes>(params, properties, kModulationRows, codes);
    // Must follow the same test as the rows above, because the polar code names uniforms that the
    // Cartesian list does not contain.
    return QString::fromLatin1(cartesian ? kCartesianCode : kPolarCode);
}

}  // namespace tp
