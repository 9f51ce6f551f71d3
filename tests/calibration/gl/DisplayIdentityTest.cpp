// The display's identity on a real X server (Xvfb in the test run): an EDID block set as the
// "EDID" property of the display's output is what the calibration manager tells the display by.
#include "calibration/manager/CalibrationController.h"

#include "model/values/ValueStrings.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/XRandRDisplayBackend.h"
#include "support/TestEnvironment.h"
#include "support/calibration/CalibrationServices.h"
#include "support/presentation/EdidBlocks.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

using namespace tp;

namespace {

// Sets, then removes, the "EDID" property of every output of a CRTC.
class OutputEdid {
public:
    // The display ID is used directly as the id of an XRandR CRTC. This helper opens a connection
    // of its own, so the property reaches the manager only by way of the X server. If the
    // connection or the lookup fails, outputs stays empty and usable() reports it.
    explicit OutputEdid(DisplayID crtc)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        if (XRRCrtcInfo* info = res ? XRRGetCrtcInfo(display, res, RRCrtc(crtc)) : nullptr) {
            // The list is copied here because XRRFreeCrtcInfo frees the array it points into.
            outputs.assign(info->outputs, info->outputs + info->noutput);
            XRRFreeCrtcInfo(info);
        }
        if (res)
            XRRFreeScreenResources(res);
        atom = XInternAtom(display, "EDID", False);
    }
    ~OutputEdid()
    {
        // Output properties live in the server and outlast this connection, so they are taken off
        // here even when a failed ASSERT ends the test early.
        remove();
        if (display)
            XCloseDisplay(display);
    }
    bool usable() const { return display && !outputs.empty(); }
    void set(const std::vector<std::uint8_t>& block)
    {
        for (RROutput output : outputs)
            XRRChangeOutputProperty(display, output, atom, XA_INTEGER, 8, PropModeReplace, block.data(),
                                    int(block.size()));
        // The requests are only buffered until now; XSync waits until the server has handled them,
        // so a read over another connection sees the new property.
        XSync(display, False);
    }
    void remove()
    {
        if (!display)
            return;
        for (RROutput output : outputs)
            XRRDeleteOutputProperty(display, output, atom);
        XSync(display, False);
    }

private:
    Display* display = nullptr;
    std::vector<RROutput> outputs;
    Atom atom = None;
};

}  // namespace

TEST(DisplayIdentity, TheOutputsEdidPropertyNamesTheDisplay)
{
    test::TemporaryHome home;
    test::CalibrationServices services;
    DirectDisplay displays(std::make_unique<XRandRDisplayBackend>());
    ASSERT_GT(displays.Init(), 0u);
    const Dictionary mode = displays.CurrentModeDictionary(0).toDictionary();
    // The records carry the resolution of the mode in use, which leaves the display name as the
    // only thing that differs between them.
    const QString resolution =
        resolutionString(mode.intValue("Width"), mode.intValue("Height"), mode.intValue("BitsPerPixel"),
                         int(effectiveRefreshRate(mode.doubleValue("RefreshRate"))));
    OutputEdid edid(displays.displayID(0));
    ASSERT_TRUE(edid.usable());
    CalibrationController manager(displays, home.file("DefaultCalibrations.ctspx"));
    const Dictionary anonymous{{"Name", "A"}, {"DisplayIndex", 0}, {"Resolution", resolution}};
    Dictionary named = anonymous.deepMutableCopy();
    named.setValue("DisplayName", "TP Lab 24 DEL SN:00000000 12/2011");
    Dictionary other = anonymous.deepMutableCopy();
    other.setValue("DisplayName", "Other SAM SN:00000001 1/2000");

    // With the block set, a record naming this display is valid, one naming another is not, and
    // one naming none still is.
    edid.set(test::edidBlock());
    EXPECT_EQ(manager.uniqueDisplayNameAtIndex(0), QStringLiteral("TP Lab 24 DEL SN:00000000 12/2011"));
    EXPECT_TRUE(manager.isCalibrationValid(named, displays));
    EXPECT_FALSE(manager.isCalibrationValid(other, displays));
    EXPECT_TRUE(manager.isCalibrationValid(anonymous, displays));

    // Without the property the name is null, and the record valid a moment ago is refused; the
    // manager therefore has to follow the property as it changes rather than keep the first
    // answer.
    edid.remove();
    EXPECT_TRUE(manager.uniqueDisplayNameAtIndex(0).isNull());
    EXPECT_FALSE(manager.isCalibrationValid(named, displays));
    EXPECT_TRUE(manager.isCalibrationValid(anonymous, displays));
}
