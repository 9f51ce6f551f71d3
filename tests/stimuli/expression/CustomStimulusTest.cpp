// The expression stimulus without a window, on a display of 40 pixels per degree: the size read as
// degrees and then as pixels over the parameters, the reduced program of the later frames (and that
// the frames it makes are those of the whole program), Fourier parameters scaled by the side, the
// custom-colour crop, the failures of set-up and evaluation, and the release of the evaluator's
// planes when a run closes. Each stimulus here has a parameter evaluated per trial, so none is
// precomputed and none needs an OpenGL context.

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/experiment/Experiment.h"
#include "runner/startup/EventCreators.h"
#include "runner/startup/RunCloseHooks.h"
#include "stimuli/contrast/customStimulus.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/expression/ExpressionPlanes_p.h"
#include "stimuli/expression/ProgramReduction.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/PatternStimuli.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::expressionParameter;

const Dictionary kPerTrial = expressionParameter("p", "[P]", "Unitless");

class CustomStimulusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(test::experimentSettings())), 0);
        test::RunDisplay::setPixelsPerDegree(40.0f);
        run.setVariableWithFloatValue("[P]", 0.0f);
    }

    // The stimulus of the program over the parameters (the first the size), with the per-trial p last.
    std::unique_ptr<customStimulus> make(const QString& program, Array parameters,
                                         const test::PropertyChanges& changes = {})
    {
        parameters.append(kPerTrial);
        return test::makeStimulus<customStimulus>(test::customProperties(program, parameters, changes), &run);
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
};

const Dictionary kOneDegree = expressionParameter("size", "1.", "Spatial (deg)");

TEST_F(CustomStimulusTest, TheSizeIsADegreeValueOrPixelsOverTheParameters)
{
    // Alone, the size is a visual angle: 40 pixels, side 64, kept as printed pixels.
    auto alone = make("z = x", {kOneDegree});
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->getFatalError(), 0);
    EXPECT_EQ(alone->getTextureWidth(), 64u);
    EXPECT_EQ(alone->getSizeExpression(), QStringLiteral("40.000000"));

    // "2*s" fails alone and reads s in pixels with the parameters: 80 pixels, side 128.
    auto twice = make("z = x", {expressionParameter("size", "2*s", "Spatial (deg)"),
                                expressionParameter("s", "1", "Spatial (deg)")});
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->getFatalError(), 0);
    EXPECT_EQ(twice->getTextureWidth(), 128u);
    EXPECT_EQ(twice->getSizeExpression(), QStringLiteral("2*s"));
    Array list;
    EXPECT_FLOAT_EQ(twice->updatedParametersList(list), 0.0f) << "no trial evaluated yet: s is 0";
    ASSERT_NE(twice->RecomputeTimeVarying(run.getDefaultTrial()), nullptr);
    EXPECT_EQ(twice->getTextureWidth(), 128u);
    list = Array();
    EXPECT_FLOAT_EQ(twice->updatedParametersList(list), 80.0f);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0).toDictionary(), (Dictionary{{"valueName", "2*s"}, {"varName", "size"}}));
    EXPECT_EQ(list.at(1).toDictionary().stringValue("unitName"), "Spatial (deg)");
    EXPECT_EQ(list.at(2).toDictionary().stringValue("unitName"), "Undefined");

    // A size naming nothing known fails with 0x402.
    log.clear();
    auto unknown = make("z = x", {expressionParameter("size", "2*q", "Spatial (deg)")});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->getFatalError(), 0x402);
    EXPECT_TRUE(log.contains("Invalid expression for 'Size' parameter in Custom Stimulus 'Stimulus': make sure to "
                             "use other custom parameters only."));

    // The rounding up to a power of two.
    const std::pair<float, unsigned> sides[] = {{0, 1}, {-5, 1}, {1.9f, 1}, {2, 2}, {40, 64}, {64.9f, 64}, {65, 128}};
    for (const auto& [size, side] : sides)
        EXPECT_EQ(customStimulus::NewStimulusSize(size, 0), side) << size;
    EXPECT_EQ(customStimulus::NewStimulusSize(40, 256), 256u);
}

TEST(ProgramReduction, LaterFramesRunOnlyWhatCanChange)
{
    struct Case {
        const char* program;
        const char* reduced;
        QStringList locals;
    };
    const Case cases[] = {
        // a is dropped, b names t, z names b.
        {"a = x*x; b = sin(t*theta); z = a + b", "b=sin(t*theta);z=a+b", {"a", "b", "z"}},
        // Comments, blanks and line ends; the outputs of the image always run, even constant.
        {"k = 2 # a constant\nza = 0.5\n\nzr = k ; zg=t", "za=0.5;zr=k;zg=t", {"k", "za", "zr", "zg"}},
        // A statement that is not one plain assignment is kept whole, and what it assigns changes
        // with it; a comparison sign is a separator of names.
        {"m=(t<=0.5); n = m*2; c = 3; z = n*c", "m=(t<=0.5);n=m*2;z=n*c", {"n", "c", "z"}},
        {"m=(t≥0.5); n = m*2; c = 3; z = c", "m=(t≥0.5);n=m*2;z=c", {"m", "n", "c", "z"}},
        // A name that changes later makes its earlier assignment run again.
        {"c = 1; c = c + t; z = c", "c=1;c=c+t;z=c", {"c", "z"}},
        // Random functions change on every frame; names are whole words, case counts.
        {"u = rnd(1); v = T; w = tt; z = u", "u=rnd(1);z=u", {"u", "v", "w", "z"}},
    };
    for (const Case& c : cases) {
        QStringList locals;
        EXPECT_EQ(reduceProgram(QString::fromUtf8(c.program), {"t", "rnd"}, locals), QString::fromUtf8(c.reduced))
            << c.program;
        EXPECT_EQ(locals, c.locals) << c.program;
    }
}

TEST_F(CustomStimulusTest, EveryFrameOfTheReducedProgramIsTheWholeProgramsImage)
{
    const char* programs[] = {
        "a = x*x/4096; b = sin(t*theta); z = a + b",
        // The comparison's name feeds a later statement (the language writes "<=" as one sign).
        "q = y/64; m = (t ≤ 0.25); n = m*2 - 1; z = n*x/32 + q",
        "c = 1; c = c + t; z = c*y/64; za = 0.5",
        "k = r/32; w = k*k; z = cos(w + t*6)",
    };
    int reducedPrograms = 0;
    for (const char* program : programs) {
        auto stimulus = make(QString::fromUtf8(program), {kOneDegree, expressionParameter("t", "[TIME]", "Unitless")});
        ASSERT_TRUE(stimulus) << program;
        ASSERT_EQ(stimulus->getFatalError(), 0) << program;
        QStringList locals;
        const QString reduced = stimulus->optimizeExpressionThroughLocalvariables(locals);
        reducedPrograms += reduced.size() < QString::fromUtf8(program).remove(u' ').size() ? 1 : 0;

        EXPECT_EQ(stimulus->RecomputeTimeVarying(run.getDefaultTrial()), nullptr) << program;
        const TimeVaryingStimulus& generation = stimulus->getTimeVaryingStimulus();
        ASSERT_EQ(generation.images.size(), 30u) << program;
        ASSERT_EQ(generation.timevaryingparams.size(), 1u);
        const std::vector<float>& t = generation.timevaryingparams[0];
        ASSERT_EQ(t.size(), 30u);
        for (std::size_t f = 0; f < t.size(); ++f) {
            const Array list{Dictionary{{"varName", "size"}, {"valueName", "40.000000"}},
                             expressionParameter("t", double(t[f]), "Undefined"),
                             expressionParameter("p", 0.0, "Undefined")};
            const CustomElementResult whole =
                CustomElementVect(64, 64, QString::fromUtf8(program), list, 1, ContrastType, RGBColorSpace);
            ASSERT_TRUE(whole.image) << program;
            const float* frame = generation.images[f].get();
            ASSERT_NE(frame, nullptr);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < whole.image.size(); ++i)
                differing += frame[i] != whole.image.data()[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << program << ", frame " << f;
        }
    }
    EXPECT_EQ(reducedPrograms, 3) << "programs whose later frames run less";
}

TEST_F(CustomStimulusTest, FourierParametersAreCyclesPerImage)
{
    auto stimulus = make("z = f", {kOneDegree, expressionParameter("f", "2", "Fourier")});
    ASSERT_TRUE(stimulus);
    const float* image = stimulus->RecomputeTimeVarying(run.getDefaultTrial());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(stimulus->getTextureWidth(), 64u);
    // 2 cycles per degree, a degree being 40 pixels: 2 / 40 cycles per pixel, 3.2 per image.
    const float perPixel = 2.0f * PixToDeg(1.0f, thePsychDisplay);
    EXPECT_NEAR(image[0], perPixel * 64.0f, 1e-4f);
    EXPECT_NEAR(image[64 * 64 - 1], 3.2f, 2e-3f);
}

TEST_F(CustomStimulusTest, InTheCustomColourModeOnlyTheSizedSquareShows)
{
    // 2.5 degrees are 100 pixels on a side of 128: 14 pixels each side become background.
    auto stimulus = make("zr = 1; zg = 0.5; zb = 0.25; za = 1", {expressionParameter("size", "2.5", "Spatial (deg)")},
                         {{"ContrastLuminanceType", "Custom"}});
    ASSERT_TRUE(stimulus);
    const float* image = stimulus->RecomputeTimeVarying(run.getDefaultTrial());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(stimulus->getTextureWidth(), 128u);
    constexpr int side = 128;
    constexpr std::size_t plane = std::size_t(side) * side;
    std::size_t wrong = 0;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const bool inside = row >= 14 && row < 114 && column >= 14 && column < 114;
            const std::size_t k = std::size_t(row) * side + std::size_t(column);
            const float want[4] = {inside ? 1.0f : -2.0f, inside ? 0.5f : -2.0f, inside ? 0.25f : -2.0f,
                                   inside ? 1.0f : 0.0f};
            for (std::size_t p = 0; p < 4; ++p)
                wrong += image[p * plane + k] != want[p] ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0u);

    // Another lighting mode is not cropped.
    auto plain = make("z = 1", {expressionParameter("size", "2.5", "Spatial (deg)")});
    const float* uncropped = plain->RecomputeTimeVarying(run.getDefaultTrial());
    ASSERT_NE(uncropped, nullptr);
    EXPECT_EQ(uncropped[0], 1.0f);
}

TEST_F(CustomStimulusTest, FailuresOfSetUpAndEvaluationAreTheEventsErrors)
{
    // A program that cannot be evaluated: 0x203 with the program, no image.
    auto broken = make("z = nosuchfunction(x)", {kOneDegree});
    ASSERT_TRUE(broken);
    log.clear();
    EXPECT_EQ(broken->RecomputeTimeVarying(run.getDefaultTrial()), nullptr);
    EXPECT_EQ(broken->getFatalError(), 0x203);

    // An image file that cannot be found: 0x302 at set-up, with the file named.
    log.clear();
    auto missing = make("z = photo", {kOneDegree, expressionParameter("photo", "/no/such/photo.png", "Image File")});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getFatalError(), 0x302);
    EXPECT_TRUE(log.contains("/no/such/photo.png"));
}

TEST_F(CustomStimulusTest, TheKindsAreRegisteredAndClosingARunReleasesTheEvaluatorsPlanes)
{
    test::ScopedEventCreators restoreCreators;
    startUpStimuli();
    for (const char* kind : {"Checkerboard", "Custom", "Basic", "Advanced"})
        EXPECT_NE(eventCreators().find("Visual Stimulus", kind), nullptr) << kind;
    auto stimulus = make("z = x", {kOneDegree});
    ASSERT_NE(stimulus->RecomputeTimeVarying(run.getDefaultTrial()), nullptr);
    EXPECT_FALSE(detail::customElementPlanes().isEmpty());
    runCloseHooks();
    EXPECT_TRUE(detail::customElementPlanes().isEmpty());
    removeRunCloseHook(customStimulus::ReleasePerPixelCaches);
}

}  // namespace
}  // namespace tp
