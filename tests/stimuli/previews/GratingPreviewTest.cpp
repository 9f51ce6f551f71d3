/*
 * The tests check two outputs made from one grating property dictionary: the preview element drawn
 * on the CPU, and the parameter list with its GLSL code line. Each test changes a few keys of a
 * shared base dictionary and compares the result with a direct generator call, a constant plane or
 * a table of expected entries. Most of the risk lies in units, because the generators take cycles
 * and lengths in preview pixels while the properties are text in degrees. The flags word goes into
 * the preview call and comes back out of it, so aliasing and failure are read from there.
 * Fallbacks for unknown names differ between the two outputs, and both are pinned.
 */
#include "stimuli/previews/GratingPreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/GratingElement.h"
#include "stimuli/generators/NoiseElement_p.h"
#include "stimuli/previews/PreviewInputs.h"
#include "support/stimuli/PreviewFixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

using namespace tp;
using tp::test::entryNamed;
using tp::test::planeOf;
using tp::test::varNames;

namespace {

// Values are text, as the properties hold them, so a preview has to evaluate each one before use.
// The phase depends on Duration: with 3 it gives 30 degrees, and the expected generator calls
// below use that number. Changing an entry here means changing the literal arguments of those
// calls too.
const Dictionary kGrating{
    {QStringLiteral("CarrierShape"), QStringLiteral("Grating")},
    {QStringLiteral("CarrierSF"), QStringLiteral("2")},
    {QStringLiteral("CarrierPhase"), QStringLiteral("[DURATION]*10")},
    {QStringLiteral("CarrierOrientation"), QStringLiteral("20")},
    {QStringLiteral("CarrierType"), QStringLiteral("Sinusoidal")},
    {QStringLiteral("EnvelopType"), QStringLiteral("Gaussian")},
    {QStringLiteral("EnvelopShape"), QStringLiteral("Circular")},
    {QStringLiteral("EnvelopRadius"), QStringLiteral("0.2")},
    {QStringLiteral("EnvelopSigma"), QStringLiteral("0.3")},
    {QStringLiteral("EnvelopOrientation"), QStringLiteral("10")},
    {QStringLiteral("EnvelopAspectRatio"), QStringLiteral("1.2")},
    {QStringLiteral("NoiseDim"), QStringLiteral("2D")},
    {QStringLiteral("NoiseType"), QStringLiteral("Uniform")},
    {QStringLiteral("NoiseColor"), QStringLiteral("White")},
    {QStringLiteral("Duration"), QStringLiteral("3")},
    {QStringLiteral("ContrastLuminanceType"), QStringLiteral("Contrast")},
    {QStringLiteral("Contrast"), QStringLiteral("50")},
    {QStringLiteral("ContrastColorSpace"), Dictionary{{QStringLiteral("Name"), QStringLiteral("RGB")},
                                                      {QStringLiteral("Val1"), QStringLiteral("1")},
                                                      {QStringLiteral("Val2"), QStringLiteral("1")},
                                                      {QStringLiteral("Val3"), QStringLiteral("1")}}},
};

class GratingPreviewTest : public tp::test::PreviewTest {
protected:
    // Gathers the returned element with everything the call writes through its pointers, so that a
    // test can look at them together after the call.
    struct Preview {
        ElementBuffer element;
        long flags = 0;
        long kind = -1;
        float light[4] = {};
        float dark[4] = {};
    };

    // The flags argument is copied into the result first and the call works on that copy. Bits set
    // by the caller therefore go in, and the returned flags show both those bits and the ones the
    // preview added.
    static Preview preview(const Dictionary& properties, int size = 24, float scale = 0.5f, long flags = 0)
    {
        Preview p;
        p.flags = flags;
        p.element = createGratingStimulusPreview(size, scale, properties, &p.flags, p.light, p.dark, &p.kind);
        return p;
    }

    // A frequency in cycles per degree as cycles per preview pixel.
    static float perPixel(float cyclesPerDegree, float scale)
    {
        // The conversion goes through the period, since DegToPix takes a length and not a
        // frequency. For 2 cycles per degree the period is 0.5 degrees; DegToPix makes it display
        // pixels, the scale makes it preview pixels, and the reciprocal is cycles per preview
        // pixel.
        return 1.0f / (DegToPix(1.0f / cyclesPerDegree, thePsychDisplay) * scale);
    }
};

}  // namespace

// Each carrier shape is drawn twice, through the preview and through a direct generator call with
// hand-converted arguments. Equal planes prove that the preview chose the right generator and
// passed each argument in the right unit and place.
TEST_F(GratingPreviewTest, EachShapeCallsItsGeneratorInPreviewUnits)
{
    // Must equal the default scale of preview(), because the calls in the loop rely on that
    // default.
    const float scale = 0.5f;
    const float radius = pixels(0.2f, scale);
    const float sigma = pixels(0.3f, scale);
    // "CarrierPhase" is [DURATION]*10, evaluated with the stimulus's duration of 3: 30 degrees.
    struct Case {
        const char* shape;
        std::function<ElementBuffer()> expected;
    };
    // Grating and Spiral expect the same element. Radial and Angular share one generator and
    // differ in the last argument, 1 or 0, and in the frequency: Radial takes cycles per pixel,
    // while Angular takes the plain 2.0 because its cycles are counted around the turn. Mask has
    // no carrier arguments at all.
    const Case cases[] = {
        {"Grating",
         [&] { return GratingElement(24, 24, perPixel(2, scale), 20, 30, radius, sigma, 10, 1.2f, 0, 0, 1); }},
        {"Spiral",
         [&] { return GratingElement(24, 24, perPixel(2, scale), 20, 30, radius, sigma, 10, 1.2f, 0, 0, 1); }},
        {"Radial",
         [&] { return RadialAngularElement(24, 24, perPixel(2, scale), 30, radius, sigma, 10, 1.2f, 0, 0, 1, 1); }},
        {"Angular", [&] { return RadialAngularElement(24, 24, 2.0f, 30, radius, sigma, 10, 1.2f, 0, 0, 1, 0); }},
        {"Mask", [&] { return MaskElement(24, 24, radius, sigma, 10, 1.2f, 0, 0, 1); }},
        {"Noise",
         [&] {
             // The preview has already consumed random numbers by the time this runs. Seeding
             // again with the same value makes the direct call draw the same sequence; without it
             // the two noise planes would differ.
             srandom(5);
             return NoiseElement(24, 24, UniformNoise, TwoDimensionalNoise, 0, 1, radius, sigma, 10, 1.2f, 0, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Must come right before the preview and use the seed of the Noise case above.
        srandom(5);
        const Preview p = preview(with(kGrating, {{QStringLiteral("CarrierShape"), QString::fromLatin1(c.shape)}}));
        ASSERT_TRUE(p.element);
        // Built only after the preview, so the random sequence of one never runs into the other.
        const ElementBuffer expected = c.expected();
        // The comparison is exact, not within a tolerance, so the expected arguments have to be
        // computed by the same float steps as in the preview.
        EXPECT_EQ(planeOf(p.element, 0), planeOf(expected, 0));
        EXPECT_EQ(planeOf(p.element, 1), planeOf(expected, 1));
        EXPECT_EQ(p.flags, 0);
        EXPECT_EQ(p.kind, ContrastType);
        // The contrast of 50 percent comes back as a fraction in the fourth component.
        EXPECT_FLOAT_EQ(p.light[3], 0.5f);
    }
}

// A frequency of 0 has no finite period, yet it must neither fail nor count as aliased. The
// carrier keeps only its phase: 30 degrees is pi/6, so every sample is cos(pi/6), about 0.866.
TEST_F(GratingPreviewTest, ZeroFrequencyGivesAUniformCarrier)
{
    // Full Field replaces the Gaussian envelope, so the case is about the carrier alone.
    const Preview p = preview(with(kGrating, {{QStringLiteral("CarrierSF"), QStringLiteral("0")},
                                              {QStringLiteral("EnvelopType"), QStringLiteral("Full Field")}}));
    ASSERT_TRUE(p.element);
    EXPECT_EQ(p.flags, 0);
    for (std::size_t k = 0; k < p.element.planeSize(); ++k)
        ASSERT_NEAR(p.element.plane(0)[k], std::cos(std::numbers::pi / 6.0), 1e-6);
}

// Pins the aliasing limit from both sides: a period of exactly 2 display pixels passes and one of
// 1.99 is flagged. The limit is in display pixels, so the preview scale of 0.5, which would make
// the period 1 preview pixel, does not matter.
TEST_F(GratingPreviewTest, PeriodsBelowTwoDisplayPixelsAreFlagged)
{
    // The frequency whose period DegToPix gives as exactly 2 pixels.
    float exact = 1.0f / PixToDeg(2.0f, thePsychDisplay);
    // Rounding in the two conversions can leave the period a little off 2, so the search moves the
    // frequency one representable float at a time. A period above 2 needs a higher frequency and
    // steps towards 1e9; one below 2 steps towards 0. The bound of 400 steps keeps it from running
    // forever if the value jumps over 2.
    for (int step = 0; step < 400 && DegToPix(1.0f / exact, thePsychDisplay) != 2.0f; ++step)
        exact = std::nextafter(exact, DegToPix(1.0f / exact, thePsychDisplay) > 2.0f ? 1e9f : 0.0f);
    // The search can end without a hit, and the boundary case would then mean nothing, so the test
    // stops here.
    ASSERT_EQ(DegToPix(1.0f / exact, thePsychDisplay), 2.0f);
    const float below = 1.0f / PixToDeg(1.99f, thePsychDisplay);

    const std::pair<float, long> cases[] = {{exact, 0}, {below, PreviewAliased}};
    for (const auto& [frequency, flag] : cases) {
        // The frequency travels as text. Nine significant digits are enough to read back the
        // identical float; fewer could shift the period to the other side of the limit.
        const Preview p = preview(with(kGrating, {{QStringLiteral("CarrierSF"), QString::number(frequency, 'g', 9)}}));
        EXPECT_EQ(p.flags, flag) << frequency;
        EXPECT_TRUE(p.element) << "an aliased grating is still drawn";
    }
    // An angular frequency counts cycles per turn: never flagged, and drawn with whole cycles.
    const Preview angular = preview(with(kGrating, {{QStringLiteral("CarrierShape"), QStringLiteral("Angular")},
                                                    {QStringLiteral("CarrierSF"), QStringLiteral("4.6")}}));
    EXPECT_EQ(angular.flags, 0);
    // The 4.6 cycles are rounded to 5, so that the carrier meets itself after a full turn. The
    // remaining arguments are the base values at the default scale.
    EXPECT_EQ(planeOf(angular.element, 0),
              planeOf(RadialAngularElement(24, 24, 5.0f, 30, pixels(0.2f, 0.5f), pixels(0.3f, 0.5f), 10, 1.2f, 0, 0,
                                           1, 0),
                      0));
}

// With neither carrier nor envelope the element is constant: plane 0 is all 0 and plane 1 is all
// 1, at every sample.
TEST_F(GratingPreviewTest, FullFieldMaskIsEmpty)
{
    const Preview p = preview(with(kGrating, {{QStringLiteral("CarrierShape"), QStringLiteral("Mask")},
                                              {QStringLiteral("EnvelopType"), QStringLiteral("Full Field")}}));
    EXPECT_EQ(planeOf(p.element, 0), std::vector<float>(p.element.planeSize(), 0.0f));
    EXPECT_EQ(planeOf(p.element, 1), std::vector<float>(p.element.planeSize(), 1.0f));
}

// A size of 0 makes the generator fail. The element is then empty, the failure is logged, and
// PreviewNotGenerated is added to the flags with a bitwise or, so the 16 passed in is still there
// afterwards.
TEST_F(GratingPreviewTest, FailureSetsItsFlagAndKeepsTheOthers)
{
    // Has to exist before the preview runs in order to catch the message.
    LogCapture log;
    const Preview p = preview(kGrating, 0, 1.0f, 16);
    EXPECT_FALSE(p.element);
    EXPECT_EQ(p.flags, 16 | PreviewNotGenerated);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in GratingElement")));
}

// The same unknown text takes two different fallbacks. In the preview, plane 1 equals that of the
// Gaussian base; in the shader list, hardedge is -1, the code that Full Field also gets. Making
// the two agree would change one of the outputs.
TEST_F(GratingPreviewTest, UnknownEnvelopeTypeIsGaussianInThePreviewAndNoneInTheShader)
{
    const Dictionary blurry = with(kGrating, {{QStringLiteral("EnvelopType"), QStringLiteral("Blurry")}});
    EXPECT_EQ(planeOf(preview(blurry).element, 1), planeOf(preview(kGrating).element, 1));
    Array params;
    createGLSLGratingStimulusParamsList(params, blurry);
    EXPECT_EQ(entryNamed(params, QStringLiteral("hardedge")).value(QStringLiteral("valueName")), Value(-1));
}

// Checks which entries are listed, in which order, and whether a code line comes with them. A
// shape can have entries and still no code, so names and code are expected separately.
TEST_F(GratingPreviewTest, ShaderListsHoldTheirEntriesAndCodeLines)
{
    const QStringList envelope = {"EnvelopRadius", "EnvelopSigma", "EnvelopOrientation", "EnvelopAspectRatio",
                                  "squarewave",    "hardedge",     "circularshape"};
    const QStringList noise = {"seed",          "sizeradius", "sigma", "envor",   "envratio",
                               "hardedge",      "circularshape", "dim", "uniformn"};
    // Apart from the coordinates such as x, y and r, each argument in these lines is the varName
    // of an entry in the matching list. Renaming an entry without changing the code line would
    // leave the shader with an undefined name.
    const QString gratingCode = QStringLiteral(
        "vec2 z_xy = GratingElement(x,y,r, CarrierSF,CarrierOrientation,CarrierPhase, "
        "EnvelopRadius,EnvelopSigma,EnvelopOrientation,EnvelopAspectRatio, squarewave,hardedge,circularshape); "
        "z = z_xy.x; za = z_xy.y;");
    const QString radialCode = QStringLiteral(
        "vec2 z_xy = RadialAngularElement(x,y,r,theta, CarrierSF,CarrierPhase, "
        "EnvelopRadius,EnvelopSigma,EnvelopOrientation,EnvelopAspectRatio, squarewave,hardedge,circularshape,radial); "
        "z = z_xy.x; za = z_xy.y;");
    const QString noiseCode = QStringLiteral(
        "vec2 z_xy = NoiseElement(x,y,r, uniformn,dim,color, sizeradius,sigma,envor,envratio, "
        "hardedge,circularshape, seed); z = z_xy.x; za = z_xy.y;");
    struct Case {
        const char* shape;
        const char* noiseType;
        const char* noiseColour;
        QStringList names;
        // No value means that there is no GLSL code for the combination.
        std::optional<QString> code;
    };
    // Gaussian noise loses both its color entry and its code, whereas Pink noise keeps the color
    // entry and loses only the code. Radial and Angular share the same names and code, and are
    // told apart by the value of the radial entry. Mask and Spiral add no entries.
    const Case cases[] = {
        {"Grating", "Uniform", "White", QStringList{"CarrierSF", "CarrierPhase", "CarrierOrientation"} + envelope,
         gratingCode},
        {"Radial", "Uniform", "White", QStringList{"radial", "CarrierSF", "CarrierPhase"} + envelope, radialCode},
        {"Angular", "Uniform", "White", QStringList{"radial", "CarrierSF", "CarrierPhase"} + envelope, radialCode},
        {"Noise", "Uniform", "White", noise + QStringList{"color"}, noiseCode},
        {"Noise", "Binary", "White", noise + QStringList{"color"}, noiseCode},
        {"Noise", "Gaussian", "White", noise, std::nullopt},
        {"Noise", "Binary", "Pink", noise + QStringList{"color"}, std::nullopt},
        {"Mask", "Uniform", "White", {}, std::nullopt},
        {"Spiral", "Uniform", "White", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.noiseType << " " << c.noiseColour);
        // An entry placed beforehand shows that the function appends to the caller's list and does
        // not replace it.
        Array params{Value(QStringLiteral("kept"))};
        LogCapture log;
        const std::optional<QString> code = createGLSLGratingStimulusParamsList(
            params, with(kGrating, {{QStringLiteral("CarrierShape"), QString::fromLatin1(c.shape)},
                                    {QStringLiteral("NoiseType"), QString::fromLatin1(c.noiseType)},
                                    {QStringLiteral("NoiseColor"), QString::fromLatin1(c.noiseColour)}}));
        EXPECT_EQ(code, c.code);
        ASSERT_EQ(params.first(), Value(QStringLiteral("kept"))) << "nothing already listed is removed";
        // Taken out after the check so that the names compared next are only the added ones.
        params.removeAt(0);
        EXPECT_EQ(varNames(params), c.names);
        // The noise type and colour matter only to the Noise shape, so the warnings are expected
        // there and must be missing for the others, even though those dictionaries also hold noise
        // keys.
        const bool noise = QLatin1String(c.shape) == QLatin1String("Noise");
        EXPECT_EQ(log.contains(QStringLiteral("\tWarning: GLSL does not support Gaussian noise generation!")),
                  noise && QLatin1String(c.noiseType) == QLatin1String("Gaussian"));
        EXPECT_EQ(log.contains(QStringLiteral("\tWarning: GLSL does not support Pink noise generation!")),
                  noise && QLatin1String(c.noiseColour) == QLatin1String("Pink"));
    }
}

// Text properties are passed on unevaluated, so the phase is still the expression with [DURATION]
// in it. Choices such as the carrier type become integer codes instead.
TEST_F(GratingPreviewTest, ShaderEntriesCarryUnitsAndValues)
{
    Array params;
    createGLSLGratingStimulusParamsList(params, kGrating);
    struct Expected {
        const char* name;
        const char* unit;
        Value value;
    };
    const Expected expected[] = {
        {"CarrierSF", "1/Spatial (cpd)", QStringLiteral("2")},
        {"CarrierPhase", "Angle (deg)", QStringLiteral("[DURATION]*10")},
        {"CarrierOrientation", "Angle (deg)", QStringLiteral("20")},
        {"EnvelopRadius", "Spatial (deg)", QStringLiteral("0.2")},
        {"EnvelopSigma", "Spatial (deg)", QStringLiteral("0.3")},
        {"EnvelopOrientation", "Angle (deg)", QStringLiteral("10")},
        {"EnvelopAspectRatio", "Unitless", QStringLiteral("1.2")},
        {"squarewave", "Integer", 0},
        {"hardedge", "Integer", 0},
        {"circularshape", "Integer", 1},
    };
    // The loop indexes the expected table by position, so a longer list must stop the test before
    // it reads past the end.
    ASSERT_EQ(params.count(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < params.count(); ++i) {
        const Dictionary entry = params.at(i).toDictionary();
        EXPECT_EQ(entry.stringValue(QStringLiteral("varName")), QLatin1String(expected[i].name));
        EXPECT_EQ(entry.stringValue(QStringLiteral("unitName")), QLatin1String(expected[i].unit));
        EXPECT_EQ(entry.value(QStringLiteral("valueName")), expected[i].value) << expected[i].name;
        // Checks the kind of the value apart from its content, so that a text "2" and a number 2
        // cannot stand in for each other.
        EXPECT_EQ(entry.value(QStringLiteral("valueName")).isString(), expected[i].value.isString());
    }

    const auto shaped = [](const char* shape) {
        return with(kGrating, {{QStringLiteral("CarrierShape"), QString::fromLatin1(shape)}});
    };
    Array angular;
    createGLSLGratingStimulusParamsList(angular, shaped("Angular"));
    EXPECT_EQ(entryNamed(angular, QStringLiteral("radial")).value(QStringLiteral("valueName")), Value(0));
    // An angular frequency counts cycles per turn and must not be converted as a spatial one, so
    // its unit differs from that of the other shapes.
    EXPECT_EQ(entryNamed(angular, QStringLiteral("CarrierSF")).stringValue(QStringLiteral("unitName")), "Unitless");
    Array radial;
    createGLSLGratingStimulusParamsList(radial, shaped("Radial"));
    EXPECT_EQ(entryNamed(radial, QStringLiteral("radial")).value(QStringLiteral("valueName")), Value(1));
}

// Each case sets one property and reads one integer code from the shader list. The codes are part
// of the contract with the GLSL functions, so a changed number here changes what the shader draws.
TEST_F(GratingPreviewTest, ShaderCodesDifferFromThePreviewsWhereTheyMust)
{
    struct Case {
        const char* key;
        const char* text;
        const char* varName;
        int code;
    };
    // hardedge has three states: 1 for a hard edge, 0 for a Gaussian and -1 for no envelope. The
    // color code separates White, 0, from Blue, 1.
    const Case cases[] = {
        {"EnvelopType", "Hard Edge", "hardedge", 1},   {"EnvelopType", "Gaussian", "hardedge", 0},
        {"EnvelopType", "Full Field", "hardedge", -1}, {"CarrierType", "Square-Wave", "squarewave", 1},
        {"CarrierType", "Sinusoidal", "squarewave", 0}, {"EnvelopShape", "Square", "circularshape", 0},
        {"NoiseDim", "1D", "dim", 1},                  {"NoiseDim", "3D", "dim", 2},
        {"NoiseType", "Binary", "uniformn", 0},        {"NoiseType", "Uniform", "uniformn", 1},
        {"NoiseColor", "White", "color", 0},           {"NoiseColor", "Blue", "color", 1},
    };
    for (const Case& c : cases) {
        // Noise codes are listed only for the Noise shape and the others are read from a Grating,
        // so the key's prefix picks the carrier.
        const bool noise = QLatin1String(c.key).startsWith(QLatin1String("Noise"));
        Array params;
        const QString shape = noise ? QStringLiteral("Noise") : QStringLiteral("Grating");
        const Dictionary properties = with(kGrating, {{QStringLiteral("CarrierShape"), shape},
                                                      {QString::fromLatin1(c.key), QString::fromLatin1(c.text)}});
        createGLSLGratingStimulusParamsList(params, properties);
        EXPECT_EQ(entryNamed(params, QString::fromLatin1(c.varName)).value(QStringLiteral("valueName")), Value(c.code))
            << c.key << " " << c.text;
    }
}

// Two lists built from the same dictionary must get different seeds, each in the half-open range
// from 0 to 1.
TEST_F(GratingPreviewTest, EveryNoiseListDrawsItsOwnSeed)
{
    const Dictionary noise = with(kGrating, {{QStringLiteral("CarrierShape"), QStringLiteral("Noise")}});
    Array first, second;
    createGLSLGratingStimulusParamsList(first, noise);
    createGLSLGratingStimulusParamsList(second, noise);
    // The default of -1 lies outside the seed range, so a missing entry fails the checks below
    // instead of passing as a seed of 0.
    const double a = entryNamed(first, QStringLiteral("seed")).doubleValue(QStringLiteral("valueName"), -1);
    const double b = entryNamed(second, QStringLiteral("seed")).doubleValue(QStringLiteral("valueName"), -1);
    EXPECT_NE(a, b);
    for (double seed : {a, b}) {
        EXPECT_GE(seed, 0.0);
        EXPECT_LT(seed, 1.0);
    }
}
