#pragma once
// The Spyder 3 driver's operations (DatacolorSpyder with the Spyder 3's names).

#include "calibration/colorimeters/DatacolorSpyder_p.h"

namespace tp {

DatacolorSpyder& spyder3ColorVision();

Dictionary initSpyder3ColorVision();
int setmodeSpyder3ColorVision(const Dictionary& options);
int startmeasurementSpyder3ColorVision(const QString& space, float* values, float seconds);
QString errorSpyder3ColorVision();
void stopSpyder3ColorVision();

}  // namespace tp
