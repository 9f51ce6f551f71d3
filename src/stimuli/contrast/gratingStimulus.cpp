// The grating stimulus's set-up from its properties, its image size and its description.

#include "stimuli/contrast/gratingStimulus.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/contrast/NumericParameterTable_p.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/previews/PropertyCodes_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace tp {

// Returns a reference to the whole array, so callers keep its length of seven in the type. A row's
// index must equal its value in the Parameter enumeration: the constructor casts a table index to
// Parameter to choose the unit conversion, so swapping rows 2 and 3 would convert spatial
// frequencies as lengths. The two order arrays below index these rows as well.
const gratingStimulus::NumericParameter (&gratingStimulus::numericParameters())[gratingStimulus::kParameters]
{
    static constexpr NumericParameter table[kParameters] = {
        {"CarrierOrientation", "Carrier Orientation", &gratingStimulus::CarrierOrientation,
         &gratingStimulus::tagCarrierOrientation, &TimeVaryingStimulus::carrierorientation, false},
        {"CarrierPhase", "Carrier Phase", &gratingStimulus::CarrierPhase, &gratingStimulus::tagCarrierPhase,
         &TimeVaryingStimulus::carrierphase, false},
        {"CarrierSF", "Carrier SF", &gratingStimulus::CarrierSF_CPD, &gratingStimulus::tagCarrierSF_CPD,
         &TimeVaryingStimulus::carriersf, false},
        {"EnvelopRadius", "Envelope Radius", &gratingStimulus::EnvelopRadius_DEG,
         &gratingStimulus::tagEnvelopRadius_DEG, &TimeVaryingStimulus::envradius, true},
        {"EnvelopSigma", "Envelope Sigma", &gratingStimulus::EnvelopSigma_DEG, &gratingStimulus::tagEnvelopSigma_DEG,
         &TimeVaryingStimulus::envsigma, true},
        {"EnvelopOrientation", "Envelope Orientation", &gratingStimulus::EnvelopOrientation,
         &gratingStimulus::tagEnvelopOrientation, &TimeVaryingStimulus::envorientation, true},
        {"EnvelopAspectRatio", "Envelope AspectRatio", &gratingStimulus::EnvelopAspectRatio,
         &gratingStimulus::tagEnvelopAspectRatio, &TimeVaryingStimulus::envratio, true},
    };
    return table;
}

namespace {

using Codes = gratingStimulus::Codes;

// Each row pairs the exact text of a property value with its code. The same tables serve both
// ways: text to code at set-up, and code to text in the description.
constexpr NamedCode kCarrierShapes[] = {{"Grating", GratingCode::Grating},
                                        {"Radial", GratingCode::Radial},
                                        {"Angular", GratingCode::Angular},
                                        {"Noise", GratingCode::Noise},
                                        {"Mask", GratingCode::Mask}};
constexpr NamedCode kCarrierTypes[] = {{"Square-Wave", GratingCode::SquareWave},
                                       {"Sinusoidal", GratingCode::Sinusoidal}};
constexpr NamedCode kEnvelopTypes[] = {{"Full Field", GratingCode::FullField},
                                       {"Hard Edge", GratingCode::HardEdge},
                                       {"Gaussian", GratingCode::Gaussian}};
constexpr NamedCode kEnvelopShapes[] = {{"Square", GratingCode::Square}, {"Circular", GratingCode::Circular}};
constexpr NamedCode kNoiseTypes[] = {{"Binary", GratingCode::Binary},
                                     {"Uniform", GratingCode::Uniform},
                                     {"Gaussian", GratingCode::GaussianNoise}};
// These codes are the dimension itself, which lets NSLog print the number directly in front of the
// D.
constexpr NamedCode kNoiseDims[] = {{"1D", 1}, {"2D", 2}};
constexpr NamedCode kNoiseColors[] = {{"White", GratingCode::White}, {"Pink", GratingCode::Pink}};
// These codes go to RenderMode, not into Codes, and NSLog tests for the same literals 4 and 5.
// They are unrelated to the carrier shape codes of equal value.
constexpr NamedCode kMaskFunctions[] = {{"Selection", 4}, {"Removal", 5}};

constexpr CodeRule<Codes> kShapeRules[] = {
    {"CarrierShape", kCarrierShapes, 0, &Codes::CarrierShape},
    {"CarrierType", kCarrierTypes, 0, &Codes::CarrierType},
    {"EnvelopType", kEnvelopTypes, 0, &Codes::EnvelopType},
    {"EnvelopShape", kEnvelopShapes, 0, &Codes::EnvelopShape},
};
// Kept apart from the shape rules because they are applied only for a noise carrier; for other
// carriers the three noise codes stay 0.
constexpr CodeRule<Codes> kNoiseRules[] = {
    {"NoiseType", kNoiseTypes, 0, &Codes::NoiseType},
    {"NoiseDim", kNoiseDims, 0, &Codes::NoiseDim},
    {"NoiseColor", kNoiseColors, 0, &Codes::NoiseColor},
};

// The order the numeric properties are read in at set-up (their variables are registered so).
constexpr std::size_t kReadOrder[] = {0, 2, 1, 6, 5, 3, 4};
// The order they are sampled per frame in: the table's.
constexpr std::size_t kGratingSampleOrder[] = {0, 1, 2, 3, 4, 5, 6};

// The name of a code in a table, or an empty text.
QString nameOf(std::span<const NamedCode> names, int code)
{
    // No table has a row for code 0, so a missing or unknown property gives the empty text, which
    // NSLog tests to leave a line out.
    for (const NamedCode& name : names)
        if (name.code == code)
            return QString::fromLatin1(name.text);
    return {};
}

// The largest side an image is given; beyond it no image can be held anyway.
constexpr double kLargestSide = double(1 << 30);

}  // namespace

std::unique_ptr<gratingStimulus> gratingStimulus::createEvent(EventCreation& creation)
{
    return createInitialised<gratingStimulus>(creation);
}

gratingStimulus::gratingStimulus(EventCreation& creation) : contrastStimulus(creation)
{
    const Dictionary& properties = creation.properties;
    // Stopping here leaves the codes and the pixel values at their zero defaults, and nothing is
    // precomputed.
    if (!startNumericKind(*this, properties, numericParameters(), kReadOrder))
        return;
    // Must come before the conversions and the size: generatorValue depends on the carrier shape,
    // and the image size on the envelope type.
    readNames(properties);
    CarrierSF_PIX = generatorValue(Frequency, CarrierSF_CPD);
    // One loaded display serves both conversions, so radius and sigma are scaled alike.
    const auto display = thePsychDisplay.load();
    EnvelopRadius_PIX = DegToPix(EnvelopRadius_DEG, display.get());
    EnvelopSigma_PIX = DegToPix(EnvelopSigma_DEG, display.get());
    readShaderParameters(properties);

    // The lambda lends the sampling the same unit conversion as the set-up values, chosen by table
    // row.
    if (!setUpNumericTimeVarying(numericParameters(), kGratingSampleOrder,
                                 [this](std::size_t index, float v) { return generatorValue(Parameter(index), v); }))
        return;

    // Needs the pixel values, not the degrees. For a Gaussian envelope with radius 100, sigma 20
    // and aspect ratio 1, the size is 200 + 100 = 300 and the side 512.
    wpix = hpix = unsigned(NewStimulusSizeWithRadius(EnvelopRadius_PIX, EnvelopSigma_PIX, EnvelopAspectRatio));
    Precompute();
    if (const long error = getFatalError())
        appLog(QString::asprintf("Fatal Error Occurred (code: %lx)", error));
}

void gratingStimulus::readNames(const Dictionary& properties)
{
    codes = readCodes<Codes>(properties, kShapeRules);
    // The second reading fills only noise codes, so they are copied one by one; assigning the
    // whole structure would lose the shape codes read above.
    if (codes.CarrierShape == GratingCode::Noise) {
        const Codes noise = readCodes<Codes>(properties, kNoiseRules);
        codes.NoiseType = noise.NoiseType;
        codes.NoiseDim = noise.NoiseDim;
        codes.NoiseColor = noise.NoiseColor;
    }
    if (codes.CarrierShape == GratingCode::Mask) {
        // Only the description tells the two apart: the mask image is the same.
        const QString function = properties.stringValue(QStringLiteral("MaskFunction"));
        // A text that matches neither name leaves RenderMode as it was.
        for (const NamedCode& name : kMaskFunctions)
            if (function == QLatin1String(name.text))
                RenderMode = name.code;
    }
    // The flags fold unknown names into a default: an unknown envelope shape counts as square, an
    // unknown carrier type as sinusoidal and an unknown envelope type as Gaussian (0).
    circularshape = codes.EnvelopShape == GratingCode::Circular ? 1 : 0;
    squarewave = codes.CarrierType == GratingCode::SquareWave ? 1 : 0;
    hardedge = codes.EnvelopType == GratingCode::FullField ? -1 : codes.EnvelopType == GratingCode::HardEdge ? 1 : 0;
}

void gratingStimulus::readShaderParameters(const Dictionary& properties)
{
    glslParamsList = Array();
    glslExpression = createGLSLGratingStimulusParamsList(glslParamsList, properties).value_or(QString());
    storeShaderParameters(QStringLiteral("gratingstimulus"));
}

float gratingStimulus::generatorValue(Parameter parameter, float value) const
{
    const auto display = thePsychDisplay.load();
    switch (parameter) {
    case Frequency:
        // DegToPix converts lengths, so the frequency is turned into its period, converted, and
        // inverted again. With 40 pixels to a degree, 2 cycles per degree have a period of 0.5
        // degrees or 20 pixels, giving 0.05 cycles per pixel.
        return codes.CarrierShape == GratingCode::Angular ? value : 1.0f / DegToPix(1.0f / value, display.get());
    case Radius:
    case Sigma:
        return DegToPix(value, display.get());
    default:
        return value;
    }
}

int gratingStimulus::TrueStimulusSizeWithRadius(float radius, float sigma, float aspectRatio) const
{
    // A full field covers the display whatever the envelope's elongation.
    if (codes.EnvelopType == GratingCode::FullField) {
        const RunContext* run = runContext();
        // Without a run there is no display size to take; the 0 then becomes a side of 1.
        return run ? std::max(run->getDisplayWidth(), run->getDisplayHeight()) : 0;
    }
    // A hard edge needs just the diameter; any other envelope gets 2.5 sigma more on each side for
    // its fall-off.
    double size = codes.EnvelopType == GratingCode::HardEdge ? 2.0 * double(radius)
                                                             : 2.0 * double(radius) + 5.0 * double(sigma);
    // Only a ratio above 1 enlarges the image: 300 pixels become 600 at a ratio of 2 but stay 300
    // at 0.5.
    if (aspectRatio > 1.0f)
        size *= double(aspectRatio);
    // The clamp comes before the rounding so that a huge size still fits an int; the limit of 2 to
    // the power 30 is itself a power of two.
    return int(std::lround(std::clamp(size, -kLargestSide, kLargestSide)));
}

int gratingStimulus::NewStimulusSizeWithRadius(float radius, float sigma, float aspectRatio) const
{
    return int(powerOfTwoSide(TrueStimulusSizeWithRadius(radius, sigma, aspectRatio)));
}

void gratingStimulus::NSLog() const
{
    appLog(QStringLiteral("\tEvent:\t\tGrating Stimulus"));
    // This line shows the carrier's shape; square-wave or sinusoidal follows further down as the
    // modulation.
    appLog(QStringLiteral("\tCarrier Type:\t\t%1").arg(nameOf(kCarrierShapes, codes.CarrierShape)));
    StimulusEvent::NSLog();

    const int shape = codes.CarrierShape;
    if (shape == GratingCode::Grating)
        appLog(QString::asprintf("\tCarrierOrientation:\t%0.1f deg", double(CarrierOrientation)));
    if (shape == GratingCode::Grating || shape == GratingCode::Radial) {
        // A frequency of 0 has no finite wavelength, so infinity is logged without dividing by
        // zero. Otherwise 0.05 cycles per pixel gives 20.0 pixels.
        const double wavelength = CarrierSF_CPD == 0.0f ? std::numeric_limits<double>::infinity()
                                                        : 1.0 / double(CarrierSF_PIX);
        appLog(QString::asprintf("\tCarrierSF:\t\t%0.2f cpd, wavelength of %0.1f pixels", double(CarrierSF_CPD),
                                 wavelength));
    } else if (shape == GratingCode::Angular) {
        appLog(QString::asprintf("\tCarrierSF:\t\t%0.1f cycles per circumference", double(CarrierSF_CPD)));
    } else if (shape == GratingCode::Noise) {
        // The first arg fills the dimension, the two-text arg the other places, as in "2D Binary
        // White Noise".
        appLog(QStringLiteral("\t%1D %2 %3 Noise")
                   .arg(codes.NoiseDim)
                   .arg(nameOf(kNoiseTypes, codes.NoiseType), nameOf(kNoiseColors, codes.NoiseColor)));
    } else if (shape == GratingCode::Mask) {
        if (RenderMode == 4)
            appLog(QStringLiteral("\tSelection Mask"));
        else if (RenderMode == 5)
            appLog(QStringLiteral("\tRemoval Mask"));
    }
    // The range test relies on Grating, Radial and Angular being consecutive codes; it leaves out
    // noise, mask and the unknown code 0.
    if (shape >= GratingCode::Grating && shape <= GratingCode::Angular) {
        appLog(QString::asprintf("\tCarrierPhase:\t\t%f deg", double(CarrierPhase)));
        if (const QString wave = nameOf(kCarrierTypes, codes.CarrierType); !wave.isEmpty())
            appLog(QStringLiteral("\tCarrier Modulation:\t%1").arg(wave));
    }

    appLog(QString::asprintf("\tEnvelopAspectRatio:\t%0.2f", double(EnvelopAspectRatio)));
    appLog(QString::asprintf("\tEnvelopOrientation:\t%0.1f", double(EnvelopOrientation)));
    appLog(QString::asprintf("\tEnvelopRadius:\t\t%0.1f deg, %0.1f pixels", double(EnvelopRadius_DEG),
                             double(EnvelopRadius_PIX)));
    appLog(QString::asprintf("\tEnvelopSigma:\t\t%0.1f deg, %0.1f pixels", double(EnvelopSigma_DEG),
                             double(EnvelopSigma_PIX)));
    // Taken from the flag rather than the code, so a line appears even for an unknown shape, as
    // Square; the envelope type below is left out when unknown.
    appLog(circularshape ? QStringLiteral("\tEnvelop Shape:\t\tCircular") : QStringLiteral("\tEnvelop Shape:\t\tSquare"));
    if (const QString type = nameOf(kEnvelopTypes, codes.EnvelopType); !type.isEmpty())
        appLog(QStringLiteral("\tEnvelop Type:\t\t%1").arg(type));
}

}  // namespace tp
