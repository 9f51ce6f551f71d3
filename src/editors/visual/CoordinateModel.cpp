/*
 * Keeps a position as two free texts, each paired with a numeric stepper value, and moves it to
 * and from a property dictionary. Loading ends in selectCoordinateSpace, which derives labels,
 * ranges and the enabled state from the chosen system. That method and both edit methods finish
 * with tellDataSource, so the client sees the state after the change is complete.
 */
#include "editors/visual/CoordinateModel_p.h"

#include "editors/visual/StimulusController_p.h"
#include "model/values/PropertyList.h"

#include <algorithm>

namespace tp {

namespace {
const QString kCoordinatesKey = QStringLiteral("PositionCoordinates");
const QString kXRKey = QStringLiteral("PositionXR");
const QString kYThetaKey = QStringLiteral("PositionYTheta");
}  // namespace

QStringList CoordinateModel::coordinateTitles()
{
    return {QString::fromLatin1(kCartesian), QString::fromLatin1(kPolar), QString::fromLatin1(kMouseDriven)};
}

// std::clamp needs a minimum no greater than the maximum, which each range set in this class
// satisfies.
double CoordinateModel::clamped(const Entry& entry, double value)
{
    return std::clamp(value, entry.range.minimum, entry.range.maximum);
}

void CoordinateModel::setViewWithProperties(Dictionary& properties)
{
    properties.remove(QStringLiteral("XPosition"));
    properties.remove(QStringLiteral("YPosition"));
    coordinates = properties.stringValue(kCoordinatesKey, QString::fromLatin1(kCartesian));
    xr.text = properties.stringValue(kXRKey, QStringLiteral("0."));
    ytheta.text = properties.stringValue(kYThetaKey, QStringLiteral("0."));
    xr.stepperValue = clamped(xr, doubleValueOf(xr.text));
    ytheta.stepperValue = clamped(ytheta, doubleValueOf(ytheta.text));
    selectCoordinateSpace();
}

void CoordinateModel::getViewProperties(Dictionary& properties) const
{
    properties.setValue(kCoordinatesKey, coordinates);
    properties.setValue(kXRKey, xr.text);
    properties.setValue(kYThetaKey, ytheta.text);
}

// A title that matches no system keeps the previous labels and ranges and leaves the fields
// enabled.
void CoordinateModel::selectCoordinateSpace()
{
    if (coordinates == QLatin1String(kCartesian)) {
        xr.label = QStringLiteral("x");
        ytheta.label = QStringLiteral("y");
        xr.range = {-100.0, 100.0, 1.0};
        ytheta.range = {-100.0, 100.0, 1.0};
    } else if (coordinates == QLatin1String(kPolar)) {
        xr.label = QStringLiteral("r");
        ytheta.label = QString(QChar(0x03B8));
        xr.range = {0.0, 100.0, 1.0};
        ytheta.range = {-360.0, 360.0, 5.0};
    } else if (coordinates == QLatin1String(kMouseDriven)) {
        // Typed positions are replaced here, while labels and ranges stay those of the system
        // chosen before.
        xr.text = QStringLiteral("[XMOUSEDEG]");
        ytheta.text = QStringLiteral("[YMOUSEDEG]");
    }
    // Runs after the ranges are set. Going from x = -30 to Polar lifts the r stepper to 0, but the
    // text is left alone.
    xr.stepperValue = clamped(xr, xr.stepperValue);
    ytheta.stepperValue = clamped(ytheta, ytheta.stepperValue);
    enabled = coordinates != QLatin1String(kMouseDriven);
    tellDataSource();
}

void CoordinateModel::setFieldText(int index, const QString& text)
{
    Entry& e = entryAt(index);
    e.text = text;
    // Only the stepper is limited: "250" under Cartesian stays as typed, with the stepper at 100.
    e.stepperValue = clamped(e, doubleValueOf(text));
    tellDataSource();
}

void CoordinateModel::setStepperValue(int index, double value)
{
    Entry& e = entryAt(index);
    e.stepperValue = clamped(e, value);
    // The text is made from the clamped value, so a step to 101 under Cartesian shows "100".
    e.text = QString::number(e.stepperValue);
    tellDataSource();
}

void CoordinateModel::tellDataSource()
{
    if (stimulusDataSource)
        stimulusDataSource->updateCoordinateSpace(*this);
}

}  // namespace tp
