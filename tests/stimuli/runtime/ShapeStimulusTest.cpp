// The shape stimulus without a window, on a display of 40 pixels per degree: the size by radius or
// side, the whole number of sides, the stipple read from its text, the fixed record of a still shape
// and the per-frame record of one whose orientation turns, what is computed once for the run, and
// the reference point a shape kept as fixation ignores.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/runtime/shapeStimulus_p.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/PatternStimuli.h"
#include "support/runs/RunDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

class ShapeStimulusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(test::experimentSettings())), 0);
        test::RunDisplay::setPixelsPerDegree(40.0f);
        run.setVariableWithFloatValue("[N]", 4.0f);
    }

    std::unique_ptr<shapeStimulus> make(const test::PropertyChanges& changes = {})
    {
        return test::makeStimulus<shapeStimulus>(test::shapeProperties(changes), &run);
    }

    // The fixed record of a presentation in the trial (its record released after the check).
    template <typename Check>
    void presentFixed(shapeStimulus& shape, stimulusTrial* trial, Check check)
    {
        GenericEvent record = shape.ComputeStimulus(trial);
        ASSERT_EQ(record.timing, PayloadTiming::Fixed);
        const ShapeStimulusInfo* shapeRecord = payloadOf<ShapeStimulusInfo>(record);
        ASSERT_NE(shapeRecord, nullptr);
        check(*shapeRecord, record);
        freeGenEvent(record);
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
};

TEST_F(ShapeStimulusTest, TheSizeIsARadiusOrASideAndSidesAreWhole)
{
    struct Case {
        test::PropertyChanges changes;
        int sides;
        float radius;  // pixels
        const char* reportKey;
        float reported;
    };
    const Case cases[] = {
        // 4 sides of 2 degrees: a circumradius of 2 / (2 sin(pi/4)) = 1.414 degrees.
        {{{"RadiusSizeMode", "Side Size"}, {"SideSize", "2"}, {"NbSides", "[N]"}}, 4,
         DegToPix(float(std::sqrt(2.0)), thePsychDisplay), "Side Size", 2.0f},
        {{{"Radius", "1.5"}, {"NbSides", "[N]"}}, 4, DegToPix(1.5f, thePsychDisplay), "Radius", 1.5f},
        // 5.7 sides draw a pentagon.
        {{{"NbSides", "5.7"}, {"Radius", "[N]"}}, 5, DegToPix(4.0f, thePsychDisplay), "Radius", 4.0f},
        // Fewer than three sides make no polygon, and no radius by side.
        {{{"RadiusSizeMode", "Side Size"}, {"SideSize", "2"}, {"NbSides", "2"}, {"Radius", "[N]"}}, 2, 0.0f,
         "Side Size", 2.0f},
    };
    for (const Case& c : cases) {
        auto shape = make(c.changes);
        ASSERT_TRUE(shape) << c.reportKey;
        EXPECT_EQ(shape->getFatalError(), 0);
        EXPECT_EQ(shape->getComputationMode() & 4, 0) << "evaluated per trial";
        presentFixed(*shape, &trial, [&](const ShapeStimulusInfo& info, const GenericEvent& record) {
            EXPECT_EQ(info.nbSides, c.sides);
            EXPECT_NEAR(info.radius, c.radius, 1e-3f);
            EXPECT_FLOAT_EQ(record.report.floatValue(c.reportKey), c.reported) << c.reportKey;
            EXPECT_EQ(record.eventype, EventType::Shape);
        });
        EXPECT_EQ(shape->getNbSides(), float(c.sides));
    }
    // With every value fixed the shape is computed once, when the run is set up.
    auto still = make({{"NbSides", "5.7"}});
    EXPECT_EQ(still->getComputationMode() & 4, 4);
    EXPECT_EQ(still->getNbSides(), 5.0f);
    EXPECT_TRUE(log.contains("\tPrecomputing Stimulus..."));
}

TEST_F(ShapeStimulusTest, TheStippleIsReadFromItsTextAndStippledLinesHaveADefault)
{
    struct Case {
        test::PropertyChanges changes;
        int mode;
        int scale;
        unsigned pattern;
    };
    const Case cases[] = {
        {{{"ShapeMode", "Lines"}, {"StippledPattern", "1111000011110000"}, {"StippledScale", "3"}}, 2, 3, 0xF0F0},
        // Only the last 16 characters count; a character that is not "1" is a 0.
        {{{"ShapeMode", "Points"}, {"StippledPattern", "10101111000011110000"}}, 3, 0, 0xF0F0},
        {{{"ShapeMode", "Lines"}, {"StippledPattern", "11x1"}}, 2, 0, 0xD},
        {{{"ShapeMode", "Stippled Lines"}}, 4, 1, 0x5555},
        {{{"ShapeMode", "Stippled Lines"}, {"StippledScale", "2"}, {"StippledPattern", "11"}}, 4, 2, 0x3},
        {{{"ShapeMode", "Outline"}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto shape = make(c.changes);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->getShapeMode(), c.mode);
        EXPECT_EQ(shape->getStippledScale(), c.scale) << c.mode;
        EXPECT_EQ(shape->getStippledPattern(), c.pattern) << c.mode;
    }
    log.clear();
    make({{"ShapeMode", "Stippled Lines"}, {"StippledScale", "2"}, {"StippledPattern", "1111000011110000"}})->NSLog();
    EXPECT_TRUE(log.contains("\tRegular Polygon:\tStippled Lines (2 x 'f0f0')"));
    EXPECT_TRUE(log.contains("\tRadius:\t\t1.000000 deg, 40.000000 pixels"));
}

TEST_F(ShapeStimulusTest, ATurningShapeIsHandedOverFrameByFrame)
{
    auto turning = make({{"Orientation", "[TIME]*360"}, {"NbSides", "[N]"}});
    ASSERT_TRUE(turning);
    EXPECT_EQ(turning->getTimeVaryingTexture().nbframes, 30u) << "sampled when the run is set up";
    trial.setRefPoint({1.0, 0.5});
    GenericEvent record = turning->ComputeStimulus(&trial);
    ASSERT_EQ(record.timing, PayloadTiming::TimeVarying);
    const auto* frames = payloadOf<TimeVaryingTexture>(record);
    ASSERT_NE(frames, nullptr);
    ASSERT_TRUE(frames->tvs.has_value());
    ASSERT_EQ(frames->tvs->envorientation.size(), 30u);
    EXPECT_NEAR(frames->tvs->envorientation[1], 6.0f, 1e-3f);
    EXPECT_TRUE(frames->tvs->envradius.empty());
    EXPECT_FLOAT_EQ(frames->tvs->RADIUS, 40.0f);
    EXPECT_EQ(frames->NBSIDES, 4);
    EXPECT_EQ(frames->stimulustype, EventType::Shape);
    // The reference point moves the fixed position of this presentation.
    EXPECT_FLOAT_EQ(frames->X, 40.0f);
    EXPECT_FLOAT_EQ(frames->Y, DegToPix(0.5f, thePsychDisplay));
    EXPECT_FALSE(frames->CLRCOLOR.has_value());
    freeGenEvent(record);

    // A still shape is one fixed record, with no clear colour unless the screen is cleared.
    auto still = make({{"NbSides", "[N]"}});
    presentFixed(*still, &trial, [](const ShapeStimulusInfo& info, const GenericEvent&) {
        EXPECT_FALSE(info.clearColor.has_value());
        EXPECT_FLOAT_EQ(info.x, 40.0f);
    });
}

TEST_F(ShapeStimulusTest, AShapeKeptAsFixationIgnoresTheReferencePoint)
{
    trial.setRefPoint({2.0, -1.0});
    struct Case {
        const char* keep;
        float x, y;
    };
    const float right = 40.0f + DegToPix(2.0f, thePsychDisplay);
    for (const Case& c : {Case{"NO", right, -40.0f}, Case{"YES", 40.0f, 0.0f}}) {
        auto shape = make({{"KeepAsFixation", c.keep}, {"PositionXR", "1"}, {"NbSides", "[N]"}});
        ASSERT_TRUE(shape);
        presentFixed(*shape, &trial, [&](const ShapeStimulusInfo& info, const GenericEvent& record) {
            EXPECT_FLOAT_EQ(info.x, c.x) << c.keep;
            EXPECT_FLOAT_EQ(info.y, c.y) << c.keep;
            EXPECT_EQ(record.fixation, std::string(c.keep) == "YES");
        });
    }
}

}  // namespace
}  // namespace tp
