#pragma once
// A form's controls that each show and store one key of a dictionary, as tables: a field holds the
// key's text, a pop-up its value as the selected title, a check box "Yes" or "No". And the items a
// form's pop-ups start with.

#include "model/values/PropertyList.h"

#include <QStringList>

#include <span>

namespace tp {

class SheetForm;

enum class KeyHolder { Text, PopUp, Check };

struct KeyControl {
    const char* key;
    const char* control;
    KeyHolder holder = KeyHolder::Text;
};
using KeyControls = std::span<const KeyControl>;

// Each control shows its key's value (a pop-up selects nothing for a title it lacks).
void showKeys(SheetForm& form, const Dictionary& properties, KeyControls controls);
// Each key takes its control's value.
void storeKeys(const SheetForm& form, Dictionary properties, KeyControls controls);

struct PopUpItems {
    const char* control;
    QStringList items;
};
// Each pop-up (or radio matrix) gets its items and starts at the first.
void fillPopUps(SheetForm& form, std::span<const PopUpItems> popUps);

}  // namespace tp
