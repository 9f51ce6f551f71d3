/*
 * Moves a pane's values between an event's dictionary and its controls, using each key as the
 * control's name. The row makers put a choice's titles into the form, and from then on a key with
 * items counts as a choice and one without as a text field, so the rows must be made before values
 * are shown or written. Showing and writing walk the table of keys and pass over those with no
 * bound control.
 */
#include "editors/stimuli/controls/PaneForm_p.h"

#include "widgets/controls/ValueStepper.h"

#include <QDial>
#include <QLineEdit>

namespace tp::stimuluspane {

FormRows PaneForm::rows()
{
    FormRows made(binder, &steppers, &partners);
    made.alignInColumns();
    made.useGradientPopUps();
    return made;
}

FormRow PaneForm::field(const char* label, const char* key, const FieldPartnering& partnering) const
{
    FormRow row{.label = label, .name = QLatin1String(key), .kind = FieldKind::Number, .width = width};
    if (partnering.steps) {
        row.stepper = stepperOf(key);
        row.steps = partnering.steps;
        row.wholeSteps = partnering.whole;
    }
    if (partnering.dial)
        row.dial = dialOf(key);
    if (partnering.caption)
        row.caption = QLatin1String(partnering.caption);
    return row;
}

FormRow PaneForm::choice(const char* label, const char* key, const QStringList& titles, int span)
{
    const QString name = QLatin1String(key);
    for (const QString& title : titles)
        form.addItem(name, title);
    form.selectItemAtIndex(name, 0);
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .span = span};
}

RadioMatrix* PaneForm::matrix(const char* key, const QStringList& titles, QWidget* parent)
{
    const QString name = QLatin1String(key);
    for (const QString& title : titles)
        form.addItem(name, title);
    form.selectItemAtIndex(name, 0);
    // The buttons are built from the form's items, so the titles have to be in the form by now.
    return boundRadioMatrix(binder, name, parent);
}

void PaneForm::takeField(const char* key, QLineEdit*& field, ValueStepper** stepper, QDial** dial) const
{
    // The cast gives null when the name is bound to another kind of widget or to none.
    field = widget<QLineEdit>(QLatin1String(key));
    if (stepper)
        *stepper = widget<ValueStepper>(stepperOf(key));
    if (dial)
        *dial = widget<QDial>(dialOf(key));
}

void PaneForm::showValue(const char* key, const QString& value)
{
    const QString name = QLatin1String(key);
    if (!isChoice(key)) {
        form.setText(name, value);
        // The text goes in first because the partners take their number from it.
        if (partners.isPaired(name))
            partners.followField(name);
    } else {
        select(key, value);
    }
}

bool PaneForm::select(const char* key, const QString& title)
{
    const QString name = QLatin1String(key);
    // A title that is not offered stops here, so write() will later store the one that was already
    // selected.
    if (!form.items(name).contains(title))
        return false;
    form.selectItemWithTitle(name, title);
    return true;
}

void PaneForm::showDefaults()
{
    for (const KeyDefault& entry : keys)
        if (isBound(entry.key))
            showValue(entry.key, QString::fromUtf8(entry.value));
}

void PaneForm::show(const Dictionary& event)
{
    for (const KeyDefault& entry : keys)
        if (isBound(entry.key))
            showValue(entry.key, event.stringValue(QLatin1String(entry.key)));
}

void PaneForm::showFields(const Dictionary& event)
{
    for (const KeyDefault& entry : keys)
        if (isBound(entry.key) && !isChoice(entry.key))
            showValue(entry.key, event.stringValue(QLatin1String(entry.key)));
}

void PaneForm::write(Dictionary& event) const
{
    // Two passes over the same table: with a choice A, a field B and a choice C in it, the order
    // written is B, A, C.
    for (const bool choices : {false, true})
        for (const KeyDefault& entry : keys) {
            if (!isBound(entry.key) || isChoice(entry.key) != choices)
                continue;
            const QString name = QLatin1String(entry.key);
            event.setValue(name, choices ? form.titleOfSelectedItem(name) : form.text(name));
        }
}

}  // namespace tp::stimuluspane
