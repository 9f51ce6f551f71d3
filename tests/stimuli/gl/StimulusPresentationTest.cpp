// Visual stimuli presented on a run's stimulus window under Xvfb, paced by a fixed 60 Hz refresh:
// a presentation on its own read back from the frame buffer with its report entry, two
// alternatives of one stimulus in one trial each drawn with its own values, and late frames.

#include <epoxy/gl.h>

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/PacedRunWindow.h"
#include "support/runs/ShapeRecordStimulus.h"

#include <gtest/gtest.h>

#include <array>

namespace tp {
namespace {

using test::ShapeRecordStimulus;

// The colour of one back-buffer pixel, at a place in window pixels from the window's centre.
std::array<int, 3> pixelAt(const QSize& window, float x, float y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    // OpenGL counts rows from the bottom, so a positive y lies above the centre. The offsets are
    // cut to whole pixels.
    glReadPixels(window.width() / 2 + int(x), window.height() / 2 + int(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

class StimulusPresentationTest : public test::PacedRunWindow {
protected:
    void open(bool full = false)
    {
        test::PacedRunWindow::open(full);
        // The window's size is in logical units while glReadPixels counts device pixels, so it is
        // scaled by the device pixel ratio; otherwise the centre would be misplaced on a scaled
        // display.
        size = window->size() * window->devicePixelRatio();
    }

    // A white disk (luminance-defined) at the centre.
    std::unique_ptr<ShapeRecordStimulus> disk(Dictionary properties)
    {
        // Fills in only the properties the caller left out, so a test can replace the radius, for
        // instance by a variable name. The colour space below is set regardless.
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"PositionXR", "0"},
                                         {"PositionYTheta", "0"},
                                         {"PositionCoordinates", "Cartesian"},
                                         {"Luminance", "100"},
                                         {"Radius", "1"}})
            if (!properties.contains(key))
                properties.setValue(key, value);
        properties.setValue("ColorSpace",
                            Dictionary{{"Name", "RGB"}, {"Val1", "1"}, {"Val2", "1"}, {"Val3", "1"}});
        return ShapeRecordStimulus::create(properties, &run);
    }
    static float pixels(float degrees) { return DegToPix(degrees, thePsychDisplay); }

    QSize size;
    LogCapture log;
};

TEST_F(StimulusPresentationTest, APresentationOnItsOwnClearsToItsOwnClearColour)
{
    open();
    // The default clear colour is tested against a red one that the stimulus sets for itself.
    struct Case {
        Dictionary properties;
        std::array<int, 3> corner;  // the run's background is mid-grey
    };
    const Case cases[] = {
        {Dictionary{{"Duration", "0.25"}}, {128, 128, 128}},
        {Dictionary{{"Duration", "0.25"}, {"ClearScreen", "YES"}, {"ClearColor", "1.000000;0.000000;0.000000;1.000000"}},
         {255, 0, 0}},
    };
    for (const Case& c : cases) {
        auto event = disk(c.properties);
        std::array<int, 3> centre{}, corner{};
        const int firstSwap = clock.swapCount();
        // Reads the pixels during the run, at the fifth swap of the roughly 15 that 0.25 s takes
        // at 60 Hz, when the disk is on screen. The corner lies 4 degrees out on both axes, well
        // outside the 1-degree disk.
        clock.setSwapObserver([&](int swap) {
            if (swap != firstSwap + 5)
                return;
            centre = pixelAt(size, 0.0f, 0.0f);
            corner = pixelAt(size, pixels(4.0f), pixels(4.0f));
        });
        event->Run(run.getDefaultTrial());
        // The observer refers to locals of this loop pass, so it is removed before they go out of
        // scope.
        clock.setSwapObserver(nullptr);
        EXPECT_EQ(centre, (std::array<int, 3>{255, 255, 255}));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(corner[std::size_t(k)], c.corner[std::size_t(k)], 1) << k;

        ASSERT_EQ(event->getReport().count(), 1);
        const Dictionary entry = event->getReport().at(0).toDictionary();
        EXPECT_EQ(entry.stringValue("Kind"), "Visual Stimulus");
        EXPECT_EQ(entry.stringValue("Name"), "Patch");
        // A margin of one and a half frames, 0.025 s, because onset and offset fall on refreshes.
        EXPECT_NEAR(entry.doubleValue("Duration"), 0.25, 1.5 / 60.0);
        for (const char* key : {"StartTime", "Prefly", "StimDuration", "Onset", "Offset", "stimulusRT", "EndTime"})
            EXPECT_TRUE(entry.contains(key)) << key;
        // Once the entry is in the report, no current entry may remain.
        EXPECT_FALSE(event->getCurrentReport());
    }
    EXPECT_FALSE(run.IsError());
}

TEST_F(StimulusPresentationTest, AlternativesOfOneStimulusAreEachDrawnWithTheirOwnValues)
{
    open();
    // The radius is given as the variable [R], so it is looked up in the run and can change
    // between the two starts.
    run.setVariableWithFloatValue("[R]", 1.0f);
    auto event = disk(Dictionary{{"Duration", "0.5"}, {"Radius", "[R]"}});
    // What a forced-choice procedure does: both alternatives into one trial, then one presentation.
    stimulusTrial* trial = run.getDefaultTrial();
    trial->setTerminate(0);
    // Makes room for both alternatives, so it comes before the two calls to Start.
    trial->ResetGenEventsList(2);
    trial->setOnset(0.0f);
    event->Start(trial);
    // Changed after the first Start and before anything is drawn. If the radius were looked up
    // only while drawing, both alternatives would show the 3-degree disk.
    run.setVariableWithFloatValue("[R]", 3.0f);
    event->Start(trial);

    std::array<int, 3> first{}, second{};
    const int firstSwap = clock.swapCount();
    // Each alternative lasts 0.5 s, or 30 frames, so swap 10 falls inside the first and swap 45
    // inside the second, both well away from the change.
    clock.setSwapObserver([&](int swap) {
        if (swap == firstSwap + 10)
            first = pixelAt(size, pixels(2.0f), 0.0f);
        else if (swap == firstSwap + 45)
            second = pixelAt(size, pixels(2.0f), 0.0f);
    });
    const TimingResult result = present(*trial, *event);
    clock.setSwapObserver(nullptr);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(first[0], 128) << "2 degrees out lies outside the first alternative's 1-degree disk";
    EXPECT_EQ(second[0], 255) << "and inside the second's 3-degree disk";
}

// The parameter says whether the run is full screen.
class LateFrames : public StimulusPresentationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LateFrames, AreWarnedOfInFullScreenRunsOnly)
{
    const bool full = GetParam();
    open(full);
    // 119 frames of the stimulus and the frame that clears it: 119 intervals timed.
    auto event = disk(Dictionary{{"Duration", "1.9833"}});
    const int first = clock.swapCount();
    // Three separate swaps, each late by one refresh, give the count of 3 in the message.
    for (int frame : {10, 50, 90})
        clock.delaySwap(first + frame, 1);
    // Warnings are counted from here and the log is emptied, so that nothing from opening the
    // window affects the checks.
    const int warnings = run.warningCount();
    log.clear();
    event->Run(run.getDefaultTrial());
    // In a window the same late frames must pass without a message or a warning.
    EXPECT_EQ(log.contains("3/119 missed frames occurred while running event 'Patch'"), full);
    EXPECT_EQ(run.warningCount() - warnings, full ? 1 : 0);
    EXPECT_FALSE(run.IsError());
}

INSTANTIATE_TEST_SUITE_P(WindowOrFullScreen, LateFrames, ::testing::Bool());

}  // namespace
}  // namespace tp
