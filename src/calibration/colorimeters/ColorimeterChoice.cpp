/*
 * Finds the driver that serves a colorimeter's name and passes measurements and error queries on
 * to it. One table maps each name to a function returning the driver and to a measuring time. The
 * lookup is exact and case-sensitive, and an unknown name gives a null pointer, -1 or an
 * explaining text, depending on the function called.
 */
#include "calibration/colorimeters/ColorimeterChoice_p.h"

#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/colorimeters/EyeOneDisplay_p.h"
#include "calibration/colorimeters/Spyder3ColorVision.h"
#include "calibration/colorimeters/Spyder4ColorVision.h"
#include "calibration/colorimeters/SpyderColorVision.h"

namespace tp {

namespace {

constexpr int kUnknownDevice = -1;

struct Driver {
    const char* name;
    Colorimeter& (*driver)();
    float runSeconds;
};
// A getter runs only once its name has matched, so a lookup touches just the chosen driver. The
// three Eye-One names share one getter.
constexpr Driver drivers[] = {
    {"Eye-One Display", [] () -> Colorimeter& { return eyeOneDisplay(); }, 0.0f},
    {"Eye-One Pro", [] () -> Colorimeter& { return eyeOneDisplay(); }, 0.0f},
    {"Eye-One Display 2", [] () -> Colorimeter& { return eyeOneDisplay(); }, 0.0f},
    {"Spyder 2", [] () -> Colorimeter& { return spyderColorVision(); }, 1.0f},
    {"Spyder 3", [] () -> Colorimeter& { return spyder3ColorVision(); }, 2.0f},
    {"Spyder 4", [] () -> Colorimeter& { return spyder4ColorVision(); }, 2.0f},
    {"ColorCal 2", [] () -> Colorimeter& { return colorCal2(); }, 2.0f},
};

const Driver* driverNamed(const QString& deviceName)
{
    for (const Driver& entry : drivers)
        if (deviceName == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

}  // namespace

Colorimeter* colorimeterNamed(const QString& deviceName)
{
    const Driver* entry = driverNamed(deviceName);
    return entry ? &entry->driver() : nullptr;
}

int measureWithColorimeter(const QString& deviceName, const QString& space, float* values)
{
    const Driver* entry = driverNamed(deviceName);
    // The time comes from the table, not from the caller; the ColorCal 2 driver ignores it.
    return entry ? entry->driver().startMeasurement(space, values, entry->runSeconds) : kUnknownDevice;
}

QString colorimeterErrorText(const QString& deviceName)
{
    if (Colorimeter* driver = colorimeterNamed(deviceName))
        return driver->error();
    return QStringLiteral("Cannot tell what the error is because the device '%1' is not recognized.").arg(deviceName);
}

void stopColorimeters()
{
    stopSpyderColorVision();
    stopSpyder3ColorVision();
    stopSpyder4ColorVision();
    stopColorCal2();
}

}  // namespace tp
