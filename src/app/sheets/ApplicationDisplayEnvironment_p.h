#pragma once
// The experiment display settings' view of this workstation: the Display preferences, the
// preferences' defaults and the calibration manager of the application.

#include "app/sheets/ExperimentDisplayEnvironment.h"

#include <functional>

namespace tp {

class CalibrationController;
class DisplayPreferences;
class Preferences;

class ApplicationDisplayEnvironment : public ExperimentDisplayEnvironment {
public:
    // Not owned; the calibration manager may be null. Calibrations are looked up where the designer
    // takes its runs' calibrations (source); the manager's own answers count only while it is that
    // source.
    ApplicationDisplayEnvironment(const DisplayPreferences& display, const Preferences& preferences,
                                  CalibrationController* calibrations, std::function<CalibrationSource*()> source);

    QStringList displaymodesArray() const override;
    int selectedDisplayIndex() const override;
    int selectedResolutionIndex() const override;
    QString selectedResolution() const override;
    QSizeF screenSize() const override;
    float viewingDistance() const override;
    QSizeF screenSizeOf(int display) const override;
    QString defaultBackgroundColor() const override;
    QString defaultChromaticMode() const override;
    QString defaultRendering() const override;
    bool useGPUPreference() const override;
    bool isGLSLEnabled() const override;
    void useSelectionInCalibrations() const override;
    CalibrationSource* calibrations() const override;
    std::optional<Dictionary> currentCalibration() const override;
    bool isCalibrationExpired(const Dictionary& calibration) const override;
    QString uniqueDisplayName(int display) const override;

private:
    const DisplayPreferences& display;
    const Preferences& preferences;
    CalibrationController* manager;
    std::function<CalibrationSource*()> source;
};

}  // namespace tp
