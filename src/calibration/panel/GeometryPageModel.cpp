/*
 * Keeps the typed square size and its unit in step between the page state, which is reached
 * through the manager, and the geometry part of the current calibration record. The page is
 * updated in every case, while the record is touched only when it holds a geometry dictionary. The
 * boolean results tell the caller whether the record was changed.
 */
#include "calibration/panel/GeometryPageModel_p.h"

#include "calibration/manager/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"

namespace tp {

namespace {

constexpr double kCentimetresPerInch = 2.54;

}  // namespace

GeometryPageModel::GeometryPageModel(CalibrationController& manager) : manager(manager) {}

GeometryPage& GeometryPageModel::page()
{
    return manager.pages().geometry;
}

bool GeometryPageModel::updateSizeGeometry(const QString& typedSize)
{
    // Stored before the record is looked at, so the typed text survives on the page even when the
    // method returns false.
    page().squareUnitSize = typedSize;
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record || !record->value(QLatin1String(calibration::kGeometry)).isDictionary())
        return false;
    // The dictionary is edited in place and never put back into the record, so the code counts on
    // it sharing its content with the record's own part.
    Dictionary geometry = record->dictionaryValue(QLatin1String(calibration::kGeometry));
    geometry.setValue(QStringLiteral("Unit"), page().unit);
    geometry.setValue(QStringLiteral("SquareUnitSize"), page().squareUnitSize);
    geometry.setValue(QLatin1String(calibration::kDate), QDateTime::currentDateTimeUtc());
    manager.updateDisplayName(*record);
    return true;
}

bool GeometryPageModel::changeMeasuredUnit(const QString& unit)
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record || !record->value(QLatin1String(calibration::kGeometry)).isDictionary()) {
        page().unit = unit;
        return false;
    }
    Dictionary geometry = record->dictionaryValue(QLatin1String(calibration::kGeometry));
    // Choosing the stored unit again must not convert, or the size would be scaled a second time.
    if (geometry.stringValue(QStringLiteral("Unit")) == unit) {
        page().unit = unit;
        return false;
    }
    // Text that is not a number reads as 0 and is stored as "0".
    const double size = page().squareUnitSize.toDouble();
    const double converted = unit == QLatin1String("in") ? size / kCentimetresPerInch : size * kCentimetresPerInch;
    // Six significant digits are kept: "10" changed to "in" gives 10 / 2.54 = "3.93701", and
    // changing back gives "10" again.
    page().squareUnitSize = QString::number(float(converted));
    page().unit = unit;
    geometry.setValue(QStringLiteral("Unit"), unit);
    geometry.setValue(QStringLiteral("SquareUnitSize"), page().squareUnitSize);
    manager.noteListChange();
    return true;
}

QString GeometryPageModel::lastCalibrationLine(const Dictionary& part, const QDateTime& now)
{
    const Value date = part.value(QLatin1String(calibration::kDate));
    if (!date.isDate())
        return QStringLiteral("Last Calibration: ? days ago");
    return QStringLiteral("Last Calibration: %1 days ago").arg(nbDaysSince(date.toDateTime(), now));
}

}  // namespace tp
