#pragma once
// Display settings of a full-screen run on the virtual screen in its current mode, with a gamma
// calibration "Lab" for the mode in the run's calibration source.

#include "fakes/FakeRunApplication.h"
#include "model/values/PropertyList.h"
#include "presentation/display/DirectDisplay.h"

namespace tp::test {

inline void useCurrentModeFullScreen(Dictionary& settings, FakeCalibrationSource& calibrations)
{
    DirectDisplay& displays = displayList();
    displays.Init();
    const Dictionary mode = displays.CurrentModeDictionary(0).toDictionary();
    settings.setValue("DisplayWidth", mode.intValue("Width"));
    settings.setValue("DisplayHeight", mode.intValue("Height"));
    settings.setValue("DisplayFrameRate", int(effectiveRefreshRate(mode.doubleValue("RefreshRate"))));
    settings.setValue("CalibrationName", "Lab");
    const Dictionary gun{{"FitData", Dictionary{{"FitParams", Array{2.0, 4.0}}}}};
    const Dictionary readings{{"R", gun}, {"G", gun}, {"B", gun}, {"RGB", gun}};
    calibrations.calibrations["Lab"] = Dictionary{{"GammaCalibration", Dictionary{{"ReadingSets", readings}}}};
}

}  // namespace tp::test
