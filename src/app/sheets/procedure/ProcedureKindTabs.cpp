// The four kind tabs of the procedure sheet: each kind's defaults, what its tab shows by default,
// its part of filling and writing back, and its own actions.
#include "app/sheets/procedure/ProcedureSheet_p.h"

#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/SheetValues_p.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/ResponseVocabularies_p.h"
#include "editors/variables/VariableListDataSource.h"
#include "editors/visual/ReactionTimeView.h"
#include "model/files/Log.h"

namespace tp {

using namespace proceduretab;

namespace {

// Fills an input slot that has no choice yet. It goes into the dictionary as ordinary text, so a
// stored list can hold it for inputs the user never set.
const QString undefinedKindInput = QStringLiteral("undefined");
const QString placeholder = QLatin1String(ExperimentVariables::placeholder);

// Holds the AFC defaults outside the row tables. The keys of the three field groups below get
// theirs from addRowDefaults.
constexpr KeyDefault afcDefaults[] = {
    {procedurekey::AFCType, "Temporal"},
    {procedurekey::AFCSpatialConf, "Vertical Split"},
    {procedurekey::NameLevel, ExperimentVariables::placeholder},
    {procedurekey::PedestalType, "Uniform"},
};
// Defaults and write-back loop over these groups, so a group added here is completed and stored
// without further change. The fill names its groups one by one and would need its own showRows
// call.
constexpr ProcedureFields afcFieldGroups[] = {ProcedureFields::Alternatives, ProcedureFields::Eccentricity,
                                              ProcedureFields::Pedestal};
// The flags start as "NO" while the write-back stores "No". Both read as off, because isYes
// accepts nothing but the exact "Yes".
constexpr KeyDefault discDefaults[] = {
    {procedurekey::DiscN, "2"},
    {procedurekey::MultipleResponseCollection, "NO"},
    {procedurekey::ReportTotalDuration, "NO"},
    {procedurekey::ReportSelectionNumber, "NO"},
    {procedurekey::ReportSwappingStatistics, "NO"},
    {procedurekey::PressReleaseDetection, "NO"},
};
constexpr KeyDefault adjustDefaults[] = {
    {procedurekey::NameLevel, ExperimentVariables::placeholder},
    {procedurekey::AdjustStepSizeType, "Absolute"},
    {procedurekey::AdjustAdaptive, "No"},
};
constexpr ProcedureFields adjustFieldGroups[] = {ProcedureFields::Adjust, ProcedureFields::Adaptive};

// The four report flags of "Disc", written only while multiple responses are collected.
struct FlagControl {
    const char* key;
    const char* control;
};
// One table pairs key and control for both directions: populateDisc reads the flags through it and
// writeDisc stores them through it, so the pairs cannot drift apart.
constexpr FlagControl discReportFlags[] = {
    {procedurekey::ReportTotalDuration, reportTotalDuration},
    {procedurekey::ReportSelectionNumber, reportSelectionNumber},
    {procedurekey::ReportSwappingStatistics, reportSwappingStatistics},
    {procedurekey::PressReleaseDetection, pressReleaseDetection},
};

// The key of the count of alternatives, which sizes the list of interval inputs.
QString alternativesKey()
{
    // Relies on the order of the Alternatives table: its first row must be the count, and the
    // table must not be empty. A row inserted in front would change the size of the interval
    // inputs and the limit of their stepper.
    return QLatin1String(ProcedureSheet::fields(ProcedureFields::Alternatives).front().key);
}

// A count of 3 gives a list of three "undefined" texts; zero or a negative count gives an empty
// list, which is why callers with a stored count raise it to at least 1.
Array undefinedInputs(int count)
{
    Array inputs;
    for (int i = 0; i < count; ++i)
        inputs.append(undefinedKindInput);
    return inputs;
}

// A stored flag counts as set only when it is exactly "Yes".
bool isYes(const Dictionary& properties, const char* key)
{
    return properties.stringValue(QLatin1String(key)) == QLatin1String("Yes");
}

// Must keep writing exactly "Yes" for a set flag, since isYes compares with case and would read
// "YES" as off.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Turns the string lists edited in the response vocabularies into the array form kept in the
// dictionary; inputsOf is the way back.
Array arrayOf(const QStringList& texts)
{
    Array array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

QStringList inputsOf(const Dictionary& properties, const char* key)
{
    return properties.arrayValue(QLatin1String(key)).toStringList();
}

}  // namespace

// ---- Defaults ----

void ProcedureSheet::setDefaultProcedureAFC(Dictionary properties)
{
    // The dictionary comes by value, yet callers count on the keys added here: populateAFC reads
    // them from its own variable right after this call.
    addMissingKeys(properties, afcDefaults);
    // Must run before the interval inputs are made, because the count of alternatives that sizes
    // them is itself a row default.
    for (const ProcedureFields group : afcFieldGroups)
        addRowDefaults(properties, fields(group));
    // A stored list is kept whatever its length. Otherwise the count sizes it: 4 alternatives give
    // four "undefined" inputs, and a count of 0 still gives one.
    if (!properties.contains(QLatin1String(procedurekey::IntervalInput)))
        properties.setValue(QLatin1String(procedurekey::IntervalInput), undefinedInputs(std::max(properties.intValue(alternativesKey()), 1)));
    setDefaultProcedureRT(properties);
}

void ProcedureSheet::setDefaultProcedureYesNo(Dictionary properties)
{
    setDefaultProcedureRT(properties);
    // A fixed three slots, as for the adjustment kind; no stored count sizes the response inputs.
    if (!properties.contains(QLatin1String(procedurekey::ResponseInput)))
        properties.setValue(QLatin1String(procedurekey::ResponseInput), undefinedInputs(3));
    // "&" is also what showDiscConditions falls back to when an entry names no combination.
    if (!properties.contains(QLatin1String(procedurekey::DecisionVarCombine)))
        properties.setValue(QLatin1String(procedurekey::DecisionVarCombine), QStringLiteral("&"));
    if (!properties.contains(QLatin1String(procedurekey::DecisionVarList)))
        properties.setValue(QLatin1String(procedurekey::DecisionVarList), Array());
}

void ProcedureSheet::setDefaultProcedureDisc(Dictionary properties)
{
    setDefaultProcedureRT(properties);
    // Has to come before the interval inputs: it supplies DiscN, so a new node with the default
    // "2" gets two of them.
    addMissingKeys(properties, discDefaults);
    if (!properties.contains(QLatin1String(procedurekey::IntervalInput)))
        properties.setValue(QLatin1String(procedurekey::IntervalInput), undefinedInputs(std::max(properties.intValue(procedurekey::DiscN), 1)));
    if (!properties.contains(QLatin1String(procedurekey::DecisionVarList)))
        properties.setValue(QLatin1String(procedurekey::DecisionVarList), Array());
}

void ProcedureSheet::setDefaultProcedureAdjust(Dictionary properties)
{
    // Completes the plain keys first, then the rows of both groups. The response inputs depend on
    // no count, so their place in the order is free.
    addMissingKeys(properties, adjustDefaults);
    for (const ProcedureFields group : adjustFieldGroups)
        addRowDefaults(properties, fields(group));
    if (!properties.contains(QLatin1String(procedurekey::ResponseInput)))
        properties.setValue(QLatin1String(procedurekey::ResponseInput), undefinedInputs(3));
}

// ---- Default values in the tabs ----

void ProcedureSheet::setDefaultProcedureAFCGUI()
{
    showRowDefaults(sheetForm, &sheetSteppers, fields(ProcedureFields::Alternatives));
    // Item 1, selected below, is the temporal type, and the eccentricity box and the spatial
    // configuration belong to the spatial one. They are hidden here just as populateAFC hides them
    // before it looks at the type.
    sheetForm.setVisible(QLatin1String(afcEccBox), false);
    sheetForm.setVisible(QLatin1String(afcSpatialConf), false);
    sheetForm.selectItemAtIndex(QLatin1String(afcType), 1);
    // The controls for reaction time, pedestal, multiple responses and randomization are shared by
    // the kinds. A kind therefore sets all four groups, on or off, or the state left by the kind
    // shown before would remain.
    setReactionTimeEnabled(false);
    // The interval stepper selects which interval's input is shown, so its limit is set before
    // updateAFCIntervalInput. It is a fixed 2 here; populateAFC takes it from the node's count.
    sheetSteppers.setMaximum(QLatin1String(afcIntervalStepper), 2);
    updateAFCIntervalInput();
    setPedestalEnabled(true);
    sheetForm.setText(QLatin1String(afcPedestalParameter), placeholder);
    showRowDefaults(sheetForm, &sheetSteppers, fields(ProcedureFields::Pedestal));
    sheetForm.selectItemAtIndex(QLatin1String(afcPedestalType), 0);
    setMultipleResponsesEnabled(false);
    setRandomizeStandardTestEnabled(false);
}

void ProcedureSheet::setDefaultProcedureYesNoGUI()
{
    sheetForm.selectItemAtIndex(QLatin1String(yesNoVarCombine), 0);
    sheetSteppers.setValue(QLatin1String(yesNoInputStepper), 0);
    updateYesNoInput();
    // An empty dictionary stands for a node without reaction time settings, so nothing of the node
    // shown before is handed to the view.
    rtView->setViewWithProperties(Dictionary());
    setReactionTimeEnabled(true);
    setPedestalEnabled(false);
    setMultipleResponsesEnabled(false);
    setRandomizeStandardTestEnabled(true);
}

void ProcedureSheet::setDefaultProcedureDiscGUI()
{
    sheetForm.setText(QLatin1String(discN), QStringLiteral("2"));
    // The field and its stepper hold the count separately and must agree; the interval stepper's
    // limit on the next line is the same 2.
    sheetSteppers.setValue(QLatin1String(discNStepper), 2);
    sheetSteppers.setMaximum(QLatin1String(discIntervalStepper), 2);
    sheetForm.selectItemAtIndex(QLatin1String(discVarCombine), 0);
    updateDiscIntervalInput();
    rtView->setViewWithProperties(Dictionary());
    setReactionTimeEnabled(true);
    setPedestalEnabled(false);
    setMultipleResponsesEnabled(true);
    setRandomizeStandardTestEnabled(false);
}

void ProcedureSheet::setDefaultProcedureAdjustGUI()
{
    sheetForm.setText(QLatin1String(adjustParameter), placeholder);
    for (const ProcedureFields group : adjustFieldGroups)
        showRowDefaults(sheetForm, &sheetSteppers, fields(group));
    sheetForm.setChecked(QLatin1String(adjustAdaptive), false);
    sheetForm.selectItemWithTitle(QLatin1String(adjustStepSizeType), QStringLiteral("Absolute"));
    // Reads the check box and the step size pop-up, so both are set above. It also switches off
    // the four shared control groups, which is why this method makes no such calls itself.
    updateWithAdaptiveAdjust();
    sheetSteppers.setValue(QLatin1String(adjustInputStepper), 0);
    updateAdjustInput();
}

// ---- Filling ----

void ProcedureSheet::populateAFC(Dictionary properties)
{
    // Completing the dictionary first lets the rest of the fill read its keys without testing
    // whether they exist.
    setDefaultProcedureAFC(properties);
    showRows(sheetForm, &sheetSteppers, properties, fields(ProcedureFields::Alternatives));
    showRows(sheetForm, &sheetSteppers, properties, fields(ProcedureFields::Eccentricity));
    // Hidden first and shown again in the spatial branch alone, so a temporal or unknown type
    // never leaves them visible from an earlier node.
    sheetForm.setVisible(QLatin1String(afcEccBox), false);
    sheetForm.setVisible(QLatin1String(afcSpatialConf), false);
    const QString type = properties.stringValue(QLatin1String(procedurekey::AFCType));
    if (type == QLatin1String("Spatial")) {
        sheetForm.selectItemAtIndex(QLatin1String(afcType), 0);
        sheetForm.selectItemWithTitle(QLatin1String(afcSpatialConf), properties.stringValue(QLatin1String(procedurekey::AFCSpatialConf)));
        sheetForm.setVisible(QLatin1String(afcEccBox), true);
        sheetForm.setVisible(QLatin1String(afcSpatialConf), true);
        setReactionTimeEnabled(true);
        // The view is loaded for the spatial type only, matching writeAFC, which calls
        // writeReactionTime only for that type.
        rtView->setViewWithProperties(properties);
    } else if (type == QLatin1String("Temporal")) {
        sheetForm.selectItemAtIndex(QLatin1String(afcType), 1);
        setReactionTimeEnabled(false);
    } else {
        // An unknown type is logged and nothing more: the pop-up keeps its earlier selection, and
        // the reaction time controls keep their state.
        appLog(QStringLiteral("Error: AFCType '%1' in populateProcedureProperties unknown").arg(type));
    }
    setPedestalEnabled(true);
    setVariable(afcPedestalParameter, properties.stringValue(QLatin1String(procedurekey::NameLevel)));
    // Must precede the check of the pedestal type: the "Fixed" case replaces the value and range
    // shown here with zeros.
    showRows(sheetForm, &sheetSteppers, properties, fields(ProcedureFields::Pedestal));
    const QString pedestal = properties.stringValue(QLatin1String(procedurekey::PedestalType));
    if (pedestal == QLatin1String("Fixed")) {
        // A fixed pedestal is a uniform one without range, at zero.
        sheetForm.selectItemAtIndex(QLatin1String(afcPedestalType), 0);
        // The stored numbers of a fixed pedestal are not shown. On write-back the type becomes the
        // title of item 0 and the rows are stored from the form, so "Fixed" does not survive a
        // save.
        setFieldAndStepper(afcPedestalValue, QStringLiteral("0"));
        setFieldAndStepper(afcPedestalRange, QStringLiteral("0"));
    } else if (pedestal == QLatin1String("Uniform")) {
        sheetForm.selectItemAtIndex(QLatin1String(afcPedestalType), 0);
    } else if (pedestal == QLatin1String("Gaussian")) {
        sheetForm.selectItemAtIndex(QLatin1String(afcPedestalType), 1);
    } else {
        appLog(QStringLiteral("Error: pedestalType '%1' in populateProcedureProperties unknown").arg(pedestal));
    }
    setMultipleResponsesEnabled(false);
    setRandomizeStandardTestEnabled(false);
    // This list is shared through the designer by the AFC and discrimination kinds. It is replaced
    // before updateAFCIntervalInput runs, so the tab does not show the inputs of another node.
    designer.responseVocabularies().IntervalInputArray = inputsOf(properties, procedurekey::IntervalInput);
    // Keeps at least one interval selectable when the stored count is 0 or not a number.
    sheetSteppers.setMaximum(QLatin1String(afcIntervalStepper), std::max(properties.intValue(alternativesKey()), 1));
    updateAFCIntervalInput();
}

void ProcedureSheet::populateYesNo(const TreeNode::Ptr& node, Dictionary properties)
{
    setDefaultProcedureYesNo(properties);
    setReactionTimeEnabled(true);
    rtView->setViewWithProperties(properties);
    setPedestalEnabled(false);
    // Both pop-ups offer the names of the node's children. They are emptied first so that no child
    // of an earlier node stays, and filled before the stored events are selected by title below. A
    // child without simple node data is skipped.
    for (const char* popUp : {standardEvent, testEvent}) {
        sheetForm.removeAllItems(QLatin1String(popUp));
        for (const TreeNode::Ptr& child : node->children())
            if (const SimpleNodeData* data = simpleNodeData(child))
                sheetForm.addItem(QLatin1String(popUp), data->name());
    }
    sheetForm.setEnabled(QLatin1String(randomizeStandardTest), true);
    sheetForm.setChecked(QLatin1String(randomizeStandardTest), isYes(properties, procedurekey::RandomizeStandardTest));
    sheetForm.selectItemWithTitle(QLatin1String(standardEvent), properties.stringValue(QLatin1String(procedurekey::StandardEvent)));
    sheetForm.selectItemWithTitle(QLatin1String(testEvent), properties.stringValue(QLatin1String(procedurekey::TestEvent)));
    sheetForm.setChecked(QLatin1String(insertISI), isYes(properties, procedurekey::ISIBetweenTestStandard));
    setMultipleResponsesEnabled(false);
    // The response inputs are shared with the adjustment kind, so they are loaded from this node
    // before the stepper is reset and updateYesNoInput is called.
    designer.responseVocabularies().ResponseInputArray = inputsOf(properties, procedurekey::ResponseInput);
    sheetSteppers.setValue(QLatin1String(yesNoInputStepper), 0);
    updateYesNoInput();
    sheetForm.selectItemWithTitle(QLatin1String(yesNoVarCombine), properties.stringValue(QLatin1String(procedurekey::DecisionVarCombine)));
    yesNoConditions->setVarList(properties.arrayValue(QLatin1String(procedurekey::DecisionVarList)), nullptr);
    // Runs last because it has to see the randomization check box and the event pop-ups in their
    // final state.
    updateWithStandardTestRandomization();
}

void ProcedureSheet::populateDisc(Dictionary properties)
{
    setDefaultProcedureDisc(properties);
    // Kept as text so the field shows exactly what is stored. The conversions to a number give 0
    // for text that is no integer.
    const QString count = properties.stringValue(QLatin1String(procedurekey::DiscN));
    sheetForm.setText(QLatin1String(discN), count);
    sheetSteppers.setValue(QLatin1String(discNStepper), count.toInt());
    setReactionTimeEnabled(true);
    rtView->setViewWithProperties(properties);
    setPedestalEnabled(false);
    setRandomizeStandardTestEnabled(false);
    sheetForm.setEnabled(QLatin1String(collectMultipleResponses), true);
    sheetForm.setChecked(QLatin1String(collectMultipleResponses), isYes(properties, procedurekey::MultipleResponseCollection));
    for (const FlagControl& flag : discReportFlags)
        sheetForm.setChecked(QLatin1String(flag.control), isYes(properties, flag.key));
    const Array stored = properties.arrayValue(QLatin1String(procedurekey::DecisionVarList));
    // A new discrimination has no decision stored yet: nothing is amiss.
    if (!stored.isEmpty() && stored.count() != count.toInt())
        appLog(QStringLiteral("Potential problem for PROCEDURE_DISC_KIND in populateProcedureProperties: %1 expected, %2 "
                              "stored in DecisionVarList")
                   .arg(count.toInt())
                   .arg(stored.count()));
    // Later edits append to and replace entries of this array. Working on a copy keeps them out of
    // the node's own list until writeDisc stores them.
    discVariableValueArray = stored.shallowCopy();
    designer.responseVocabularies().IntervalInputArray = inputsOf(properties, procedurekey::IntervalInput);
    // At least 1, so one interval stays selectable even for a count of 0.
    sheetSteppers.setMaximum(QLatin1String(discIntervalStepper), std::max(count.toInt(), 1));
    updateDiscIntervalInput(QLatin1String(discIntervalStepper));
    // Comes after the check boxes are filled, since it works from the state of the multiple
    // response box.
    updateWithMultipleResponses();
}

void ProcedureSheet::populateAdjust(Dictionary properties)
{
    setDefaultProcedureAdjust(properties);
    setReactionTimeEnabled(false);
    setPedestalEnabled(false);
    setMultipleResponsesEnabled(false);
    setRandomizeStandardTestEnabled(false);
    setVariable(adjustParameter, properties.stringValue(QLatin1String(procedurekey::NameLevel)));
    for (const ProcedureFields group : adjustFieldGroups)
        showRows(sheetForm, &sheetSteppers, properties, fields(group));
    // The analysed reversals never exceed the reversals.
    const QString reversals = sheetForm.text(QLatin1String(adjustNbReversals));
    // Read back from the form, so the rows must be shown first. With 6 reversals and 8 analysed
    // the field becomes 6; with 6 and 4 it stays 4. The stepper is set along with the field, so
    // both hold the limited number.
    const QString analysed = sheetForm.text(QLatin1String(adjustAnalyzedReversals));
    setFieldAndStepper(adjustAnalyzedReversals, reversals.toInt() < analysed.toInt() ? reversals : analysed);
    sheetForm.setChecked(QLatin1String(adjustAdaptive), isYes(properties, procedurekey::AdjustAdaptive));
    sheetForm.selectItemWithTitle(QLatin1String(adjustStepSizeType), properties.stringValue(QLatin1String(procedurekey::AdjustStepSizeType)));
    designer.responseVocabularies().ResponseInputArray = inputsOf(properties, procedurekey::ResponseInput);
    sheetSteppers.setValue(QLatin1String(adjustInputStepper), 0);
    updateAdjustInput();
    // Needs the adaptive box and the step size type set above: the first decides whether the
    // reversal fields are enabled, the second the stepper's increment.
    updateWithAdaptiveAdjust();
}

// ---- Writing back ----

void ProcedureSheet::writeAFC(Dictionary properties) const
{
    // Stores the three groups for both types, so the eccentricity rows are written even while
    // their box is hidden.
    for (const ProcedureFields group : afcFieldGroups)
        storeRows(sheetForm, properties, fields(group));
    const int type = sheetForm.indexOfSelectedItem(QLatin1String(afcType));
    // The indexes mirror populateAFC: 0 is spatial, 1 temporal. For the temporal type a spatial
    // configuration already in the dictionary is left as it was, and so returns when the user goes
    // back to spatial.
    if (type == 0) {
        properties.setValue(QLatin1String(procedurekey::AFCType), QStringLiteral("Spatial"));
        properties.setValue(QLatin1String(procedurekey::AFCSpatialConf), sheetForm.titleOfSelectedItem(QLatin1String(afcSpatialConf)));
        writeReactionTime(properties);
    } else if (type == 1) {
        properties.setValue(QLatin1String(procedurekey::AFCType), QStringLiteral("Temporal"));
    } else {
        // Any other index, such as that of an empty selection, leaves the stored type unchanged;
        // the remaining keys are still written.
        appLog(QStringLiteral("Error in Selected AFCType in setProcedureProperties: %1 does not exist!").arg(type));
    }
    properties.setValue(QLatin1String(procedurekey::NameLevel), withoutBrackets(sheetForm.text(QLatin1String(afcPedestalParameter))));
    const int pedestal = sheetForm.indexOfSelectedItem(QLatin1String(afcPedestalType));
    // Checks the index before taking the title, so a missing selection cannot overwrite a valid
    // stored type with an empty text.
    if (pedestal == 0 || pedestal == 1)
        properties.setValue(QLatin1String(procedurekey::PedestalType), sheetForm.titleOfSelectedItem(QLatin1String(afcPedestalType)));
    else
        appLog(QStringLiteral("Error in Selected PedestalType in setProcedureProperties: %1 does not exist!").arg(pedestal));
    properties.setValue(QLatin1String(procedurekey::IntervalInput), arrayOf(designer.responseVocabularies().IntervalInputArray));
}

void ProcedureSheet::writeYesNo(Dictionary properties) const
{
    writeReactionTime(properties);
    const bool randomized = sheetForm.isChecked(QLatin1String(randomizeStandardTest));
    properties.setValue(QLatin1String(procedurekey::RandomizeStandardTest), yesNo(randomized));
    // Without randomization the two events and the ISI flag are not touched, so earlier choices
    // stay in the dictionary and populateYesNo can show them again.
    if (randomized) {
        properties.setValue(QLatin1String(procedurekey::StandardEvent), sheetForm.titleOfSelectedItem(QLatin1String(standardEvent)));
        properties.setValue(QLatin1String(procedurekey::TestEvent), sheetForm.titleOfSelectedItem(QLatin1String(testEvent)));
        properties.setValue(QLatin1String(procedurekey::ISIBetweenTestStandard), yesNo(sheetForm.isChecked(QLatin1String(insertISI))));
    }
    properties.setValue(QLatin1String(procedurekey::ResponseInput), arrayOf(designer.responseVocabularies().ResponseInputArray));
    properties.setValue(QLatin1String(procedurekey::DecisionVarCombine), sheetForm.titleOfSelectedItem(QLatin1String(yesNoVarCombine)));
    const Array conditions = yesNoConditions->getVarList();
    properties.setValue(QLatin1String(procedurekey::DecisionVarList), conditions);
}

void ProcedureSheet::writeDisc(Dictionary properties) const
{
    properties.setValue(QLatin1String(procedurekey::DiscN), sheetForm.text(QLatin1String(discN)));
    writeReactionTime(properties);
    const bool multiple = sheetForm.isChecked(QLatin1String(collectMultipleResponses));
    properties.setValue(QLatin1String(procedurekey::MultipleResponseCollection), yesNo(multiple));
    // While multiple responses are off, the stored flags keep their last values instead of being
    // set to "No".
    if (multiple)
        for (const FlagControl& flag : discReportFlags)
            properties.setValue(QLatin1String(flag.key), yesNo(sheetForm.isChecked(QLatin1String(flag.control))));
    properties.setValue(QLatin1String(procedurekey::IntervalInput), arrayOf(designer.responseVocabularies().IntervalInputArray));
    Array perInterval;
    const int n = sheetForm.text(QLatin1String(discN)).toInt();
    // Makes the list exactly as long as the count, which populateDisc checks on the next fill.
    // With a count of 3 and two entries, an empty dictionary is added as the third; with a count
    // of 1 the second entry is left out. Text that is no number gives an empty list.
    for (int i = 0; i < n; ++i)
        perInterval.append(i < discVariableValueArray.count() ? discVariableValueArray.at(i) : Value(Dictionary()));
    properties.setValue(QLatin1String(procedurekey::DecisionVarList), perInterval);
}

void ProcedureSheet::writeAdjust(Dictionary properties) const
{
    properties.setValue(QLatin1String(procedurekey::NameLevel), withoutBrackets(sheetForm.text(QLatin1String(adjustParameter))));
    // Both groups are written whether or not the adaptive box is checked, so the reversal counts
    // are not lost when adaptation is turned off.
    for (const ProcedureFields group : adjustFieldGroups)
        storeRows(sheetForm, properties, fields(group));
    properties.setValue(QLatin1String(procedurekey::AdjustStepSizeType), sheetForm.titleOfSelectedItem(QLatin1String(adjustStepSizeType)));
    properties.setValue(QLatin1String(procedurekey::AdjustAdaptive), yesNo(sheetForm.isChecked(QLatin1String(adjustAdaptive))));
    properties.setValue(QLatin1String(procedurekey::ResponseInput), arrayOf(designer.responseVocabularies().ResponseInputArray));
}

// ---- Kind actions ----

void ProcedureSheet::updateWithAFCType()
{
    // Handles just the two known items; with no valid selection the reaction time controls stay as
    // they are.
    const int type = sheetForm.indexOfSelectedItem(QLatin1String(afcType));
    if (type == 0)
        setReactionTimeEnabled(true);
    else if (type == 1)
        setReactionTimeEnabled(false);
}

void ProcedureSheet::updateWithAdaptiveAdjust()
{
    const bool relative = sheetForm.titleOfSelectedItem(QLatin1String(adjustStepSizeType)) == QLatin1String("Relative");
    // One click changes a relative step size by 1 and an absolute one by 0.5. Only the increment
    // changes; the value in the field is not converted.
    sheetSteppers.setIncrement(QLatin1String(adjustStepSizeStepper), relative ? 1.0 : 0.5);
    // A checked box that is disabled counts as not adaptive, so the reversal fields cannot be
    // edited while the box itself cannot.
    const bool adaptive = sheetForm.isChecked(QLatin1String(adjustAdaptive)) && sheetForm.isEnabled(QLatin1String(adjustAdaptive));
    for (const char* control : {adjustNbReversals, adjustNbReversalsStepper, adjustAnalyzedReversals,
                                adjustAnalyzedReversalsStepper})
        sheetForm.setEnabled(QLatin1String(control), adaptive);
    // Repeated on every call, so the shared groups are off after the default display as well as
    // after a fill.
    setReactionTimeEnabled(false);
    setPedestalEnabled(false);
    setMultipleResponsesEnabled(false);
    setRandomizeStandardTestEnabled(false);
}

// Saves the conditions on show as the entry of the interval selected by the stepper. The editor
// holds one interval at a time, so any change to it has to end here or it is lost when another
// interval is shown.
void ProcedureSheet::tableViewDiscVariableValueAction()
{
    // Intervals count from 1 and entries from 0; a stepper at 0 means no interval, and nothing is
    // saved.
    const int k = int(sheetSteppers.value(QLatin1String(discIntervalStepper)));
    if (k < 1)
        return;
    // Grows the list to reach the interval. With one entry and interval 3, two empty dictionaries
    // are added and the last of them, at index 2, is then replaced.
    while (discVariableValueArray.count() < k)
        discVariableValueArray.append(Dictionary());
    // Puts a new dictionary in place of the old one instead of changing it: the copy made in
    // populateDisc is shallow, so the old entry may still belong to the node.
    discVariableValueArray.replace(k - 1, Dictionary{{procedurekey::Variables, discConditions->getVarList()},
                                                     {procedurekey::Combination, sheetForm.titleOfSelectedItem(QLatin1String(discVarCombine))}});
}

// The reading counterpart of tableViewDiscVariableValueAction. An interval out of range shows no
// conditions and "&", and does not lengthen the list, so merely looking through the intervals
// changes nothing.
void ProcedureSheet::showDiscConditions(int interval)
{
    const Dictionary entry = interval >= 1 && interval <= discVariableValueArray.count()
        ? discVariableValueArray.at(interval - 1).toDictionary()
        : Dictionary();
    discConditions->setVarList(entry.arrayValue(QLatin1String(procedurekey::Variables)), nullptr);
    // The fallback also covers the empty dictionaries added as padding, which hold no combination.
    sheetForm.selectItemWithTitle(QLatin1String(discVarCombine),
                                  entry.stringValue(QLatin1String(procedurekey::Combination), QStringLiteral("&")));
}

void ProcedureSheet::addDiscVariable(QTableView* table)
{
    // The editor is changed first and then saved; in the reverse order the entry would lack the
    // new variable.
    discConditions->addVariable(table);
    tableViewDiscVariableValueAction();
}

void ProcedureSheet::removeDiscVariable(QTableView* table)
{
    // As with adding, saving follows the change, or the removed variable would come back when the
    // interval is shown again.
    discConditions->removeVariable(table);
    tableViewDiscVariableValueAction();
}

void ProcedureSheet::changeDiscCombination()
{
    // The save reads the combination from the pop-up itself, so the new choice needs no argument;
    // the conditions on show are saved with it.
    tableViewDiscVariableValueAction();
}

}  // namespace tp
