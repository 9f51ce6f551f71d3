/*
 * Computes a meter reading from what the X server currently shows. measure() fetches the centre
 * pixel, splits it into three gun bytes, sends them through the loaded gamma ramp and hands the
 * levels to lightOf(), which adds up the light of the guns over the black level. The private
 * Server owns the X connection for the object's lifetime; without a connection the object tests
 * false and measures zero.
 */
#include "fakes/colorimeters/SimulatedDisplayLight.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace tp::test {

namespace {

std::array<double, 3> xyzOf(double x, double y, double luminance)
{
    return {x / y * luminance, luminance, (1.0 - x - y) / y * luminance};
}

}  // namespace

struct SimulatedDisplayLight::Server {
    Display* display = XOpenDisplay(nullptr);
    ~Server()
    {
        if (display)
            XCloseDisplay(display);
    }

    // The first active CRTC's ramp value of a byte, per gun; the identity without one.
    std::array<double, 3> throughRamp(const std::array<int, 3>& bytes) const
    {
        std::array<double, 3> levels{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0};
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        if (!resources)
            return levels;
        for (int i = 0; i < resources->ncrtc; ++i) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
            // A CRTC without a mode is switched off. The answer is saved in a bool because the
            // info is freed next.
            const bool active = crtc && crtc->mode != 0;
            if (crtc)
                XRRFreeCrtcInfo(crtc);
            if (!active)
                continue;
            if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(display, resources->crtcs[i])) {
                if (gamma->size > 1) {
                    const unsigned short* guns[3] = {gamma->red, gamma->green, gamma->blue};
                    for (int gun = 0; gun < 3; ++gun) {
                        // Scales the byte to the ramp's length, so 255 always hits the last entry:
                        // with 1024 entries, byte 128 gives 513.5 and reads entry 514.
                        const int entry = int(std::lround(bytes[size_t(gun)] * (gamma->size - 1) / 255.0));
                        levels[size_t(gun)] = guns[gun][entry] / 65535.0;
                    }
                }
                XRRFreeGamma(gamma);
            }
            // Only the first active CRTC counts, even if its ramp could not be read; the levels
            // then stay byte / 255.
            break;
        }
        XRRFreeScreenResources(resources);
        return levels;
    }
};

SimulatedDisplayLight::SimulatedDisplayLight(SimulatedDisplay display)
    : display(display), server(std::make_unique<Server>())
{
}

SimulatedDisplayLight::~SimulatedDisplayLight() = default;

SimulatedDisplayLight::operator bool() const
{
    return server->display != nullptr;
}

std::array<double, 3> SimulatedDisplayLight::lightOf(const std::array<double, 3>& levels) const
{
    std::array<double, 3> xyz = xyzOf(display.whitePoint[0], display.whitePoint[1], display.blackLevel);
    for (size_t gun = 0; gun < 3; ++gun) {
        const auto& primary = display.primaries[gun];
        // Clamping keeps the base of the power in range, since a negative one would give NaN.
        // Green at level 0.5 gives 70 * 0.5^2 = 17.5 cd/m2.
        const double luminance = primary[2] * std::pow(std::clamp(levels[gun], 0.0, 1.0), display.gamma[gun]);
        const std::array<double, 3> light = xyzOf(primary[0], primary[1], luminance);
        for (size_t k = 0; k < 3; ++k)
            xyz[k] += light[k];
    }
    return xyz;
}

std::array<double, 3> SimulatedDisplayLight::measure()
{
    Display* x = server->display;
    if (!x)
        return {0.0, 0.0, 0.0};
    XSync(x, False);
    const Window root = DefaultRootWindow(x);
    const int centreX = DisplayWidth(x, DefaultScreen(x)) / 2;
    const int centreY = DisplayHeight(x, DefaultScreen(x)) / 2;
    // If the image cannot be read, pixel keeps its last value and the result is computed from
    // that.
    if (XImage* image = XGetImage(x, root, centreX, centreY, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long value = XGetPixel(image, 0, 0);
        // Masks out a gun's bits and shifts them down by the mask's trailing zeros: with a green
        // mask of 0xff00, 0x336699 gives 0x66, or 102.
        pixel = {int((value & image->red_mask) >> __builtin_ctzl(image->red_mask)),
                 int((value & image->green_mask) >> __builtin_ctzl(image->green_mask)),
                 int((value & image->blue_mask) >> __builtin_ctzl(image->blue_mask))};
        XDestroyImage(image);
    }
    return lightOf(server->throughRamp(pixel));
}

}  // namespace tp::test
