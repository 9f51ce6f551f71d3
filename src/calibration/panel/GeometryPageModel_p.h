#pragma once
// The geometry page of the calibration panel without its widgets: the typed side of the measured
// square, its unit, and the age line. Typing a size completes the geometry calibration; changing
// the unit converts the typed size and leaves the date alone. Main thread only.

#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QString>

namespace tp {

class CalibrationController;
struct GeometryPage;

class GeometryPageModel {
public:
    explicit GeometryPageModel(CalibrationController& manager);

    GeometryPage& page();

    // Editing of the size field ended with that text: with a stored geometry part, unit and size
    // are stored, the part is dated now and the display's identity stored. False without a part.
    bool updateSizeGeometry(const QString& typedSize);
    // The unit pop-up chose a title: with a stored part of another unit, the size is converted
    // (÷ 2.54 into "in", × 2.54 otherwise) and stored with the unit. False when nothing changed.
    bool changeMeasuredUnit(const QString& unit);

    // "Last Calibration: %d days ago", or with "?" when the part has no date.
    static QString lastCalibrationLine(const Dictionary& part, const QDateTime& now);

private:
    CalibrationController& manager;
};

}  // namespace tp
