#pragma once
// The narrow door to the display server: active displays, their modes, bounds, physical size and
// gamma ramps. DirectDisplay keeps every rule (mode matching, the saved configuration, transfer
// tables) on its side of this interface, so the rules are tested with a fake and the X server is
// reached through XRandRDisplayBackend alone.

#include <cstdint>
#include <string>
#include <vector>

namespace tp {

using DisplayID = std::uint32_t;

// One display mode as the server describes it.
struct DisplayMode {
    long mode = 0;          // the server's mode number
    long width = 0;         // pixels
    long height = 0;
    long bitsPerPixel = 0;  // frame-buffer bits per pixel (32 for 8-bit guns with padding)
    double refreshRate = 0; // Hz; 0 when the server does not know it

    bool operator==(const DisplayMode&) const = default;
};

struct DisplayBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const DisplayBounds&) const = default;
};

// One gun ramp per colour, 16-bit entries as the hardware stores them; all three the same size.
struct GammaRamp {
    std::vector<std::uint16_t> red;
    std::vector<std::uint16_t> green;
    std::vector<std::uint16_t> blue;

    int size() const { return int(red.size()); }
    bool operator==(const GammaRamp&) const = default;
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // The active displays, the main one first; false when the server cannot be asked.
    virtual bool activeDisplays(std::vector<DisplayID>& ids) = 0;
    virtual bool isMain(DisplayID id) = 0;
    virtual std::vector<DisplayMode> availableModes(DisplayID id) = 0;
    virtual bool currentMode(DisplayID id, DisplayMode& mode) = 0;
    virtual bool bounds(DisplayID id, DisplayBounds& bounds) = 0;
    // Switches the display to one of its available modes, keeping its place and orientation.
    virtual bool switchToMode(DisplayID id, const DisplayMode& mode) = 0;
    // Physical size in millimetres; false when the server cannot be asked.
    virtual bool screenSizeMillimetres(DisplayID id, double& width, double& height) = 0;
    virtual int bitsPerSample(DisplayID id) = 0;
    // Entries per gun of the display's gamma ramp; 0 when it has none.
    virtual int gammaRampSize(DisplayID id) = 0;
    virtual bool gammaRamp(DisplayID id, GammaRamp& ramp) = 0;
    // The ramp must have gammaRampSize entries per gun.
    virtual bool setGammaRamp(DisplayID id, const GammaRamp& ramp) = 0;
    // The raw EDID of the first of the display's outputs that has one; empty when none has.
    virtual std::vector<std::uint8_t> edidBlock(DisplayID id) = 0;
    // The name of the display's first output ("DP-1"); empty when the server names none.
    virtual std::string outputName(DisplayID id)
    {
        (void)id;
        return {};
    }
};

}  // namespace tp
