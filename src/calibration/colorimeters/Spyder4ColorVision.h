#pragma once
// The Spyder 4 driver's operations (DatacolorSpyder with the Spyder 4's names), with its
// self-calibration, which is never due.

#include "calibration/colorimeters/DatacolorSpyder_p.h"

namespace tp {

DatacolorSpyder& spyder4ColorVision();

Dictionary initSpyder4ColorVision();
int setmodeSpyder4ColorVision(const Dictionary& options);
int startmeasurementSpyder4ColorVision(const QString& space, float* values, float seconds);
QString errorSpyder4ColorVision();
void stopSpyder4ColorVision();
bool selfcalibrateSpyder4ColorVision();
// Always NO.
bool needsCalibrateSpyder4ColorVision(signed char force);

}  // namespace tp
