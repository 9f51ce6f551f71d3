// The same pixels on both paths: a generated program drawn into a framebuffer gives the z and za
// that the processor computes at the same pixels, for every function of the library and for the
// element calls of the grating and checkerboard previews.
#include "support/stimuli/ShaderFixture.h"

#include "stimuli/expression/CustomElement.h"
#include "stimuli/generators/CheckerElement.h"
#include "stimuli/generators/GratingElement.h"
#include "stimuli/generators/NoiseElement_p.h"
#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/shader/GLSLShaderGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace tp::test {
namespace {

// Side of the square framebuffer and of every plane the generators compute, so one index k means
// the same pixel on both paths: k = 528 is row 16, column 16.
constexpr int kPixelsSide = 32;

// Builds one element of a params array, a dictionary with the variable's name, its unit and its
// value; the unit is always Unitless here, so the value is passed as a plain number.
Dictionary entry(const QString& name, const Value& value)
{
    return Dictionary{{QStringLiteral("varName"), name},
                      {QStringLiteral("unitName"), QStringLiteral("Unitless")},
                      {QStringLiteral("valueName"), value}};
}

// The largest difference between the program's plane and the processor's, row j of both being
// the same row; pixels the mask leaves out are not compared. Values that are not numbers must be so
// on both paths.
float largestDifference(const std::vector<float>& drawn, const float* computed,
                        const std::function<bool(int)>& compared = {})
{
    // Starts at zero, so a mask that leaves out every pixel gives 0 and passes any tolerance; a
    // mask has to keep enough pixels for the check to mean something.
    float largest = 0.0f;
    // Both planes are indexed without a bounds check and must hold 32 x 32 = 1024 values. The
    // empty Planes that drawStimulus gives after a failed build must be caught before this call.
    for (int k = 0; k < kPixelsSide * kPixelsSide; ++k) {
        if (compared && !compared(k))
            continue;
        const float a = drawn[std::size_t(k)];
        const float b = computed[k];
        // NaN needs its own branch, because std::max(largest, NaN) keeps largest and a NaN on one
        // path only would go unnoticed. Such a mismatch returns infinity, which exceeds every
        // finite tolerance; NaN on both paths counts as agreement.
        if (std::isnan(a) || std::isnan(b)) {
            if (std::isnan(a) != std::isnan(b))
                return INFINITY;
            continue;
        }
        // Infinities of the same sign subtract to NaN, which std::max drops, so they count as
        // equal; an infinity against a finite value gives an infinite difference.
        largest = std::max(largest, std::fabs(a - b));
    }
    return largest;
}

// Multiplies in double and narrows once at the end, so the uniform is the float nearest to the
// angle: 30 degrees becomes 0.5235988.
float radians(float degrees) { return float(double(degrees) * std::numbers::pi / 180.0); }

// Fixture that draws into a framebuffer of 32-bit floats. An 8-bit target would clamp negative z
// to 0 and round to steps of 1/255, far coarser than the tolerances near 1e-5 used below.
class ShaderPixels : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        useFramebuffer(GL_RGBA32F, kPixelsSide);
    }

    // Draws the program of a stimulus whose uniforms take the given values (in the preview's
    // units: pixels, cycles per pixel, radians, whole codes).
    Planes drawStimulus(const QString& code, const Array& params, const QString& library,
                        const std::vector<std::pair<const char*, float>>& values)
    {
        const std::unique_ptr<Shader> shader =
            createGLSLShader(code, params, {}, library, 0, GLSLContrast, 0);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // method returns Planes. On failure the caller gets empty planes and stops at its own size
        // check.
        EXPECT_TRUE(shader) << GLSLError().toStdString();
        if (!shader)
            return {};
        // The values are set from the callback that draw runs, not before it, because glUniform
        // writes to the program in use. A name the program lacks has no effect, so one list of
        // values can serve programs that read different uniforms.
        draw(*shader, {}, [&] {
            for (const auto& [name, value] : values)
                shader->setUniform(name, value);
        });
        return readPlanes();
    }
};

// The tolerance is the renderer's: llvmpipe's inverse sines and cosines are good to about 1e-4.
struct FunctionCase {
    const char* expression;
    // Absolute difference allowed in z, which is why the cases scale their results to the order of
    // 1; an unscaled exp(x/16) or sinh would need its own, larger bound.
    float tolerance = 2e-5f;
    bool skipOrigin = false;  // atan(0, 0) is undefined in GLSL
};

TEST_F(ShaderPixels, EveryLibraryFunctionComputesWhatTheProcessorComputes)
{
    // The constants keep arguments inside each function's domain. |x| and |y| reach 16, so x/17
    // stays below 1 for asin and atanh; r reaches 16 x sqrt(2) = 22.6, so r/23 stays below 1; r+1
    // keeps the logarithms away from 0, and r/4+1 keeps acosh at 1 or above. In pow the exponent
    // x/32+1 is at least 0.5, so the zero base at the origin is harmless.
    const FunctionCase cases[] = {
        {"z=x/16"}, {"z=y/16"}, {"z=r/23"}, {"z=theta/pi", 2e-5f, true},
        {"z=sin(x/3)"}, {"z=cos(y/3)"}, {"z=tan(x/40)"}, {"z=asin(x/17)/2", 3e-4f}, {"z=acos(y/17)/pi", 2e-4f},
        {"z=atan(x/4)/2"}, {"z=sinh(x/8)/8", 1e-4f}, {"z=cosh(y/8)/4", 1e-4f}, {"z=tanh(x/4)"},
        {"z=exp(x/16)/3", 1e-4f}, {"z=log(r+1)/4"}, {"z=log2(r+1)/5"}, {"z=log10(r+1)/2"},
        {"z=sqrt(r)/5"}, {"z=floor(x/4)/4"}, {"z=ceil(y/4)/4"}, {"z=round(x/4)/4"},
        {"z=asinh(x/4)/3"}, {"z=acosh(r/4+1)/3"}, {"z=atanh(x/17)/2"}, {"z=abs(x)/16"},
        {"z=sign(x)"}, {"z=rect(x)/16"}, {"z=dist(x,y)/23"}, {"z=pow(r/23,x/32+1)"}, {"z=(r/23)^1.5"},
        {"z=atan2(y,x)/pi"}, {"z=step(x,y)"}, {"z=step(0,x)"}, {"z=pnoise(x/5,y/5)", 1e-4f},
        {"z=hsmoothstep(x,-8,16)"}, {"z=bessj0(r/2)", 1e-4f}, {"z=hypot(x,y)/23"},
        {"z=cmin(x/16,0)"}, {"z=cmax(x/16,0)"}, {"z=cminmax(x/16,-0.5,0.5)"}, {"z=clip(y/16,-0.25,0.75)"},
        {"z=deg(x/1024)"}, {"z=rad(x*3)"},
        {"z=x^2/256"}, {"z=-x^2/256"}, {"z=(x/16)^3"}, {"z=2^(x/16)/2", 1e-4f}, {"z=e^(-r/8)", 1e-4f},
        {"z=x%5/5"}, {"z=x<y"}, {"z=x\u2264y&y\u22640"}, {"z=x\u22650|y\u22600"}, {"z=pi/4"}, {"z=e/3"},
        {"z=yes/2-no"}, {"w=x/16;z=w*w;za=1-w*w"},
    };
    const Array params{entry(QStringLiteral("size"), double(kPixelsSide))};
    for (const FunctionCase& c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        // The shader builder has to be told the names of the locals an expression assigns, while
        // CustomElementVect takes the expression without such a list. The test is a plain search
        // for the character w, so a new case with another local needs this line changed.
        const QStringList locals = expression.contains(u'w') ? QStringList{QStringLiteral("w")} : QStringList{};
        const std::unique_ptr<Shader> shader =
            createGLSLShader(expression, params, locals, QString(), 0, GLSLContrast, 0);
        // A program that does not build ends the whole test here, whereas a difference in the
        // pixels below is recorded and the loop goes on to the next function.
        ASSERT_TRUE(shader) << c.expression << ": " << GLSLError().toStdString();
        draw(*shader);
        const Planes drawn = readPlanes();
        // Takes the same expression, params and contrast type as the shader, so that a difference
        // can only come from the two evaluations. Plane 0 of the result is z and plane 1 is za.
        const CustomElementResult computed = CustomElementVect(kPixelsSide, kPixelsSide, expression, params, 1, GLSLContrast);
        ASSERT_TRUE(computed.image) << c.expression;
        ASSERT_EQ(computed.error, 0) << c.expression;
        // Index of the pixel where x and y are both 0: 16 x 32 + 16 = 528.
        const int origin = (kPixelsSide / 2) * kPixelsSide + kPixelsSide / 2;
        const auto compared = [&](int k) { return !(c.skipOrigin && k == origin); };
        EXPECT_LE(largestDifference(drawn.z, computed.image.plane(0), compared), c.tolerance) << c.expression;
        // Only the last case assigns za; the others compare the value each path gives when the
        // expression leaves it out. The bound is fixed because none of the function tolerances
        // concern za.
        EXPECT_LE(largestDifference(drawn.za, computed.image.plane(1), compared), 1e-6f) << c.expression;
    }
}

// The lit 3-D model shows the lit colour, LightIntensity x 0.005 x (100 + z x contrast), not the
// black of an unset colour.
TEST_F(ShaderPixels, TheLitVariantShowsTheLitColour)
{
    // The argument 1 after the library text selects the lit variant; the other tests pass 0 there.
    const std::unique_ptr<Shader> shader =
        createGLSLShader(QStringLiteral("z=0.5"), Array(), {}, QString(), 1, GLSLContrast, 0);
    ASSERT_TRUE(shader) << GLSLError().toStdString();
    draw(*shader);
    const std::vector<float> rgba = readFloats();
    // At light 1 and contrast 100 the formula gives 0.005 x (100 + 0.5 x 100) = 0.75. As z is the
    // same at every pixel, the first one stands for all; a black, unset colour would read 0.
    EXPECT_NEAR(rgba[0], 0.75f, 1e-5f);
    EXPECT_NEAR(rgba[1], 0.75f, 1e-5f);
    EXPECT_NEAR(rgba[3], 1.0f, 1e-6f);
}

// The grating library's calls with the shader parameters of the grating editor, against the
// element generators; square waves are compared away from the carrier's zeros, where either side
// may round to the other sign.
struct GratingCase {
    const char* shape;  // CarrierShape
    const char* wave;   // CarrierType
    const char* envelope;
    const char* envelopeShape;
    // The sign matters for an angular grating: the last case uses -2.5 to reverse the direction,
    // and its fraction, like that of 4.6, leaves a seam where the turn closes that both paths must
    // put in the same place.
    float frequency;  // cycles per pixel, cycles per turn for an angular grating
    // Pixels, as is sigma. Full Field cases leave both at 0, since they have no envelope to size.
    float radius;
    float sigma;
    float envelopeOrientation;  // degrees
    // Differs from 1 only in linear grating cases; the radial and angular cases keep a round
    // envelope.
    float aspect;
};

TEST_F(ShaderPixels, GratingsComputeWhatTheElementGeneratorsCompute)
{
    // Each row is one combination of carrier, wave and envelope. Several envelopes are turned and
    // stretched at once, because a rotation alone does not change a circular envelope of aspect 1.
    const GratingCase cases[] = {
        {"Grating", "Sinusoidal", "Gaussian", "Circular", 0.07f, 0.0f, 5.0f, 0.0f, 1.0f},
        {"Grating", "Square-Wave", "Hard Edge", "Circular", 0.05f, 10.5f, 3.0f, 0.0f, 1.0f},
        {"Grating", "Sinusoidal", "Gaussian", "Circular", 0.11f, 6.0f, 2.5f, 25.0f, 1.5f},
        {"Grating", "Sinusoidal", "Gaussian", "Circular", 0.11f, 0.0f, 4.0f, 35.0f, 0.6f},
        {"Grating", "Sinusoidal", "Gaussian", "Square", 0.03f, 8.0f, 6.0f, 15.0f, 1.3f},
        {"Grating", "Sinusoidal", "Hard Edge", "Square", 0.09f, 9.5f, 3.0f, 0.0f, 1.2f},
        {"Grating", "Sinusoidal", "Full Field", "Circular", 0.13f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"Radial", "Sinusoidal", "Gaussian", "Circular", 0.06f, 4.0f, 4.0f, 0.0f, 1.0f},
        {"Radial", "Square-Wave", "Full Field", "Circular", 0.045f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"Angular", "Sinusoidal", "Full Field", "Circular", 4.6f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"Angular", "Sinusoidal", "Hard Edge", "Circular", -2.5f, 12.5f, 0.0f, 0.0f, 1.0f},
    };
    const QString library = shaderLibrary(QStringLiteral("gratingstimulus")).value_or(QString());
    ASSERT_FALSE(library.isEmpty());
    // Shared by every case and away from multiples of 90 degrees, where a swapped sine and cosine
    // or a wrong sign could go unseen. The radial and angular generator takes no orientation, only
    // the phase.
    const float orientation = 30.0f, phase = 70.0f;
    for (const GratingCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + c.wave + " " + c.envelope + " " + c.envelopeShape);
        const Dictionary properties{{QStringLiteral("CarrierShape"), QString::fromLatin1(c.shape)},
                                    {QStringLiteral("CarrierType"), QString::fromLatin1(c.wave)},
                                    {QStringLiteral("EnvelopType"), QString::fromLatin1(c.envelope)},
                                    {QStringLiteral("EnvelopShape"), QString::fromLatin1(c.envelopeShape)}};
        Array params;
        // Fills params and returns the program's expression, so it has to run before drawStimulus
        // uses either. The optional is empty when no expression is given for the properties.
        const std::optional<QString> code = createGLSLGratingStimulusParamsList(params, properties);
        ASSERT_TRUE(code);
        const bool radial = QLatin1String(c.shape) == QLatin1String("Radial");
        const bool angular = QLatin1String(c.shape) == QLatin1String("Angular");
        const bool square = QLatin1String(c.wave) == QLatin1String("Square-Wave");
        // The envelope code both paths take: 1 for a hard edge, 0 for a Gaussian and -1 for Full
        // Field. The program receives it as a float uniform and the generator as an int.
        const int type = QLatin1String(c.envelope) == QLatin1String("Hard Edge")  ? 1
                         : QLatin1String(c.envelope) == QLatin1String("Gaussian") ? 0
                                                                                  : -1;
        const int circular = QLatin1String(c.envelopeShape) == QLatin1String("Circular") ? 1 : 0;
        // Angles are converted here because the program works in radians, while the generators
        // below take the same case in degrees: a phase of 70 goes to the program as 1.2217.
        const Planes drawn = drawStimulus(*code, params, library,
                                          {{"CarrierSF", c.frequency},
                                           {"CarrierPhase", radians(phase)},
                                           {"CarrierOrientation", radians(orientation)},
                                           {"EnvelopRadius", c.radius},
                                           {"EnvelopSigma", c.sigma},
                                           {"EnvelopOrientation", radians(c.envelopeOrientation)},
                                           {"EnvelopAspectRatio", c.aspect},
                                           {"squarewave", square ? 1.0f : 0.0f},
                                           {"hardedge", float(type)},
                                           {"circularshape", float(circular)},
                                           {"radial", radial ? 1.0f : 0.0f}});
        // Stops after a failed build, whose planes are empty, before the comparison indexes 1024
        // values.
        ASSERT_EQ(drawn.z.size(), std::size_t(kPixelsSide * kPixelsSide));
        // Computes the current case with the given wave, 0 for a sinusoid and 1 for a square wave,
        // leaving everything else as it is. The wave is a parameter so that a square case can also
        // get its underlying sinusoid.
        const auto element = [&](int wave) {
            return radial || angular
                       ? RadialAngularElement(kPixelsSide, kPixelsSide, c.frequency, phase, c.radius, c.sigma,
                                              c.envelopeOrientation, c.aspect, wave, type, circular, radial ? 1 : 0)
                       : GratingElement(kPixelsSide, kPixelsSide, c.frequency, orientation, phase, c.radius, c.sigma,
                                        c.envelopeOrientation, c.aspect, wave, type, circular);
        };
        const ElementBuffer computed = element(square ? 1 : 0);
        // The sinusoid behind a square wave changes sign where the square wave jumps, so it shows
        // which pixels lie near a jump.
        const ElementBuffer carrier = element(0);
        // z is the carrier times the envelope, so z/za is the bare carrier, and the limit means
        // the same in the faint rim as at the centre. With z = 0.0004, za = 0.8 gives 0.0005 and
        // the pixel is skipped; za = 0.1 gives 0.004 and it is compared. The test for za = 0 comes
        // first to avoid dividing by it.
        const auto awayFromZeros = [&](int k) {
            return !square || carrier.plane(1)[k] == 0.0f || std::fabs(carrier.plane(0)[k] / carrier.plane(1)[k]) > 1e-3f;
        };
        EXPECT_LE(largestDifference(drawn.z, computed.plane(0), awayFromZeros), 3e-5f);
        // Compared at every pixel, without the mask, since the envelope does not depend on the
        // sign of the carrier.
        EXPECT_LE(largestDifference(drawn.za, computed.plane(1)), 2e-5f);
    }
}

// Noise cannot match value for value; the program gives the generator's envelope, values of the
// noise's kind, one per column in one dimension, and another draw for another seed.
TEST_F(ShaderPixels, NoiseHasTheGeneratorsEnvelopeAndValuesOfItsKind)
{
    const QString library = shaderLibrary(QStringLiteral("gratingstimulus")).value_or(QString());
    for (const char* kind : {"Binary", "Uniform"}) {
        for (const char* dimension : {"1D", "2D"}) {
            SCOPED_TRACE(std::string(kind) + " " + dimension);
            const Dictionary properties{{QStringLiteral("CarrierShape"), QStringLiteral("Noise")},
                                        {QStringLiteral("NoiseType"), QString::fromLatin1(kind)},
                                        {QStringLiteral("NoiseDim"), QString::fromLatin1(dimension)},
                                        {QStringLiteral("NoiseColor"), QStringLiteral("White")},
                                        {QStringLiteral("EnvelopType"), QStringLiteral("Gaussian")},
                                        {QStringLiteral("EnvelopShape"), QStringLiteral("Circular")}};
            Array params;
            const std::optional<QString> code = createGLSLGratingStimulusParamsList(params, properties);
            ASSERT_TRUE(code);
            const bool uniform = QLatin1String(kind) == QLatin1String("Uniform");
            const bool oneDimensional = QLatin1String(dimension) == QLatin1String("1D");
            // Builds and draws the same noise with only the seed changed, so differences between
            // two calls come from the seed alone.
            const auto drawSeed = [&](float seed) {
                return drawStimulus(*code, params, library,
                                    {{"seed", seed},
                                     {"sizeradius", 4.0f},
                                     {"sigma", 6.0f},
                                     {"envor", 0.0f},
                                     {"envratio", 1.0f},
                                     {"hardedge", 0.0f},
                                     {"circularshape", 1.0f},
                                     {"dim", oneDimensional ? 1.0f : 2.0f},
                                     {"uniformn", uniform ? 1.0f : 0.0f},
                                     {"color", 0.0f}});
            };
            const Planes drawn = drawSeed(0.25f);
            ASSERT_EQ(drawn.z.size(), std::size_t(kPixelsSide * kPixelsSide));
            // Repeats the envelope given to the program: radius 4, sigma 6, orientation 0, aspect
            // 1, Gaussian and circular. Only its za plane is used, as its z is a different random
            // draw.
            const ElementBuffer computed = NoiseElement(kPixelsSide, kPixelsSide, uniform ? 1 : 0, oneDimensional ? 1 : 2, 0, 0,
                                                        4.0f, 6.0f, 0.0f, 1.0f, 0, 1);
            EXPECT_LE(largestDifference(drawn.za, computed.plane(1)), 2e-5f);

            std::set<float> values;
            double sum = 0.0;
            int counted = 0;
            for (int k = 0; k < kPixelsSide * kPixelsSide; ++k) {
                // The division below recovers the noise from z = noise x za. In the faint rim it
                // would magnify rounding errors, by more than 20 times once za is under 0.05, so
                // those pixels are left out.
                if (drawn.za[std::size_t(k)] < 0.05f)
                    continue;
                const float value = drawn.z[std::size_t(k)] / drawn.za[std::size_t(k)];
                if (uniform) {
                    EXPECT_GE(value, -1.0f - 1e-4f);
                    EXPECT_LT(value, 1.0f + 1e-4f);
                } else {
                    EXPECT_NEAR(std::fabs(value), 1.0f, 1e-3f);
                }
                // In one dimension a pixel must equal the one a row earlier in its column; chained
                // over the rows, this makes the column constant. The first row has no earlier one
                // (k - 32 would be negative), and the neighbour must also be bright enough to
                // divide by.
                if (oneDimensional && k >= kPixelsSide && drawn.za[std::size_t(k - kPixelsSide)] >= 0.05f) {
                    EXPECT_NEAR(value, drawn.z[std::size_t(k - kPixelsSide)] / drawn.za[std::size_t(k - kPixelsSide)], 1e-3f);
                }
                // Counts values in thousandths, so that rounding does not split one level into
                // several: 0.99999 and 1.0 both become 1000, and binary noise gives just -1000 and
                // 1000.
                values.insert(std::round(value * 1000.0f));
                sum += value;
                ++counted;
            }
            // Guards the mean below against division by zero and against a verdict from a handful
            // of pixels.
            ASSERT_GT(counted, 100);
            EXPECT_GE(values.size(), uniform ? 10u : 2u);
            // A loose bound on the mean: one-dimensional noise has at most 32 independent columns,
            // so its mean strays much further from 0 than that of a full plane.
            EXPECT_LT(std::fabs(sum / counted), 0.35);
            const Planes reseeded = drawSeed(0.75f);
            EXPECT_GT(largestDifference(reseeded.z, drawn.z.data()), 0.5f);
            // The same seed must give exactly the same plane, with no tolerance, although the
            // program was built anew.
            EXPECT_EQ(drawSeed(0.25f).z, drawn.z);
        }
    }
}

// The checkerboard library's calls against CheckerElement. Lengths in pixels; the program takes
// phases and discrete shifts in radians, continuous shifts in radians per pixel (per radian of
// angle for the polar RX shift), the polar wedge direction in radians and the wedge size in
// degrees; the generator takes degrees throughout.
struct CheckerCase {
    const char* type;
    // One letter for each axis, row or ring first and column or wedge second: C for a continuous
    // shift, D for a discrete one.
    const char* shiftMode;
    const char* modulation;  // both axes
    float ringRowPos, columnWedgePos;
    int nbRowRings, nbColumnWedges;
    float ringRowSize, columnWedgeSize;
    float rxPhase, thetaYPhase, rxShift, thetaYShift;  // degrees (per pixel or per radian when continuous)
};

TEST_F(ShaderPixels, CheckerboardsComputeWhatTheCheckerGeneratorComputes)
{
    // The Cartesian boards are smaller than the 32-pixel frame, for example 4 x 6.5 = 26 by 4 x
    // 5.5 = 22 pixels, so their outer edges are compared too. The first two polar cases leave part
    // of the turn empty (6 x 40 = 240 and 3 x 70 = 210 degrees), and the last closes it with one
    // wedge of 360.
    const CheckerCase cases[] = {
        {"Cartesian", "C-C", "Sinusoidal", 0, 0, 4, 4, 6.5f, 5.5f, 10, 20, 3, 5},
        {"Cartesian", "D-D", "Sinusoidal", 0, 0, 3, 5, 7.0f, 4.5f, 15, 35, 90, 45},
        {"Cartesian", "C-D", "Square-Wave", 0, 0, 4, 4, 6.5f, 5.5f, 10, 20, 0, 0},
        {"Cartesian", "C-C", "Sinusoidal", 0, 0, 1, 3, 6.5f, 5.5f, 10, 20, 0, 0},
        {"Polar", "C-C", "Sinusoidal", 3, 37, 3, 6, 4.0f, 40.0f, 10, 25, 30, 4},
        {"Polar", "D-C", "Sinusoidal", 2.5f, -100, 4, 3, 3.0f, 70.0f, 5, 15, 60, 2},
        {"Polar", "C-C", "Sinusoidal", 1.5f, 0, 2, 1, 5.0f, 360.0f, 25, 5, 0, 0},
    };
    const QString library = shaderLibrary(QStringLiteral("checkerstimulus")).value_or(QString());
    ASSERT_FALSE(library.isEmpty());
    for (const CheckerCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.shiftMode + " " + c.modulation);
        const Dictionary properties{{QStringLiteral("CheckerType"), QString::fromLatin1(c.type)},
                                    {QStringLiteral("ShiftMode"), QString::fromLatin1(c.shiftMode)},
                                    {QStringLiteral("RXAxisModulation"), QString::fromLatin1(c.modulation)},
                                    {QStringLiteral("ThetaYAxisModulation"), QString::fromLatin1(c.modulation)}};
        Array params;
        const QString code = createGLSLCheckerStimulusParamsList(params, properties);
        const bool polar = QLatin1String(c.type) == QLatin1String("Polar");
        // Characters 0 and 2 are the axis letters and character 1 is the dash: D-C is discrete
        // along the rings and continuous along the wedges.
        const bool discreteR = c.shiftMode[0] == 'D';
        const bool discreteT = c.shiftMode[2] == 'D';
        // Both paths number the modulation the same way, 1 for a square wave and 2 for a sinusoid.
        const float modulation = QLatin1String(c.modulation) == QLatin1String("Square-Wave") ? 1.0f : 2.0f;
        // The wedge position goes over in radians but the wedge size stays in degrees; converting
        // both, or neither, would draw a different board from the generator's.
        const Planes drawn = drawStimulus(code, params, library,
                                          {{"RingRowPos", c.ringRowPos},
                                           {"ColumnWedgePos", radians(c.columnWedgePos)},
                                           {"NbRowRings", float(c.nbRowRings)},
                                           {"NbColumnWedges", float(c.nbColumnWedges)},
                                           {"RingRowSize", c.ringRowSize},
                                           {"ColumnWedgeSize", c.columnWedgeSize},
                                           {"discRXShift", discreteR ? 1.0f : 0.0f},
                                           {"discThetaYShift", discreteT ? 1.0f : 0.0f},
                                           {"RXPhase", radians(c.rxPhase)},
                                           {"ThetaYPhase", radians(c.thetaYPhase)},
                                           {"RXShift", radians(c.rxShift)},
                                           {"ThetaYShift", radians(c.thetaYShift)},
                                           {"RXAxisModulation", modulation},
                                           {"ThetaYAxisModulation", modulation}});
        ASSERT_EQ(drawn.z.size(), std::size_t(kPixelsSide * kPixelsSide));
        const ElementBuffer computed =
            CheckerElement(kPixelsSide, kPixelsSide, c.ringRowPos, c.columnWedgePos, c.nbRowRings, c.nbColumnWedges, c.ringRowSize,
                           c.columnWedgeSize, c.rxPhase, c.thetaYPhase, c.rxShift, c.thetaYShift, discreteR,
                           discreteT, polar ? 2 : 1, long(modulation), long(modulation));
        EXPECT_LE(largestDifference(drawn.z, computed.plane(0)), 5e-5f);
        // A bound of 0 asks for identical za at every pixel, so even one pixel on the other side
        // of a check edge fails.
        EXPECT_LE(largestDifference(drawn.za, computed.plane(1)), 0.0f);
    }
}

}  // namespace
}  // namespace tp::test
