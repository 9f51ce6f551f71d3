/*
 * Free functions that all forward to one DatacolorSpyder built for the Spyder 3 model, created on
 * first use and kept until exit, so state left by one call is there for the next.
 */
#include "calibration/colorimeters/Spyder3ColorVision.h"

namespace tp {

DatacolorSpyder& spyder3ColorVision()
{
    static DatacolorSpyder driver(spyder3Model);
    return driver;
}

Dictionary initSpyder3ColorVision()
{
    return spyder3ColorVision().init();
}

int setmodeSpyder3ColorVision(const Dictionary& options)
{
    return spyder3ColorVision().setMode(options);
}

int startmeasurementSpyder3ColorVision(const QString& space, float* values, float seconds)
{
    return spyder3ColorVision().startMeasurement(space, values, seconds);
}

QString errorSpyder3ColorVision()
{
    return spyder3ColorVision().error();
}

void stopSpyder3ColorVision()
{
    spyder3ColorVision().stop();
}

}  // namespace tp
