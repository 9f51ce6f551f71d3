#pragma once
// The experiment display settings' view of this workstation: the Display preferences, the
// preferences' defaults and the calibration manager of the application.

#include "app/sheets/ExperimentDisplayEnvironment.h"

namespace tp {

class CalibrationController;
class DisplayPreferences;
class Preferences;

class ApplicationDisplayEnvironment : public ExperimentDisplayEnvironment {
public:
    // Not owned; the calibration manager may be null.
    ApplicationDisplayEnvironment(const DisplayPreferences& display, const Preferences& preferences,
                                  CalibrationController* calibrations);

    QStringList displaymodesArray() const override;
    int selectedDisplayIndex() const override;
    int selectedResolutionIndex() const override;
    QString selectedResolution() const override;
    QSizeF screenSize() const override;
    float viewingDistance() const override;
    QString defaultBackgroundColor() const override;
    QString defaultChromaticMode() const override;
    QString defaultRendering() const override;
    bool useGPUPreference() const override;
    bool isGLSLEnabled() const override;
    CalibrationSource* calibrations() const override;
    std::optional<Dictionary> currentCalibration() const override;
    bool isCalibrationExpired(const Dictionary& calibration) const override;
    QString uniqueDisplayName(int display) const override;

private:
    const DisplayPreferences& display;
    const Preferences& preferences;
    CalibrationController* manager;
};

}  // namespace tp
