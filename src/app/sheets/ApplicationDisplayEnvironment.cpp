/*
 * Answers the experiment display settings by passing each question on: screen and mode to the
 * Display preferences, defaults to the preferences, calibration to the manager or to the source
 * given in its place. Nothing is cached, so an answer follows the current selection. The
 * calibration answers depend on calibrations(): the manager's records count only while it is the
 * source in use.
 */
#include "app/sheets/ApplicationDisplayEnvironment_p.h"

#include "app/display/DisplayPreferences_p.h"
#include "app/preferences/Preferences_p.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"

namespace tp {

// Display, preferences and manager are kept by reference or pointer and must outlive this object.
// The source is called at each question, so its answer may change between two calls.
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

QSizeF ApplicationDisplayEnvironment::screenSizeOf(int index) const
{
    // With display 1 selected, index 1 gives the preferences' current screen size, and index 0 the
    // size looked up for that display.
    return index == display.selectedDisplayIndex() ? display.screenSize() : display.displaySizeMMforDisplayIndex(index);
}

QString ApplicationDisplayEnvironment::defaultBackgroundColor() const
{
    return setStringfromColor(preferences.getDefaultBackgroundColor());
}

QString ApplicationDisplayEnvironment::defaultChromaticMode() const { return preferences.getDefaultChromaticMode(); }
QString ApplicationDisplayEnvironment::defaultRendering() const { return preferences.getDefaultRendering(); }
bool ApplicationDisplayEnvironment::useGPUPreference() const { return preferences.getUseGPU(); }
bool ApplicationDisplayEnvironment::isGLSLEnabled() const { return appServices().isGLSLEnabled(); }
void ApplicationDisplayEnvironment::useSelectionInCalibrations() const
{
    // With another source in use the manager's record is not the one read here, so it is left as
    // it is.
    if (!manager || calibrations() != manager)
        return;
    // At start the manager is left alone (it would make a record before the user saw one), so on a
    // screen the account has not met yet its current record is still another mode's, or none.
    const std::optional<Dictionary> current = manager->getCurrentCalibration();
    // Display and resolution must both match: a record of display 0 does not serve a selection of
    // display 1 at the same resolution. No record counts as not taken, and is tested first because
    // the other tests read it.
    const bool taken = current
                    && current->intValue(QLatin1String(calibration::kDisplayIndex)) == display.selectedDisplayIndex()
                    && current->stringValue(QLatin1String(calibration::kResolution)) == display.selectedResolution();
    if (!taken)
        manager->syncWithDisplayResolution(false);
}

CalibrationSource* ApplicationDisplayEnvironment::calibrations() const
{
    // A source that gives null means no calibrations; the manager does not step in for it.
    return source ? source() : manager;
}

std::optional<Dictionary> ApplicationDisplayEnvironment::currentCalibration() const
{
    return manager && calibrations() == manager ? manager->getCurrentCalibration() : std::nullopt;
}

bool ApplicationDisplayEnvironment::isCalibrationExpired(const Dictionary& calibration) const
{
    // False can also mean that the manager is not in use, not just that the calibration is still
    // valid.
    return manager && calibrations() == manager && manager->isCalibrationExpired(calibration);
}

QString ApplicationDisplayEnvironment::uniqueDisplayName(int index) const
{
    // Asks the manager even when another source is in use; the name is empty without a manager.
    return manager ? manager->uniqueDisplayNameAtIndex(index) : QString();
}

}  // namespace tp
