#pragma once
// The paired controls of the stimulus editors: a text field holding a parameter as typed (a number,
// a variable, a list, an expression) with a stepper or a dial that follows its leading number. The
// partners are set without sending their own actions.

#include <QString>

class QAbstractSlider;
class QLineEdit;

namespace tp {

class ValueStepper;

// The leading number of a text ("2.5 deg" 2.5, "[SF]" 0), 0 when it starts with none.
double leadingNumber(const QString& text);
// A stepper's value as text, as its field shows it.
QString stepperText(double value);

// The stepper takes the field's leading number.
void stepperFollowsField(ValueStepper* stepper, const QLineEdit* field);
// The stepper takes the field's leading number truncated to an integer.
void stepperFollowsFieldAsInteger(ValueStepper* stepper, const QLineEdit* field);
// The field shows the stepper's value.
void fieldFollowsStepper(QLineEdit* field, const ValueStepper* stepper);
// The field shows the stepper's value as an integer.
void fieldFollowsStepperAsInteger(QLineEdit* field, const ValueStepper* stepper);
// The field shows the angle of the dial's position (synchedTextFieldOrientation).
void fieldFollowsDial(QLineEdit* field, const QAbstractSlider* dial);
// The dial follows the field (syncOrientationSlider), without sending its action.
void dialFollowsField(QAbstractSlider* dial, QLineEdit* field);

}  // namespace tp
