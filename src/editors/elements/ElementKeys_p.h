#pragma once
// The tables in which an element-list member states its rows and controls, and what the frame does
// with them alike for the three members. A key table gives each row key with its default and the
// member's value of the control that shows it; an edit table gives each way the user changes a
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

template <class Member>
struct ElementKey {
    const char* key;
    const char* defaultText;
    NumberControl Member::*number = nullptr;  // a field (with its stepper) showing the key
    QString Member::*text = nullptr;          // or a title, or a field alone
    StepperReading reading = StepperReading::Decimal;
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
        } else if (entry.number && !(row && entry.reading == StepperReading::Own)) {
            NumberControl& control = member.*entry.number;
            control.text = text;
            readStepper(control, entry.reading);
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
        else if (entry.number)
            row.setValue(QLatin1String(entry.key), (member.*entry.number).text);
    }
}

// The user changed the sender's control (its new text, value or title already in the member): the
// field and its stepper follow each other, the member's rule runs, the control's text goes into the
// selected rows under its key, and the member's rule after the write runs.
template <class Member>
void applyEdit(Member& member, ElementKeys<Member> keys, ElementEdits<Member> edits, typename Member::Sender sender)
{
    const auto edit = std::find_if(edits.begin(), edits.end(), [sender](const auto& e) { return e.sender == sender; });
    Q_ASSERT(edit != edits.end());
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [edit](const auto& k) { return std::strcmp(k.key, edit->key) == 0; });
    Q_ASSERT(key != keys.end());
    if (key->number && edit->follow == Follow::Typed)
        readStepper(member.*key->number, key->reading);
    else if (key->number && edit->follow == Follow::Stepped)
        showStepperValue(member.*key->number, key->reading);
    if (edit->before)
        (member.*edit->before)();
    member.writeToSelectedRows(QLatin1String(key->key), key->text ? member.*key->text : (member.*key->number).text);
    if (edit->after)
        (member.*edit->after)();
}

}  // namespace tp
