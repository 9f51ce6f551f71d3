/*
 * Turns the properties of a grating, mask or noise stimulus into an element buffer for the
 * preview, or into a parameter list with a line of shader code. Each path reads the property text
 * into GratingCodes with its own rule table, then branches on the carrier shape. The preview path
 * converts frequency and envelope lengths to preview pixels before calling a generator. The shader
 * path appends rows naming a unit and a source for each uniform, and gives no code for shapes or
 * noise it cannot express.
 */
#include "stimuli/previews/GratingPreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/GratingElement.h"
#include "stimuli/generators/NoiseElement_p.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/previews/PropertyCodes_p.h"
#include "stimuli/previews/ShaderParameters_p.h"

#include <cstdlib>

namespace tp {

namespace {

// These values only steer the branches in this code. UnknownCarrier arises from the shader rules
// alone, since the preview rules turn an unknown shape into GratingCarrier.
enum CarrierShape : int { GratingCarrier, RadialCarrier, AngularCarrier, MaskCarrier, NoiseCarrier, UnknownCarrier };

// The rule tables fill the fields from property text, except radial, which
// createGLSLGratingStimulusParamsList derives from the carrier shape. The int fields are also what
// the shader rows with a null property send as values.
struct GratingCodes {
    int carrierShape = GratingCarrier;
    int envelopeShape = SquareShape;
    int carrierWave = SinusoidalWave;
    int envelopeType = GaussianEnvelope;
    int noiseDimension = 0;
    int noiseType = BinaryNoise;
    int noiseColour = WhiteNoiseColour;
    int radial = 0;  // the shader's flag: 1 radial, 0 angular
};

// Shared by both rule tables, which differ only in what they make of an unlisted name.
constexpr NamedCode kCarrierShapeNames[] = {{"Grating", GratingCarrier},
                                            {"Radial", RadialCarrier},
                                            {"Angular", AngularCarrier},
                                            {"Mask", MaskCarrier},
                                            {"Noise", NoiseCarrier}};
// Any text but "Circular" means a square envelope, on both paths.
constexpr NamedCode kEnvelopeShapeNames[] = {{"Circular", CircularShape}};
// Any text but "Square-Wave" means a sinusoidal carrier, on both paths.
constexpr NamedCode kCarrierWaveNames[] = {{"Square-Wave", SquareWave}};

// Gaussian is not listed because it is the default of the preview rule, so a misspelt type is
// drawn as Gaussian too.
constexpr NamedCode kPreviewEnvelopeTypeNames[] = {{"Full Field", FullFieldEnvelope}, {"Hard Edge", HardEdgeEnvelope}};
// An unlisted dimension gives 0 in the preview, whereas the shader rules read it as
// two-dimensional.
constexpr NamedCode kPreviewNoiseDimensionNames[] = {{"1D", OneDimensionalNoise}, {"2D", TwoDimensionalNoise}};
constexpr NamedCode kPreviewNoiseTypeNames[] = {
    {"Binary", BinaryNoise}, {"Uniform", UniformNoise}, {"Gaussian", GaussianNoise}};
// White is the fallback here, and an unknown colour is therefore previewed as white noise. The
// shader table does the reverse.
constexpr NamedCode kPreviewNoiseColourNames[] = {{"Pink", PinkNoiseColour}};

// The preview's codes, read in this order; an unknown shape is drawn as a linear grating.
constexpr CodeRule<GratingCodes> kGratingPreviewCodes[] = {
    {"EnvelopShape", kEnvelopeShapeNames, SquareShape, &GratingCodes::envelopeShape},
    {"CarrierType", kCarrierWaveNames, SinusoidalWave, &GratingCodes::carrierWave},
    {"EnvelopType", kPreviewEnvelopeTypeNames, GaussianEnvelope, &GratingCodes::envelopeType},
    {"CarrierShape", kCarrierShapeNames, GratingCarrier, &GratingCodes::carrierShape},
    {"NoiseDim", kPreviewNoiseDimensionNames, 0, &GratingCodes::noiseDimension},
    {"NoiseType", kPreviewNoiseTypeNames, BinaryNoise, &GratingCodes::noiseType},
    {"NoiseColor", kPreviewNoiseColourNames, WhiteNoiseColour, &GratingCodes::noiseColour},
};

constexpr NamedCode kShaderEnvelopeTypeNames[] = {{"Hard Edge", HardEdgeEnvelope}, {"Gaussian", GaussianEnvelope}};
constexpr NamedCode kShaderNoiseDimensionNames[] = {{"1D", OneDimensionalNoise}};
// Gaussian noise is left out on purpose: it reads as kNoShaderForm, which noiseParameters answers
// with no code.
constexpr NamedCode kShaderNoiseTypeNames[] = {{"Uniform", UniformNoise}, {"Binary", BinaryNoise}};
// Only "White" is listed, with pink as the default, so an unknown colour is refused by
// noiseParameters instead of being drawn as white.
constexpr NamedCode kShaderNoiseColourNames[] = {{"White", WhiteNoiseColour}};
constexpr int kNoShaderForm = -1;  // an envelope or noise type the shader library does not draw

// The shader list's codes, which differ from the preview's for the envelope and noise settings.
constexpr CodeRule<GratingCodes> kGratingShaderCodes[] = {
    {"CarrierShape", kCarrierShapeNames, UnknownCarrier, &GratingCodes::carrierShape},
    {"EnvelopShape", kEnvelopeShapeNames, SquareShape, &GratingCodes::envelopeShape},
    {"CarrierType", kCarrierWaveNames, SinusoidalWave, &GratingCodes::carrierWave},
    {"EnvelopType", kShaderEnvelopeTypeNames, kNoShaderForm, &GratingCodes::envelopeType},
    {"NoiseDim", kShaderNoiseDimensionNames, TwoDimensionalNoise, &GratingCodes::noiseDimension},
    {"NoiseType", kShaderNoiseTypeNames, kNoShaderForm, &GratingCodes::noiseType},
    {"NoiseColor", kShaderNoiseColourNames, PinkNoiseColour, &GratingCodes::noiseColour},
};

using GratingRow = ShaderRow<GratingCodes>;

// Orientation is sent only for the linear grating; the radial and angular rows have no such entry.
constexpr GratingRow kGratingRows[] = {{"CarrierSF", kSpatialFrequencyUnit, "CarrierSF"},
                                {"CarrierPhase", kAngleUnit, "CarrierPhase"},
                                {"CarrierOrientation", kAngleUnit, "CarrierOrientation"}};
// The first row sends GratingCodes::radial, which must be set before these rows are appended.
constexpr GratingRow kRadialRows[] = {{"radial", kIntegerUnit, nullptr, &GratingCodes::radial},
                               {"CarrierSF", kSpatialFrequencyUnit, "CarrierSF"},
                               {"CarrierPhase", kAngleUnit, "CarrierPhase"}};
// An angular frequency is in cycles per turn and passes unscaled.
constexpr GratingRow kAngularRows[] = {{"radial", kIntegerUnit, nullptr, &GratingCodes::radial},
                                {"CarrierSF", kUnitlessUnit, "CarrierSF"},
                                {"CarrierPhase", kAngleUnit, "CarrierPhase"}};
// Shared by linear, radial and angular carriers. The last three rows send the numeric codes
// themselves under the shader's names, so the enum values must agree with what the shader
// functions expect.
constexpr GratingRow kEnvelopeRows[] = {{"EnvelopRadius", kSpatialUnit, "EnvelopRadius"},
                                 {"EnvelopSigma", kSpatialUnit, "EnvelopSigma"},
                                 {"EnvelopOrientation", kAngleUnit, "EnvelopOrientation"},
                                 {"EnvelopAspectRatio", kUnitlessUnit, "EnvelopAspectRatio"},
                                 {"squarewave", kIntegerUnit, nullptr, &GratingCodes::carrierWave},
                                 {"hardedge", kIntegerUnit, nullptr, &GratingCodes::envelopeType},
                                 {"circularshape", kIntegerUnit, nullptr, &GratingCodes::envelopeShape}};
// Reads the same envelope properties as kEnvelopeRows but under the shorter names that the noise
// code uses.
constexpr GratingRow kNoiseRows[] = {{"sizeradius", kSpatialUnit, "EnvelopRadius"},
                              {"sigma", kSpatialUnit, "EnvelopSigma"},
                              {"envor", kAngleUnit, "EnvelopOrientation"},
                              {"envratio", kUnitlessUnit, "EnvelopAspectRatio"},
                              {"hardedge", kIntegerUnit, nullptr, &GratingCodes::envelopeType},
                              {"circularshape", kIntegerUnit, nullptr, &GratingCodes::envelopeShape},
                              {"dim", kIntegerUnit, nullptr, &GratingCodes::noiseDimension},
                              {"uniformn", kIntegerUnit, nullptr, &GratingCodes::noiseType}};
// Kept apart from kNoiseRows so that it is appended only once the noise type has been accepted.
constexpr GratingRow kNoiseColourRow[] = {{"color", kIntegerUnit, nullptr, &GratingCodes::noiseColour}};

// The names in this call must match the uniforms of kGratingRows and kEnvelopeRows; x, y and r are
// the only arguments not taken from those tables.
const char* const kGratingCode =
    "vec2 z_xy = GratingElement(x,y,r, CarrierSF,CarrierOrientation,CarrierPhase, "
    "EnvelopRadius,EnvelopSigma,EnvelopOrientation,EnvelopAspectRatio, squarewave,hardedge,circularshape); "
    "z = z_xy.x; za = z_xy.y;";
// Serves both carriers, with the trailing radial argument telling them apart.
const char* const kRadialAngularCode =
    "vec2 z_xy = RadialAngularElement(x,y,r,theta, CarrierSF,CarrierPhase, "
    "EnvelopRadius,EnvelopSigma,EnvelopOrientation,EnvelopAspectRatio, squarewave,hardedge,circularshape,radial); "
    "z = z_xy.x; za = z_xy.y;";
// Besides the table uniforms this needs seed, which noiseParameters appends itself.
const char* const kNoiseCode =
    "vec2 z_xy = NoiseElement(x,y,r, uniformn,dim,color, sizeradius,sigma,envor,envratio, "
    "hardedge,circularshape, seed); z = z_xy.x; za = z_xy.y;";

// Appends as it goes and may still answer null. Entries added by then stay in params: nine when
// the noise type is refused, ten when the colour is. A caller must go by the result and not by the
// length of the list.
std::optional<QString> noiseParameters(Array& params, const Dictionary& properties, const GratingCodes& codes)
{
    // random() yields 0 to 2147483647, so dividing by 2 to the power 31 gives a seed from 0 up to
    // but not including 1; 1073741824 gives 0.5. The seed is drawn anew for each list.
    appendShaderParameter(params, "seed", kUnitlessUnit, double(random()) / 2147483648.0);
    appendShaderRows<GratingCodes>(params, properties, kNoiseRows, codes);
    if (codes.noiseType == kNoShaderForm) {
        appLog(QStringLiteral("\tWarning: GLSL does not support Gaussian noise generation!"));
        return std::nullopt;
    }
    appendShaderRows<GratingCodes>(params, properties, kNoiseColourRow, codes);
    if (codes.noiseColour != WhiteNoiseColour) {
        appLog(QStringLiteral("\tWarning: GLSL does not support Pink noise generation!"));
        return std::nullopt;
    }
    return QString::fromLatin1(kNoiseCode);
}

}  // namespace

ElementBuffer createGratingStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind, float time)
{
    PreviewInputs inputs(properties, flags, lightColour, darkColour, colourKind, time);
    const float carrierSF = inputs.value("CarrierSF");
    const float carrierPhase = inputs.value("CarrierPhase");
    const float carrierOrientation = inputs.value("CarrierOrientation");
    const float envelopeRadius = inputs.value("EnvelopRadius");
    const float envelopeSigma = inputs.value("EnvelopSigma");
    const float envelopeOrientation = inputs.value("EnvelopOrientation");
    const float envelopeAspectRatio = inputs.value("EnvelopAspectRatio");
    const GratingCodes codes = readCodes<GratingCodes>(properties, kGratingPreviewCodes);

    // Cycles per preview pixel; an angular frequency stays in cycles per turn.
    float frequency = carrierSF;
    // A period in degrees is converted to display pixels and then scaled. If a quarter of a degree
    // is 10 display pixels, 4 cycles per degree at scale 0.5 gives a period of 5 preview pixels,
    // or 0.2 cycles per pixel.
    if (codes.carrierShape != AngularCarrier) {
        const float period = DegToPix(1.0f / carrierSF, thePsychDisplay);
        // Fewer than two pixels per cycle cannot represent the wave. The test uses the period on
        // the display, before scaling, so shrinking the preview does not raise the flag by itself.
        if (period < 2.0f)
            inputs.flag(PreviewAliased);
        frequency = 1.0f / (period * scale);
    }
    // The envelope lengths are scaled for every carrier shape, as all the generators below take
    // them in preview pixels.
    const float radius = DegToPix(envelopeRadius, thePsychDisplay) * scale;
    const float sigma = DegToPix(envelopeSigma, thePsychDisplay) * scale;

    // Stays null until a generator fills it, which is what the check after the switch relies on.
    ElementBuffer element;
    switch (codes.carrierShape) {
    case MaskCarrier:
        // A mask takes no frequency, phase or orientation of a carrier, only the wave code and the
        // envelope.
        element = MaskElement(size, size, radius, sigma, envelopeOrientation, envelopeAspectRatio, codes.carrierWave,
                              codes.envelopeType, codes.envelopeShape);
        break;
    case NoiseCarrier: {
        // The colour kind decides the argument after the noise colour: 1 for contrast and
        // luminance stimuli, 2 for the others.
        const int contrastOrLuminance = inputs.colourKind() == ContrastType || inputs.colourKind() == LuminanceType;
        element = NoiseElement(size, size, codes.noiseType, codes.noiseDimension, codes.noiseColour,
                               contrastOrLuminance ? 1 : 2, radius, sigma, envelopeOrientation, envelopeAspectRatio,
                               codes.envelopeType, codes.envelopeShape);
        break;
    }
    case RadialCarrier:
    case AngularCarrier:
        // One generator draws both shapes, and the last argument selects radial (1) or angular
        // (0). It also settles how frequency is read: cycles per preview pixel for radial, cycles
        // per turn for angular.
        element = RadialAngularElement(size, size, frequency, carrierPhase, radius, sigma, envelopeOrientation,
                                       envelopeAspectRatio, codes.carrierWave, codes.envelopeType,
                                       codes.envelopeShape, codes.carrierShape == RadialCarrier ? 1 : 0);
        break;
    // Reached for "Grating" and, through the default of the preview rule, for any unlisted shape.
    default:
        element = GratingElement(size, size, frequency, carrierOrientation, carrierPhase, radius, sigma,
                                 envelopeOrientation, envelopeAspectRatio, codes.carrierWave, codes.envelopeType,
                                 codes.envelopeShape);
        break;
    }
    // The generators report failure by an empty buffer, which is passed on to the caller together
    // with this flag.
    if (!element)
        inputs.flag(PreviewNotGenerated);
    return element;
}

// Fixes the time at 0 and leaves the rest to the timed version, so the two cannot drift apart.
ElementBuffer createGratingStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind)
{
    return createGratingStimulusPreview(size, scale, properties, flags, lightColour, darkColour, colourKind, 0.0f);
}

std::optional<QString> createGLSLGratingStimulusParamsList(Array& params, const Dictionary& properties)
{
    GratingCodes codes = readCodes<GratingCodes>(properties, kGratingShaderCodes);
    // Set before any rows are appended, because kRadialRows and kAngularRows read this field. The
    // rule table has no entry for it.
    codes.radial = codes.carrierShape == RadialCarrier ? 1 : 0;
    switch (codes.carrierShape) {
    case GratingCarrier:
        appendShaderRows<GratingCodes>(params, properties, kGratingRows, codes);
        appendShaderRows<GratingCodes>(params, properties, kEnvelopeRows, codes);
        return QString::fromLatin1(kGratingCode);
    case RadialCarrier:
    case AngularCarrier:
        // The two tables differ in the unit of CarrierSF: a radial frequency is converted as a
        // spatial one, an angular frequency passes as it is.
        appendShaderRows<GratingCodes>(params, properties,
                                       codes.carrierShape == RadialCarrier ? std::span<const GratingRow>(kRadialRows)
                                                                           : std::span<const GratingRow>(kAngularRows),
                                       codes);
        appendShaderRows<GratingCodes>(params, properties, kEnvelopeRows, codes);
        return QString::fromLatin1(kRadialAngularCode);
    case NoiseCarrier:
        // The only branch that can append entries and still return null.
        return noiseParameters(params, properties, codes);
    default:
        // Nothing has been appended at this point, so params is left as the caller gave it.
        return std::nullopt;  // a mask, or an unknown shape: no shader form
    }
}

}  // namespace tp
