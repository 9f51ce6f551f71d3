#pragma once
// The bindings of a sheet's window that SheetBinder leaves to the sheets that need them: a stepper
// over the sheet's stepper table, a radio matrix over a pop-up control of the form model (one
// button per item), and a combo box listing the experiment's variables. Each shows its control
// whenever the model changes and hands the user's choice back to it. Main thread only.

#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace tp {

class AppController;
class SheetForm;
class SheetSteppers;
class ValueStepper;

// A click sets the stepper's value in the model, then runs clicked.
void bindStepper(ValueStepper* stepper, SheetSteppers& steppers, SheetForm& form, const QString& name,
                 std::function<void()> clicked);
// A column of radio buttons titled by the control's items; a click selects its row and runs chosen.
QWidget* makeRadioMatrix(QWidget* parent, SheetForm& form, const QString& name, std::function<void()> chosen);
// An editable combo box offering the experiment's variables, showing the control's text; the end of
// an edit reaches the designer's observers.
void bindVariableComboBox(QComboBox* box, AppController& designer, SheetForm& form, const QString& name);

}  // namespace tp
