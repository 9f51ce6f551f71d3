/*
 * Moves string values between an event or a table of defaults and the listed controls. The field's
 * text is the hub: loading sets it first and partners read from it, and a moved stepper or dial
 * rewrites it before the other partner follows. Storing reads the text alone, so steppers and
 * dials never reach the event directly.
 */
#include "editors/stimuli/controls/KeyedControls_p.h"

#include "editors/stimuli/controls/PairedControls_p.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "editors/stimuli/controls/StimulusPaneControls_p.h"
#include "model/files/Log.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include <QDial>
#include <QLineEdit>

namespace tp {

void FieldKey::partnersFollowField() const
{
    if (stepper)
        (count ? stepperFollowsFieldAsInteger : stepperFollowsField)(stepper, field);
    if (dial)
        dialFollowsField(dial, field);
}

// Needs a stepper, which followChange checks first. The field must change before the dial, which
// reads it: stepping to 90 writes 90, then turns the dial there.
void FieldKey::followStepper() const
{
    (count ? fieldFollowsStepperAsInteger : fieldFollowsStepper)(field, stepper);
    if (dial)
        dialFollowsField(dial, field);
}

void FieldKey::followDial() const
{
    fieldFollowsDial(field, dial);
    if (stepper)
        stepperFollowsField(stepper, field);
}

void KeyedControls::showDefaults(KeyDefaults defaults) const
{
    for (const FieldKey& entry : fields) {
        entry.field->setText(defaultOf(defaults, entry.key));
        entry.partnersFollowField();
    }
    for (const PopUpKey& entry : popUps)
        stimuluspane::selectTitle(entry.popUp, defaultOf(defaults, entry.key));
    for (const MatrixKey& entry : matrices)
        entry.matrix->selectTitle(defaultOf(defaults, entry.key));
}

void KeyedControls::showFields(const Dictionary& event) const
{
    for (const FieldKey& entry : fields) {
        entry.field->setText(event.stringValue(QString::fromLatin1(entry.key)));
        entry.partnersFollowField();
    }
}

void KeyedControls::show(const Dictionary& event) const
{
    showFields(event);
    for (const PopUpKey& entry : popUps)
        stimuluspane::selectTitle(entry.popUp, event.stringValue(QString::fromLatin1(entry.key)));
    for (const MatrixKey& entry : matrices)
        entry.matrix->selectTitle(event.stringValue(QString::fromLatin1(entry.key)));
}

void KeyedControls::write(Dictionary& event, const char* editor) const
{
    // The text goes in as typed, unparsed, so an emptied field stores an empty string.
    for (const FieldKey& entry : fields)
        event.setValue(QString::fromLatin1(entry.key), entry.field->text());
    for (const PopUpKey& entry : popUps)
        event.setValue(QString::fromLatin1(entry.key), entry.popUp->currentText());
    for (const MatrixKey& entry : matrices) {
        const int row = entry.matrix->selectedRow();
        const QString title = entry.matrix->titleOfRow(row);
        // Tests for null rather than empty, so a row with an empty title would still be stored.
        if (title.isNull()) {
            appLog(QStringLiteral("Error in Selected %1 in %2 getProperties: %3 does not exist!")
                       .arg(QString::fromLatin1(entry.key), QString::fromLatin1(editor))
                       .arg(row));
            // The event keeps whatever it held for this key, and the remaining matrices are still
            // written.
            continue;
        }
        event.setValue(QString::fromLatin1(entry.key), title);
    }
}

void KeyedControls::followChange(const QObject* changed) const
{
    // A pop-up, matrix or unlisted object matches no entry and changes nothing. The null checks
    // keep a null sender from matching an absent partner, which would then be dereferenced.
    for (const FieldKey& entry : fields) {
        if (changed == entry.field)
            entry.partnersFollowField();
        else if (entry.stepper && changed == entry.stepper)
            entry.followStepper();
        else if (entry.dial && changed == entry.dial)
            entry.followDial();
    }
}

// Lists the dials in field order, skipping fields without one; the pointers stay owned elsewhere.
std::vector<QDial*> KeyedControls::dials() const
{
    std::vector<QDial*> found;
    for (const FieldKey& entry : fields)
        if (entry.dial)
            found.push_back(entry.dial);
    return found;
}

}  // namespace tp
