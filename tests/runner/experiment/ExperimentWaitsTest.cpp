// The runner's waits on their own, before any keyboard is attached: a wait that nothing could end
// returns at once, and the timed ones keep their time.

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/experiment/ExperimentWaits.h"
#include "runner/experiment/LogoAnimation.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(ExperimentWaitsAlone, WithoutAKeyboardOrADeviceNoWaitHangs)
{
    LogCapture captured;
    ExperimentLog log;
    RunState state;
    ExperimentDisplay display(log, state);
    LogoAnimation logo(display);
    ExperimentWaits waits(log, state, display, logo);
    ASSERT_EQ(waits.GetKeyboardHID(), nullptr);

    const MonotonicTime start = MonotonicClock::now();
    waits.WaitEscape();
    waits.WaitSpecial();
    EXPECT_EQ(waits.WaitUntilEvent(nullptr), 0.0);
    EXPECT_LT(GetSecsSince(start), 1.0);
    EXPECT_TRUE(captured.contains("Error in WaitEscape: no keyboard is watched for Escape"));
    EXPECT_TRUE(captured.contains("Error in WaitSpecial: no keyboard is watched for Escape"));
    EXPECT_TRUE(captured.contains("Error in WaitUntilEvent: no device to wait for"));

    const MonotonicTime timed = MonotonicClock::now();
    EXPECT_FALSE(waits.WaitEscape(0.05f));
    waits.WaitDuration(0.05f);
    EXPECT_GE(GetSecsSince(timed), 0.1);
    EXPECT_FALSE(log.IsError());
}

}  // namespace
}  // namespace tp
