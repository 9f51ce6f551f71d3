/*
 * Tests DisplayServices on top of a real DirectDisplay whose backend is an in-memory server. The
 * fixture fills the list, places the window on display 0 and remembers the global GraphicsVendor,
 * which several tests change to pick the gamma divisor. Calls that name no display act on the
 * window's one, so their results are read from display 0 or from the server's 0x43 screen. Most
 * failures are checked twice, by the return value and by the captured log or standard output, so
 * the exact message texts matter here.
 */
#include "presentation/display/DisplayServices.h"

#include "model/files/Log.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/presentation/PresentationStateFields.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;
using tp::test::FakeDisplayBackend;
using tp::test::FakeServer;

namespace {

// Display 0 is the CRT, display 1 the main flat panel; the window is on the CRT.
class DisplayServicesTest : public ::testing::Test {
protected:
    DisplayServicesTest()
        : server(test::twoDisplays()),
          list(std::make_unique<FakeDisplayBackend>(server)),
          services(list)
    {
        list.Init();
        services.setDisplayIndex(0);
        savedVendor = GraphicsVendor;
    }
    // GraphicsVendor is global. Restoring it in the destructor also covers tests that stop early
    // at a failed ASSERT.
    ~DisplayServicesTest() override { GraphicsVendor = savedVendor; }

    // The CRT's current transfer as 256 floats per gun.
    std::vector<float> table(int gun)
    {
        // One call delivers all three guns, so all three buffers are supplied and the wanted one
        // is returned.
        std::vector<float> t[3] = {std::vector<float>(256), std::vector<float>(256),
                                   std::vector<float>(256)};
        int count = 0;
        EXPECT_TRUE(list.GetDisplayTransferByTable(0, 256, t[0].data(), t[1].data(), t[2].data(),
                                                   count));
        return t[gun];
    }

    std::shared_ptr<FakeServer> server;
    // Declared before services, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the list is there for as long as services is.
    DirectDisplay list;
    DisplayServices services;
    int savedVendor = 0;
};

}  // namespace

TEST_F(DisplayServicesTest, DisplaysInfoListsEveryModeAndTheMainDisplay)
{
    server->screens.pop_back();  // only the CRT is left; Init must see that
    // The fixture's Init had seen two displays. Getting just the CRT's three modes shows that this
    // call reads the list again.
    const QStringList modes = services.GetDisplaysInfo().toStringList();
    EXPECT_EQ(modes.size(), 3);
    EXPECT_EQ(modes.first(), "0;20;800;600;32;85");
    EXPECT_EQ(services.getDisplayID(0), 0x43u);
    EXPECT_EQ(services.getDisplayID(1), 0u);
    EXPECT_EQ(services.getMainDisplayIndex(), 0u);
    EXPECT_EQ(services.GetDisplaysFullInfo().count(), 1);
}

TEST_F(DisplayServicesTest, MainDisplayInfoIsItsCurrentMode)
{
    // Called for its effect on the main display index, which the next line reads.
    services.GetDisplaysInfo();
    ASSERT_EQ(services.getMainDisplayIndex(), 1u);
    const Dictionary mode = services.getMainDisplayInfo().toDictionary();
    EXPECT_EQ(mode.intValue("Width"), 1280);
    EXPECT_EQ(mode.intValue("BitsPerPixel"), 32);
    // The rate is the raw 0 reported by the panel, not the 60 that stands for it in the mode
    // strings.
    EXPECT_EQ(mode.doubleValue("RefreshRate"), 0.0);

    server->screens.pop_back();
    // The list shrinks to one display, while the main index was determined when there were two.
    // The answer must then be null and not another display's mode.
    list.Init();
    EXPECT_TRUE(services.getMainDisplayInfo().isNull());
}

TEST_F(DisplayServicesTest, CalibrationInfoGivesMillimetresOrComplains)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(services.GetCalibrationInfo(1), QSizeF(376, 301));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // A listed display without a size and an index outside the list are treated alike: an empty
    // size and one line of output each.
    EXPECT_EQ(services.GetCalibrationInfo(0), QSizeF(0, 0));
    EXPECT_EQ(services.GetCalibrationInfo(9), QSizeF(0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error in GetCalibrationInfo: display 0 reports no physical size\n"
              "Error in GetCalibrationInfo: display 9 reports no physical size\n");
}

TEST_F(DisplayServicesTest, FrameRateThroughBeamPositionReportsItsAbsence)
{
    testing::internal::CaptureStdout();
    // A missing beam position gives a rate of 0, and an index outside the list gives -1.
    EXPECT_EQ(services.CheckFrameRateThroughBeamPosition(0), 0.0);
    EXPECT_EQ(services.CheckFrameRateThroughBeamPosition(2), -1.0);
    testing::internal::GetCapturedStdout();
}

TEST_F(DisplayServicesTest, TransferByFormulaUsesTheVendorsDivisor)
{
    // A graphics vendor, the red maximum to ask for and the value expected at red entry 255.
    struct Case {
        int vendor;
        float maximum;
        float entry255;
    };
    const Case cases[] = {
        {0, 1.0f, 0.99609375f},  // 255 / 256
        {2, 1.0f, 0.99609375f},
        {1, 1.0f, 1.0f},         // NVIDIA: 255 / 255
        {0, 1.5f, 0.99609375f},  // a maximum above 1 is used as 1
    };
    for (const Case& c : cases) {
        GraphicsVendor = c.vendor;
        const float red[3] = {0.0f, c.maximum, 1.0f};
        const float green[3] = {0.0f, 1.0f, 2.0f};
        const float blue[3] = {0.1f, 0.9f, 2.2f};
        // Created anew for each case, so that the first line and the gamma line checked below
        // belong to this case alone.
        LogCapture log;
        ASSERT_EQ(services.setTransferByFormulaForRed(red, green, blue), 1);
        const std::vector<float> r = table(0), g = table(1), b = table(2);
        EXPECT_EQ(r[255], c.entry255) << "vendor " << c.vendor << " max " << c.maximum;
        // The divisor shows in the middle of the table too: 128 / 256 is 0.5, while 128 / 255 is
        // about 0.502.
        EXPECT_EQ(r[128], float(128.0 / (c.vendor == 1 ? 255.0 : 256.0)));
        // Green has gamma 2, so with the divisor 256 entry 100 is 0.390625 squared, about 0.1526.
        EXPECT_FLOAT_EQ(g[100], float(std::pow(100.0 / (c.vendor == 1 ? 255.0 : 256.0), 2.0)));
        EXPECT_FLOAT_EQ(b[0], 0.1f);
        EXPECT_NE(b, g);
        EXPECT_EQ(log.lines().first(), "setTransferByTable (256 entries)");
        // The log shows the maximum as it was passed in, 1.5 in the last case, although the table
        // is built with 1.
        EXPECT_TRUE(log.contains(QString::asprintf("Red Gamma = (%f,%f,%f)", 0.0,
                                                   double(c.maximum), 1.0)));
    }
}

TEST_F(DisplayServicesTest, TransferByFormulaOnALongerRampSpansTheSameInputRange)
{
    server->find(0x43)->rampSize = 1024;
    // All three guns get the new length along with rampSize, so that the display describes itself
    // consistently.
    server->find(0x43)->ramp = GammaRamp{std::vector<std::uint16_t>(1024),
                                         std::vector<std::uint16_t>(1024),
                                         std::vector<std::uint16_t>(1024)};
    GraphicsVendor = 0;
    const float linear[3] = {0.0f, 1.0f, 1.0f};
    LogCapture log;
    ASSERT_EQ(services.setTransferByFormulaForRed(linear, linear, linear), 1);
    EXPECT_EQ(log.lines().first(), "setTransferByTable (1024 entries)");
    // The last entry stands for level 255, not for 1023 / 256.
    EXPECT_EQ(server->find(0x43)->ramp.red[1023], 65279);
}

TEST_F(DisplayServicesTest, FailedGammaLoadsAreLoggedAndLeaveTheTable)
{
    const GammaRamp before = server->find(0x43)->ramp;
    server->refuseGamma = true;
    const float triple[3] = {0.0f, 1.0f, 2.0f};
    LogCapture log;
    EXPECT_EQ(services.setTransferByFormulaForRed(triple, triple, triple), 0);
    EXPECT_TRUE(log.contains("Failed to set Gamma correction!!!"));
    EXPECT_EQ(server->find(0x43)->ramp, before);

    // Moves the window to an index outside the list. There is no ramp to fill, so the table has 0
    // entries and the load is reported as failed in the same way as a refused one.
    services.setDisplayIndex(5);
    // Without clearing, the failure line of the first load would satisfy the second check.
    log.clear();
    EXPECT_EQ(services.setTransferByFormulaForRed(triple, triple, triple), 0);
    EXPECT_TRUE(log.contains("setTransferByTable (0 entries)"));
    EXPECT_TRUE(log.contains("Failed to set Gamma correction!!!"));
    EXPECT_EQ(services.getGammaTableCapacity(), 0);
    EXPECT_EQ(services.getBitsPerSample(), 0);
}

TEST_F(DisplayServicesTest, FormulaReadsBackThroughTheWindow)
{
    // Set through the list and read through services, which finds the display by the window index
    // 0. In each triple, element 0 is the minimum, 1 the maximum and 2 the gamma.
    ASSERT_TRUE(list.SetDisplayTransferByFormula(0, {0.0f, 1.0f, 2.2f}, {0.0f, 0.5f, 1.0f},
                                                 {0.1f, 1.0f, 1.8f}));
    float r[3], g[3], b[3];
    ASSERT_EQ(services.getTransferByFormulaForRed(r, g, b), 1);
    EXPECT_EQ(r[2], 2.2f);
    EXPECT_EQ(g[1], 0.5f);
    EXPECT_EQ(b[0], 0.1f);
    EXPECT_EQ(services.getGammaTableCapacity(), 256);
    EXPECT_EQ(services.getBitsPerSample(), 8);
}

TEST_F(DisplayServicesTest, FixedTablesCheckAgainstThemselvesUntilTheDisplayChanges)
{
    // Three different shapes, rising, rising less far and falling, so that a swapped gun cannot
    // pass the comparison.
    float red[256], green[256], blue[256];
    for (int k = 0; k < 256; ++k) {
        red[k] = float(k) / 255.0f;
        green[k] = float(k) / 300.0f;
        blue[k] = 1.0f - float(k) / 255.0f;
    }
    LogCapture log;
    ASSERT_EQ(services.setFixedIdentityDisplayTransferForRed(red, green, blue), 1);
    EXPECT_EQ(log.lines(), QStringList{"Use Fixed Id LUT for Bits#!"});
    EXPECT_EQ(services.checkDisplayTransferTableForRed(red, green, blue), 1);

    // Another program changes two entries of the display's table.
    server->find(0x43)->ramp.red[10] = 0;
    server->find(0x43)->ramp.blue[10] = 0;
    server->find(0x43)->ramp.green[20] = 65535;
    log.clear();
    EXPECT_EQ(services.checkDisplayTransferTableForRed(red, green, blue), 0);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 4);
    // Entry 10 of red was loaded as 10 / 255, about 0.0392, and now reads 0. Entries are compared
    // in rising order, so both messages for entry 10 come before the one for entry 20.
    EXPECT_EQ(lines[0], QString::asprintf("Red mismtaches: %f instead of %f", 0.0, double(red[10])));
    EXPECT_TRUE(lines[1].startsWith("Blue mismtaches: 0.000000 instead of "));
    EXPECT_TRUE(lines[2].startsWith("Green mismtaches: 1.000000 instead of "));
    EXPECT_EQ(lines[3], "checkDisplayTransferTableForRed failed with 2 mismatches");
}

TEST_F(DisplayServicesTest, FixedTablesWithAMissingGunLoadTheLinearTable)
{
    // All zeros on purpose: had the given tables been used, entry 255 would read 0 instead of the
    // linear value.
    float red[256] = {};
    GraphicsVendor = 0;
    // One null gun is enough to drop the other two as well. The linear table then follows the
    // vendor's divisor, 256 here and 255 for vendor 1 below.
    ASSERT_EQ(services.setFixedIdentityDisplayTransferForRed(red, nullptr, red), 1);
    EXPECT_EQ(table(0)[255], 0.99609375f);
    GraphicsVendor = 1;
    ASSERT_EQ(services.setFixedIdentityDisplayTransferForRed(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(table(2)[255], 1.0f);
}

TEST_F(DisplayServicesTest, CheckFailsWhenTheTableCannotBeRead)
{
    // An empty ramp makes the read itself fail, which is logged as an error with no samples. The
    // zero-filled expected tables are never reported as mismatches.
    server->find(0x43)->ramp = GammaRamp{};
    float expected[256] = {};
    LogCapture log;
    EXPECT_EQ(services.checkDisplayTransferTableForRed(expected, expected, expected), 0);
    EXPECT_EQ(log.lines(), QStringList{"checkDisplayTransferTableForRed failed: error = 1 "
                                       "sampleCount = 0"});
}

TEST_F(DisplayServicesTest, EndingFullScreenRestoresAndReleasesEvenAfterAMismatch)
{
    testing::internal::CaptureStdout();
    // The panel leaves mode 13 here, so there is something to restore when it is released.
    ASSERT_TRUE(list.SetDisplayMode(1, 1024, 768, 32, 60));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(list.Capture(1));

    LogCapture log;
    // Naming a display other than the window's is logged, but the release still goes ahead:
    // display 1 is no longer captured and is back in mode 13.
    services.releaseFullScreenDisplay(1);  // the window is on display 0
    EXPECT_EQ(log.lines(), QStringList{"Opened and Closed Display are not the same!!!!"});
    EXPECT_FALSE(list.isCaptured(1));
    EXPECT_EQ(server->find(0x42)->current.mode, 13);

    log.clear();
    // This index agrees with the window, so the only message is the one for the failed release.
    services.releaseFullScreenDisplay(0);  // never captured
    EXPECT_EQ(log.lines(), QStringList{"closeFullScreen failed!!!"});
}
