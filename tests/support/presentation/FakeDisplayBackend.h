/*
 * Answers display calls from plain structs that a test fills in. The backend keeps nothing but a
 * shared pointer to a FakeServer, so a test holding the same pointer can change displays or
 * refusals between calls and read back modes, ramps and counters afterwards. Calls that take an id
 * look the display up first, and an unknown id gives false, zero or an empty result. twoDisplays
 * builds a ready server to start from.
 */
#pragma once
// A display server in memory: displays with mode lists, a current mode, bounds, a physical size and
// a gamma ramp, plus switches to make it refuse.

#include "presentation/display/DisplayBackend.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tp::test {

struct FakeDisplay {
    DisplayID id = 0;
    std::vector<DisplayMode> modes;
    DisplayMode current;
    DisplayBounds bounds;
    double widthMM = 0.0;
    double heightMM = 0.0;
    // Nothing ties this to ramp: whoever sets up a display fills the three channels to this size,
    // as twoDisplays does.
    int rampSize = 256;
    GammaRamp ramp;
    bool isMain = false;
    std::vector<std::uint8_t> edid;  // empty: the display gives no EDID
    std::string output;              // empty: the server names no output
};

// Fixes the depth at 32 bits; a mode of another depth is written out in full, like the panel's
// 16-bit mode 15.
inline DisplayMode mode32(long number, long width, long height, double rate)
{
    return DisplayMode{number, width, height, 32, rate};
}

// The server's state, shared by the test and the backend it hands to a display list.
struct FakeServer {
    // activeDisplays lists the ids in this order, whichever display is the main one.
    std::vector<FakeDisplay> screens;
    bool listFails = false;
    bool refuseSwitch = false;  // the switch fails after half-applying the mode
    // A refused ramp leaves the display's old one in place.
    bool refuseGamma = false;
    // This and edidQueries also count calls with an unknown id, while switches counts calls for
    // known displays only, refused ones included.
    int modeQueries = 0;
    int edidQueries = 0;
    int switches = 0;

    // Gives the first display with the id, or null. The pointer goes into screens, so adding or
    // removing displays makes it invalid.
    FakeDisplay* find(DisplayID id)
    {
        auto it = std::find_if(screens.begin(), screens.end(),
                               [&](const FakeDisplay& d) { return d.id == id; });
        return it == screens.end() ? nullptr : &*it;
    }
};

class FakeDisplayBackend : public DisplayBackend {
public:
    explicit FakeDisplayBackend(std::shared_ptr<FakeServer> server) : server(std::move(server)) {}

    bool activeDisplays(std::vector<DisplayID>& ids) override
    {
        // Cleared before the failure test, so a failed listing leaves no ids from an earlier call.
        ids.clear();
        if (server->listFails)
            return false;
        for (const FakeDisplay& d : server->screens)
            ids.push_back(d.id);
        return true;
    }
    bool isMain(DisplayID id) override { return server->find(id) && server->find(id)->isMain; }
    std::vector<DisplayMode> availableModes(DisplayID id) override
    {
        ++server->modeQueries;
        return server->find(id) ? server->find(id)->modes : std::vector<DisplayMode>{};
    }
    bool currentMode(DisplayID id, DisplayMode& mode) override
    {
        if (!server->find(id))
            return false;
        mode = server->find(id)->current;
        return true;
    }
    bool bounds(DisplayID id, DisplayBounds& out) override
    {
        if (!server->find(id))
            return false;
        out = server->find(id)->bounds;
        return true;
    }
    bool switchToMode(DisplayID id, const DisplayMode& mode) override
    {
        FakeDisplay* d = server->find(id);
        if (!d)
            return false;
        ++server->switches;
        // The mode is stored before the refusal is reported. With refuseSwitch set, moving the
        // panel from mode 13 to 12 returns false, yet currentMode then gives 12. The mode is not
        // looked up in modes, and bounds keep their old size.
        d->current = mode;
        return !server->refuseSwitch;
    }
    bool screenSizeMillimetres(DisplayID id, double& width, double& height) override
    {
        if (!server->find(id))
            return false;
        width = server->find(id)->widthMM;
        height = server->find(id)->heightMM;
        return true;
    }
    // A known display has 8 bits whatever the depth of its current mode.
    int bitsPerSample(DisplayID id) override { return server->find(id) ? 8 : 0; }
    int gammaRampSize(DisplayID id) override { return server->find(id) ? server->find(id)->rampSize : 0; }
    bool gammaRamp(DisplayID id, GammaRamp& ramp) override
    {
        if (!server->find(id))
            return false;
        ramp = server->find(id)->ramp;
        return true;
    }
    bool setGammaRamp(DisplayID id, const GammaRamp& ramp) override
    {
        FakeDisplay* d = server->find(id);
        // The ramp must have exactly rampSize entries; a 128-entry ramp for a 256-entry display is
        // turned down.
        if (!d || server->refuseGamma || ramp.size() != d->rampSize)
            return false;
        d->ramp = ramp;
        return true;
    }
    std::vector<std::uint8_t> edidBlock(DisplayID id) override
    {
        ++server->edidQueries;
        return server->find(id) ? server->find(id)->edid : std::vector<std::uint8_t>{};
    }
    std::string outputName(DisplayID id) override { return server->find(id) ? server->find(id)->output : std::string(); }

private:
    std::shared_ptr<FakeServer> server;
};

// A flat panel (rates 0) beside a CRT, the panel the main display, both with identity ramps.
inline std::shared_ptr<FakeServer> twoDisplays()
{
    auto server = std::make_shared<FakeServer>();
    FakeDisplay panel;
    panel.id = 0x42;
    panel.modes = {mode32(12, 1024, 768, 0), mode32(13, 1280, 1024, 0),
                   DisplayMode{15, 1024, 768, 16, 0}};
    // Mode 13, 1280 x 1024, which agrees with the bounds set next.
    panel.current = panel.modes[1];
    panel.bounds = {0, 0, 1280, 1024};
    panel.widthMM = 376;
    panel.heightMM = 301;
    panel.isMain = true;
    FakeDisplay crt;
    crt.id = 0x43;
    crt.modes = {mode32(20, 800, 600, 85.2), mode32(21, 1024, 768, 59.94), mode32(22, 1024, 768, 75)};
    crt.current = crt.modes[2];
    // Starts at x = 1280, the panel's right edge, so the two desktops touch without overlapping.
    // The CRT's physical size stays at the default 0 x 0.
    crt.bounds = {1280, 0, 1024, 768};
    // The ramps are filled before the displays are copied into the server; later changes to these
    // locals would not reach it.
    for (FakeDisplay* d : {&panel, &crt}) {
        for (int k = 0; k < d->rampSize; ++k) {
            // Spreads 0 to 255 over the full 16-bit range: 0 gives 0, 128 gives 32896 and 255
            // gives 65535.
            const auto v = std::uint16_t(k * 257);
            d->ramp.red.push_back(v);
            d->ramp.green.push_back(v);
            d->ramp.blue.push_back(v);
        }
    }
    // The CRT comes first in the server's list, as a secondary display may.
    server->screens = {crt, panel};
    return server;
}

}  // namespace tp::test
