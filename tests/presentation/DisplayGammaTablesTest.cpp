/*
 * Checks the functions that load contrast-scaled, cycling and fading gamma tables, together with
 * the wait for a beam position. These functions work on the process-wide display list, so the
 * fixture swaps in a fake server before each test and a fresh one after it. A test calls one
 * function and then reads the result back as 256 floats through table(), or looks at the server's
 * ramps directly. The cycling test also puts a stepped clock in place before it takes its start
 * time.
 */
#include "presentation/display/DisplayGammaTables_p.h"

#include "presentation/display/BeamPositionWait_p.h"
#include "presentation/display/DirectDisplay.h"
#include "support/SteppedHostClock.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/presentation/PresentationStateFields.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tp {
namespace {

// The process-wide display list on an in-memory server: display 0 the CRT, display 1 the main panel.
class DisplayGammaTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = test::twoDisplays();
        displays.setBackend(std::make_unique<test::FakeDisplayBackend>(server));
        ASSERT_EQ(displays.Init(), 2u);
    }
    void TearDown() override
    {
        // The list outlives the fixture, so it is moved to a new server and read again; otherwise
        // the next user would still see this test's displays.
        displays.setBackend(std::make_unique<test::FakeDisplayBackend>(std::make_shared<test::FakeServer>()));
        displays.Init();
    }

    // The transfer table of one gun of a display, as 256 floats.
    std::vector<float> table(int display, int gun)
    {
        // The call fills all three guns at once, so three buffers are needed even though one is
        // returned. Gun 0 is red, 1 green and 2 blue.
        std::vector<float> t[3] = {std::vector<float>(256), std::vector<float>(256), std::vector<float>(256)};
        int count = 0;
        // EXPECT is used because GoogleTest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(displays.GetDisplayTransferByTable(display, 256, t[0].data(), t[1].data(), t[2].data(), count));
        return t[gun];
    }

    std::shared_ptr<test::FakeServer> server;
};

TEST_F(DisplayGammaTables, ContrastScalesTheTableAboutMidGreyPerGun)
{
    // Each entry moves towards 128 by its gun's contrast. At 0.5, entry 0 becomes 128 - 64 = 64,
    // and entry 255 becomes 128 + 63.5 = 191.5, which is expected as 191. A contrast of 0 makes
    // the whole gun 128.
    const float contrast[3] = {1.0f, 0.5f, 0.0f};
    LoadCLUTGAMMA(0, contrast);
    const auto red = table(0, 0);
    const auto green = table(0, 1);
    const auto blue = table(0, 2);
    for (int i = 0; i < 256; ++i) {
        ASSERT_FLOAT_EQ(red[i], i / 255.0f) << i;
        ASSERT_FLOAT_EQ(blue[i], 128 / 255.0f) << i;
    }
    EXPECT_FLOAT_EQ(green[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(green[255], 191 / 255.0f);
}

TEST_F(DisplayGammaTables, DisplayOutsideTheListIsLeftAlone)
{
    const auto before = server->screens[0].ramp;
    // Zero contrast would flatten a ramp to grey, so a load that reached either display would be
    // noticed. Comparing both screens with one saved ramp relies on their starting out equal.
    const float contrast[3] = {0.0f, 0.0f, 0.0f};
    LoadCLUTGAMMA(2, contrast);
    LoadCLUTGAMMA(-1, contrast);
    EXPECT_EQ(server->screens[0].ramp, before);
    EXPECT_EQ(server->screens[1].ramp, before);
}

TEST_F(DisplayGammaTables, CyclingEndsOnUniformMidGrey)
{
    test::SteppedHostClock clock;
    const float contrast[3] = {1.0f, 1.0f, 1.0f};
    // Runs once without and once with a sigma; both must last the 0.03 seconds and finish on the
    // same grey. The tolerance is one millisecond poll plus a little rounding.
    for (double sigma : {0.0, 0.01}) {
        const MonotonicTime start = clock.now();
        WaitLUTCycling(1, 0.005, contrast, 0.03, sigma);
        EXPECT_NEAR(hostSecsSince(start), 0.03, 0.0011) << "lasts its duration, to the millisecond poll";
        for (float v : table(1, 1))
            ASSERT_FLOAT_EQ(v, 128 / 255.0f) << sigma;
    }
}

TEST_F(DisplayGammaTables, FadeRestoresTheDisplaysOwnTransfer)
{
    const auto before = server->screens[1].ramp;
    FadeInFadeOut();
    EXPECT_EQ(server->screens[1].ramp, before);
}

// It answers "unsupported" instead of spinning for a beam that never moves; the bound only catches
// a wait that never returns, whatever the load of the machine.
TEST(BeamPositionWait, ReturnsAtOnceWithoutABeamPosition)
{
    const auto start = std::chrono::steady_clock::now();
    // The argument is the panel's display ID, not its index in the list.
    EXPECT_EQ(WaitVBLBeamPosition(0x42), kNoBeamPosition);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tp
