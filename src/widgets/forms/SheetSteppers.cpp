/*
 * Keeps each stepper's number as text in the form and its limits in a table here; every change of
 * value or limits ends in setValue(), which clamps the number and writes it through the form.
 */
#include "widgets/forms/SheetSteppers.h"

#include "widgets/forms/SheetForm.h"

#include <algorithm>

namespace tp {

void SheetSteppers::define(const QString& name, StepperRange stepperRange)
{
    form.declare(name);
    ranges.insert(name, stepperRange);
    // Comes last, since setValue() reads the range just stored.
    setValue(name, stepperRange.minimum);
}

void SheetSteppers::setMaximum(const QString& name, double maximum)
{
    ranges[name].maximum = maximum;
    // Clamps the current value again: 8 under a new maximum of 5 becomes 5.
    setValue(name, value(name));
}

void SheetSteppers::setRange(const QString& name, double minimum, double maximum)
{
    ranges[name].minimum = minimum;
    ranges[name].maximum = maximum;
    setValue(name, value(name));
}

void SheetSteppers::setIncrement(const QString& name, double increment)
{
    ranges[name].increment = increment;
    setValue(name, value(name));
}

double SheetSteppers::value(const QString& name) const
{
    return form.text(name).toDouble();
}

void SheetSteppers::setValue(const QString& name, double newValue)
{
    const StepperRange limits = ranges.value(name);
    // A value that is not a number keeps the stepper at its minimum.
    const double kept = newValue == newValue ? std::clamp(newValue, limits.minimum, limits.maximum) : limits.minimum;
    form.setText(name, textOf(kept));
}

void SheetSteppers::step(const QString& name, int direction)
{
    // Stops at the limits: 9.5 plus 1 with a maximum of 10 gives 10.
    setValue(name, value(name) + direction * ranges.value(name).increment);
}

QString SheetSteppers::textOf(double value)
{
    // Ten significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3".
    return QString::number(value, 'g', 10);
}

}  // namespace tp
