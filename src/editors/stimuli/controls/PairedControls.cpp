/*
 * Carries values between a parameter's text field and the stepper or dial beside it. Towards the
 * partner, the text is reduced to its leading number and set with the partner's signals blocked,
 * so an edit of the field is not answered by a rewrite of what was typed. Towards the field, the
 * text is replaced whole.
 */
#include "editors/stimuli/controls/PairedControls_p.h"

#include "widgets/controls/ControlSync.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetSteppers.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

namespace tp {

double leadingNumber(const QString& text)
{
    return FieldPartners::leadingNumber(text);
}

QString stepperText(double value)
{
    return SheetSteppers::textOf(value);
}

void stepperFollowsField(ValueStepper* stepper, const QLineEdit* field)
{
    const QSignalBlocker blocker(stepper);
    stepper->setValue(leadingNumber(field->text()));
}

void stepperFollowsFieldAsInteger(ValueStepper* stepper, const QLineEdit* field)
{
    const QSignalBlocker blocker(stepper);
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    stepper->setValue(std::trunc(leadingNumber(field->text())));
}

void fieldFollowsStepper(QLineEdit* field, const ValueStepper* stepper)
{
    field->setText(stepperText(stepper->value()));
}

void fieldFollowsStepperAsInteger(QLineEdit* field, const ValueStepper* stepper)
{
    // The integer conversion keeps large values in plain digits; QString::number() on the double
    // would show 1234567 as 1.23457e+06.
    field->setText(QString::number(static_cast<long long>(std::trunc(stepper->value()))));
}

void fieldFollowsDial(QLineEdit* field, const QAbstractSlider* dial)
{
    field->setText(stepperText(synchedTextFieldOrientation(dial->value())));
}

void dialFollowsField(QAbstractSlider* dial, QLineEdit* field)
{
    const QSignalBlocker blocker(dial);
    syncOrientationSlider(dial, field);
}

}  // namespace tp
