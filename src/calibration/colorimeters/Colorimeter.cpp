/*
 * Builds the description a driver reports and stores a measured XYZ triple in the color space
 * asked for; an unknown space returns false and leaves the values untouched.
 */
#include "calibration/colorimeters/Colorimeter_p.h"

namespace tp {

Dictionary colorimeterInformation(const char* name, const char* manufacturer, const char* url, const char* image)
{
    return Dictionary{{"DeviceName", name},
                      {"DeviceManufacturer", manufacturer},
                      {"DeviceType", "Colorimeter"},
                      {"DeviceURL", url},
                      {"DeviceImage", image}};
}

bool storeColorimeterReading(const QString& space, const double* xyz, float* values)
{
    if (space == QLatin1String("XYZ")) {
        for (int i = 0; i < 3; ++i)
            values[i] = float(xyz[i]);
        return true;
    }
    if (space == QLatin1String("xyY")) {
        // X 1, Y 2, Z 1 give the sum 4, so x is 0.25, y 0.5 and Y 2. A zero sum gives x and y as 0
        // instead of dividing by it.
        const double sum = xyz[0] + xyz[1] + xyz[2];
        values[0] = sum != 0.0 ? float(xyz[0] / sum) : 0.0f;
        values[1] = sum != 0.0 ? float(xyz[1] / sum) : 0.0f;
        values[2] = float(xyz[1]);
        return true;
    }
    return false;
}

}  // namespace tp
