#include "widgets/forms/FormKeys.h"

#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

namespace tp {

namespace {

void showValue(SheetForm& form, const QString& control, KeyHolder holder, const QString& value)
{
    switch (holder) {
    case KeyHolder::Text:
        form.setText(control, value);
        break;
    case KeyHolder::PopUp:
        form.selectItemWithTitle(control, value);
        break;
    case KeyHolder::Check:
        form.setChecked(control, value == QLatin1String("Yes"));
        break;
    }
}

QString valueOf(const SheetForm& form, const QString& control, KeyHolder holder)
{
    switch (holder) {
    case KeyHolder::Text:
        return form.text(control);
    case KeyHolder::PopUp:
        return form.titleOfSelectedItem(control);
    case KeyHolder::Check:
        // The check boxes have two states: each flag is "Yes" or "No".
        return form.isChecked(control) ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return {};
}

KeyHolder holderOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::PopUp:
        return KeyHolder::PopUp;
    case FieldKind::Check:
        return KeyHolder::Check;
    default:
        return KeyHolder::Text;
    }
}

void showRow(SheetForm& form, SheetSteppers* steppers, const FormRow& row, const QString& value)
{
    showValue(form, row.name, holderOf(row.kind), value);
    // The stepper takes the field's number at single precision, as the sheets' steppers always have.
    if (steppers && !row.stepper.isEmpty() && holderOf(row.kind) == KeyHolder::Text)
        steppers->setValue(row.stepper, value.toFloat());
}

}  // namespace

void addKeyDefaults(Dictionary properties, KeyControls controls)
{
    for (const KeyControl& entry : controls)
        if (entry.initial && !properties.contains(QLatin1String(entry.key)))
            properties.setValue(QLatin1String(entry.key), QString::fromUtf8(entry.initial));
}

void showKeys(SheetForm& form, const Dictionary& properties, KeyControls controls)
{
    for (const KeyControl& entry : controls)
        if (entry.control)
            showValue(form, QLatin1String(entry.control), entry.holder,
                      properties.stringValue(QLatin1String(entry.key)));
}

void storeKeys(const SheetForm& form, Dictionary properties, KeyControls controls)
{
    for (const KeyControl& entry : controls)
        if (entry.control)
            properties.setValue(QLatin1String(entry.key), valueOf(form, QLatin1String(entry.control), entry.holder));
}

void addRowDefaults(Dictionary properties, FormRowList rows)
{
    for (const FormRow& row : rows)
        if (row.key && row.initial && !properties.contains(QLatin1String(row.key)))
            properties.setValue(QLatin1String(row.key), QString::fromUtf8(row.initial));
}

void showRowDefaults(SheetForm& form, SheetSteppers* steppers, FormRowList rows)
{
    for (const FormRow& row : rows)
        if (row.initial)
            showRow(form, steppers, row, QString::fromUtf8(row.initial));
}

void showRows(SheetForm& form, SheetSteppers* steppers, const Dictionary& properties, FormRowList rows)
{
    for (const FormRow& row : rows)
        if (row.key)
            showRow(form, steppers, row, properties.stringValue(QLatin1String(row.key)));
}

void storeRows(const SheetForm& form, Dictionary properties, FormRowList rows)
{
    for (const FormRow& row : rows)
        if (row.key)
            properties.setValue(QLatin1String(row.key), valueOf(form, row.name, holderOf(row.kind)));
}

void declareRows(SheetForm& form, SheetSteppers* steppers, FormRowList rows)
{
    for (const FormRow& row : rows) {
        if (!row.name.isEmpty())
            form.declare(row.name);
        if (row.stepper.isEmpty())
            continue;
        if (steppers && row.steps)
            steppers->define(row.stepper, *row.steps);
        else
            form.declare(row.stepper);
    }
}

void fillPopUps(SheetForm& form, std::span<const PopUpItems> popUps)
{
    for (const PopUpItems& popUp : popUps) {
        const QString control = QLatin1String(popUp.control);
        form.declare(control);
        for (const QString& item : popUp.items)
            form.addItem(control, item);
        form.selectItemAtIndex(control, 0);
    }
}

}  // namespace tp
