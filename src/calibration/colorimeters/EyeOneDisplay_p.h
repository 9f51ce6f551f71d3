#pragma once
// The Eye-One driver (Eye-One Pro and Eye-One Display 2 heads) over the i1 library's calls. It has
// no state of its own: the library keeps the device type, screen type, measuring mode and colour
// space between calls, every init resets it and detects the head again, and every set mode
// recalibrates it. It has no stop and no separate self-calibration.

#include "calibration/colorimeters/Colorimeter_p.h"

namespace tp {

class EyeOneDisplay final : public Colorimeter {
public:
    Dictionary init() override;
    // "ScreenType" "CRT" or anything else for LCD; "MeasurementMode" "Ambient Light",
    // "Ambient Light Scan", "Emission", "Reflectance" or "Reflectance Scan" (else 11, no
    // calibration); then the device calibrates itself and its result is returned.
    int setMode(const Dictionary& options) override;
    // "XYZ", "xyY" or "Lab"; another space measures in the space last set. The time is not used.
    int startMeasurement(const QString& space, float* values, float seconds) override;
    QString error() override;
};

EyeOneDisplay& eyeOneDisplay();

Dictionary initEyeOneDisplay();
int setmodeEyeOneDisplay(const Dictionary& options);
int startmeasurementEyeOneDisplay(const QString& space, float* values);
QString errorEyeOneDisplay();

}  // namespace tp
