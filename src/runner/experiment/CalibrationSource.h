#pragma once
// What the runner needs of the calibration manager, from which a run takes the geometry, gamma and
// colour calibrations of its display. The calibration subsystem implements it and the designer
// attaches it to the run (Experiment::attachCalibrationController); calibration runs attach none.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class CalibrationSource {
public:
    virtual ~CalibrationSource() = default;

    // The names of the stored calibrations for a display and its mode ("%d x %d  %d bits  %d Hz").
    virtual QStringList LookForCalibrationEntries(int display, const QString& withResolution) = 0;
    // The calibration of that name, display and mode; nothing when the name is empty or none matches.
    virtual std::optional<Dictionary> RetrieveCalibration(const QString& name, int withDisplay,
                                                          const QString& withResolution) = 0;
    // Recomputes the colour-conversion matrices and the reference white from a colour calibration.
    virtual void updateColorimetricMatrices(const Dictionary& colorCalibration) = 0;
    // The 3 x 3 conversion matrices (row by row), null while not computed.
    virtual const double* returnLMStoRGB() const = 0;
    virtual const double* returnXYZtoRGB() const = 0;
    virtual const double* returnRGBtoLMS() const = 0;
    virtual const double* returnRGBtoXYZ() const = 0;
    // The reference white (x/y, 1, (1 - x - y)/y), null while not computed.
    virtual const double* returnXYZref() const = 0;
    // Selects the application's current display and mode in the calibration panel.
    virtual void syncWithDisplayResolution(bool flag) = 0;
};

}  // namespace tp
