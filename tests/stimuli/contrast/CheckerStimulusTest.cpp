// The checkerboard stimulus without a window, on a display of 40 pixels per degree: the image size
// rule of both board types, the generator's arguments (counts truncated, shifts converted by their
// mode), a board of unknown type drawn as polar, frames of equal values sharing one image, and the
// description. Boards whose phase is evaluated per trial make no texture when built, so these tests
// need no OpenGL context.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/experiment/Experiment.h"
#include "stimuli/contrast/checkerStimulus.h"
#include "stimuli/generators/CheckerElement.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/PatternStimuli.h"
#include "support/runs/RunDisplay.h"

#include <gtest/gtest.h>

#include <set>

namespace tp {
namespace {

class CheckerStimulusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(test::experimentSettings())), 0);
        test::RunDisplay::setPixelsPerDegree(40.0f);
        ASSERT_EQ(DegToPix(1.0f, thePsychDisplay), 40.0f);
        run.setVariableWithFloatValue("[P]", 0.0f);
    }

    // A board whose x phase is evaluated per trial: nothing is precomputed.
    std::unique_ptr<checkerStimulus> perTrial(test::PropertyChanges changes = {})
    {
        changes.insert(changes.begin(), {"RXPhase", "[P]"});
        return test::makeStimulus<checkerStimulus>(test::checkerProperties(changes), &run);
    }

    // The trial's image compared with the generator's at the same side.
    static void expectImage(const float* image, const ElementBuffer& expected, const char* what)
    {
        ASSERT_NE(image, nullptr) << what;
        ASSERT_TRUE(expected) << what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += image[i] != expected.data()[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << what;
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
};

TEST_F(CheckerStimulusTest, TheSideHoldsTheBoardAndIsAPowerOfTwo)
{
    struct Case {
        const char* type;
        test::PropertyChanges changes;
        unsigned side;
    };
    const Case cases[] = {
        // 4 x 4 checks of 40 pixels: 160, side 256, wherever the rows start.
        {"Cartesian", {}, 256},
        {"Cartesian", {{"RingRowPos", "2"}}, 256},
        // The larger extent counts: 4 rows of 2 degrees are 320 pixels.
        {"Cartesian", {{"RingRowSize", "2"}}, 512},
        // 4 rings of 40 pixels from 80 pixels out: 2 x (160 + 80) = 480, whatever the wedge angle.
        {"Polar", {{"RingRowPos", "2"}, {"ColumnWedgeSize", "90"}}, 512},
        {"Polar", {{"RingRowPos", "2"}, {"ColumnWedgeSize", "5"}}, 512},
        // An unknown type is sized as a polar board.
        {"Spiral", {{"RingRowPos", "2"}}, 512},
        // 4.6 rows of 1.5 degrees need 276 pixels; truncated to 4 they would fit in 256.
        {"Cartesian", {{"NbRowRings", "4.6"}, {"RingRowSize", "1.5"}}, 512},
    };
    for (const Case& c : cases) {
        test::PropertyChanges changes = c.changes;
        changes.push_back({"CheckerType", c.type});
        auto board = perTrial(changes);
        ASSERT_TRUE(board) << c.type;
        EXPECT_EQ(board->getFatalError(), 0) << c.type;
        EXPECT_EQ(board->getTextureWidth(), c.side) << c.type;
        EXPECT_EQ(board->getTextureHeight(), c.side) << c.type;
        board->RecomputeTimeVarying(run.getDefaultTrial());
        EXPECT_EQ(board->getTextureWidth(), c.side) << c.type << " per trial";
    }

    auto cartesian = perTrial();
    auto polar = perTrial({{"CheckerType", "Polar"}});
    EXPECT_EQ(cartesian->TrueStimulusSizeWithNbRowRings(4, 40, 4, 40, 80), 160u);
    EXPECT_EQ(polar->TrueStimulusSizeWithNbRowRings(4, 40, 4, 30, 80), 480u);
    // Halves round away from zero; sizes of 0 and 1 give a side of 1.
    EXPECT_EQ(cartesian->TrueStimulusSizeWithNbRowRings(1, 2.5f, 0, 0, 0), 3u);
    EXPECT_EQ(cartesian->NewStimulusSizeWithNbRowRings(0, 40, 0, 40, 0), 1u);
    EXPECT_EQ(cartesian->NewStimulusSizeWithNbRowRings(1, 1, 1, 1, 0), 1u);
    EXPECT_EQ(cartesian->NewStimulusSizeWithNbRowRings(1, 129, 1, 1, 0), 256u);
}

TEST_F(CheckerStimulusTest, TheGeneratorTakesTruncatedCountsAndShiftsConvertedByTheirMode)
{
    struct Case {
        const char* what;
        const char* type;
        const char* shiftMode;
        int checkerType, discreteX, discreteY;
        float rxShift, thetaYShift;  // as the generator takes them, from 80 and 20 given
        float columnSize;            // from 3 given
    };
    const float columns = DegToPix(3.0f, thePsychDisplay);
    const Case cases[] = {
        // Continuous shifts are per pixel, discrete ones a jump in degrees.
        {"cartesian C-C", "Cartesian", "C-C", 1, 0, 0, 2.0f, 0.5f, columns},
        {"cartesian C-D", "Cartesian", "C-D", 1, 0, 1, 2.0f, 20.0f, columns},
        {"cartesian D-C", "Cartesian", "D-C", 1, 1, 0, 80.0f, 0.5f, columns},
        {"cartesian D-D", "Cartesian", "D-D", 1, 1, 1, 80.0f, 20.0f, columns},
        // The radial shift of a polar board is never divided; its wedge stays an angle.
        {"polar C-C", "Polar", "C-C", 2, 0, 0, 80.0f, 0.5f, 3.0f},
        {"polar D-C", "Polar", "D-C", 2, 1, 0, 80.0f, 0.5f, 3.0f},
        // An unknown shift mode leaves both shifts continuous.
        {"polar unknown mode", "Polar", "X-Y", 2, 0, 0, 80.0f, 0.5f, 3.0f},
        // An unknown type is drawn as a polar board, with its planes made.
        {"unknown type", "Spiral", "C-C", 0, 0, 0, 80.0f, 0.5f, 3.0f},
    };
    for (const Case& c : cases) {
        auto board = perTrial({{"CheckerType", c.type},
                               {"ShiftMode", c.shiftMode},
                               {"NbRowRings", "4.6"},
                               {"NbColumnWedges", "3.9"},
                               {"RingRowSize", "0.5"},
                               {"ColumnWedgeSize", "3"},
                               {"RingRowPos", "0.25"},
                               {"ColumnWedgePos", "15"},
                               {"ThetaYPhase", "45"},
                               {"RXShift", "80"},
                               {"ThetaYShift", "20"},
                               {"ThetaYAxisModulation", "Sinusoidal"}});
        ASSERT_TRUE(board) << c.what;
        EXPECT_EQ(board->getCodes().CheckerType, c.checkerType) << c.what;
        EXPECT_EQ(board->isRXShiftDiscrete(), c.discreteX != 0) << c.what;
        EXPECT_EQ(board->isThetaYShiftDiscrete(), c.discreteY != 0) << c.what;
        run.setVariableWithFloatValue("[P]", 30.0f);
        const float* image = board->RecomputeTimeVarying(run.getDefaultTrial());
        const int side = int(board->getTextureWidth());
        // The counts reach the generator truncated: 4 rows and 3 columns.
        const ElementBuffer expected =
            CheckerElement(side, side, DegToPix(0.25f, thePsychDisplay), 15.0f, 4, 3, DegToPix(0.5f, thePsychDisplay), c.columnSize, 30.0f, 45.0f, c.rxShift, c.thetaYShift,
                           c.discreteX, c.discreteY, c.checkerType, 1, 2);
        expectImage(image, expected, c.what);
    }
    // The unknown type's image is the polar board's.
    const ElementBuffer polar =
        CheckerElement(128, 128, 10.0f, 15.0f, 4, 3, 20.0f, 30.0f, 0.0f, 45.0f, 80.0f, 0.5f, 0, 0, 2, 1, 2);
    const ElementBuffer unknown =
        CheckerElement(128, 128, 10.0f, 15.0f, 4, 3, 20.0f, 30.0f, 0.0f, 45.0f, 80.0f, 0.5f, 0, 0, 0, 1, 2);
    expectImage(unknown.data(), polar, "unknown type drawn as polar");
}

TEST_F(CheckerStimulusTest, FramesOfEqualValuesShareOneImageAndSampledSizesSizeEachFrame)
{
    struct Case {
        test::PropertyChanges changes;
        std::size_t images;
        std::set<int> sides;
    };
    const Case cases[] = {
        // 60 frames, the phase held 6 frames at each of 10 values.
        {{{"ThetaYPhase", "0,36,72,108,144,180,216,252,288,324(0.1)"}}, 10, {256}},
        // A fixed board whose contrast steps 50, 40, 30, 50: one image per distinct contrast.
        {{{"Contrast", "50,40,30(0.25)"}, {"ThetaYPhase", "0,0(0.5)"}}, 3, {256}},
        // A number of rows that alternates sizes each frame by its untruncated count.
        {{{"NbRowRings", "4,7(0.0167)"}}, 2, {256, 512}},
    };
    for (const Case& c : cases) {
        test::PropertyChanges changes = c.changes;
        changes.push_back({"Duration", "1"});
        auto board = perTrial(changes);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->RecomputeTimeVarying(run.getDefaultTrial()), nullptr);
        const TimeVaryingStimulus& generation = board->getTimeVaryingStimulus();
        ASSERT_EQ(generation.images.size(), 60u);
        std::set<const float*> images;
        for (const FrameImage& image : generation.images) {
            EXPECT_TRUE(image);
            images.insert(image.get());
        }
        EXPECT_EQ(images.size(), c.images);
        const TimeVaryingTexture& frames = board->getTimeVaryingTexture();
        std::set<int> sides(frames.w.begin(), frames.w.end());
        if (frames.w.empty())
            sides = {int(board->getTextureWidth())};
        EXPECT_EQ(sides, c.sides);
    }
}

TEST_F(CheckerStimulusTest, TheDescriptionFollowsTheTypeAndTheShiftMode)
{
    struct Case {
        test::PropertyChanges changes;
        std::vector<const char*> lines;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {{{"ShiftMode", "D-C"}, {"RXShift", "90"}, {"ThetaYShift", "2"}},
         {"\tEvent:\t\tChecker Stimulus", "\tCoordinates:\t\tCartesian", "\tShape:\t4 rows X 4 columns",
          "\tSize:\t1.0 deg (40.0 pix) X 1.0 deg (40.0 pix)", "\tCarrier Modulation (x-axis):\tSquare-Wave",
          "\tPhase shift along x-axis:\tDiscrete (90.0 deg jump)",
          "\tPhase shift along y-axis:\tContinuous  (2.0 deg/deg)"},
         {}},
        {{{"CheckerType", "Polar"}, {"ShiftMode", "D-D"}, {"RingRowPos", "2"}, {"ColumnWedgeSize", "45"},
          {"RXAxisModulation", "Sinusoidal"}},
         {"\tCoordinates:\t\tPolar", "\tShape:\t\t4 rings X 4 wedges", "\tSize:\t\t1.0 deg (40.0 pix) X 45.0 deg of visual angle",
          "\tLocation:\t\t2.0 deg eccentricy (80.0 pix), 0.0 deg rotation", "\tRadial modulation:\tSinusoidal",
          "\tAngular modulation:\tSquare-Wave", "\tRadial phase shift:\tDiscrete (0.0 deg jump)",
          "\tAngular phase shift:\tDiscrete  (0.0 deg jump)"},
         {}},
        // An unknown type describes nothing of its board; an unknown shift mode ends the list.
        {{{"CheckerType", "Spiral"}}, {"\tEvent:\t\tChecker Stimulus"}, {"\tCoordinates:\t\tPolar"}},
        {{{"ShiftMode", "X-Y"}, {"RXAxisModulation", "Triangle"}},
         {"\tPhase along y-axis:\t0.0 deg", "\tCarrier Modulation (y-axis):\tSquare-Wave"},
         {"\tPhase shift along x-axis:\tContinuous (0.0 deg/deg)", "\tCarrier Modulation (x-axis):\tSquare-Wave"}},
    };
    for (const Case& c : cases) {
        auto board = perTrial(c.changes);
        ASSERT_TRUE(board);
        log.clear();
        board->NSLog();
        for (const char* line : c.lines)
            EXPECT_TRUE(log.lines().contains(QString::fromUtf8(line))) << line;
        for (const char* line : c.absent)
            EXPECT_FALSE(log.lines().contains(QString::fromUtf8(line))) << line;
    }
}

}  // namespace
}  // namespace tp
