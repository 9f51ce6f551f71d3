/*
 * Moves values between a dictionary and a form, driven by tables of rows that tie a key to a named
 * control. Controls are declared and pop-ups filled first, then values or defaults are shown, and
 * later the controls are stored back under the same keys. Showing and storing both sort a row's
 * kind into the same four holders, so a value is read from the sort of control it was written to.
 */
#include "widgets/forms/FormKeys.h"

#include "model/values/ValueStrings.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

namespace tp {

namespace {

enum class KeyHolder { Text, PopUp, Check, Colour };

KeyHolder holderOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::PopUp:
        return KeyHolder::PopUp;
    case FieldKind::Check:
        return KeyHolder::Check;
    case FieldKind::Colour:
        return KeyHolder::Colour;
    // Kinds not named above count as text, so a kind added later is shown and stored as plain text
    // until it gets its own case.
    default:
        return KeyHolder::Text;
    }
}

// A colour text as the wells store it, whatever form it was stored in.
QString colourText(const QString& stored)
{
    // Parsed and written out again, both when shown and when stored, so equal colours end up with
    // the same text.
    return setStringfromColor(getRGBAfromString(stored));
}

void showRow(SheetForm& form, SheetSteppers* steppers, const FormRow& row, const QString& value)
{
    switch (holderOf(row.kind)) {
    case KeyHolder::Text:
        form.setText(row.name, value);
        // The stepper takes the field's number at single precision, as the sheets' steppers always have.
        if (steppers && !row.stepper.isEmpty())
            steppers->setValue(row.stepper, value.toFloat());
        break;
    case KeyHolder::PopUp:
        form.selectItemWithTitle(row.name, value);
        break;
    case KeyHolder::Check:
        // Anything but exactly "Yes" shows as unchecked, "yes" included, and storing the row then
        // writes "No".
        form.setChecked(row.name, value == QLatin1String("Yes"));
        break;
    case KeyHolder::Colour:
        form.setText(row.name, colourText(value));
        break;
    }
}

void storeRow(const SheetForm& form, Dictionary& properties, const FormRow& row)
{
    const QString key = QLatin1String(row.key);
    switch (holderOf(row.kind)) {
    case KeyHolder::Text:
        properties.setValue(key, form.text(row.name));
        break;
    case KeyHolder::PopUp:
        // With nothing selected the key is left as it was, instead of being overwritten with an
        // empty title.
        if (form.indexOfSelectedItem(row.name) >= 0)
            properties.setValue(key, form.titleOfSelectedItem(row.name));
        break;
    case KeyHolder::Check:
        // The check boxes have two states: each flag is "Yes" or "No".
        properties.setValue(key, form.isChecked(row.name) ? QStringLiteral("Yes") : QStringLiteral("No"));
        break;
    case KeyHolder::Colour:
        properties.setValue(key, colourText(form.text(row.name)));
        break;
    }
}

bool holdsKey(const FormRow& row)
{
    // The key is tested for null before anyone builds a string from it. Rows that fail here are
    // neither shown from the dictionary nor stored.
    return row.key && !row.name.isEmpty();
}

}  // namespace

void addRowDefaults(Dictionary properties, FormRowList rows)
{
    // A key already present keeps its value, so if two rows share a key, the first one with an
    // initial value sets it.
    for (const FormRow& row : rows)
        if (row.key && row.initial && !properties.contains(QLatin1String(row.key)))
            properties.setValue(QLatin1String(row.key), QString::fromUtf8(row.initial));
}

void showRowDefaults(SheetForm& form, SheetSteppers* steppers, FormRowList rows)
{
    // No key is needed here, so a control outside the dictionary can have a default as well; rows
    // without an initial value leave their control alone.
    for (const FormRow& row : rows)
        if (row.initial && !row.name.isEmpty())
            showRow(form, steppers, row, QString::fromUtf8(row.initial));
}

void showRows(SheetForm& form, SheetSteppers* steppers, const Dictionary& properties, FormRowList rows)
{
    for (const FormRow& row : rows)
        if (holdsKey(row))
            showRow(form, steppers, row, properties.stringValue(QLatin1String(row.key)));
}

void storeRows(const SheetForm& form, Dictionary properties, FormRowList rows)
{
    // Only the named control is stored. A stepper's value has no entry of its own, as the field
    // beside it holds the number.
    for (const FormRow& row : rows)
        if (holdsKey(row))
            storeRow(form, properties, row);
}

void declareRows(SheetForm& form, SheetSteppers* steppers, FormRowList rows)
{
    for (const FormRow& row : rows) {
        if (!row.name.isEmpty())
            form.declare(row.name);
        if (row.stepper.isEmpty())
            continue;
        // A stepper gets its range and step only when there are steppers and the row describes the
        // steps; otherwise its name is declared as an ordinary control.
        if (steppers && row.steps)
            steppers->define(row.stepper, *row.steps);
        else
            form.declare(row.stepper);
    }
}

std::vector<FormRow> placedRows(FormRowList rows, int place)
{
    // The rows are copied in table order, so the result does not depend on the list it came from
    // staying the same size.
    std::vector<FormRow> placed;
    for (const FormRow& row : rows)
        if (row.place == place && !row.name.isEmpty())
            placed.push_back(row);
    return placed;
}

const FormRow* rowOf(FormRowList rows, const QString& name)
{
    // The first match wins. The result points at the row itself, not a copy, so it must not
    // outlive the rows.
    for (const FormRow& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

void fillPopUps(SheetForm& form, std::span<const PopUpItems> popUps)
{
    for (const PopUpItems& popUp : popUps) {
        const QString control = QLatin1String(popUp.control);
        form.declare(control);
        for (const QString& item : popUp.items)
            form.addItem(control, item);
        // Selects the first item whatever was selected before, so filling has to come before
        // showRows, or the shown choice is lost.
        form.selectItemAtIndex(control, 0);
    }
}

}  // namespace tp
