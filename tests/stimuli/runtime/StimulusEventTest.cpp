// The run-time stimulus base over a small shape stimulus: the lighting modes with the intensities
// and colours they read, the GPU decision, the composing operation, colours that cannot be shown,
// the place of started stimuli on a trial's timeline, the per-frame values sampled when the event is
// built and before each presentation, the frame records, the release of per-frame images, and the
// copies a trial keeps of a stimulus started twice.

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/ShapeRecordStimulus.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tp {
namespace {

using test::ShapeRecordStimulus;

// Builds a colour as a property holds it: the space's name and three coordinates in text, so a
// coordinate can also be a variable such as "[Green]" or a time course such as "0:1(1)". With the
// default coordinates the RGB read back is the intensity itself: a contrast of 50 gives 0.5 on
// each channel.
Dictionary colour(const char* space, const char* v1 = "1", const char* v2 = "1", const char* v3 = "1")
{
    return Dictionary{{"Name", space}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

// Expected positions go through the same conversion as the stimulus, so no expectation here
// depends on a particular number of pixels per degree.
float pixels(float degrees)
{
    return DegToPix(degrees, thePsychDisplay);
}

// The payload of a trial's stored record.
const TimeVaryingTexture& storedPayload(stimulusTrial& trial, int index)
{
    // Nothing is checked on the way: the index must name a stored record with a per-frame payload.
    // The reference leads into the trial's own record, so read it before the trial's list is
    // reset.
    return *payloadOf<TimeVaryingTexture>(*trial.getGenEventAtIndex(index));
}

class StimulusEventTest : public ::testing::Test {
protected:
    // Fills in only the properties a test leaves out, so any of them can be overridden. The tests
    // on the overflow and on the GPU decision pass a node; the others need none.
    std::unique_ptr<ShapeRecordStimulus> make(Dictionary properties, std::shared_ptr<TreeNode> node = nullptr)
    {
        // Half a second is 30 frames at 60 frames per second. The array sizes of 30, and of 90 for
        // three colour channels, rest on this default.
        if (!properties.contains("Duration"))
            properties.setValue("Duration", "0.5");
        if (!properties.contains("PositionXR"))
            properties.setValue("PositionXR", "0");
        if (!properties.contains("PositionYTheta"))
            properties.setValue("PositionYTheta", "0");
        // Under "Cartesian" the two position properties are x and y; the polar test overrides this
        // to make them a radius and an angle.
        if (!properties.contains("PositionCoordinates"))
            properties.setValue("PositionCoordinates", "Cartesian");
        return ShapeRecordStimulus::create(properties, &run, std::move(node));
    }

    // Members are built in this order and destroyed in reverse, so the display is there before the
    // run and outlasts it.
    test::RunDisplay display;
    LogCapture log;
    Experiment run;
};

TEST_F(StimulusEventTest, LightingModesReadTheirIntensitiesAndColours)
{
    struct Case {
        const char* name;
        Dictionary properties;
        long mode;
        float intensity;  // percent: contrast in modes 1, 4, 5, luminance in 2, 3
        // The second intensity, in percent. It stays 0 in the modes that read a single one.
        float darkIntensity;
        // The number of the first colour's space: 4 for RGB and 6 for Achromatic. The custom case
        // names no space and still gets 4.
        long space;
        // The colour scaled by its intensity, so 40 % of white is 0.4 on each channel. The custom
        // case is not scaled: its contrast of 50 leaves the colour at 1.
        std::array<float, 3> rgb;
        std::array<float, 3> rgb2;
    };
    // Without a type a luminance wins over a contrast: 40 and 99 are given, and 40 is read in mode
    // 2. In the "contrast" case "ColorSpace" is black, so a result of 0.5 shows that
    // "ContrastColorSpace" was read. The order matters, since the log checks below pick cases 5
    // and 6 by index.
    const Case cases[] = {
        {"untyped with a luminance",
         Dictionary{{"Luminance", "40"}, {"Contrast", "99"}, {"ColorSpace", colour("RGB")}}, 2, 40.0f, 0.0f, 4,
         {0.4f, 0.4f, 0.4f}, {0, 0, 0}},
        {"untyped", Dictionary{{"Contrast", "30"}, {"ColorSpace", colour("Achromatic")}}, 1, 30.0f, 0.0f, 6,
         {0.3f, 0.3f, 0.3f}, {0, 0, 0}},
        {"contrast",
         Dictionary{{"ContrastLuminanceType", "Contrast"},
                    {"Contrast", "50"},
                    {"ContrastColorSpace", colour("RGB")},
                    {"ColorSpace", colour("RGB", "0", "0", "0")}},
         1, 50.0f, 0.0f, 4, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {"luminance",
         Dictionary{{"ContrastLuminanceType", "Luminance"}, {"Luminance", "25"}, {"LuminanceColorSpace", colour("RGB")}},
         2, 25.0f, 0.0f, 4, {0.25f, 0.25f, 0.25f}, {0, 0, 0}},
        {"light and dark luminance",
         Dictionary{{"ContrastLuminanceType", "Dark Luminance"},
                    {"LightLuminance", "60"},
                    {"DarkLuminance", "20"},
                    {"LightLuminanceColorSpace", colour("RGB")},
                    {"DarkLuminanceColorSpace", colour("Achromatic")}},
         3, 60.0f, 20.0f, 4, {0.6f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f}},
        {"light and dark contrast",
         Dictionary{{"ContrastLuminanceType", "Light Contrast"},
                    {"LightContrast", "40"},
                    {"DarkContrast", "30"},
                    {"LightContrastColorSpace", colour("RGB")},
                    {"DarkContrastColorSpace", colour("RGB")}},
         4, 40.0f, 30.0f, 4, {0.4f, 0.4f, 0.4f}, {0.3f, 0.3f, 0.3f}},
        {"custom", Dictionary{{"ContrastLuminanceType", "Custom"}, {"Contrast", "50"}}, 5, 50.0f, 0.0f, 4,
         {1.0f, 1.0f, 1.0f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto event = make(c.properties);
        EXPECT_EQ(event->getLightingMode(), c.mode) << c.name;
        const bool luminance = c.mode == 2 || c.mode == 3;
        EXPECT_FLOAT_EQ(luminance ? event->getLuminance() : event->getTextureContrast(), c.intensity) << c.name;
        // Mode 3 keeps its dark intensity as a second luminance. The other modes are asked for the
        // second contrast, which only mode 4 fills.
        EXPECT_FLOAT_EQ(c.mode == 3 ? event->getLuminance2() : event->getContrast2(), c.darkIntensity) << c.name;
        EXPECT_EQ(event->getColour(1).ColorSpace, c.space) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(event->getCCSrgb()[k], c.rgb[std::size_t(k)], 1e-5f) << c.name;
            EXPECT_NEAR(event->getCCSrgb2()[k], c.rgb2[std::size_t(k)], 1e-5f) << c.name;
        }
        EXPECT_EQ(event->getFatalError(), 0) << c.name;
        EXPECT_EQ(event->getNbEvents(nullptr), 1) << c.name;
    }
    // Checked once for all the cases together. It includes the custom one, which names no colour
    // space and must not be warned about for that.
    EXPECT_EQ(run.warningCount(), 0);

    auto custom = make(cases[6].properties);
    // Cleared after the event is built, so that only the lines written by NSLog can satisfy the
    // check.
    log.clear();
    custom->NSLog();
    EXPECT_TRUE(log.lines().contains("\tCustom-defined with Color Space: RGB (Unused!)"));
    auto twoAxes = make(cases[5].properties);
    log.clear();
    twoAxes->NSLog();
    for (const char* line : {"\tContrast-defined with 2 chromatic axes",
                             "\t\t'Light' Color Space: RGB with Tri-Stimulus Values [1.00,1.00,1.00]",
                             "\t\twith Contrast:\t40.0 %", "\t\twith Contrast:\t30.0 %", "\txpos:\t\t0.0 deg",
                             "\tGeneration:\t\tnot defined yet"})
        EXPECT_TRUE(log.lines().contains(QString::fromUtf8(line))) << line;
}

// One coordinate held by a variable puts off the conversion of the whole colour until Start, when
// the variable has its value for the trial.
TEST_F(StimulusEventTest, AColourWithAPerTrialValueIsConvertedForEachTrial)
{
    run.setVariableWithFloatValue("[Green]", 0.0f);
    auto event = make(Dictionary{{"Contrast", "50"}, {"ColorSpace", colour("RGB", "1", "[Green]", "1")}});
    // Coordinates count from 0, so index 1 is "Val2", the one given as "[Green]".
    EXPECT_TRUE(event->getColour(1).tagCS_Val[1]);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(event->getCCSrgb()[k], 0.0f) << "not converted before a trial";

    // Green goes from 0 to 1 after the event is built. A channel of 0.5 afterwards can therefore
    // only come from a conversion made by Start.
    run.setVariableWithFloatValue("[Green]", 1.0f);
    stimulusTrial trial;
    trial.ResetGenEventsList(1);
    const std::optional<Dictionary> entry = event->Start(&trial);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(event->getCCSrgb()[k], 0.5f, 1e-5f);
    ASSERT_TRUE(entry);
    // The entry reports the converted channel as a fraction, 0.5, but the contrast in percent, 50.
    EXPECT_NEAR(entry->doubleValue("Stimulus G"), 0.5, 1e-5);
    EXPECT_DOUBLE_EQ(entry->doubleValue("Contrast"), 50.0);
}

// A missing space and an unknown one end alike: space number 0, a black colour and a warning, with
// neither a fatal error on the event nor an error on the run.
TEST_F(StimulusEventTest, AColourWithoutAKnownSpaceIsBlackWithAWarning)
{
    const struct {
        Dictionary properties;
        const char* warning;
    } cases[] = {
        {Dictionary{{"Luminance", "50"}},
         "Warning in event 'Patch': no color defined under 'ColorSpace', the color is left black"},
        {Dictionary{{"Luminance", "50"}, {"ColorSpace", colour("Pantone")}},
         "Warning in event 'Patch': color space 'Pantone' is undefined, the color is left black"},
    };
    for (const auto& c : cases) {
        log.clear();
        auto event = make(c.properties);
        EXPECT_TRUE(log.contains(c.warning)) << c.warning;
        EXPECT_EQ(event->getColour(1).ColorSpace, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(event->getCCSrgb()[k], 0.0f);
        EXPECT_EQ(event->getFatalError(), 0);
    }
    EXPECT_FALSE(run.IsError());
}

// The operation is read after the colours, so its value also shows how far the reading of the
// properties got.
TEST_F(StimulusEventTest, OperationsAndAColourThatCannotBeShown)
{
    const struct {
        const char* text;  // null: no "Operation"
        // "Blend" and a missing operation both give 0. They differ in the log, where "Blend" is
        // reported as undefined.
        long operation;
    } operations[] = {{"Add", 1}, {"Multiply", 2}, {"Multiply-Blend", 3}, {"Multiply-Add", 4}, {"Blend", 0},
                      {nullptr, 0}};
    for (const auto& c : operations) {
        Dictionary properties{{"Contrast", "50"}, {"ColorSpace", colour("RGB")}, {"OpStrength", "0.25"}};
        if (c.text)
            properties.setValue("Operation", c.text);
        log.clear();
        auto event = make(properties);
        EXPECT_EQ(event->getOperation(), c.operation) << c.text;
        EXPECT_FLOAT_EQ(event->getOpStrength(), 0.25f);
    }
    // The loop has already built a "Blend" event, so the log is emptied to tie the message to the
    // event made here.
    log.clear();
    make(Dictionary{{"Contrast", "50"}, {"ColorSpace", colour("RGB")}, {"Operation", "Blend"}});
    EXPECT_TRUE(log.contains("Composing Operation Blend undefined"));
    EXPECT_FLOAT_EQ(make(Dictionary{{"Contrast", "50"}, {"ColorSpace", colour("RGB")}})->getOpStrength(), 0.0f);
    EXPECT_FALSE(run.IsError());

    // A contrast beyond what the display shows ends the reading: the operation is not read.
    auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Patch", "Visual Stimulus", false, 4));
    auto overflowing =
        make(Dictionary{{"Contrast", "150"}, {"ColorSpace", colour("RGB")}, {"Operation", "Add"}, {"OpStrength", "1"}},
             node);
    // White at 150 % asks for 1.5 on each channel, above the full value of 1. The operation and
    // its strength then keep their zeros, although "Add" and "1" are given.
    EXPECT_EQ(overflowing->getFatalError(), ColourOverflow);
    EXPECT_TRUE(log.contains("Contrast or Luminance Overflow occurred while processing event 'Patch'"));
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_EQ(overflowing->getOperation(), 0);
    EXPECT_FLOAT_EQ(overflowing->getOpStrength(), 0.0f);
}

// The user default "GLSL" and the GPU preference of the application.
class GPUPreferences : public AppServices {
public:
    // The object installs itself as the application's services, so it has to exist before the
    // event that asks for them is built.
    GPUPreferences(bool glsl, bool gpu) : glsl(glsl), gpu(gpu) { setAppServices(this); }
    // Leaves no services installed instead of restoring earlier ones, so two of these objects must
    // not overlap: the first to go would clear the services for both.
    ~GPUPreferences() override { setAppServices(nullptr); }
    bool isGLSLEnabled() const override { return glsl; }
    bool getUseGPU() const override { return gpu; }

private:
    bool glsl, gpu;
};

// The expected answer needs the GLSL default, at least one of the three requests (application,
// experiment or event) and a parent that does not combine images itself.
TEST_F(StimulusEventTest, GPUGenerationIsAskedForUnlessTheParentCombinesImages)
{
    struct Case {
        bool glsl, preference, experiment, event;
        const char* parentKind;  // null: the experiment itself
        const char* design;
        bool shader;
    };
    // Rows three to five each switch on a single request, which is enough. A static composition
    // and random dots refuse even with everything on, while a dynamic composition accepts with the
    // application's preference alone.
    const Case cases[] = {
        {false, true, true, true, nullptr, nullptr, false},
        {true, false, false, false, nullptr, nullptr, false},
        {true, true, false, false, nullptr, nullptr, true},
        {true, false, true, false, nullptr, nullptr, true},
        {true, false, false, true, nullptr, nullptr, true},
        {true, true, true, true, "Composed Stimuli", "Static", false},
        {true, true, false, false, "Composed Stimuli", "Dynamic", true},
        {true, true, true, true, "Multi-Elements", "Random Dots", false},
    };
    for (const Case& c : cases) {
        // Lives for one turn of the loop, so each case starts with its own preferences.
        GPUPreferences app(c.glsl, c.preference);
        Dictionary settings = test::experimentSettings();
        // "UseGPU" is written only to ask for the GPU; the cases without a request leave the
        // property out.
        if (c.experiment)
            settings.setValue("UseGPU", "YES");
        auto experiment = test::experimentNode(settings);
        std::shared_ptr<TreeNode> parent = experiment;
        if (c.parentKind) {
            auto group = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Parent", c.parentKind, false, 4));
            // The two kinds of parent keep their design under different keys. The QLatin1String
            // makes this a comparison of text and not of pointers.
            group->simpleData()->setProperties(
                Dictionary{{c.parentKind == QLatin1String("Multi-Elements") ? "MEName" : "ComposeName", c.design}});
            experiment->insertChild(group, 0);
            parent = group;
        }
        auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Patch", "Visual Stimulus", false, 4));
        // The run is not given these settings, so the event can reach them, and its parent, only
        // through its node. The node must be in the tree before the event is made.
        parent->insertChild(node, 0);
        Dictionary properties{{"Contrast", "50"}, {"ColorSpace", colour("RGB")}};
        if (c.event)
            properties.setValue("UseGPU", "YES");
        EXPECT_EQ(make(properties, node)->isShaderEnabled(), c.shader)
            << c.glsl << c.preference << c.experiment << c.event << (c.parentKind ? c.parentKind : "");
    }
}

// Each Start puts its record at the trial's current onset and moves that onset on by the duration,
// so the order of the calls is the order on the timeline.
TEST_F(StimulusEventTest, StartedStimuliFollowEachOtherOnTheTrialsTimeline)
{
    stimulusTrial trial;
    trial.ResetGenEventsList(2);
    auto first = make(Dictionary{{"Contrast", "50"}, {"ColorSpace", colour("RGB")}});
    auto second = make(Dictionary{{"Contrast", "50"}, {"ColorSpace", colour("RGB")}});
    const std::optional<Dictionary> entry = first->Start(&trial);
    second->Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 2u);
    const struct {
        float onset;
        // Both frames are inclusive: 0.5 s is 30 frames, so the first stimulus holds 0 to 29 and
        // the second begins at 30.
        unsigned firstframe, lastframe;
    } expected[] = {{0.0f, 0, 29}, {0.5f, 30, 59}};
    for (int i = 0; i < 2; ++i) {
        const GenericEvent& record = *trial.getGenEventAtIndex(i);
        EXPECT_FLOAT_EQ(record.onset, expected[i].onset);
        EXPECT_EQ(record.firstframe, expected[i].firstframe);
        EXPECT_EQ(record.lastframe, expected[i].lastframe);
        EXPECT_EQ(record.eventype, EventType::Shape);
        EXPECT_EQ(record.timing, PayloadTiming::TimeVarying);
        EXPECT_FLOAT_EQ(record.duration, 0.5f);
        EXPECT_EQ(record.inputevent.terminate, -1);
        EXPECT_TRUE(record.enabled);
    }
    // The two durations add up to 1.0, the onset a third stimulus would get.
    EXPECT_FLOAT_EQ(trial.getOnset(), 1.0f);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->contains("StartTime"));
    EXPECT_GE(entry->doubleValue("Prefly"), 0.0);
    EXPECT_DOUBLE_EQ(entry->doubleValue("StimDuration"), 0.5);
    EXPECT_TRUE(trial.getGenEventAtIndex(0)->report.contains("Prefly")) << "the record shares the entry";

    // A duration shorter than half a frame has no frames: its last frame is 0.
    stimulusTrial brief;
    brief.ResetGenEventsList(1);
    // At 60 frames per second 0.005 s is 0.3 of a frame, which rounds to none. Counting back one
    // frame from the start would give -1, which an unsigned frame number cannot hold.
    make(Dictionary{{"Duration", "0.005"}, {"Contrast", "50"}, {"ColorSpace", colour("RGB")}})->Start(&brief);
    EXPECT_EQ(brief.getGenEventAtIndex(0)->firstframe, 0u);
    EXPECT_EQ(brief.getGenEventAtIndex(0)->lastframe, 0u);
}

// The time course of x is the same in both cases; only the duration differs. A fixed duration lets
// the samples made with the event stand, while a variable one has them made again by
// UpdateParameters.
TEST_F(StimulusEventTest, AFinalTimeCourseIsSampledOnceAndAPerTrialDurationSamplesAgain)
{
    run.setVariableWithFloatValue("[Dur]", 0.5f);
    const struct {
        const char* duration;
        bool resampled;
    } cases[] = {{"0.5", false}, {"[Dur]", true}};
    for (const auto& c : cases) {
        auto event = make(Dictionary{{"Duration", c.duration},
                                     {"PositionXR", "0:6(6)"},
                                     {"PositionYTheta", "1"},
                                     {"Contrast", "50"},
                                     {"ColorSpace", colour("RGB")}});
        // A parameter is listed here only while it still has to be sampled before each
        // presentation.
        EXPECT_EQ(event->getTimeVaryingParameters().contains("PositionXR"), c.resampled) << c.duration;
        stimulusTrial trial;
        // The result tells whether anything was sampled again.
        EXPECT_EQ(event->UpdateParameters(&trial), c.resampled) << c.duration;
        const TimeVaryingTexture& tvt = event->record();
        ASSERT_EQ(tvt.x.size(), 30u) << c.duration;
        // A constant coordinate gets no array; its one value stays in the position.
        EXPECT_TRUE(tvt.y.empty());
        // 6 degrees a second: 0.1 degree a frame.
        EXPECT_NEAR(tvt.x[10], pixels(1.0f), 1e-3f) << c.duration;
        EXPECT_NEAR(tvt.x[25], pixels(2.5f), 1e-3f) << c.duration;
        EXPECT_NEAR(event->getPosition().PositionY_PIX, pixels(1.0f), 1e-3f);

        // The frame's record joins both sources: x comes from the sampled array and y from the
        // fixed position. The contrast is a fraction here, 0.5 for the 50 given.
        const StimulusImageInfo atTen = event->getImageInfoAtFrame(10);
        EXPECT_FLOAT_EQ(atTen.x, tvt.x[10]);
        EXPECT_FLOAT_EQ(atTen.y, event->getPosition().PositionY_PIX);
        EXPECT_FLOAT_EQ(atTen.contrast, 0.5f);
        EXPECT_EQ(atTen.rgb, event->getCCSrgb());
        // The caller writes the frame count of a presentation; the duration's placeholder made 60.
        EXPECT_EQ(event->getNbFrames(), c.resampled ? 60u : 30u);
    }

    // A static stimulus answers the same record for every frame.
    auto fixed = make(Dictionary{{"PositionXR", "2"}, {"Contrast", "50"}, {"ColorSpace", colour("RGB")},
                                 {"Operation", "Multiply"}, {"OpStrength", "0.5"}});
    // With nothing sampled there is no frame count to keep within, so even frame 1000 has an
    // answer.
    EXPECT_EQ(fixed->getNbFrames(), 0u);
    for (unsigned f : {0u, 7u, 1000u}) {
        const StimulusImageInfo info = fixed->getImageInfoAtFrame(f);
        EXPECT_NEAR(info.x, pixels(2.0f), 1e-3f);
        EXPECT_EQ(info.rgb, fixed->getCCSrgb());
        EXPECT_EQ(info.operation, 2);
        EXPECT_FLOAT_EQ(info.opStrength, 0.5f);
        EXPECT_EQ(info.image, nullptr);
    }
}

// The radius has a fixed time course but becomes x and y only with the angle, which each trial
// sets. It therefore has to be sampled before every presentation, and both arrays are filled.
TEST_F(StimulusEventTest, APolarRadiusVaryingInTimeTakesEachTrialsAngle)
{
    run.setVariableWithFloatValue("[Angle]", 0.0f);
    auto event = make(Dictionary{{"PositionCoordinates", "Polar"},
                                 {"PositionXR", "1:3(2)"},
                                 {"PositionYTheta", "[Angle]"},
                                 {"Contrast", "50"},
                                 {"ColorSpace", colour("RGB")}});
    EXPECT_TRUE(event->getTimeVaryingParameters().contains("PositionXR"));
    stimulusTrial trial;
    for (float angle : {0.0f, 90.0f}) {
        // Changed after the event was built, so the new angle can reach the arrays only through
        // UpdateParameters. The second turn also shows that nothing of the first angle remains.
        run.setVariableWithFloatValue("[Angle]", angle);
        EXPECT_TRUE(event->UpdateParameters(&trial));
        const TimeVaryingTexture& tvt = event->record();
        ASSERT_EQ(tvt.x.size(), 30u);
        ASSERT_EQ(tvt.y.size(), 30u);
        for (unsigned f : {0u, 15u, 29u}) {
            // The radius grows 2 degrees a second from 1.
            const float radius = pixels(1.0f + 2.0f * float(f) / 60.0f);
            // At 0 degrees the radius lies along x and at 90 along y. Frame 15 has a radius of 1 +
            // 2 * 15 / 60 = 1.5 degrees, and the other coordinate stays near 0.
            const float along = angle == 0.0f ? tvt.x[f] : tvt.y[f];
            const float across = angle == 0.0f ? tvt.y[f] : tvt.x[f];
            EXPECT_NEAR(along, radius, 1e-2f) << angle << " frame " << f;
            EXPECT_NEAR(across, 0.0f, 1e-2f) << angle << " frame " << f;
        }
    }
}

// The two colours of a light and dark stimulus are sampled apart, so one that varies does not give
// the other an array.
TEST_F(StimulusEventTest, ADarkColourVaryingInTimeFillsOnlyTheSecondColours)
{
    auto event = make(Dictionary{{"ContrastLuminanceType", "Light Contrast"},
                                 {"LightContrast", "50"},
                                 {"DarkContrast", "40"},
                                 {"LightContrastColorSpace", colour("RGB")},
                                 {"DarkContrastColorSpace", colour("RGB", "0:1(1)", "1", "1")}});
    const TimeVaryingTexture& tvt = event->record();
    EXPECT_TRUE(tvt.rgb.empty());
    // Three channels for each of the 30 frames, stored frame after frame: channel k of frame f is
    // at 3 * f + k.
    ASSERT_EQ(tvt.rgb2.size(), 90u);
    EXPECT_FALSE(event->getTimeVaryingParameters().contains("Val21")) << "a final time course";
    EXPECT_FALSE(event->getTimeVaryingParameters().contains("Val1"));
    for (unsigned f : {0u, 12u, 29u}) {
        // The first coordinate climbs from 0 to 1 in one second, so frame 12 asks for 12 / 60 =
        // 0.2. The 0.4 below is the dark contrast of 40 % as a fraction.
        double values[3] = {double(f) / 60.0, 1.0, 1.0};
        float expected[3];
        ASSERT_EQ(convertToRGB(values, RGBColorSpace, expected, 0.4, LightDarkContrastType), ColourOK);
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_NEAR(tvt.rgb2[3 * f + k], expected[k], 1e-5f) << f;
    }
    EXPECT_NEAR(event->getCCSrgb()[0], 0.5f, 1e-5f) << "the light colour stays fixed";
}

TEST_F(StimulusEventTest, AColourFailingAtOneFrameIsLoggedOnceAndLeavesTheLaterFramesAtZero)
{
    // The contrast climbs 5 % a frame: frame 21 asks for 105 %.
    auto event = make(Dictionary{{"Contrast", "0:300(300)"}, {"ColorSpace", colour("RGB")}});
    EXPECT_EQ(event->getFatalError(), ColourOverflow);
    // Every frame from 21 on asks for more than 100 %, yet the message appears once, because the
    // conversion stops at the first failure.
    EXPECT_EQ(log.lines().filter("Contrast or Luminance Overflow").count(), 1);
    const TimeVaryingTexture& tvt = event->record();
    ASSERT_EQ(tvt.cnt.size(), 30u);
    ASSERT_EQ(tvt.rgb.size(), 90u);
    // Frame 20 asks for exactly 100 %, the last value that can be shown.
    EXPECT_NEAR(tvt.rgb[3 * 20], 1.0f, 1e-5f);
    // Starts after frame 21, the one whose conversion fails. These later frames are never
    // converted, but the array keeps its full length.
    for (unsigned f = 22; f < 30; ++f)
        EXPECT_EQ(tvt.rgb[3 * f], 0.0f) << f;
}

TEST_F(StimulusEventTest, PerFrameImagesAreFreedOnceEach)
{
    int freedA = 0, freedB = 0;
    // The deleters count their calls, which makes a missing or a double release visible.
    const FrameImage a(new float[4], [&](float* p) { ++freedA; delete[] p; });
    const FrameImage b(new float[4], [&](float* p) { ++freedB; delete[] p; });
    TimeVaryingStimulus record;
    // One image can serve several frames: a fills three of the four slots, and releasing it slot
    // by slot must still delete it once.
    record.images = {a, a, b, a};
    // A count of zero releases nothing, and the next call shows that a null record is accepted.
    FreeTimeVaryingStimuli(0, &record);
    FreeTimeVaryingStimuli(4, nullptr);
    EXPECT_EQ(record.images[0], a);

    const_cast<FrameImage&>(a).reset();
    const_cast<FrameImage&>(b).reset();
    EXPECT_EQ(freedA + freedB, 0) << "the record still holds them";
    FreeTimeVaryingStimuli(4, &record);
    EXPECT_EQ(freedA, 1);
    EXPECT_EQ(freedB, 1);
    // The release empties the slots without shortening the list, so frame numbers stay valid as
    // indices.
    ASSERT_EQ(record.images.size(), 4u);
    for (const FrameImage& image : record.images)
        EXPECT_EQ(image, nullptr);

    TimeVaryingTexture textures;
    EXPECT_EQ(FreeTimeVaryingTextures(3, &textures), 0) << "no texture arrays";
    EXPECT_EQ(FreeTimeVaryingTextures(0, &textures), 0);
}

// One event is started twice with a different radius each time. Were the values shared, the first
// record would follow the second Start and show 3 degrees.
TEST_F(StimulusEventTest, EachAlternativeStartedIntoATrialKeepsItsOwnGenerationValues)
{
    run.setVariableWithFloatValue("[R]", 1.0f);
    auto event = make(Dictionary{{"Radius", "[R]"}, {"Contrast", "50"}, {"ColorSpace", colour("RGB")}});
    // Filled by hand so that the checks below can tell what a copy carries (envradius) from what
    // it leaves behind (images and carrierphase).
    event->generation().images = {FrameImage(new float[4])};
    event->generation().carrierphase = {0.0f};
    event->generation().envradius = {1.0f, 2.0f};
    stimulusTrial trial;
    trial.ResetGenEventsList(2);
    event->Start(&trial);
    // Changed between the two calls, so that each Start reads a radius of its own.
    run.setVariableWithFloatValue("[R]", 3.0f);
    event->Start(&trial);

    const TimeVaryingTexture& first = storedPayload(trial, 0);
    const TimeVaryingTexture& second = storedPayload(trial, 1);
    ASSERT_TRUE(first.tvs && second.tvs);
    EXPECT_NEAR(first.tvs->RADIUS, pixels(1.0f), 1e-3f);
    EXPECT_NEAR(second.tvs->RADIUS, pixels(3.0f), 1e-3f);
    EXPECT_EQ(first.stimulustype, EventType::Shape);
    // A copy carries what the drawing reads, not the stimulus's images and generator values.
    EXPECT_EQ(first.tvs->envradius, (std::vector<float>{1.0f, 2.0f}));
    // Both were filled before Start, so finding them empty shows that the copy left them out.
    EXPECT_TRUE(first.tvs->images.empty());
    EXPECT_TRUE(first.tvs->carrierphase.empty());

    // A copy of a copy is as independent.
    GenericEvent copy = duplicateGenEvent(*trial.getGenEventAtIndex(0));
    // Empties the trial before the copy is read: the radius must come from the copy's own payload.
    // The copy belongs to no trial, so the test frees it itself.
    trial.ResetGenEventsList(0);
    EXPECT_NEAR(payloadOf<TimeVaryingTexture>(copy)->tvs->RADIUS, pixels(1.0f), 1e-3f);
    freeGenEvent(copy);
}

}  // namespace
}  // namespace tp
