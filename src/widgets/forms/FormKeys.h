#pragma once
// A form's controls that each show and store one key of a dictionary, as tables: a field holds the
// key's text, a pop-up its value as the selected title, a check box "Yes" or "No". And the items a
// form's pop-ups start with.

#include "model/values/PropertyList.h"
#include "widgets/forms/FormRows.h"

#include <QStringList>

#include <span>

namespace tp {

class SheetForm;

enum class KeyHolder { Text, PopUp, Check };

// A key with its default and the form's control that holds it; a key held elsewhere (by a pane of
// its own) has no control.
struct KeyControl {
    const char* key;
    const char* control = nullptr;
    KeyHolder holder = KeyHolder::Text;
    const char* initial = nullptr;  // the key's default
};
using KeyControls = std::span<const KeyControl>;

// Each key the properties lack takes its default.
void addKeyDefaults(Dictionary properties, KeyControls controls);
// Each control shows its key's value (a pop-up selects nothing for a title it lacks).
void showKeys(SheetForm& form, const Dictionary& properties, KeyControls controls);
// Each key held by a control takes its control's value.
void storeKeys(const SheetForm& form, Dictionary properties, KeyControls controls);

// ---- A form's rows with their keys ----
// A row's control holds its key as the kind of its control says: a field its text, a pop-up the
// selected title, a check box "Yes" or "No"; a row with a stepper shows the field's number on it too.
using FormRowList = std::span<const FormRow>;

// Each key the properties lack takes its row's default.
void addRowDefaults(Dictionary properties, FormRowList rows);
// Each row's control (and stepper) shows its key's default.
void showRowDefaults(SheetForm& form, SheetSteppers* steppers, FormRowList rows);
// Each row's control (and stepper) shows its key's value.
void showRows(SheetForm& form, SheetSteppers* steppers, const Dictionary& properties, FormRowList rows);
// Each key takes its row's control's value.
void storeRows(const SheetForm& form, Dictionary properties, FormRowList rows);
// Each row's control and stepper are declared in the form, a stepper with its range.
void declareRows(SheetForm& form, SheetSteppers* steppers, FormRowList rows);

struct PopUpItems {
    const char* control;
    QStringList items;
};
// Each pop-up (or radio matrix) is declared, gets its items and starts at the first.
void fillPopUps(SheetForm& form, std::span<const PopUpItems> popUps);

}  // namespace tp
