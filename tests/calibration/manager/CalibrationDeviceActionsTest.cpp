// The manager's smaller device actions that need no screen: a self-calibration or timing check
// without a device only logs, other devices are left alone, the timing check is announced only, and
// a test pattern, which nothing draws, is never reported as shown.
#include "calibration/manager/CalibrationController.h"

#include "model/files/Log.h"
#include "support/calibration/CalibrationManagerFixture.h"

#include <gtest/gtest.h>

using namespace tp;
using test::calibrationRecord;

namespace {

class CalibrationDeviceActionsTest : public test::CalibrationManagerFixture {
protected:
    void SetUp() override { managerWith(Array{calibrationRecord("Lab")}); }
    // Sets the device dictionary directly on the manager, with DeviceStatus already true, so no
    // instrument has to be found. Tests that skip this call run with no device at all.
    void withDevice(const char* name) { made->setCalibrationDeviceInfo(Dictionary{{"DeviceName", name}, {"DeviceStatus", true}}); }

    // A fixture member, so it exists before SetUp runs and also holds what the manager logs while
    // being built. Counts and absence checks below cover that start-up phase too.
    LogCapture log;
};

}  // namespace

TEST_F(CalibrationDeviceActionsTest, WithoutADeviceSelfCalibrationAndTimingCheckOnlyLog)
{
    EXPECT_FALSE(made->selfCalibrate());
    EXPECT_EQ(log.lines().filter(QStringLiteral("No calibrationDeviceInfo!")).size(), 1);
    made->checkTiming();
    // The log is not cleared between the two actions, so the count is cumulative: one line from
    // selfCalibrate and one from checkTiming.
    EXPECT_EQ(log.lines().filter(QStringLiteral("No calibrationDeviceInfo!")).size(), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("being performed")));
}

TEST_F(CalibrationDeviceActionsTest, DevicesWithoutAZeroCalibrationAreLeftAlone)
{
    for (const char* device : {"Spyder 2", "Spyder 3", "Eye-One Display"}) {
        SCOPED_TRACE(device);
        withDevice(device);
        EXPECT_FALSE(made->selfCalibrate());
        made->checkTiming();
    }
    // Checked once after the loop, because the capture still holds the lines of all three devices.
    EXPECT_FALSE(log.contains(QStringLiteral("SelfCalibration being performed")));
    EXPECT_FALSE(log.contains(QStringLiteral("Display Timing Check being performed")));
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(CalibrationDeviceActionsTest, TheTimingCheckOfAColorCal2IsAnnouncedOnly)
{
    withDevice("ColorCal 2");
    // A deep copy, because a shallow one could share nested dictionaries with the live record, and
    // a change made in place would then compare equal to itself.
    const Dictionary before = current().deepMutableCopy();
    made->checkTiming();
    EXPECT_TRUE(log.contains(QStringLiteral("Display Timing Check being performed")));
    EXPECT_EQ(current(), before);
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(CalibrationDeviceActionsTest, ATestPatternIsNeverReportedAsShown)
{
    EXPECT_FALSE(made->showTestPattern(QStringLiteral("Grating"), QStringLiteral("Mono++")));
    EXPECT_TRUE(log.contains(QStringLiteral("Test pattern \"Grating\"")));
    // Emptied so that the next check sees what the untitled call logs, not the line about the
    // grating.
    log.clear();
    EXPECT_FALSE(made->showPattern(QString()));
    EXPECT_TRUE(log.lines().isEmpty()) << "no title, nothing asked";
    EXPECT_FALSE(made->showPattern(QStringLiteral("Ramp")));
    EXPECT_TRUE(log.contains(QStringLiteral("Test pattern \"Ramp\"")));
}
