#pragma once
// The choice of a colorimeter driver by the "DeviceName" of its device-information dictionary, and
// the operations the calibration runs and the shutdown reach the drivers through.

#include "calibration/colorimeters/Colorimeter_p.h"

namespace tp {

// The driver of a device name, compared exactly, in this order: "Eye-One Display", "Eye-One Pro"
// and "Eye-One Display 2" (the Eye-One), "Spyder 2", "Spyder 3", "Spyder 4", "ColorCal 2". Null
// for any other name.
Colorimeter* colorimeterNamed(const QString& deviceName);

// Measures one value with the named device and the integration time the calibration runs give it
// (1 second for the Spyder 2, 2 seconds for the Spyder 3, Spyder 4 and ColorCAL II; the Eye-One
// takes none). -1, with the values untouched, for a name that selects no driver.
int measureWithColorimeter(const QString& deviceName, const QString& space, float* values);

// The named device's last error, or for a name that selects no driver "Cannot tell what the error
// is because the device '<name>' is not recognized.".
QString colorimeterErrorText(const QString& deviceName);

// Stops every driver that has a stop (the Spyders and the ColorCAL II), as at the application's end.
void stopColorimeters();

}  // namespace tp
