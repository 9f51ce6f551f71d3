/*
 * Passes values between a field and its stepper and dial, all by name through the form model and
 * the steppers. The field is the centre: a moved partner writes the field first, and the other
 * partner is then set from the field's text.
 */
#include "widgets/forms/FieldPartners.h"

#include "widgets/controls/ControlSync.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <cmath>
#include <cstdlib>

namespace tp {

void FieldPartners::pair(const QString& field, const Partners& fieldPartners)
{
    // Pairing a field again replaces its partners but keeps its place, so the order lists each
    // field once.
    if (!partners.contains(field))
        order << field;
    partners.insert(field, fieldPartners);
}

double FieldPartners::leadingNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

void FieldPartners::followField(const QString& field)
{
    const Partners paired = partners.value(field);
    if (!paired.stepper.isEmpty()) {
        // With whole steps "7.9" sets the stepper to 7 and "-2.7" to -2; the field's text is not
        // cut.
        const double number = leadingNumber(form.text(field));
        steppers.setValue(paired.stepper, paired.wholeSteps ? std::trunc(number) : number);
    }
    if (paired.dial.isEmpty())
        return;
    const std::optional<SliderPosition> position = sliderPositionFor(form.text(field), true);
    if (!position) {
        form.setEnabled(paired.dial, false);
        return;
    }
    // Text that already reads as the dial would show it is not written again; "270" becomes "-90".
    if (form.text(field) != position->text)
        form.setText(field, position->text);
    form.setText(paired.dial, QString::number(position->value));
    form.setEnabled(paired.dial, true);
}

void FieldPartners::followFields()
{
    for (const QString& field : order)
        followField(field);
}

void FieldPartners::followStepper(const QString& field)
{
    const Partners paired = partners.value(field);
    const double value = steppers.value(paired.stepper);
    form.setText(field, paired.wholeSteps ? QString::number(static_cast<long long>(std::trunc(value)))
                                          : SheetSteppers::textOf(value));
    // The dial may rewrite the field: a stepper at 200 leaves the field at -160 and the dial at
    // -110.
    if (!paired.dial.isEmpty())
        followField(field);
}

void FieldPartners::followDial(const QString& field)
{
    const Partners paired = partners.value(field);
    form.setText(field, SheetSteppers::textOf(synchedTextFieldOrientation(form.text(paired.dial).toDouble())));
    // Set directly, as followField would also write the position of the dial that has just moved.
    if (!paired.stepper.isEmpty())
        steppers.setValue(paired.stepper, leadingNumber(form.text(field)));
}

QStringList FieldPartners::dials() const
{
    QStringList found;
    for (const QString& field : order)
        if (!partners.value(field).dial.isEmpty())
            found << partners.value(field).dial;
    return found;
}

}  // namespace tp
