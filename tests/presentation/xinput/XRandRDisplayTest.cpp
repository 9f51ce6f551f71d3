// The display services on a real X server (Xvfb in the test run: one output, RandR 1.2+). The
// screen's gamma ramp is compared before and after: these tests hold the X server's lock, as the
// sessions that load a calibration's ramp on the same server do.
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/display/XRandRDisplayBackend.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>

using namespace tp;

namespace {

// A second mode of the current size at 75 Hz, added to the first output for one test, so a real
// switch happens without resizing the screen other tests draw on.
class ExtraMode {
public:
    // Each early return leaves mode at 0, which added() reports as false. The destructor then has
    // nothing to take off the server and closes the connection if one was opened.
    ExtraMode()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        root = DefaultRootWindow(display);
        // The Current form returns the configuration the server already holds, without probing the
        // outputs again.
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
        if (!res || res->ncrtc == 0 || res->noutput == 0) {
            if (res)
                XRRFreeScreenResources(res);
            return;
        }
        // The new mode copies the size of the first CRTC and goes to the first output it drives. A
        // CRTC that drives nothing gives output 0, and the constructor gives up further down, once
        // both records are freed.
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, res->crtcs[0]);
        output = crtc && crtc->noutput > 0 ? crtc->outputs[0] : 0;
        XRRModeInfo info;
        std::memset(&info, 0, sizeof info);
        info.width = crtc ? crtc->width : 0;
        info.height = crtc ? crtc->height : 0;
        // Blanking of 100 pixels and 20 lines is added to the visible size, since the totals and
        // the dot clock together set the rate.
        info.hTotal = info.width + 100;
        info.vTotal = info.height + 20;
        // The rate of a mode is dotClock / (hTotal * vTotal), so multiplying the totals by 75
        // gives 75 Hz. For 1280 x 1024 that is 1380 * 1044 * 75 = 108054000. The cast widens the
        // product before the multiplication.
        info.dotClock = (unsigned long)(info.hTotal) * info.vTotal * 75;
        char name[] = "tessaphorine-test-75";
        // The mode info borrows the local array, which has to live until XRRCreateMode has sent
        // the name. The length leaves out the terminating zero.
        info.name = name;
        info.nameLength = unsigned(std::strlen(name));
        if (crtc)
            XRRFreeCrtcInfo(crtc);
        XRRFreeScreenResources(res);
        if (!output)
            return;
        width = int(info.width);
        height = int(info.height);
        mode = XRRCreateMode(display, root, &info);
        // A mode that has been created belongs to no output yet, and a CRTC can use it for this
        // output once it is attached.
        XRRAddOutputMode(display, output, mode);
        // Waits until the server has handled both requests, so that the mode is there when another
        // connection asks for the list.
        XSync(display, False);
    }
    // Undoes the constructor in reverse: the mode is detached from the output first, because the
    // server refuses to destroy one that is still attached. The mode must be out of use by now.
    ~ExtraMode()
    {
        if (mode) {
            XRRDeleteOutputMode(display, output, mode);
            XRRDestroyMode(display, mode);
            XSync(display, False);
        }
        if (display)
            XCloseDisplay(display);
    }
    bool added() const { return mode != 0; }

    int width = 0;
    int height = 0;
    RRMode mode = 0;

private:
    Display* display = nullptr;
    Window root = 0;
    RROutput output = 0;
};

class XRandRDisplayTest : public ::testing::Test {
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running. At least one display is
    // required because the tests address display 0.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server";
        ASSERT_GE(list.Init(), 1u);
    }

    // Declared before services, which is built from it, so it is constructed first and destroyed
    // last.
    DirectDisplay list{std::make_unique<XRandRDisplayBackend>()};
    DisplayServices services{list};
};

}  // namespace

TEST_F(XRandRDisplayTest, TheVirtualScreenIsListedWithItsModeString)
{
    const QStringList modes = services.GetDisplaysInfo().toStringList();
    ASSERT_FALSE(modes.isEmpty());
    const Dictionary current = list.CurrentModeDictionary(0).toDictionary();
    // The fields are display index, mode, width, height, 32 bits and whole rate: mode 70 of 1280 x
    // 1024 at 60 Hz would read "0;70;1280;1024;32;60".
    const QString expected = QString::asprintf(
        "0;%d;%d;%d;32;%d", int(DirectDisplay::get_value(current, "Mode")),
        int(DirectDisplay::get_value(current, "Width")),
        int(DirectDisplay::get_value(current, "Height")),
        int(effectiveRefreshRate(DirectDisplay::get_floatvalue(current, "RefreshRate"))));
    EXPECT_TRUE(modes.contains(expected)) << modes.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("^0;\\d+;\\d+;\\d+;32;\\d+$").match(modes.first()).hasMatch());
    EXPECT_EQ(services.getMainDisplayIndex(), 0u);
    EXPECT_EQ(list.GetDisplayColorBits(0), 32);
    EXPECT_GT(services.getDisplayID(0), 0u);
    EXPECT_GE(list.BitsPerSample(0), 8);

    // The current mode is an exact match of itself, and switching to it changes nothing.
    const float w = float(DirectDisplay::get_value(current, "Width"));
    const float h = float(DirectDisplay::get_value(current, "Height"));
    const double rate = double(effectiveRefreshRate(DirectDisplay::get_floatvalue(current, "RefreshRate")));
    EXPECT_TRUE(list.CheckDisplayMode(0, w, h, 32, rate));
    EXPECT_FALSE(list.CheckDisplayMode(0, w + 1, h, 32, rate));
    testing::internal::CaptureStdout();
    // No mode is expected to have this size, so the switch must fail and print both the request
    // and the closest mode it found.
    EXPECT_FALSE(list.SetDisplayMode(0, 123, 45, 32, rate));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Failed to set Display Mode to 123 x 45 32 bits"), std::string::npos);
    EXPECT_NE(printed.find("Closest Display Mode is: "), std::string::npos);
}

TEST_F(XRandRDisplayTest, AModeSwitchIsUndoneWhenTheDisplayIsReleased)
{
    // Destroyed at the end of the body, before the fixture's list, so the display has to be back
    // in its former mode by then.
    ExtraMode extra;
    if (!extra.added())
        GTEST_SKIP() << "the server refuses new modes";
    const Dictionary before = list.CurrentModeDictionary(0).toDictionary();

    testing::internal::CaptureStdout();
    // The size is the current one, so the 75 Hz rate is what tells the new mode from the old. The
    // result is asserted after the capture has ended, so a failure does not leave stdout captured.
    const bool switched = list.SetDisplayMode(0, float(extra.width), float(extra.height), 32, 75);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(switched);
    EXPECT_EQ(DirectDisplay::get_value(list.CurrentModeDictionary(0).toDictionary(), "Mode"),
              long(extra.mode));
    // The capture comes after the switch, yet the release must bring back the mode from before the
    // switch, not the one in force when the display was captured.
    ASSERT_TRUE(list.Capture(0));
    EXPECT_TRUE(list.Release(0));
    EXPECT_EQ(list.CurrentModeDictionary(0).toDictionary(), before);
}

TEST_F(XRandRDisplayTest, GammaRampsLoadReadBackAndRestore)
{
    const int capacity = services.getGammaTableCapacity();
    // Read before anything is loaded, as the reference for the comparison at the end.
    GammaRamp original;
    if (capacity <= 0 || !list.backend().gammaRamp(list.displayID(0), original))
        GTEST_SKIP() << "the server has no gamma ramps";

    float identity[256];
    for (int k = 0; k < 256; ++k)
        identity[k] = float(k) / 255.0f;
    {
        LogCapture log;
        if (!services.setFixedIdentityDisplayTransferForRed(identity, identity, identity))
            GTEST_SKIP() << "the server refuses gamma ramps";
        EXPECT_EQ(services.checkDisplayTransferTableForRed(identity, identity, identity), 1);
    }
    GammaRamp loaded;
    ASSERT_TRUE(list.backend().gammaRamp(list.displayID(0), loaded));
    // Ramp entries are 16-bit, so 1.0 at the top of the identity table becomes 65535 and 0.0 stays
    // 0.
    EXPECT_EQ(loaded.red.back(), 65535);
    EXPECT_EQ(loaded.red.front(), 0);

    const float formula[3] = {0.0f, 1.0f, 2.0f};
    {
        LogCapture log;
        ASSERT_EQ(services.setTransferByFormulaForRed(formula, formula, formula), 1);
    }
    float red[3], green[3], blue[3];
    ASSERT_EQ(services.getTransferByFormulaForRed(red, green, blue), 1);
    EXPECT_NEAR(red[2], 2.0f, 0.02f);

    // Two tables have been loaded by now. The restore has to reach back past both to the ramp
    // found at the start, not to the identity table.
    EXPECT_TRUE(list.RestoreColorSettings());
    GammaRamp restored;
    ASSERT_TRUE(list.backend().gammaRamp(list.displayID(0), restored));
    EXPECT_EQ(restored, original);
}

TEST_F(XRandRDisplayTest, ScreenSizeOfTheVirtualScreen)
{
    QSizeF reported;
    // Whether a size is known depends on the server, so both outcomes are accepted. The service
    // must pass on the same size in silence, or give 0 x 0 with the error line.
    const bool known = list.DisplayScreenSize(0, reported);
    testing::internal::CaptureStdout();
    const QSizeF size = services.GetCalibrationInfo(0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(size, known ? reported : QSizeF(0, 0));
    EXPECT_EQ(printed, known ? "" : "Error in GetCalibrationInfo: display 0 reports no physical size\n");
}
// A virtual display has no EDID and its output reports no size: the X screen's physical size stands
// in, so that a new account has a field of view without a geometry calibration.
TEST_F(XRandRDisplayTest, AnOutputWithoutASizeTakesTheScreensPhysicalSize)
{
    QSizeF size;
    LogCapture log;
    ASSERT_TRUE(list.DisplayScreenSize(0, size));
    ASSERT_GT(size.width(), 0.0);
    ASSERT_GT(size.height(), 0.0);
    const Dictionary mode = list.CurrentModeDictionary(0).toDictionary();
    // Square pixels, as the X screen's one density gives them.
    EXPECT_NEAR(size.width() / mode.doubleValue("Width"), size.height() / mode.doubleValue("Height"), 0.01);
}
