#pragma once
// The displays of the X server through the RandR extension (1.2 and later): a display is an active
// CRTC with its outputs; the CRTC's XID is the display identifier. The connection is opened on
// first use, so a process without an X server simply sees no displays.

#include "presentation/display/DisplayBackend.h"

#include <memory>

namespace tp {

class XRandRDisplayBackend : public DisplayBackend {
public:
    XRandRDisplayBackend();
    ~XRandRDisplayBackend() override;

    bool activeDisplays(std::vector<DisplayID>& ids) override;
    bool isMain(DisplayID id) override;
    std::vector<DisplayMode> availableModes(DisplayID id) override;
    bool currentMode(DisplayID id, DisplayMode& mode) override;
    bool bounds(DisplayID id, DisplayBounds& bounds) override;
    bool switchToMode(DisplayID id, const DisplayMode& mode) override;
    bool screenSizeMillimetres(DisplayID id, double& width, double& height) override;
    int bitsPerSample(DisplayID id) override;
    int gammaRampSize(DisplayID id) override;
    bool gammaRamp(DisplayID id, GammaRamp& ramp) override;
    bool setGammaRamp(DisplayID id, const GammaRamp& ramp) override;
    std::vector<std::uint8_t> edidBlock(DisplayID id) override;
    std::string outputName(DisplayID id) override;

private:
    struct Connection;
    struct Crtc;
    Connection* connection();
    // The display's CRTC with the screen resources it was read from; empty when it cannot be had.
    Crtc lookUp(DisplayID id);

    std::unique_ptr<Connection> server;
    bool triedToConnect = false;
};

}  // namespace tp
