#pragma once
// The screen a calibration run draws on, as the runs' tests read it: its current mode as a
// resolution string, its gamma ramp now, a straight ramp to start from, and an application with
// Bits# on at that mode.

#include "fakes/FakeRunApplication.h"
#include "model/values/ValueStrings.h"
#include "presentation/display/DirectDisplay.h"

#include <cstdint>

namespace tp::test {

// The patch background the runs' records ask for.
inline constexpr const char* kBlackPatchColour = "0.000000;0.000000;0.000000;1.000000";

// The run's application with Bits# on and the screen's own mode chosen.
class BitsSharpApplication : public FakeRunApplication {
public:
    QString resolution;
    bool isBitsSharpEnabled() const override { return true; }
    int selectedDisplayIndex() const override { return 0; }
    QString selectedResolution() const override { return resolution; }
};

inline QString currentResolution()
{
    DirectDisplay& displays = displayList();
    displays.Init();
    const Dictionary mode = displays.CurrentModeDictionary(0).toDictionary();
    return resolutionString(mode.intValue("Width"), mode.intValue("Height"), mode.intValue("BitsPerPixel"),
                            int(effectiveRefreshRate(mode.doubleValue("RefreshRate"))));
}

inline GammaRamp rampNow()
{
    GammaRamp ramp;
    DirectDisplay& displays = displayList();
    displays.Init();
    displays.backend().gammaRamp(displays.ids[0], ramp);
    return ramp;
}

inline GammaRamp linearRamp(int size)
{
    GammaRamp ramp;
    for (auto* gun : {&ramp.red, &ramp.green, &ramp.blue})
        for (int k = 0; k < size; ++k)
            gun->push_back(std::uint16_t(k * 65535 / (size - 1)));
    return ramp;
}

}  // namespace tp::test
