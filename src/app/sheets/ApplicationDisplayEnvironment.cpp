#include "app/sheets/ApplicationDisplayEnvironment_p.h"

#include "app/display/DisplayPreferences_p.h"
#include "app/preferences/Preferences_p.h"
#include "calibration/manager/CalibrationController.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"

namespace tp {

ApplicationDisplayEnvironment::ApplicationDisplayEnvironment(const DisplayPreferences& display,
                                                             const Preferences& preferences,
                                                             CalibrationController* calibrations,
                                                             std::function<CalibrationSource*()> source)
    : display(display), preferences(preferences), manager(calibrations), source(std::move(source))
{
}

QStringList ApplicationDisplayEnvironment::displaymodesArray() const { return display.displaymodesArray(); }
int ApplicationDisplayEnvironment::selectedDisplayIndex() const { return display.selectedDisplayIndex(); }
int ApplicationDisplayEnvironment::selectedResolutionIndex() const { return display.selectedResolutionIndex(); }
QString ApplicationDisplayEnvironment::selectedResolution() const { return display.selectedResolution(); }
QSizeF ApplicationDisplayEnvironment::screenSize() const { return display.screenSize(); }
float ApplicationDisplayEnvironment::viewingDistance() const { return display.viewingDistance(); }

QString ApplicationDisplayEnvironment::defaultBackgroundColor() const
{
    return setStringfromColor(preferences.getDefaultBackgroundColor());
}

QString ApplicationDisplayEnvironment::defaultChromaticMode() const { return preferences.getDefaultChromaticMode(); }
QString ApplicationDisplayEnvironment::defaultRendering() const { return preferences.getDefaultRendering(); }
bool ApplicationDisplayEnvironment::useGPUPreference() const { return preferences.getUseGPU(); }
bool ApplicationDisplayEnvironment::isGLSLEnabled() const { return appServices().isGLSLEnabled(); }
CalibrationSource* ApplicationDisplayEnvironment::calibrations() const
{
    return source ? source() : manager;
}

std::optional<Dictionary> ApplicationDisplayEnvironment::currentCalibration() const
{
    return manager && calibrations() == manager ? manager->getCurrentCalibration() : std::nullopt;
}

bool ApplicationDisplayEnvironment::isCalibrationExpired(const Dictionary& calibration) const
{
    return manager && calibrations() == manager && manager->isCalibrationExpired(calibration);
}

QString ApplicationDisplayEnvironment::uniqueDisplayName(int index) const
{
    return manager ? manager->uniqueDisplayNameAtIndex(index) : QString();
}

}  // namespace tp
