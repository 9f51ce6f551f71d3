#pragma once
// The light a colorimeter held against the centre of the X server's screen would measure: the
// pixel there, read back from the server, passed through the CRTC gamma ramp loaded at that moment
// (read back through XRandR) and through a simulated display: per gun a power law, its primary's
// chromaticity and largest luminance, plus a black level of the white point's chromaticity. Xvfb's
// ramp holds what was loaded but never touches the pixels, so the model applies it.

#include <array>
#include <memory>

namespace tp::test {

struct SimulatedDisplay {
    std::array<double, 3> gamma{2.2, 2.0, 2.5};
    // x, y and the largest luminance (cd/m2) of red, green and blue.
    std::array<std::array<double, 3>, 3> primaries{{{0.64, 0.33, 21.0}, {0.30, 0.60, 70.0}, {0.15, 0.06, 9.0}}};
    std::array<double, 2> whitePoint{0.3127, 0.3290};
    double blackLevel = 0.02;  // cd/m2
};

class SimulatedDisplayLight {
public:
    explicit SimulatedDisplayLight(SimulatedDisplay display = {});
    ~SimulatedDisplayLight();
    SimulatedDisplayLight(const SimulatedDisplayLight&) = delete;
    SimulatedDisplayLight& operator=(const SimulatedDisplayLight&) = delete;

    explicit operator bool() const;
    // Raw X, Y, Z at the screen's centre now.
    std::array<double, 3> measure();
    // The X, Y, Z of gun levels (0..1 after the ramp).
    std::array<double, 3> lightOf(const std::array<double, 3>& levels) const;
    // The red, green, blue bytes of the centre pixel last read.
    std::array<int, 3> lastPixel() const { return pixel; }

    const SimulatedDisplay display;

private:
    struct Server;
    std::unique_ptr<Server> server;
    std::array<int, 3> pixel{};
};

}  // namespace tp::test
