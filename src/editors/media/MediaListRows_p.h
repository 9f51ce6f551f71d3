#pragma once
// What the movie and sound lists' panes build alike: the Add... and Remove buttons under the list,
// and the rows their settings end with, the order of presentation and the duration (shown only:
// the list's entries give it), as rows of the pane's form.

class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QString;

namespace tp {

class FormRows;
class SheetForm;
class SheetSteppers;

// The two buttons, left-aligned on a row.
QHBoxLayout* addAndRemoveButtons(QPushButton*& add, QPushButton*& remove);

// Adds the "Order:" and "Duration (s):" rows to the form layout; a choice of order goes to order
// (the list's presentation mode).
void addOrderAndDuration(FormRows& rows, QFormLayout* layout, SheetForm& form, SheetSteppers& steppers,
                         QString& order);
void showOrderAndDuration(SheetForm& form, SheetSteppers& steppers, const QString& order,
                          const QString& durationText, double durationStepper);
// The same for a list that holds its presentation mode and its duration's text and stepper value.
template <class List>
void showOrderAndDuration(SheetForm& form, SheetSteppers& steppers, const List& list)
{
    showOrderAndDuration(form, steppers, list.presentationMode, list.durationText, list.durationStepper);
}

}  // namespace tp
