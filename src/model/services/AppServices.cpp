/*
 * Supplies the default answers that need more than a constant, and holds the pointer through which
 * callers reach either the registered services or a built-in default object.
 */
#include "model/services/AppServices.h"

#include "model/files/Log.h"
#include "model/values/SoundExtensions.h"

#include <QFileInfo>

#include <cmath>

namespace tp {

namespace {
AppServices defaultAppServices;
AppServices* registeredAppServices = nullptr;

// The resolution text of a mode dictionary ("Width", "Height", "BitsPerPixel", "RefreshRate"); a
// rate of 0 is 60 Hz. Empty for an empty dictionary.
QString resolutionOfMode(const Dictionary& mode)
{
    if (mode.isEmpty())
        return {};
    // Rounding comes before the zero test: 59.94 becomes 60, and 0.4 becomes 0 and so also reads
    // as 60.
    const long rate = std::lround(mode.doubleValue(QStringLiteral("RefreshRate")));
    return resolutionString(mode.intValue(QStringLiteral("Width")), mode.intValue(QStringLiteral("Height")),
                            mode.intValue(QStringLiteral("BitsPerPixel")), rate == 0 ? 60 : int(rate));
}
}

QString AppServices::selectedMovie(const QString& soundName) const
{
    // Only the last suffix is dropped, so "beep.v2.wav" answers to "beep.v2", not "beep". With
    // duplicate names the first path wins.
    for (const QString& path : availableSoundsPaths())
        if (QFileInfo(path).completeBaseName() == soundName)
            return path;
    return QString();
}

QString AppServices::selectedResolution() const
{
    return resolutionOfMode(getMainDisplayInfo());
}

float AppServices::displayFrameDuration() const
{
    // A negative rate also counts as 60, which keeps the division valid; 50 Hz gives 0.02 s.
    const int rate = displayHZ();
    return 1.0f / float(rate > 0 ? rate : 60);
}

void AppServices::LogError(const QString& text)
{
    appLog(text);
}

AppServices& appServices()
{
    return registeredAppServices ? *registeredAppServices : defaultAppServices;
}

void setAppServices(AppServices* services)
{
    registeredAppServices = services;
}

}  // namespace tp
