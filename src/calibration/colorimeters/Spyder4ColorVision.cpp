/*
 * Free functions that forward to one DatacolorSpyder built for the Spyder 4 model, created on
 * first use and kept until exit. Mode, measurement, error and self-calibration calls therefore act
 * on the same driver state; the two calibration calls pass the driver's answer through unchanged.
 */
#include "calibration/colorimeters/Spyder4ColorVision.h"

namespace tp {

DatacolorSpyder& spyder4ColorVision()
{
    static DatacolorSpyder driver(spyder4Model);
    return driver;
}

Dictionary initSpyder4ColorVision()
{
    return spyder4ColorVision().init();
}

int setmodeSpyder4ColorVision(const Dictionary& options)
{
    return spyder4ColorVision().setMode(options);
}

int startmeasurementSpyder4ColorVision(const QString& space, float* values, float seconds)
{
    return spyder4ColorVision().startMeasurement(space, values, seconds);
}

QString errorSpyder4ColorVision()
{
    return spyder4ColorVision().error();
}

void stopSpyder4ColorVision()
{
    spyder4ColorVision().stop();
}

bool selfcalibrateSpyder4ColorVision()
{
    return spyder4ColorVision().selfCalibrate();
}

bool needsCalibrateSpyder4ColorVision(signed char force)
{
    return spyder4ColorVision().needsCalibrate(force);
}

}  // namespace tp
