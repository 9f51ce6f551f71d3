// The stimulator wrappers over the maker's library: with no stimulator (the stand-in) and with a
// scripted one.
#include "devices/usb/DataPixx_p.h"

#include "fakes/FakeUSBBus.h"
#include "model/files/Log.h"
#include "platform/stimulatorkits/DataPixxKit.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A stimulator that records its calls and fails its open with a set error.
class ScriptedDataPixx final : public DataPixxKit {
public:
    // Becomes the kit that the wrappers call for as long as it lives. Only one should exist at a
    // time, since destroying it leaves no kit set.
    ScriptedDataPixx() { setDataPixxKit(this); }
    // Without this the wrappers would keep a pointer to a destroyed object into the next test.
    ~ScriptedDataPixx() override { setDataPixxKit(nullptr); }

    // The results the next open and close will have. A test may change them at any time, even
    // after a successful startup.
    int openError = kDPxSuccess;
    int closeError = kDPxSuccess;
    QStringList calls;

    void open() override { record("open", openError); }
    void close() override { record("close", closeError); }
    int getError() override { return error; }
    void clearError() override { error = kDPxSuccess; }
    // Follows the result set for open and not the calls made, so it is true even before the first
    // open.
    bool isReady() override { return openError == kDPxSuccess; }
    void setDebug(int level) override { calls << QStringLiteral("debug %1").arg(level); }
    void stopAllScheds() override { calls << "stop schedules"; }
    void updateRegCache() override { calls << "update cache"; }
    void setVidVesaLeft() override { calls << "left"; }
    void setVidVesaRight() override { calls << "right"; }
    void writeRegCacheAfterVideoSync() override { calls << "write after sync"; }

private:
    // Notes the call, then keeps its result only if it failed. A later success therefore does not
    // wipe an earlier error; that takes clearError.
    void record(const char* call, int result)
    {
        calls << call;
        if (result != kDPxSuccess)
            error = result;
    }
    // The pending error that getError reports, kept apart from openError, which only says how the
    // next open will end.
    int error = kDPxSuccess;
};

// Each of the three calls adds one line to the log, in this order, while the error number goes to
// standard output and is printed just once.
TEST(DataPixx, WithoutTheLibraryNothingOpens)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DATAPixx_Startup(), -1);
    EXPECT_FALSE(DataPixx_Open());
    EXPECT_EQ(stopDataPixx(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: DATAPixx error = -1001!\n");
    EXPECT_EQ(log.lines(), (QStringList{"DATAPixx: DATAPixx_Startup failed!",
                                        "Error opening Datapixx! Make sure it is turned on, connected, and not "
                                        "already open in another application.",
                                        "DATAPixx_Shutdown"}));
}

TEST(DataPixx, StartupPreparesAnOpenedStimulator)
{
    ScriptedDataPixx kit;
    EXPECT_EQ(DATAPixx_Startup(), 0);
    // The order matters to this check: the stimulator is opened before anything is set on it, and
    // the register cache is updated last, after the schedules have been stopped.
    EXPECT_EQ(kit.calls, (QStringList{"open", "debug 1", "stop schedules", "update cache"}));
    EXPECT_EQ(DATAPixx_Shutdown(), 0);

    // Starts after the shutdown, so that only the lines of the failing open are compared.
    LogCapture log;
    // An unprogrammed FPGA gets its own warning in place of the general message about a stimulator
    // that can't be opened.
    kit.openError = kDPxFPGAUnprogrammed;
    EXPECT_FALSE(DataPixx_Open());
    EXPECT_EQ(log.lines(), QStringList{"Datapixx::Open warning: Datapixx FPGA is unprogrammed!"});
}

TEST(DataPixx, StereoEyeSelectsTheVesaEye)
{
    ScriptedDataPixx kit;
    // 1 selects the left eye and 0 the right, and each choice is followed by a write after the
    // video sync. 2 is refused before the kit is called, so two accepted calls leave exactly four
    // entries.
    EXPECT_EQ(DATAPixx_SetVideoStereoEye(1), 0);
    EXPECT_EQ(DATAPixx_SetVideoStereoEye(0), 0);
    EXPECT_EQ(DATAPixx_SetVideoStereoEye(2), -1);
    EXPECT_EQ(kit.calls, (QStringList{"left", "write after sync", "right", "write after sync"}));
}

TEST(DataPixx, DeviceInformationTellsWhichStimulatorIsAttached)
{
    test::FakeUSBBus bus;
    // These ids are found by the VIEWPixx lookup but not by the DATAPixx one, so one bus shows
    // both outcomes. The bus has to be filled before the lookups run.
    bus.attach(1204, 22096);
    LogCapture log;
    const Dictionary dataPixx = initDataPixx();
    const Dictionary viewPixx = initViewPixx();
    // A missing stimulator still gets a full description, marked by a false DeviceStatus and an
    // image name that begins with "No". An attached one has no DeviceStatus entry at all and logs
    // nothing.
    EXPECT_EQ(dataPixx, (Dictionary{{"DeviceName", "DATAPixx"},
                                    {"DeviceManufacturer", "VPixx"},
                                    {"DeviceType", "Stimulator"},
                                    {"DeviceURL", "https://www.vpixx.com"},
                                    {"DeviceImage", "No DataPixx.jpg"},
                                    {"DeviceStatus", false}}));
    EXPECT_EQ(viewPixx.stringValue("DeviceName"), "VIEWPixx");
    EXPECT_EQ(viewPixx.stringValue("DeviceImage"), "ViewPixx.jpg");
    EXPECT_FALSE(viewPixx.contains("DeviceStatus"));
    EXPECT_EQ(log.lines(), QStringList{"No DATAPixx connected!"});
}

}  // namespace
}  // namespace tp
