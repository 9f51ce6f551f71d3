/*
 * Routes what happens in a sheet's text controls to the designer's shared data. The end of an edit
 * is tested against the duration placeholder, the variable boxes, the association box and the
 * geometry fields in turn, and the first match handles it. A change of text concerns the
 * response-input boxes only, where a table row names the list to change and the stepper that gives
 * the position in it.
 */
#include "app/sheets/SheetObservers_p.h"

#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/SheetValues_p.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/ResponseVocabularies_p.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "widgets/forms/SheetForm.h"

namespace tp {

namespace {

// The combo boxes whose text names a variable of the experiment.
constexpr const char* variableComboBoxes[] = {"methodStaircaseCBNameLevel", "methodConstantCBNameLevel",
                                              "methodBayesianCBNameLevel", "procedureAFCCBPedestalParameter",
                                              "procedureAdjustParameter"};
constexpr const char* associationComboBox = "complexstimuliAssociationParameter";

// The response-input combo boxes: the list each writes into, the stepper giving the position and
// where that stepper counts from.
struct ResponseInput {
    const char* comboBox;
    QStringList ResponseVocabularies::*list;
    const char* stepper;
    int firstStep;
};
// Two sheets' boxes can share a list: procedureAFCInput and procedureDiscInput both edit
// IntervalInputArray, so a change through one shows in the data of the other.
const ResponseInput responseInputs[] = {
    {"procedureAFCInput", &ResponseVocabularies::IntervalInputArray, "procedureAFCIntervalInputStepper", 1},
    {"procedureYesNoInput", &ResponseVocabularies::ResponseInputArray, "procedureYesNoInputStepper", 0},
    {"procedureDiscInput", &ResponseVocabularies::IntervalInputArray, "procedureDiscIntervalInputStepper", 1},
    {"procedureAdjustInput", &ResponseVocabularies::ResponseInputArray, "procedureAdjustInputStepper", 0},
};

}  // namespace

SheetObservers::SheetObservers(SheetsHost& designer, ExperimentDisplaySettings& experimentDisplay,
                               const SheetForm& experimentForm)
    : designer(designer), experimentDisplay(experimentDisplay), experimentForm(experimentForm)
{
}

void SheetObservers::textFieldDidEndEditing(SheetForm& form, const QString& control)
{
    const FormControl* edited = form.find(control);
    if (!edited)
        return;
    // Duration fields are recognised by their placeholder, not their name, so a new one needs only
    // this placeholder.
    if (edited->placeholder == QLatin1String(durationPlaceholder)) {
        designer.variables().setEventDuration(edited->text);
        return;
    }
    for (const char* box : variableComboBoxes)
        if (control == QLatin1String(box)) {
            designer.variables().addVariable(withoutBrackets(edited->text));
            return;
        }
    if (control == QLatin1String(associationComboBox)) {
        // This box may hold something other than one variable; such text declares nothing.
        if (whatIsParameter(edited->text) == SingleVariable)
            designer.variables().addVariable(withoutBrackets(edited->text));
        return;
    }
    // The form is compared by address, so a control of the same name on another sheet does not
    // touch the geometry.
    if (&form == &experimentForm && ExperimentDisplaySettings::isGeometryField(control))
        experimentDisplay.geometryFieldDidEndEditing(control);
}

void SheetObservers::textFieldDidChange(SheetForm& form, const QString& control)
{
    for (const ResponseInput& input : responseInputs) {
        if (control != QLatin1String(input.comboBox))
            continue;
        const QString text = form.text(control);
        // Text typed by hand becomes an item first, once only, so that there is a title to select.
        if (!form.items(control).contains(text))
            form.addItem(control, text);
        form.selectItemWithTitle(control, text);
        QStringList& list = designer.responseVocabularies().*input.list;
        // With firstStep 1 a stepper showing 2 gives position 1, the second entry. Text that is no
        // number reads as 0, which gives -1 here and is refused below.
        const int position = form.text(QLatin1String(input.stepper)).toInt() - input.firstStep;
        if (position < 0 || position >= list.size()) {
            appLog(QStringLiteral("Warning in textFieldDidChange: input position %1 is outside the list of %2 inputs")
                       .arg(position)
                       .arg(list.size()));
            return;
        }
        list[position] = text;
        return;
    }
}

}  // namespace tp
