// The grating stimulus without a window: the image size rule, the generator each carrier shape
// takes, the names it reads and its description, frames of equal values sharing one image, what is
// sampled once and what every trial, the graphics-processor hooks, a grating kept as float images
// by a static composition, and its shader parameters with their units.
// Gratings whose values change from trial to trial make no texture when built, so these tests need
// no OpenGL context; their textures are tested on a window (gl/ContrastTexturesTest).

#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/GratingElement.h"
#include "stimuli/generators/NoiseElement_p.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/GratingStimuli.h"
#include "support/runs/RunDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>

namespace tp {
namespace {

using test::gratingProperties;

// Takes the display from the global thePsychDisplay at each call, so a result holds only for the
// display set up at that moment.
float pixels(float degrees)
{
    return DegToPix(degrees, thePsychDisplay);
}

// The distinct images of a per-frame sequence.
std::size_t distinctImages(const TimeVaryingStimulus& generation)
{
    // Images are told apart by address, not by content: two equal images computed separately count
    // as two, which is what lets a test see whether frames share one buffer.
    std::set<const float*> images;
    for (const FrameImage& image : generation.images)
        images.insert(image.get());
    return images.size();
}

// Builds gratings on a run whose display settings come from the shared test experiment. Most tests
// go through perTrial, so that construction leaves the image to RecomputeTimeVarying; a test that
// needs a constant grating calls makeGrating itself.
class GratingStimulusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The assertion ends SetUp at once if the settings are refused, and googletest then skips
        // the test body. [O] is the orientation named by perTrial; [S] is the drift speed in
        // degrees per second that one test changes.
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(test::experimentSettings())), 0);
        run.setVariableWithFloatValue("[O]", 0.0f);
        run.setVariableWithFloatValue("[S]", 360.0f);
    }

    // A grating whose carrier orientation is evaluated per trial: nothing is precomputed.
    std::unique_ptr<gratingStimulus> perTrial(test::PropertyChanges changes = {})
    {
        // Naming the variable [O] instead of a number is what keeps the grating from being
        // precomputed. The caller's own changes follow this entry in the list.
        changes.insert(changes.begin(), {"CarrierOrientation", "[O]"});
        return test::makeGrating(gratingProperties(changes), &run);
    }

    // Declaration order matters: the display is constructed before the run that uses it, and the
    // run is destroyed first, while the display and the log capture still exist.
    test::RunDisplay display;
    LogCapture log;
    Experiment run;
};

// Checks both steps of the size rule: the extent in pixels of the envelope, then the power of two
// that holds it.
TEST_F(GratingStimulusTest, ImageSidesArePowersOfTwoThatHoldTheEnvelope)
{
    // The radius and sigma are already pixels here, so the expected sizes do not depend on the
    // display, except for a full field.
    struct Case {
        const char* type;
        float radius, sigma, ratio;  // pixels
        int size, side;
    };
    // A hard edge spans 2 * radius * max(ratio, 1): a ratio of 2 doubles 100 to 200, a ratio of
    // 0.5 leaves 100, and the sigma of 3 adds nothing. A Gaussian adds 2.5 sigma to the radius: 2
    // * (10 + 2.5 * 2) = 30, and 2 * (50 + 25) * 2 = 300. A size that already is a power of two,
    // such as 128, is kept, and an empty extent still gets a side of 1.
    const Case cases[] = {
        {"Hard Edge", 50, 0, 1, 100, 128},   {"Hard Edge", 50, 0, 0.5f, 100, 128},
        {"Hard Edge", 50, 0, 2, 200, 256},   {"Hard Edge", 64, 3, 1, 128, 128},
        {"Gaussian", 0, 0, 1, 0, 1},         {"Gaussian", 0.4f, 0, 1, 1, 1},
        {"Gaussian", 10, 2, 1, 30, 32},      {"Gaussian", 50, 10, 2, 300, 512},
        // A full field holds the display's larger side, however stretched its envelope.
        {"Full Field", 50, 10, 1, 1920, 2048}, {"Full Field", 50, 10, 2, 1920, 2048},
        {"Full Field", 50, 10, 0.5f, 1920, 2048},
    };
    for (const Case& c : cases) {
        // Only the envelope type matters for these two calls; the radius, sigma and ratio come
        // from the arguments, not from the grating's own properties.
        auto grating = perTrial({{"EnvelopType", c.type}});
        ASSERT_TRUE(grating) << c.type;
        EXPECT_EQ(grating->TrueStimulusSizeWithRadius(c.radius, c.sigma, c.ratio), c.size)
            << c.type << " " << c.radius << " " << c.sigma << " " << c.ratio;
        EXPECT_EQ(grating->NewStimulusSizeWithRadius(c.radius, c.sigma, c.ratio), c.side)
            << c.type << " " << c.radius << " " << c.sigma << " " << c.ratio;
    }
    // Set up with its own envelope: 1 degree hard-edged is 73.5 pixels across.
    EXPECT_NEAR(pixels(1.0f), 36.73f, 0.01f);
    EXPECT_EQ(perTrial()->getTextureWidth(), 128u);
    // The same rule in degrees: a radius of 2 is about 73.5 pixels and a sigma of 0.5 about 18.4,
    // so 2 * (73.5 + 2.5 * 18.4) gives about 239 pixels and a side of 256.
    EXPECT_EQ(perTrial({{"EnvelopRadius", "2"}, {"EnvelopType", "Gaussian"}, {"EnvelopSigma", "0.5"}})->getTextureHeight(),
              256u);
}

// Compares the dispatching function with a direct call of the generator expected for each shape.
// It needs no fixture, since all values are passed as arguments.
TEST(CreateGratingStimulus, EachCarrierShapeTakesItsGeneratorWithNoiseCodesFromZero)
{
    constexpr int side = 64;
    constexpr float sf = 0.05f, phase = 30.0f, orientation = 20.0f, radius = 20.0f, sigma = 4.0f, envelope = 10.0f,
                    ratio = 1.5f;
    // The generator is stored as a function, not as a finished buffer, so that its random numbers
    // are drawn after the seed has been set in the loop.
    struct Case {
        const char* name;
        int shape, noiseType, noiseColour;
        std::function<ElementBuffer()> generator;
    };
    // An unknown shape falls back to the plain grating. Radial and angular share one generator and
    // differ in its last argument, 1 or 0. Noise type and colour reach the generator one lower
    // than their codes: Uniform and Pink arrive as 1 and 1, and a code of 0 arrives as -1.
    const Case cases[] = {
        {"grating", GratingCode::Grating, 0, 0,
         [] { return GratingElement(side, side, sf, orientation, phase, radius, sigma, envelope, ratio, 1, 0, 1); }},
        {"unknown shape", 0, 0, 0,
         [] { return GratingElement(side, side, sf, orientation, phase, radius, sigma, envelope, ratio, 1, 0, 1); }},
        {"radial", GratingCode::Radial, 0, 0,
         [] { return RadialAngularElement(side, side, sf, phase, radius, sigma, envelope, ratio, 1, 0, 1, 1); }},
        {"angular", GratingCode::Angular, 0, 0,
         [] { return RadialAngularElement(side, side, sf, phase, radius, sigma, envelope, ratio, 1, 0, 1, 0); }},
        {"mask", GratingCode::Mask, 0, 0,
         [] { return MaskElement(side, side, radius, sigma, envelope, ratio, 1, 0, 1); }},
        {"binary white", GratingCode::Noise, GratingCode::Binary, GratingCode::White,
         [] { return NoiseElement(side, side, 0, 2, 0, 1, radius, sigma, envelope, ratio, 0, 1); }},
        {"uniform pink", GratingCode::Noise, GratingCode::Uniform, GratingCode::Pink,
         [] { return NoiseElement(side, side, 1, 2, 1, 1, radius, sigma, envelope, ratio, 0, 1); }},
        {"gaussian white", GratingCode::Noise, GratingCode::GaussianNoise, GratingCode::White,
         [] { return NoiseElement(side, side, 2, 2, 0, 1, radius, sigma, envelope, ratio, 0, 1); }},
        {"no type or colour", GratingCode::Noise, 0, 0,
         [] { return NoiseElement(side, side, -1, 2, -1, 1, radius, sigma, envelope, ratio, 0, 1); }},
    };
    for (const Case& c : cases) {
        // The noise generators draw from the shared random sequence, so the same seed is set
        // before each of the two computations. Without the second call the noise would continue
        // the sequence and differ.
        srandom(11);
        const ElementBuffer expected = c.generator();
        srandom(11);
        const ElementBuffer made = CreateGratingStimulus(c.shape, side, side, 1, 0.5f, 0.0f, sf, phase, orientation,
                                                         radius, sigma, envelope, ratio, 1, 0, 1, c.noiseType, 2,
                                                         c.noiseColour);
        // Both buffers must exist and agree in size before memcmp, which would otherwise read past
        // the shorter one. The comparison is bit for bit, with no tolerance.
        ASSERT_TRUE(expected && made) << c.name;
        ASSERT_EQ(made.size(), expected.size()) << c.name;
        EXPECT_EQ(std::memcmp(made.data(), expected.data(), made.size() * sizeof(float)), 0) << c.name;
    }
}

// Follows each set of names two ways: into the numeric codes held by the grating, and into the
// lines that NSLog writes.
TEST_F(GratingStimulusTest, NamesBecomeCodesAndTheDescriptionFollowsTheShape)
{
    // The absent lines matter as much as the present ones: they show that a description leaves out
    // what its shape does not use, such as the orientation of an angular carrier.
    struct Case {
        test::PropertyChanges changes;
        gratingStimulus::Codes codes;  // shape, type, envelope type and shape, noise type, dimension, colour
        std::vector<const char*> lines;
        std::vector<const char*> absent;
    };
    // In the first case Square-Wave gives carrier type 1, the default Hard Edge gives envelope
    // type 2 and Square gives envelope shape 1; the noise codes stay 0 because the shape is a
    // grating.
    const Case cases[] = {
        {{{"CarrierType", "Square-Wave"}, {"EnvelopShape", "Square"}},
         {1, 1, 2, 1, 0, 0, 0},
         {"\tEvent:\t\tGrating Stimulus", "\tCarrier Type:\t\tGrating", "\tCarrierOrientation:\t0.0 deg",
          "\tCarrierSF:\t\t1.00 cpd, wavelength of 36.7 pixels", "\tCarrierPhase:\t\t0.000000 deg",
          "\tCarrier Modulation:\tSquare-Wave", "\tEnvelopRadius:\t\t1.0 deg, 36.7 pixels",
          "\tEnvelop Shape:\t\tSquare", "\tEnvelop Type:\t\tHard Edge"},
         {}},
        {{{"CarrierShape", "Angular"}, {"CarrierSF", "8"}, {"EnvelopType", "Gaussian"}},
         {3, 2, 3, 2, 0, 0, 0},
         {"\tCarrier Type:\t\tAngular", "\tCarrierSF:\t\t8.0 cycles per circumference",
          "\tCarrier Modulation:\tSinusoidal", "\tEnvelop Shape:\t\tCircular", "\tEnvelop Type:\t\tGaussian"},
         {"\tCarrierOrientation:\t0.0 deg"}},
        {{{"CarrierShape", "Noise"}, {"NoiseDim", "2D"}, {"NoiseType", "Uniform"}, {"NoiseColor", "Pink"},
          {"EnvelopType", "Full Field"}},
         {4, 2, 1, 2, 2, 2, 2},
         {"\tCarrier Type:\t\tNoise", "\t2D Uniform Pink Noise", "\tEnvelop Type:\t\tFull Field"},
         {"\tCarrier Modulation:\tSinusoidal"}},
        {{{"CarrierShape", "Mask"}, {"MaskFunction", "Removal"}},
         {5, 2, 2, 2, 0, 0, 0},
         {"\tCarrier Type:\t\tMask", "\tRemoval Mask"},
         {"\tCarrierPhase:\t\t0.000000 deg"}},
        // Noise settings of another shape are not read; an unknown name leaves its code 0.
        {{{"CarrierShape", "Spiral"}, {"NoiseType", "Uniform"}, {"EnvelopType", "Soft"}},
         {0, 2, 0, 2, 0, 0, 0},
         {"\tCarrier Type:\t\t"},
         {"\tEnvelop Type:\t\tGaussian"}},
    };
    for (const Case& c : cases) {
        auto grating = perTrial(c.changes);
        ASSERT_TRUE(grating);
        // The getters are listed in the order of the Codes fields, envelope type before envelope
        // shape. Two ints swapped here would still compile, so keep this list and the next one in
        // step.
        const std::array<int, 7> got{grating->getCarrierShape(), grating->getCarrierType(),
                                     grating->getEnvelopType(),  grating->getEnvelopShape(),
                                     grating->getNoiseType(),    grating->getNoiseDim(),
                                     grating->getNoiseColor()};
        const std::array<int, 7> want{c.codes.CarrierShape, c.codes.CarrierType, c.codes.EnvelopType,
                                      c.codes.EnvelopShape, c.codes.NoiseType,   c.codes.NoiseDim,
                                      c.codes.NoiseColor};
        EXPECT_EQ(got, want) << c.lines.front();
        // Building the grating may log too, and earlier cases have logged their descriptions.
        // Clearing first means that a line found, or not found, belongs to this description alone.
        log.clear();
        grating->NSLog();
        for (const char* line : c.lines)
            EXPECT_TRUE(log.lines().contains(QString::fromUtf8(line))) << line;
        for (const char* line : c.absent)
            EXPECT_FALSE(log.lines().contains(QString::fromUtf8(line))) << line;
    }
}

// Checks that a frame whose values were already met reuses the earlier image, even when other
// values came in between.
TEST_F(GratingStimulusTest, FramesOfEqualValuesShareOneImage)
{
    struct Case {
        const char* phase;
        const char* contrast;
        std::size_t images;
    };
    // The number in brackets is the time in seconds for which each value is held, and the list
    // starts again when it runs out. With 60 frames in one second, 0.1 holds a value for 6 frames,
    // 0.25 for 15, and 0.0167 for a single frame. In the contrast case the last 15 frames return
    // to 50 and take the first image again.
    const Case cases[] = {
        // 60 frames, the phase held 6 frames at each of 10 values.
        {"0,36,72,108,144,180,216,252,288,324(0.1)", "50", 10},
        // A fixed carrier whose contrast steps 50, 40, 30, 50: one image per distinct contrast.
        {"0,0(0.5)", "50,40,30(0.25)", 3},
        // Values that only alternate make two images.
        {"0,180(0.0167)", "50", 2},
    };
    for (const Case& c : cases) {
        auto grating = perTrial({{"Duration", "1"}, {"CarrierPhase", c.phase}, {"Contrast", c.contrast}});
        ASSERT_TRUE(grating);
        // A grating that varies within the trial returns no single image; its frames are found in
        // the time-varying stimulus instead.
        EXPECT_EQ(grating->RecomputeTimeVarying(run.getDefaultTrial()), nullptr) << c.phase;
        const TimeVaryingStimulus& generation = grating->getTimeVaryingStimulus();
        ASSERT_EQ(generation.images.size(), 60u) << c.phase;
        EXPECT_EQ(grating->getNbFrames(), 60u);
        EXPECT_EQ(distinctImages(generation), c.images) << c.phase;
        // A null entry would count as one distinct address in distinctImages, so each frame is
        // also checked to hold an image.
        for (const FrameImage& image : generation.images)
            EXPECT_TRUE(image) << c.phase;
    }
}

// Contrasts two drifts that start out with the same phases: one written with a constant speed, the
// other with a variable that may change between trials.
TEST_F(GratingStimulusTest, AFixedDriftIsSampledOnceAndOneUsingAVariableEveryTrial)
{
    // Only [TIME] appears in the phase, so its values are the same on every trial and are ready
    // after construction, without a call of RecomputeTimeVarying. Frame 1 is at 1/60 second, hence
    // 360 / 60 = 6 degrees.
    auto fixed = perTrial({{"CarrierPhase", "[TIME]*360"}});
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->getTimeVaryingParameters().contains("CarrierPhase"));
    const std::vector<float>& fixedPhase = fixed->getTimeVaryingStimulus().carrierphase;
    ASSERT_EQ(fixedPhase.size(), 30u);
    EXPECT_NEAR(fixedPhase[1], 6.0f, 1e-3f);

    auto following = perTrial({{"CarrierPhase", "[TIME]*[S]"}});
    ASSERT_TRUE(following);
    EXPECT_TRUE(following->getTimeVaryingParameters().contains("CarrierPhase"));
    following->RecomputeTimeVarying(run.getDefaultTrial());
    EXPECT_NEAR(following->getTimeVaryingStimulus().carrierphase[1], 6.0f, 1e-3f);
    // Setting the variable does not touch the phases already sampled; the next
    // RecomputeTimeVarying reads it. At 720 degrees per second frame 1 moves to 12 degrees.
    run.setVariableWithFloatValue("[S]", 720.0f);
    following->RecomputeTimeVarying(run.getDefaultTrial());
    EXPECT_NEAR(following->getTimeVaryingStimulus().carrierphase[1], 12.0f, 1e-3f);
    // The 30 frames step by 12 degrees from 0 to 348, just short of a full turn, so no phase
    // occurs twice and no image can be shared.
    EXPECT_EQ(distinctImages(following->getTimeVaryingStimulus()), 30u);
}

// Without an OpenGL context the shader cannot compile, so the test follows the failure message and
// checks that the image is still computed by the processor.
TEST_F(GratingStimulusTest, WithTheGPUAskedForTheShaderIsReadAndTheImageStillComputed)
{
    test::FakeRunApplication app;
    // Both settings must be in place before the grating is built, because the first attempt to
    // compile happens during construction.
    app.glsl = true;
    app.useGPU = true;
    log.clear();
    auto grating = perTrial();
    ASSERT_TRUE(grating);
    EXPECT_TRUE(grating->isShaderEnabled());
    const QString failure = QStringLiteral("Failed to compile shader for: %1").arg(grating->getGLSLExpression());
    EXPECT_TRUE(grating->getGLSLExpression().startsWith("vec2 z_xy = GratingElement("));
    // One failure comes from construction, and the recomputation below adds a second. The counts
    // would change if compiling were moved or its result kept.
    EXPECT_EQ(log.lines().count(failure), 1);
    EXPECT_NE(grating->RecomputeTimeVarying(run.getDefaultTrial()), nullptr);
    EXPECT_EQ(log.lines().count(failure), 2);
}

// A parent that combines its children needs their float values, so a constant grating below it
// must keep its image and make no texture. This is also why the test can run without a window.
TEST_F(GratingStimulusTest, CombinedByItsParentAGratingKeepsItsFloatImageOnly)
{
    for (const char* parentKind : {"Composed Stimuli", "Multi-Elements"}) {
        auto experiment = test::experimentNode(test::experimentSettings());
        auto parent = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Parent", parentKind, false, 4));
        // Both kinds of parent get the same dictionary, which holds a name entry for each of them.
        parent->simpleData()->setProperties(Dictionary{{"ComposeName", "Static"}, {"MEName", "Multi-Elements"}});
        experiment->insertChild(parent, 0);
        // Everything constant: elsewhere it would be stored as a texture for the run.
        auto grating = test::makeGrating(gratingProperties(), &run, parent);
        ASSERT_TRUE(grating) << parentKind;
        // The default properties are used here instead of perTrial, since an orientation read from
        // [O] would prevent precomputing.
        EXPECT_TRUE(grating->isPrecomputed()) << parentKind;
        EXPECT_FALSE(grating->isTextureStored()) << parentKind;
        // OpenGL never hands out 0 as a texture name, so 0 means that none was generated.
        EXPECT_EQ(grating->getTextureName(), 0u) << parentKind;
        const float* image = grating->getImageRef();
        ASSERT_NE(image, nullptr) << parentKind;
        // Every trial takes the image made for the run.
        EXPECT_EQ(grating->RecomputeTimeVarying(run.getDefaultTrial()), image) << parentKind;
        // The frame lookup must lead to the very same buffer as getImageRef, not to a copy: the
        // pointers are compared, not the values.
        EXPECT_EQ(grating->getImageInfoAtFrame(0).image, image) << parentKind;
    }
}

// Checks the code found for each unit name and the conversion that the code selects, including the
// names that carry a suffix in brackets.
TEST(StimulusParameterUnits, NamesAndConversions)
{
    test::RunDisplay display;
    struct Case {
        const char* unitName;
        std::int32_t code;
        float value, converted;
    };
    const float degree = DegToPix(1.0f, thePsychDisplay);
    // The angle of one pixel worked out from the screen geometry: 520 / 1920 is a pitch of about
    // 0.271, which from a distance of 570 subtends about 0.0272 degrees. Computing it here checks
    // the conversion independently of the display functions.
    const float pixelDegrees = float(180.0 / std::numbers::pi * std::atan(520.0 / 1920.0 / 570.0));
    // An inverse length is converted through its wavelength: 0.5 cycles per degree is one cycle in
    // 2 degrees, so the result is 1 over the pixels of 2 degrees. Integer cuts towards zero, -2.7
    // to -2. An unknown name such as Radians takes code 0 and leaves its value alone.
    const Case cases[] = {
        {"Spatial", 1, 2.0f, DegToPix(2.0f, thePsychDisplay)},
        {"Spatial (deg)", 1, 1.0f, degree},
        {"1/Spatial", 2, 0.5f, 1.0f / DegToPix(2.0f, thePsychDisplay)},
        {"1/Spatial (cpd)", 2, 1.0f, 1.0f / degree},
        {"Angle (deg)", 3, 90.0f, float(std::numbers::pi / 2)},
        {"Fourier", 4, 3.0f, 3.0f * pixelDegrees},
        {"ArcMin", 5, 60.0f, degree},
        {"Spatial (arcmin)", 5, 30.0f, DegToPix(0.5f, thePsychDisplay)},
        {"Integer", 6, -2.7f, -2.0f},
        {"Image File", 7, 4.5f, 4.5f},
        {"Unitless", 0, 4.5f, 4.5f},
        {"Radians", 0, 4.5f, 4.5f},
        // A phase shift per degree, brought into (-180, 180] first, per pixel.
        {"Pixel Scaled", 8, 450.0f, float(std::numbers::pi / 2) / degree},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parameterUnitCode(c.unitName), c.code) << c.unitName;
        // The tolerance grows with the expected value, because the results range from about 0.027
        // to 73; the small constant adds room for float rounding near the low end.
        EXPECT_NEAR(convertParameterValue(c.code, c.value), c.converted, 1e-5f * std::fabs(c.converted) + 1e-7f)
            << c.unitName;
    }
    // Values above 180 lose a full turn: 450 becomes 90 and 270 becomes -90. The limit 180 itself
    // is kept, and -270 comes back unchanged.
    for (auto [given, wrapped] : {std::pair{450.0f, 90.0f}, {270.0f, -90.0f}, {-30.0f, -30.0f}, {180.0f, 180.0f},
                                  {-270.0f, -270.0f}})
        EXPECT_FLOAT_EQ(setUpAngle(given), wrapped) << given;
}

// Follows one parameter list through construction and one trial update, telling apart the value as
// given, its converted pixelValue and the trialValue.
TEST_F(GratingStimulusTest, ShaderParametersAreKeptInTheirUnitsAndRefreshedPerTrial)
{
    auto grating = perTrial({{"CarrierPhase", "450"}, {"EnvelopRadius", "2"}});
    ASSERT_TRUE(grating);
    // Held by reference, so the lookups after the update see the refreshed entries and not a copy
    // made before it.
    const std::vector<StimulusParameter>& parameters = grating->getParamsList();
    ASSERT_EQ(grating->getNbParameters(), unsigned(grating->getGLSLParamsList().count()));
    // A missing name is recorded as a failure, and the first entry is returned so that the
    // reference stays valid and the remaining checks can run. The list must not be empty for this.
    const auto find = [&](const char* name) -> const StimulusParameter& {
        for (const StimulusParameter& parameter : parameters)
            if (parameter.name == QLatin1String(name))
                return parameter;
        ADD_FAILURE() << name;
        return parameters.front();
    };
    EXPECT_EQ(find("CarrierPhase").unit, AngleUnit);
    // The given value stays 450; only the converted one is wrapped to 90 degrees and turned into
    // radians, pi / 2.
    EXPECT_FLOAT_EQ(find("CarrierPhase").value, 450.0f);
    EXPECT_NEAR(find("CarrierPhase").pixelValue, float(std::numbers::pi / 2), 1e-6f);
    EXPECT_EQ(find("CarrierSF").unit, SpatialFrequencyUnit);
    EXPECT_NEAR(find("CarrierSF").pixelValue, 1.0f / pixels(1.0f), 1e-7f);
    EXPECT_NEAR(find("EnvelopRadius").pixelValue, pixels(2.0f), 1e-4f);
    EXPECT_EQ(find("squarewave").unit, IntegerUnit);
    // The orientation is the parameter here that depends on a variable, and its tag marks it.
    EXPECT_TRUE(find("CarrierOrientation").tag.has_value());
    for (const StimulusParameter& parameter : parameters)
        EXPECT_EQ(parameter.timeVaryingIndex, -1) << parameter.name.toStdString();

    run.setVariableWithFloatValue("[O]", 45.0f);
    // The update turns the new 45 degrees into pi / 4, and it also fills the trial value of a
    // constant such as the radius, so a reader can use trialValue for both.
    grating->updateParamsListWithPedestalName(QString(), run.getDefaultTrial(), 0);
    EXPECT_NEAR(find("CarrierOrientation").trialValue, float(std::numbers::pi / 4), 1e-6f);
    EXPECT_NEAR(find("EnvelopRadius").trialValue, pixels(2.0f), 1e-4f);
}

}  // namespace
}  // namespace tp
