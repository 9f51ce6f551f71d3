#pragma once
// The table in which an element-list member states its keys, and what the frame does with it alike
// for the three members. Each row gives a key with its default, the control that shows it in the
// pane (its kind, place, label, range or titles) and the member's rules around an edit of it: a
// field is one row. The frame keeps the control of a key that no rule of the member's reads; a key
// whose rules read or set its control names the member's own. From the table come a row's missing
// defaults, the stored keys a row takes, the defaults and a row shown in the controls, the
// controls stored in a row, the pane's rows, and an edit written into the selected rows.

#include "editors/elements/ElementListFrame.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <span>

namespace tp {

// How a number field's stepper reads the field's text.
enum class StepperReading {
    Decimal,  // the text's number
    Whole,    // its whole part (an integer, else the whole part of a decimal)
    Own,      // the member shows the field and reads a typed text itself
};

// The control a key's row shows in the pane.
enum class ElementControl {
    None,           // the pane shows the key by hand, or not at all
    NumberStepper,  // a number field with its stepper
    Number,         // a number field alone
    Text,           // a text field of its own width
    PopUp,          // a pop-up of titles
};

// How the pane shows a key: its control, the pane's box for it (the member's own numbering), its
// label, and the stepper's range or the pop-up's titles.
struct ElementField {
    ElementControl control = ElementControl::None;
    int place = 0;
    const char* label = nullptr;  // a pop-up without one stands under the fields
    double minimum = 0.0;
    double maximum = 0.0;
    double increment = 1.0;  // a step of its stepper
    std::span<const char* const> titles = {};
    const char* tooltip = nullptr;
};

// The jitter kinds the fields and the sampled shapes offer.
inline constexpr const char* kJitterTypes[] = {"Uniform", "Gaussian"};

// The fields of a row, by their control.
constexpr ElementField stepperField(int place, const char* label, double minimum, double maximum,
                                    double increment = 1.0)
{
    return {ElementControl::NumberStepper, place, label, minimum, maximum, increment};
}
constexpr ElementField numberField(int place, const char* label, const char* tooltip = nullptr)
{
    return {.control = ElementControl::Number, .place = place, .label = label, .tooltip = tooltip};
}
constexpr ElementField textField(int place, const char* label)
{
    return {.control = ElementControl::Text, .place = place, .label = label};
}
constexpr ElementField popUpField(int place, const char* label, std::span<const char* const> titles)
{
    return {.control = ElementControl::PopUp, .place = place, .label = label, .titles = titles};
}

template <class Member>
struct ElementKey {
    const char* key;
    const char* defaultText;
    ElementField field = {};
    NumberControl Member::*number = nullptr;  // the member's control of the key, for its rules
    QString Member::*text = nullptr;          // or the member's title or text
    StepperReading reading = StepperReading::Decimal;
    // The member's rules around an edit: before the write, for a typed text or a choice and for a
    // step of the stepper; after the write.
    void (Member::*typed)() = nullptr;
    void (Member::*stepped)() = nullptr;
    void (Member::*then)() = nullptr;
    const bool Member::*enabledBy = nullptr;  // what enables a stepper, or a pop-up
};

template <class Member>
using ElementKeys = std::span<const ElementKey<Member>>;

// The stepper takes the field's text as the reading says.
void readStepper(NumberControl& control, StepperReading reading);
// The field shows the stepper's value, whole for a whole reading.
void showStepperValue(NumberControl& control, StepperReading reading);

// True when the frame keeps the key's control: the pane shows it and no rule of the member's reads it.
template <class Member>
bool isKeptByFrame(const ElementKey<Member>& entry)
{
    return entry.field.control != ElementControl::None && !entry.number && !entry.text;
}

// The number control showing the key: the member's, or the one the frame keeps for a number
// field; null for a title, a text, or a key no control shows.
template <class Member>
NumberControl* numberOf(Member& member, const ElementKey<Member>& entry)
{
    if (entry.number)
        return &(member.*entry.number);
    const ElementControl control = entry.field.control;
    const bool number = control == ElementControl::NumberStepper || control == ElementControl::Number;
    return number && isKeptByFrame(entry) ? &member.keyField(entry.key) : nullptr;
}
template <class Member>
const NumberControl* numberOf(const Member& member, const ElementKey<Member>& entry)
{
    return numberOf(const_cast<Member&>(member), entry);
}

// The text of the key's control, wherever it is kept; null for a key no control shows.
template <class Member>
QString* textOf(Member& member, const ElementKey<Member>& entry)
{
    if (entry.text)
        return &(member.*entry.text);
    if (entry.number)
        return &(member.*entry.number).text;
    return isKeptByFrame(entry) ? &member.keyField(entry.key).text : nullptr;
}
template <class Member>
const QString* textOf(const Member& member, const ElementKey<Member>& entry)
{
    return textOf(const_cast<Member&>(member), entry);
}

// The frame keeps a control for each key the pane shows and no rule reads, showing its default.
template <class Member>
void keepKeyFields(Member& member, ElementKeys<Member> keys)
{
    for (const ElementKey<Member>& entry : keys)
        if (isKeptByFrame(entry)) {
            NumberControl& control = member.keepKeyField(entry.key);
            control.text = QLatin1String(entry.defaultText);
            if (numberOf(member, entry))
                readStepper(control, entry.reading);
        }
}

// Adds each key the row lacks, with its default.
template <class Member>
void addDefaultKeys(ElementKeys<Member> keys, Dictionary& row)
{
    for (const ElementKey<Member>& entry : keys)
        if (!row.contains(QLatin1String(entry.key)))
            row.setValue(QLatin1String(entry.key), entry.defaultText);
}

// Copies the member's keys that the stored dictionary holds into the row.
template <class Member>
void copyKeys(ElementKeys<Member> keys, const Dictionary& stored, Dictionary& row)
{
    for (const ElementKey<Member>& entry : keys)
        if (const QString key = QLatin1String(entry.key); stored.contains(key))
            row.setValue(key, stored.value(key).deepMutableCopy());
}

// Each control shows its key's text in the row (the defaults when the row is null); the member
// shows the fields of its own reading when a row is given.
template <class Member>
void showKeys(Member& member, ElementKeys<Member> keys, const Dictionary* row)
{
    for (const ElementKey<Member>& entry : keys) {
        QString* shown = textOf(member, entry);
        NumberControl* number = numberOf(member, entry);
        if (!shown || (number && row && entry.reading == StepperReading::Own))
            continue;
        *shown = row ? row->stringValue(QLatin1String(entry.key)) : QLatin1String(entry.defaultText);
        if (number)
            readStepper(*number, entry.reading);
    }
}

// Each control's text goes under its key.
template <class Member>
void storeKeys(const Member& member, ElementKeys<Member> keys, Dictionary& row)
{
    for (const ElementKey<Member>& entry : keys)
        if (const QString* shown = textOf(member, entry))
            row.setValue(QLatin1String(entry.key), *shown);
}

// The table's row of the key; none for a key the table does not hold, a fault of the program
// (model/files/ProgramFaults.h) reported with the member's list.
template <class Member>
const ElementKey<Member>* findKey(const Member& member, ElementKeys<Member> keys, const char* key)
{
    const auto found =
        std::find_if(keys.begin(), keys.end(), [key](const auto& k) { return std::strcmp(k.key, key) == 0; });
    if (found != keys.end())
        return &*found;
    member.refuseKey(key, "its table holds no such key");
    return nullptr;
}

// The user changed the key's control (its new text, value or title already in the control): a
// number field and its stepper follow each other, the member's rule before the write runs. None,
// the fault reported, for a key no control holds.
template <class Member>
const ElementKey<Member>* followEdit(Member& member, ElementKeys<Member> keys, const char* key, bool stepped)
{
    const ElementKey<Member>* entry = findKey(member, keys, key);
    if (!entry)
        return nullptr;
    if (!textOf(member, *entry)) {
        member.refuseKey(key, "no control holds it");
        return nullptr;
    }
    if (NumberControl* number = numberOf(member, *entry)) {
        if (stepped)
            showStepperValue(*number, entry->reading);
        else if (entry->reading != StepperReading::Own)
            readStepper(*number, entry->reading);
    }
    if (void (Member::*rule)() = stepped ? entry->stepped : entry->typed)
        (member.*rule)();
    return entry;
}

// The edit of a row's key: followed as above, the control's text goes into the selected rows
// under its key, then the member's rule after the write runs. A refused key changes nothing.
template <class Member>
void applyKeyEdit(Member& member, ElementKeys<Member> keys, const char* key, bool stepped)
{
    const ElementKey<Member>* entry = followEdit(member, keys, key, stepped);
    if (!entry)
        return;
    member.writeToSelectedRows(QLatin1String(entry->key), *textOf(member, *entry));
    if (entry->then)
        (member.*entry->then)();
}

}  // namespace tp
