#pragma once
// The Spyder 2 driver over its maker's library. It keeps a running flag, the calibration mode
// (1 CRT, 2 LCD) and the display's refresh rate, which the set mode asks the library for and each
// measurement integrates over.

#include "calibration/colorimeters/Colorimeter_p.h"

namespace tp {

class SpyderColorVision final : public Colorimeter {
public:
    Dictionary init() override;
    // "ScreenType" "CRT" or anything else for LCD. -1 when the refresh rate could not be
    // determined, -2 when the calibration could not be selected.
    int setMode(const Dictionary& options) override;
    // Integrates over seconds x the refresh rate of the last set mode (0 before any).
    int startMeasurement(const QString& space, float* values, float seconds) override;
    QString error() override;
    void stop() override;

    bool isRunning() const { return running; }

private:
    bool running = false;
    int calibrationMode = 0;
    float refreshRate = 0.0f;
};

SpyderColorVision& spyderColorVision();

Dictionary initSpyderColorVision();
int setmodeSpyderColorVision(const Dictionary& options);
int startmeasurementSpyderColorVision(const QString& space, float* values, float seconds);
QString errorSpyderColorVision();
void stopSpyderColorVision();

}  // namespace tp
