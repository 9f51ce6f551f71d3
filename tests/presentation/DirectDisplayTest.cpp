/*
 * Exercises DirectDisplay against an in-memory server instead of real screens. The fixture hands a
 * two-display server to the list through a FakeDisplayBackend and runs Init before the test body.
 * Tests then call the list and compare both its answers and what the server's screens hold
 * afterwards. List calls take an index, 0 or 1, while the server is searched by display ID: index
 * 0 is 0x43 and index 1 is 0x42. Flags such as refuseSwitch must be set before the call they are
 * meant to fail. The last test builds its own list because it examines what destruction leaves
 * behind.
 */
#include "presentation/display/DirectDisplay.h"

#include "support/presentation/FakeDisplayBackend.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;
using tp::test::FakeDisplay;
using tp::test::FakeDisplayBackend;
using tp::test::FakeServer;

namespace {

// Display 0 is the CRT (rates 85.2, 59.94, 75), display 1 the flat panel (rates 0).
class DirectDisplayTest : public ::testing::Test {
protected:
    DirectDisplayTest()
        : server(test::twoDisplays()),
          list(std::make_unique<DirectDisplay>(std::make_unique<FakeDisplayBackend>(server)))
    {
        list->Init();
    }

    // Shared with the backend, so a test can change the server or read its screens while the list
    // is using it.
    std::shared_ptr<FakeServer> server;
    std::unique_ptr<DirectDisplay> list;
};

// Samples a curve over 0 to 1 into 16-bit gamma entries. Entry k is taken at k / (size - 1), so
// the first entry is curve(0) and the last is curve(1); size must be at least 2 or the division
// has no meaning. The curve has to stay within 0 to 1 to fit the 16-bit range.
std::vector<std::uint16_t> ramp16(int size, double (*curve)(double))
{
    std::vector<std::uint16_t> ramp(static_cast<size_t>(size));
    for (int k = 0; k < size; ++k)
        ramp[size_t(k)] = std::uint16_t(std::lround(curve(double(k) / (size - 1)) * 65535.0));
    return ramp;
}

}  // namespace

TEST_F(DirectDisplayTest, InitReadsTheActiveListAndAnswersZeroOnFailure)
{
    EXPECT_EQ(list->count, 2u);
    EXPECT_EQ(list->displayID(0), 0x43u);
    EXPECT_EQ(list->displayID(2), 0u);

    // A failed listing must also empty the list: index 0 was usable a moment ago, and the mode
    // check below now has to refuse it.
    server->listFails = true;
    EXPECT_EQ(list->Init(), 0u);
    EXPECT_EQ(list->count, 0u);
    EXPECT_FALSE(list->CheckDisplayMode(0, 800, 600, 32, 85));
}

TEST_F(DirectDisplayTest, OnlyAnExactlyMatchingBestModeIsAccepted)
{
    // One mode request and whether it must be accepted. Sizes and rate are floating point as in
    // the call itself, so the table can also ask for a negative width.
    struct Case {
        int display;
        float width, height;
        unsigned long depth;
        double rate;
        bool matches;
    };
    const Case cases[] = {
        {1, 1024, 768, 32, 60, true},    // a rate of 0 counts as 60
        {1, 1024, 768, 32, 75, false},   // ... and only as 60
        {1, 1024, 768, 16, 60, true},
        {1, 1280, 1024, 32, 60, true},
        {1, 1280, 1000, 32, 60, false},  // nearest size is no match
        {0, 800, 600, 32, 85, true},     // 85.2 rounds to 85
        {0, 1024, 768, 32, 60, true},    // 59.94 rounds to 60
        {0, 1024, 768, 32, 75, true},
        {0, 1024, 768, 32, 72, false},
        {0, 1024, 768, 24, 75, false},
        {0, -5, 600, 32, 85, false},     // negative sizes read as 0
        {2, 800, 600, 32, 85, false},    // outside the list
        {-1, 800, 600, 32, 85, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->CheckDisplayMode(c.display, c.width, c.height, c.depth, c.rate), c.matches)
            << c.display << ": " << c.width << "x" << c.height << " " << c.depth << " @" << c.rate;
}

TEST_F(DirectDisplayTest, AnIndexOutsideTheListNeverReachesTheServer)
{
    // With two displays, 2 is the first index past the end. The counters run from the creation of
    // the server, so a zero also means that Init made no mode query.
    EXPECT_FALSE(list->SetDisplayMode(2, 1024, 768, 32, 60));
    EXPECT_EQ(server->modeQueries, 0);
    EXPECT_EQ(server->switches, 0);
}

TEST_F(DirectDisplayTest, SetDisplayModeSwitchesOnlyOnAnExactMatch)
{
    // Only one stdout capture can be open at a time in GoogleTest, so each capture is closed by
    // GetCapturedStdout before the next one starts.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(list->SetDisplayMode(1, 1024, 768, 32, 60));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Setting Display Mode to 1024 x 768 32 bits 60 Hz\n");
    // Mode 12 is the panel's 1024 x 768 mode with 32 bits.
    EXPECT_EQ(server->find(0x42)->current.mode, 12);

    testing::internal::CaptureStdout();
    // The panel has this size at 60 Hz but not at 75. The near match is only printed: the mode
    // stays 12 and the switch count stays at the one from the first request.
    EXPECT_FALSE(list->SetDisplayMode(1, 1280, 1024, 32, 75));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to set Display Mode to 1280 x 1024 32 bits 75 Hz\n"
              "Closest Display Mode is: 1280 x 1024 32 bits 60 Hz\n");
    EXPECT_EQ(server->find(0x42)->current.mode, 12);
    EXPECT_EQ(server->switches, 1);
}

TEST_F(DirectDisplayTest, ARefusedSwitchPutsTheDisplayBack)
{
    // The requested mode does exist, so the call passes the matching step and fails at the switch
    // itself.
    server->refuseSwitch = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(list->SetDisplayMode(0, 800, 600, 32, 85));
    testing::internal::GetCapturedStdout();
    // Mode 22, 1024 x 768 at 75 Hz, is the one the CRT had when the test began.
    EXPECT_EQ(server->find(0x43)->current.mode, 22);
}

TEST_F(DirectDisplayTest, ReleaseGivesBackEveryDisplaysModeFromBeforeTheRun)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(list->SetDisplayMode(0, 800, 600, 32, 85));
    ASSERT_TRUE(list->SetDisplayMode(1, 1024, 768, 32, 60));
    // The panel now goes through two modes, 12 and then 15, after starting in 13. Saving the mode
    // again at the second switch would lose 13 and bring back 12.
    ASSERT_TRUE(list->SetDisplayMode(1, 1024, 768, 16, 60));
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(list->Release(0));  // not captured
    EXPECT_TRUE(list->Capture(0));
    EXPECT_FALSE(list->Capture(0));  // captured already
    EXPECT_TRUE(list->isCaptured(0));
    EXPECT_FALSE(list->Capture(5));

    // Display 0 is the one captured, yet this release restores the panel as well, as the check of
    // display 0x42 below shows.
    EXPECT_TRUE(list->Release(0));
    EXPECT_FALSE(list->isCaptured(0));
    EXPECT_FALSE(list->Release(0));
    EXPECT_EQ(server->find(0x43)->current.mode, 22);
    EXPECT_EQ(server->find(0x42)->current.mode, 13);  // the first saved mode, not an interim one
}

TEST_F(DirectDisplayTest, DisplayModeStringsListThirtyTwoBitModesAndFindTheMainDisplay)
{
    // The fields are list index, mode number, width, height, bits and whole refresh rate. The
    // rates come out the way the matching uses them: 59.94 becomes 60 and the panel's 0 becomes
    // 60. Its 16-bit mode 15 is left out.
    const QStringList modes = list->GetAllDisplayModes().toStringList();
    EXPECT_EQ(modes, (QStringList{"0;20;800;600;32;85", "0;21;1024;768;32;60", "0;22;1024;768;32;75",
                                  "1;12;1024;768;32;60", "1;13;1280;1024;32;60"}));
    // Read after GetAllDisplayModes, which by then has to have found the main display.
    EXPECT_EQ(list->mainIndex, 1u);

    const Array full = list->GetAllDisplayFullModes();
    ASSERT_EQ(full.count(), 2);
    const Array panelModes = full.at(1).toArray();
    // Three modes here against two in the strings above, because the full list keeps the 16-bit
    // one.
    ASSERT_EQ(panelModes.count(), 3);
    const Dictionary sixteen = panelModes.at(2).toDictionary();
    EXPECT_EQ(DirectDisplay::get_value(sixteen, "BitsPerPixel"), 16);
    EXPECT_EQ(DirectDisplay::get_value(sixteen, "Mode"), 15);
    // The lookups answer -1 both for a key that is absent and, below, for a value that is not a
    // number.
    EXPECT_EQ(DirectDisplay::get_value(sixteen, "Missing"), -1);
    EXPECT_EQ(DirectDisplay::get_floatvalue(Dictionary{{"RefreshRate", "fast"}}, "RefreshRate"), -1.0f);
}

TEST_F(DirectDisplayTest, CurrentModeIsDumpedInThreeLines)
{
    testing::internal::CaptureStdout();
    list->DumpCurrentDisplayMode(1);
    // Index 7 is outside the list and must print nothing, so the expected output goes straight
    // from mode 13 to mode 3.
    list->DumpCurrentDisplayMode(7);
    // The dictionary has no depth and no rate, which show up as -1. The panel's rate is dumped as
    // the raw 0, not as the 60 used for matching.
    DirectDisplay::DumpDisplayModeValues(Dictionary{{"Mode", 3}, {"Width", 640}, {"Height", 480}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   ----- Display Mode Info for 13 -----\n"
              "   Bounds = 1280 x 1024\n"
              "   bpp = 32, hz = 0\n"
              "   ----- Display Mode Info for 3 -----\n"
              "   Bounds = 640 x 480\n"
              "   bpp = -1, hz = -1\n");
    EXPECT_EQ(list->GetDisplayColorBits(1), 32);
    EXPECT_EQ(list->GetDisplayColorBits(2), 0);
}

TEST_F(DirectDisplayTest, ScreenSizeIsKnownOnlyWhenTheServerReportsOne)
{
    // The -1 x -1 start value tells a size that was written from one that was left alone. A
    // display reporting no size overwrites it with 0 x 0, whereas an index outside the list leaves
    // it untouched.
    QSizeF size(-1, -1);
    EXPECT_TRUE(list->DisplayScreenSize(1, size));
    EXPECT_EQ(size, QSizeF(376, 301));
    EXPECT_FALSE(list->DisplayScreenSize(0, size));  // the CRT reports 0 x 0
    EXPECT_EQ(size, QSizeF(0, 0));
    size = QSizeF(-1, -1);
    EXPECT_FALSE(list->DisplayScreenSize(2, size));
    EXPECT_EQ(size, QSizeF(-1, -1));
}

TEST_F(DirectDisplayTest, BeamPositionIsUnsupportedAndAnsweredAtOnce)
{
    double mean = -7.0, sd = -7.0;
    testing::internal::CaptureStdout();
    // The answer is 1 for a listed display without a beam position and -1 for an index outside the
    // list. The mean keeps its -7 through both calls, so callers have to look at the return value
    // before using it.
    EXPECT_EQ(list->GetFrameDurationBeamPosition(0, 1000000, mean, sd), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Potential problem: Beam Position is not valid!!!\n");
    EXPECT_EQ(list->GetFrameDurationBeamPosition(2, 100, mean, sd), -1);
    EXPECT_EQ(mean, -7.0);
}

TEST_F(DirectDisplayTest, LinearGammaFollowsTheDivisorRule)
{
    // With 1 as the second argument level k is loaded as k / 256, and with 0, further down, as k /
    // 255. Entry 128 is therefore 0.5 * 65535 = 32767.5, rounded to 32768.
    ASSERT_TRUE(list->SetDisplayTransferToLinearGamma(0, 1));
    const GammaRamp& ramp = server->find(0x43)->ramp;
    EXPECT_EQ(ramp.red[128], 32768);
    EXPECT_EQ(ramp.red[255], 65279);  // 255/256 of full scale
    EXPECT_EQ(ramp.blue, ramp.red);

    float r[256], g[256], b[256];
    int count = 0;
    ASSERT_TRUE(list->GetDisplayTransferByTable(0, 256, r, g, b, count));
    EXPECT_EQ(count, 256);
    // The 16-bit entry alone could not give this: 65279 / 65535 lies about 6e-8 below 255 / 256,
    // which is the next lower float. The comparison holds only if the loaded floats are handed
    // back.
    EXPECT_EQ(r[255], 0.99609375f);  // read back exactly as loaded

    ASSERT_TRUE(list->SetDisplayTransferToLinearGamma(0, 0));
    EXPECT_EQ(server->find(0x43)->ramp.red[255], 65535);
    EXPECT_FALSE(list->SetDisplayTransferToLinearGamma(2, 1));
}

TEST_F(DirectDisplayTest, TablesAreResampledToTheDisplaysRampAndReadFromIt)
{
    FakeDisplay* crt = server->find(0x43);
    // Size and contents are changed together so that the fake display stays consistent before the
    // list loads anything.
    crt->rampSize = 1024;
    crt->ramp = GammaRamp{ramp16(1024, [](double x) { return x; }),
                          ramp16(1024, [](double x) { return x; }),
                          ramp16(1024, [](double x) { return x; })};
    ASSERT_TRUE(list->SetDisplayTransferToLinearGamma(0, 0));
    ASSERT_EQ(crt->ramp.size(), 1024);
    EXPECT_EQ(crt->ramp.red[0], 0);
    EXPECT_EQ(crt->ramp.red[1023], 65535);
    // A straight line over 1024 entries gives 511 / 1023 * 65535, about 32735.5, at this position.
    EXPECT_NEAR(crt->ramp.red[511], 32735, 2);

    // Another program's ramp is read from the display itself.
    crt->ramp.green = ramp16(1024, [](double x) { return x * x; });
    float r[256], g[256], b[256];
    int count = 0;
    ASSERT_TRUE(list->GetDisplayTransferByTable(0, 256, r, g, b, count));
    EXPECT_EQ(count, 256);
    // Output entry 128 of 256 sits at 128 / 255 of the range, which falls between ramp entries 513
    // and 514. The tolerance leaves room for that resampling.
    EXPECT_NEAR(g[128], (128.0 / 255) * (128.0 / 255), 1e-3);
    EXPECT_NEAR(r[128], 128.0 / 255, 1e-3);
}

TEST_F(DirectDisplayTest, FormulasReadBackAsSetAndAreEstimatedFromForeignRamps)
{
    // The three numbers are minimum, maximum and gamma. Each gun gets a different set so that
    // mixed-up guns would show.
    const GunFormula red{0.0f, 1.0f, 2.2f}, green{0.1f, 0.9f, 1.0f}, blue{0.0f, 0.8f, 1.8f};
    ASSERT_TRUE(list->SetDisplayTransferByFormula(1, red, green, blue));
    const GammaRamp& ramp = server->find(0x42)->ramp;
    EXPECT_NEAR(ramp.green[0], 0.1 * 65535, 1.0);
    EXPECT_NEAR(ramp.green[255], 0.9 * 65535, 1.0);
    EXPECT_EQ(ramp.red[255], 65535);

    GunFormula r, g, b;
    ASSERT_TRUE(list->GetDisplayTransferByFormula(1, r, g, b));
    EXPECT_EQ(r, red);
    EXPECT_EQ(g, green);
    EXPECT_EQ(b, blue);

    // Only the red ramp is replaced, but that makes the whole display differ from what was set.
    // Green is then compared with a tolerance, since it is worked out from 16-bit entries: 0.1 is
    // stored as about 6553.5 and cannot come back exactly.
    server->find(0x42)->ramp.red = ramp16(256, [](double x) { return std::pow(x, 2.5); });
    ASSERT_TRUE(list->GetDisplayTransferByFormula(1, r, g, b));
    EXPECT_NEAR(r.gamma, 2.5, 0.01);
    EXPECT_NEAR(r.maximum, 1.0, 1e-6);
    EXPECT_NEAR(g.minimum, 0.1, 1e-4);  // unchanged guns are estimated too
    EXPECT_NEAR(g.gamma, 1.0, 0.01);
}

TEST_F(DirectDisplayTest, FormulaForADisplayOutsideTheListIsRefusedWithAWarning)
{
    LogCapture log;
    EXPECT_FALSE(list->SetDisplayTransferByFormula(2, {}, {}, {}));
    EXPECT_EQ(log.lines(), QStringList{"WARNING: display_num(2) >= num_displays(2) in "
                                       "SetDisplayTransferByFormula"});
    GunFormula r, g, b;
    EXPECT_FALSE(list->GetDisplayTransferByFormula(2, r, g, b));
}

TEST_F(DirectDisplayTest, ColorSettingsComeBackAfterAnyNumberOfChanges)
{
    // Two changes follow, so restoring must go back to the ramp from before the first one and not
    // to the linear table in between.
    const GammaRamp original = server->find(0x43)->ramp;
    ASSERT_TRUE(list->SetDisplayTransferToLinearGamma(0, 1));
    ASSERT_TRUE(list->SetDisplayTransferByFormula(0, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}));
    EXPECT_NE(server->find(0x43)->ramp, original);
    EXPECT_TRUE(list->RestoreColorSettings());
    EXPECT_EQ(server->find(0x43)->ramp, original);
}

TEST_F(DirectDisplayTest, ARefusedGammaRampChangesNothing)
{
    server->refuseGamma = true;
    const GammaRamp original = server->find(0x43)->ramp;
    EXPECT_FALSE(list->SetDisplayTransferToLinearGamma(0, 1));
    EXPECT_EQ(server->find(0x43)->ramp, original);
    server->find(0x43)->rampSize = 0;
    EXPECT_FALSE(list->SetDisplayTransferByFormula(0, {}, {}, {}));
}

TEST(DirectDisplayLifetime, DestroyingTheListGivesTheDisplaysBack)
{
    // The server is created outside the inner block, since it has to outlive the list for its
    // screens to be read after the destructor has run.
    auto server = test::twoDisplays();
    const GammaRamp original = server->find(0x43)->ramp;
    {
        DirectDisplay list(std::make_unique<FakeDisplayBackend>(server));
        list.Init();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(list.SetDisplayMode(0, 800, 600, 32, 85));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(list.SetDisplayTransferToLinearGamma(0, 1));
    }
    EXPECT_EQ(server->find(0x43)->current.mode, 22);
    EXPECT_EQ(server->find(0x43)->ramp, original);
}
