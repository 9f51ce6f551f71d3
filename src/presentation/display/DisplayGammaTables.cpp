/*
 * Builds 256-entry gamma tables from one contrast per gun and loads them into a display, once or
 * as a timed animation. Byte tables become floats from 0 to 1 before they go to the display list.
 * The fade takes another path: it reads the main display's transfer formula and rewrites its
 * maxima step by step. The animation blocks its caller for the whole duration.
 */
#include "presentation/display/DisplayGammaTables_p.h"

#include "model/timing/Timing.h"
#include "presentation/clock/HostClock.h"
#include "presentation/display/DirectDisplay.h"

#include <epoxy/gl.h>

#include <cmath>

namespace tp {
namespace {

constexpr int kFadeSteps = 100;

using FloatTable = std::array<float, 256>;

FloatTable asFloats(const GammaByteTable& bytes)
{
    FloatTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = float(bytes[i]) / 255.0f;
    return table;
}

// Scales the untouched original each time, so rounding does not build up over a fade; minimum and
// gamma keep their values.
void setFormulaMaxima(const GunFormula original[3], float factor)
{
    GunFormula scaled[3];
    for (int gun = 0; gun < 3; ++gun) {
        scaled[gun] = original[gun];
        scaled[gun].maximum = original[gun].maximum * factor;
    }
    DirectDisplay& displays = displayList();
    displays.SetDisplayTransferByFormula(int(displays.mainIndex), scaled[0], scaled[1], scaled[2]);
}

}  // namespace

GammaByteTable gammaByteTable(float contrast)
{
    GammaByteTable table{};
    for (int k = -128; k < 128; ++k) {
        const float value = contrast * static_cast<float>(k) + 128.0f;
        // The negated test also sends NaN to 0, so the cast only sees values it can hold. With
        // contrast 2, k = 64 gives 256 and is held to 255; with 0.5, k = -127 gives 64.5 and is
        // cut to 64.
        table[k + 128] = !(value > 0.0f) ? 0 : value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
    }
    return table;
}

void LoadCLUTGAMMA(int displayIndex, const float contrast[3])
{
    DirectDisplay& displays = displayList();
    // A negative index turns into a huge unsigned value, so one comparison rejects both ends.
    if (unsigned(displayIndex) < displays.count) {
        const FloatTable red = asFloats(gammaByteTable(contrast[0]));
        const FloatTable green = asFloats(gammaByteTable(contrast[1]));
        const FloatTable blue = asFloats(gammaByteTable(contrast[2]));
        displays.SetDisplayTransferByTable(displayIndex, 256, red.data(), green.data(), blue.data());
    }
    glFlush();
}

void WaitLUTCycling(int displayIndex, double step, const float contrast[3], double duration, double sigma)
{
    HostClock& clock = hostClock();
    const MonotonicTime start = clock.now();
    if (sigma == 0.0)
        LoadCLUTGAMMA(displayIndex, contrast);
    const double denominator = 2.0 * sigma * sigma;
    double nextUpdate = 0.0;
    for (float t = float(hostSecsSince(start)); t < duration; t = float(hostSecsSince(start))) {
        clock.sleep(0.001);
        // Each load moves nextUpdate on by one step, so after a delay the following passes catch
        // up one load at a time.
        if (sigma != 0.0 && t >= nextUpdate) {
            const double half = t - duration / 2.0;
            const float g = float(std::exp(-half * half / denominator));
            const float scaled[3] = {contrast[0] * g, contrast[1] * g, contrast[2] * g};
            LoadCLUTGAMMA(displayIndex, scaled);
            nextUpdate += step;
        }
    }
    const float none[3] = {0.0f, 0.0f, 0.0f};
    LoadCLUTGAMMA(displayIndex, none);
}

void FadeInFadeOut()
{
    DirectDisplay& displays = displayList();
    const int main = int(displays.mainIndex);
    GunFormula formula[3];
    if (displays.GetDisplayTransferByFormula(main, formula[0], formula[1], formula[2])) {
        // The factors run from 1.00 down to 0.01, then from 0.00 up to 0.99; the restore below
        // ends the fade.
        for (int i = 0; i < kFadeSteps; ++i)
            setFormulaMaxima(formula, 1.0f - float(i) / kFadeSteps);
        for (int i = 0; i < kFadeSteps; ++i)
            setFormulaMaxima(formula, float(i) / kFadeSteps);
    }
    displays.RestoreColorSettings();
}

}  // namespace tp
