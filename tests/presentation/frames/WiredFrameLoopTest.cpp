// One trial presented the way a run presents it: the real WaitGenericEventRT with the standard loop
// services, in a real stimulus window on Xvfb paced by a fixed-rate clock. The trial shows a text,
// an image, a shape that sends a TTL pulse through a device controller, and 1000 random dots; the
// subject's key goes down through XTest at a known frame while multiple responses are collected.
// From the second frame to the last nothing is allocated, nothing is logged, and OpenGL errors are
// read once per frame.

#include <epoxy/gl.h>

#include "support/presentation/FrameLoopFakes.h"
#include "support/presentation/WiredTrial.h"

#include "model/files/Log.h"
#include "support/AllocationCount.h"
#include "support/GLErrorReads.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Last: the X headers' macros would break the headers above.
#include "support/XTestKeys.h"

namespace tp::test {
namespace {

constexpr int kKeyDownFrame = 12;  // the key goes down right after this frame's swap
constexpr int kKeyUpFrame = 20;
constexpr int kCapturedFrame = 15;

struct RGBA {
    int r, g, b;
};

class WiredFrameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!subject || !trial.open())
            GTEST_SKIP() << "no X server with input and OpenGL";
        captured.resize(std::size_t(WiredTrial::kWidth * WiredTrial::kHeight * 4));
    }

    // The captured frame's pixel at (x, y) in drawing coordinates (origin at the centre).
    RGBA pixel(int x, int y) const
    {
        const std::size_t at = std::size_t(((y + WiredTrial::kHeight / 2) * WiredTrial::kWidth
                                            + x + WiredTrial::kWidth / 2) * 4);
        return {captured[at], captured[at + 1], captured[at + 2]};
    }

    // Pixels of the captured frame in [x0, x1) x [y0, y1) that the test predicate accepts.
    template <typename Accept>
    int countIn(int x0, int y0, int x1, int y1, Accept accept) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += accept(pixel(x, y)) ? 1 : 0;
        return n;
    }

    XTestInjector subject;
    WiredTrial trial;
    std::vector<unsigned char> captured;
};

TEST_F(WiredFrameLoop, OneTrialKeepsItsTimesDrawsItsFramesAndAllocatesNothing)
{
    // The software renderer compiles its code for each drawing state the first time it meets it, as
    // any driver compiles its shaders; a first trial shows the renderer every state of this one.
    ASSERT_EQ(trial.present().error, 0);
    trial.controller.sends = 0;
    const int firstSwap = trial.clock.swapCount();

    // What happened up to each swap: allocations and OpenGL error reads in the stretch since the swap
    // before (the end of frame k - 1, with its time stamp, triggers, updates and polls, then the
    // drawing and swap of frame k), and the log lines written so far.
    std::array<long, WiredTrial::kFrames + 1> allocations{};
    std::array<qsizetype, WiredTrial::kFrames + 1> logLines{};
    std::array<int, WiredTrial::kFrames + 1> errorReads{};
    std::array<MonotonicTime, WiredTrial::kFrames + 1> swapped{};
    LogCapture log;
    GLErrorReads reads;
    trial.clock.setSwapObserver([&](int clockSwap) {
        const int swap = clockSwap - firstSwap;
        if (swap < 0 || swap > WiredTrial::kFrames)
            return;
        const auto k = std::size_t(swap);
        allocations[k] = AllocationCount::count();
        AllocationCount::start();
        logLines[k] = log.lines().size();
        errorReads[k] = reads.count();
        reads.reset();
        swapped[k] = MonotonicClock::now();
        if (swap == kKeyDownFrame)
            subject.key(XK_a, true);
        if (swap == kKeyUpFrame)
            subject.key(XK_a, false);
    });
    trial.beforeSwap = [&](int clockSwap) {
        if (clockSwap - firstSwap == kCapturedFrame)
            glReadPixels(0, 0, WiredTrial::kWidth, WiredTrial::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, captured.data());
    };

    const TimingResult result = trial.present();
    AllocationCount::stop();
    subject.key(XK_a, false);

    ASSERT_EQ(result.error, 0);
    ASSERT_EQ(result.nbframes, WiredTrial::kFrames + 1);
    const double period = 1.0 / 60.0;
    const MonotonicTime* stamps = trial.clock.timeStamps().data() + firstSwap;
    EXPECT_EQ(result.onset, GetSecsSinceStartTimeForDate(stamps[0]));
    EXPECT_NEAR(result.duration, WiredTrial::kFrames * period, 1e-6);
    EXPECT_EQ(result.nblateframes, 0);

    // The TTL pulse: on at the shape's first frame, off after its three frames, each send carrying
    // the time stamp of its frame.
    ASSERT_EQ(trial.controller.sends, 2);
    EXPECT_EQ(trial.controller.times[0], GetSecsSinceStartTimeForDate(stamps[WiredTrial::kShapeFirstFrame]));
    EXPECT_EQ(trial.controller.times[1], GetSecsSinceStartTimeForDate(stamps[WiredTrial::kShapeFirstFrame + 3]));
    EXPECT_TRUE(trial.controller.on[0]);
    EXPECT_FALSE(trial.controller.on[1]);

    // Multiple responses: the key and its release in the history, never ending the frames. A
    // response time counts from the response origin; from the onset it cannot come before the frame
    // in which the key went down, nor after the poll of that frame ended (the next swap).
    EXPECT_EQ(result.RT, -1.0);
    const Array history = trial.caller.collected.arrayValue(QStringLiteral("History"));
    ASSERT_EQ(history.count(), 3);
    const auto entry = [&](int i) { return history.at(i).toDictionary(); };
    EXPECT_EQ(entry(1).stringValue(QStringLiteral("Input")), QStringLiteral("a"));
    EXPECT_EQ(entry(2).stringValue(QStringLiteral("Input")), QStringLiteral("None"));
    const double fromOnset = result.onset - result.inputorigin;
    const double pressed = entry(1).doubleValue(QStringLiteral("Time")) - fromOnset;
    EXPECT_GE(pressed, kKeyDownFrame * period - 1e-6);
    EXPECT_LE(pressed, GetSecsSinceStartTimeForDate(swapped[kKeyDownFrame + 1]) - result.onset + 1e-6);
    const double released = entry(2).doubleValue(QStringLiteral("Time")) - fromOnset;
    EXPECT_GE(released, kKeyUpFrame * period - 1e-6);
    EXPECT_LE(released, GetSecsSinceStartTimeForDate(swapped[kKeyUpFrame + 1]) - result.onset + 1e-6);
    const Dictionary analysis = trial.caller.collected.dictionaryValue(QStringLiteral("Analysis"));
    EXPECT_EQ(analysis.dictionaryValue(QStringLiteral("a")).intValue(QStringLiteral("NbPressed")), 1);

    // The drawn pixels of one frame.
    const auto grey = [](RGBA p) { return p.r == 128 && p.g == 128 && p.b == 128; };
    const auto white = [](RGBA p) { return p.r == 255 && p.g == 255 && p.b == 255; };
    const auto red = [](RGBA p) { return p.r > 128 && p.g < 64 && p.b < 64; };
    EXPECT_EQ(pixel(WiredTrial::kImageX, WiredTrial::kImageY).b, 255) << "the image";
    EXPECT_EQ(pixel(WiredTrial::kImageX, WiredTrial::kImageY).r, 0);
    EXPECT_EQ(pixel(WiredTrial::kShapeX, WiredTrial::kShapeY).g, 255) << "the shape";
    EXPECT_EQ(pixel(WiredTrial::kShapeX, WiredTrial::kShapeY).r, 0);
    EXPECT_GT(countIn(WiredTrial::kTextX - 40, WiredTrial::kTextY - 15, WiredTrial::kTextX + 40,
                      WiredTrial::kTextY + 15, red),
              50)
        << "the text";
    const int dotPixels = countIn(-WiredTrial::kWidth / 2, -WiredTrial::kDotBand, WiredTrial::kWidth / 2,
                                  WiredTrial::kDotBand, white);
    EXPECT_GT(dotPixels, 1000) << "the dots";
    EXPECT_TRUE(grey(pixel(-WiredTrial::kWidth / 2 + 2, -WiredTrial::kHeight / 2 + 2))) << "the background";

    // From the second frame to the last: no allocation, no log line, one error read per frame.
    for (int k = 1; k < WiredTrial::kFrames; ++k) {
        EXPECT_EQ(allocations[std::size_t(k)], 0) << "between swaps " << k - 1 << " and " << k;
        EXPECT_EQ(errorReads[std::size_t(k)], 1) << "between swaps " << k - 1 << " and " << k;
    }
    EXPECT_EQ(logLines[WiredTrial::kFrames - 1], logLines[0]);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("whichInputPressed"))) << "written after the frames";
}

}  // namespace
}  // namespace tp::test
