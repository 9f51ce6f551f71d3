#pragma once
// What the experiment's display settings read of the workstation: the display modes and the
// display, mode, screen size and viewing distance chosen in the Display preferences, the preferences'
// default background colour and modes, and the calibration manager. The application answers from
// its preferences (ApplicationDisplayEnvironment); tests answer with fixed values.

#include "model/values/PropertyList.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class CalibrationSource;

class ExperimentDisplayEnvironment {
public:
    virtual ~ExperimentDisplayEnvironment() = default;

    // Every display mode, "display;mode;width;height;bits;rate", ordered by display.
    virtual QStringList displaymodesArray() const = 0;
    virtual int selectedDisplayIndex() const = 0;
    virtual int selectedResolutionIndex() const = 0;
    // The chosen mode as a resolution title ("%d x %d  %d bits  %d Hz").
    virtual QString selectedResolution() const = 0;
    // The visible screen in millimetres, (0, 0) when unknown, and the viewing distance.
    virtual QSizeF screenSize() const = 0;
    virtual float viewingDistance() const = 0;
    // The visible screen of a display in millimetres, (0, 0) when unknown: the Display preferences'
    // size for their display (measured, typed or reported), the display's own for another.
    virtual QSizeF screenSizeOf(int display) const
    {
        return display == selectedDisplayIndex() ? screenSize() : QSizeF();
    }
    // The default background colour as a colour text, and the default mode titles.
    virtual QString defaultBackgroundColor() const = 0;
    virtual QString defaultChromaticMode() const = 0;
    virtual QString defaultRendering() const = 0;
    // The preferences' own GPU switch, and the user default "GLSL".
    virtual bool useGPUPreference() const = 0;
    virtual bool isGLSLEnabled() const = 0;

    // Has the calibration manager take up the display and mode of the Display preferences, as the
    // calibration panel does when it shows them: a mode without any calibration gets its "Default".
    // Asked before settings take the preferences' display and mode, so that they find a
    // calibration whatever screen the program started on. Nothing by default.
    virtual void useSelectionInCalibrations() const {}

    // The calibration manager; null when there is none (nothing is then found).
    virtual CalibrationSource* calibrations() const = 0;
    // The manager's current calibration, none without one.
    virtual std::optional<Dictionary> currentCalibration() const = 0;
    virtual bool isCalibrationExpired(const Dictionary& calibration) const = 0;
    // The unique name of a display made from its identification data; null when the display gives
    // none.
    virtual QString uniqueDisplayName(int display) const = 0;
};

}  // namespace tp
