// A light/dark luminance plate presented on its own on a run's stimulus window under Xvfb, paced by a
// fixed 60 Hz refresh: the frame read back shows every disk of the presentation's plate in its colour
// (target or ground) times its shade, over the run's background.

#include <epoxy/gl.h>

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/plates/IshiharaEvent_p.h"
#include "support/runs/PacedRunWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tp {
namespace {

Dictionary colour(const char* v1, const char* v2, const char* v3)
{
    return Dictionary{{"Name", "RGB"}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

class PlatePresentationTest : public test::PacedRunWindow {};

TEST_F(PlatePresentationTest, TargetAndGroundDisksShowTheirColoursTimesTheirShades)
{
    open();
    const QSize size = window->size() * window->devicePixelRatio();
    LogCapture log;
    EventCreation creation{
        Dictionary{{"VisualName", "Ishihara"},
                   {"Duration", "0.25"},
                   {"PositionXR", "1"},
                   {"PositionYTheta", "0"},
                   {"PositionCoordinates", "Cartesian"},
                   {"ContrastLuminanceType", "Light Luminance"},
                   {"LightLuminance", "15"},
                   {"DarkLuminance", "15"},
                   {"LightLuminanceColorSpace", colour("1", "0", "0")},
                   {"DarkLuminanceColorSpace", colour("0", "1", "0")},
                   {"GroundSize", "8"},
                   {"TargetSize", "5"},
                   {"GroundVar", "30"},
                   {"TargetVar", "40"},
                   {"Target", "2-digit Number"},
                   {"Background", "Disk"}},
        "Visual Stimulus", "Plate", std::nullopt, &run, nullptr, std::nullopt};
    auto event = IshiharaEvent::createEvent(creation);
    ASSERT_TRUE(event);

    std::vector<unsigned char> frame(std::size_t(size.width()) * std::size_t(size.height()) * 4);
    const int firstSwap = clock.swapCount();
    clock.setSwapObserver([&](int swap) {
        if (swap == firstSwap + 5)
            glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    });
    srandom(3);
    event->Run(run.getDefaultTrial());
    clock.setSwapObserver(nullptr);
    EXPECT_FALSE(run.IsError());

    const GenericEvent* record = run.getDefaultTrial()->getGenEventAtIndex(0);
    ASSERT_NE(record, nullptr);
    const auto& plate = *payloadOf<IshiharaPlateInfo>(*record);
    ASSERT_GT(plate.nbDisks(), 500u);
    EXPECT_EQ(event->getReport().at(0).toDictionary().stringValue("Selection"), run.getSelection().toString());

    auto pixel = [&](float x, float y) {
        const std::size_t at =
            (std::size_t(size.height() / 2 + int(std::floor(y))) * std::size_t(size.width())
             + std::size_t(size.width() / 2 + int(std::floor(x))))
            * 4;
        return std::array<int, 3>{frame[at], frame[at + 1], frame[at + 2]};
    };
    int targets = 0, grounds = 0;
    for (const Disk& disk : plate.disks) {
        const float x = plate.x + disk.x, y = plate.y + disk.y;
        // The run's standard fixation mark is drawn over the window's centre.
        if (disk.radius < 3.0f || std::hypot(x, y) < 20.0f)
            continue;
        const std::array<int, 3> shown = pixel(x, y);
        const RGBColor& c = disk.target ? plate.rgb1 : plate.rgb2;
        ASSERT_LE(disk.shade * std::max({c[0], c[1], c[2]}), 1.0f) << "a colour the display shows";
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(shown[k], 255.0f * disk.shade * c[k], 2.0f)
                << (disk.target ? "target" : "ground") << " disk at " << disk.x << ", " << disk.y << " channel " << k;
        (disk.target ? targets : grounds) += 1;
    }
    EXPECT_GT(targets, 5);
    EXPECT_GT(grounds, 50);
    // Beyond the plate, the run's mid-grey background.
    const float outside = plate.x + DegToPix(4.5f, thePsychDisplay);
    EXPECT_EQ(pixel(outside, 0.0f), (std::array<int, 3>{128, 128, 128}));
}

}  // namespace
}  // namespace tp
