#pragma once
// The tables in which an element-list member states its rows and controls, and what the frame does
// with them alike for the three members. A key table gives each row key with its default and the
// member's value of the control that shows it, or, for a number field that follows no rule of the
// member's, the field itself (its label and stepper range): such a field is one row of the table,
// its control kept by the frame. An edit table gives each way the user changes a
// control (its sender) with the key it writes and the member's own rules around the write. From
// them come a row's missing defaults, the stored keys a row takes, the defaults and a row shown in
// the controls, the controls stored in a row, and an edit written into the selected rows.

#include "editors/elements/ElementListFrame.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tp {

// How a number field's stepper reads the field's text.
enum class StepperReading {
    Decimal,  // the text's number
    Whole,    // its whole part (an integer, else the whole part of a decimal)
    Own,      // the member shows the field itself
};

// A number field with its stepper that holds its key and follows no rule of the member's: the
// frame keeps its control by the key, and the pane shows it as a row of its label.
struct KeyField {
    const char* label = nullptr;  // none: the key has no such field
    double minimum = 0.0;
    double maximum = 0.0;
    double increment = 1.0;  // a step of its stepper
};

template <class Member>
struct ElementKey {
    const char* key;
    const char* defaultText;
    NumberControl Member::*number = nullptr;  // a field (with its stepper) showing the key
    QString Member::*text = nullptr;          // or a title, or a field alone
    StepperReading reading = StepperReading::Decimal;
    KeyField field = {};                      // or a field of the key's own
};

// How a number field and its stepper follow an edit of one of them.
enum class Follow {
    None,     // a title or a text alone, or the member's rule follows
    Typed,    // the stepper reads the typed text
    Stepped,  // the field shows the stepper's value
};

template <class Member>
struct ElementEdit {
    typename Member::Sender sender;
    const char* key;
    Follow follow = Follow::None;
    void (Member::*before)() = nullptr;  // after the follow, before the write
    void (Member::*after)() = nullptr;   // after the write
};

template <class Member>
using ElementKeys = std::span<const ElementKey<Member>>;
template <class Member>
using ElementEdits = std::span<const ElementEdit<Member>>;

// The stepper takes the field's text as the reading says.
void readStepper(NumberControl& control, StepperReading reading);
// The field shows the stepper's value, whole for a whole reading.
void showStepperValue(NumberControl& control, StepperReading reading);

// The number control showing the key: the member's, or the one the frame keeps for a key field;
// null for a title or a text.
template <class Member>
NumberControl* numberOf(Member& member, const ElementKey<Member>& entry)
{
    if (entry.number)
        return &(member.*entry.number);
    return entry.field.label ? &member.keyField(entry.key) : nullptr;
}
template <class Member>
const NumberControl* numberOf(const Member& member, const ElementKey<Member>& entry)
{
    return numberOf(const_cast<Member&>(member), entry);
}

// The frame keeps a control for each key field, showing its default.
template <class Member>
void keepKeyFields(Member& member, ElementKeys<Member> keys)
{
    for (const ElementKey<Member>& entry : keys)
        if (entry.field.label) {
            NumberControl& control = member.keepKeyField(entry.key);
            control.text = QLatin1String(entry.defaultText);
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
        const QString text = row ? row->stringValue(QLatin1String(entry.key)) : QLatin1String(entry.defaultText);
        if (entry.text) {
            member.*entry.text = text;
        } else if (NumberControl* control = numberOf(member, entry);
                   control && !(row && entry.reading == StepperReading::Own)) {
            control->text = text;
            readStepper(*control, entry.reading);
        }
    }
}

// Each control's text goes under its key.
template <class Member>
void storeKeys(const Member& member, ElementKeys<Member> keys, Dictionary& row)
{
    for (const ElementKey<Member>& entry : keys) {
        if (entry.text)
            row.setValue(QLatin1String(entry.key), member.*entry.text);
        else if (const NumberControl* control = numberOf(member, entry))
            row.setValue(QLatin1String(entry.key), control->text);
    }
}

// The table's entry of the key.
template <class Member>
auto findKey(ElementKeys<Member> keys, const char* key)
{
    return std::find_if(keys.begin(), keys.end(), [key](const auto& k) { return std::strcmp(k.key, key) == 0; });
}

// The key's number field and its stepper follow each other as an edit of one of them says.
template <class Member>
void follow(Member& member, const ElementKey<Member>& entry, Follow how)
{
    NumberControl* control = numberOf(member, entry);
    if (control && how == Follow::Typed)
        readStepper(*control, entry.reading);
    else if (control && how == Follow::Stepped)
        showStepperValue(*control, entry.reading);
}

// The user changed the sender's control (its new text, value or title already in the member): the
// field and its stepper follow each other, the member's rule runs, the control's text goes into the
// selected rows under its key, and the member's rule after the write runs.
template <class Member>
void applyEdit(Member& member, ElementKeys<Member> keys, ElementEdits<Member> edits, typename Member::Sender sender)
{
    const auto edit = std::find_if(edits.begin(), edits.end(), [sender](const auto& e) { return e.sender == sender; });
    Q_ASSERT(edit != edits.end());
    const auto key = findKey(keys, edit->key);
    Q_ASSERT(key != keys.end());
    follow(member, *key, edit->follow);
    if (edit->before)
        (member.*edit->before)();
    member.writeToSelectedRows(QLatin1String(key->key), key->text ? member.*key->text : numberOf(member, *key)->text);
    if (edit->after)
        (member.*edit->after)();
}

// The user typed in a key field, or stepped its stepper (its new text or value already in the
// control): the field and its stepper follow each other, and the selected rows take its text.
template <class Member>
void applyKeyFieldEdit(Member& member, ElementKeys<Member> keys, const char* key, bool stepped)
{
    const auto entry = findKey(keys, key);
    Q_ASSERT(entry != keys.end() && entry->field.label);
    follow(member, *entry, stepped ? Follow::Stepped : Follow::Typed);
    member.writeToSelectedRows(QLatin1String(entry->key), numberOf(member, *entry)->text);
}

}  // namespace tp
