#pragma once
// A form's rows that each show and store one key of a dictionary: a field holds the key's text, a
// pop-up its value as the selected title, a check box "Yes" or "No", a colour well the key's colour
// text. A sheet states each of its keys as one row of its table; the table gives the keys' defaults,
// shows and stores them, declares the controls and gives the window its rows by place. And the
// items a form's pop-ups start with.

#include "model/values/PropertyList.h"
#include "widgets/forms/FormRows.h"

#include <QStringList>

#include <span>
#include <vector>

namespace tp {

class SheetForm;

// ---- A form's rows with their keys ----
// A row's control holds its key as the kind of its control says: a field its text, a pop-up the
// selected title, a check box "Yes" or "No", a colour well the colour as "%0.6f;%0.6f;%0.6f;%0.6f";
// a row with a stepper shows the field's number on it too. A row without a key is only laid out; a
// row without a control only gives its key's default.
using FormRowList = std::span<const FormRow>;

// Each key the properties lack takes its row's default.
void addRowDefaults(Dictionary properties, FormRowList rows);
// Each row's control (and stepper) shows its key's default.
void showRowDefaults(SheetForm& form, SheetSteppers* steppers, FormRowList rows);
// Each row's control (and stepper) shows its key's value; a pop-up selects nothing for a title it
// lacks.
void showRows(SheetForm& form, SheetSteppers* steppers, const Dictionary& properties, FormRowList rows);
// Each key takes its row's control's value; a pop-up with nothing selected leaves its key as it is.
void storeRows(const SheetForm& form, Dictionary properties, FormRowList rows);
// Each row's control and stepper are declared in the form, a stepper with its range.
void declareRows(SheetForm& form, SheetSteppers* steppers, FormRowList rows);
// The rows of the table placed at place, in the table's order (copies, for the window to add its
// actions to).
std::vector<FormRow> placedRows(FormRowList rows, int place);
// The table's row whose control is name; null for none.
const FormRow* rowOf(FormRowList rows, const QString& name);

struct PopUpItems {
    const char* control;
    QStringList items;
};
// Each pop-up (or radio matrix) is declared, gets its items and starts at the first.
void fillPopUps(SheetForm& form, std::span<const PopUpItems> popUps);

}  // namespace tp
