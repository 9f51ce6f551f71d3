/*
 * Moves a procedure node's properties into a form of named controls and back, and keeps those
 * controls consistent while they are edited. Tables declare the controls with their defaults and
 * stepper ranges, and the constructor turns them into the form. A fill adds missing defaults,
 * shows the common settings, resets the input lists and then hands over to the part for the stored
 * kind; write-back branches on the same kind. Inputs assigned to intervals and answers live in the
 * designer's response vocabularies, which the steppers and combo boxes share. The response device
 * must be shown before those lists are rebuilt, because their choices come from it.
 */
#include "app/sheets/procedure/ProcedureSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/SheetValues_p.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/ResponseVocabularies_p.h"
#include "editors/base/DesignerServices.h"
#include "editors/variables/VariableListDataSource.h"
#include "editors/visual/ReactionTimeView.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "widgets/forms/FormKeys.h"

#include <cmath>

namespace tp {

using namespace proceduretab;

namespace {

// The kind strings below serve both as values of this key and as tab identifiers, so changing one
// affects stored nodes as well as tab selection.
const QString keyProcedureName = QStringLiteral("ProcedureName");
const QString afcKind = QStringLiteral("nAFC");
const QString yesNoKind = QStringLiteral("Yes/No");
const QString discKind = QStringLiteral("Disc");
const QString adjustKind = QStringLiteral("Adjust");
const QString procedureExamplesKind = QStringLiteral("Examples");
// Stands for an interval or answer that has no input assigned yet. It is a placeholder in the
// lists, so resetComboxBox does not offer it as a choice.
const QString undefinedInput = QStringLiteral("undefined");
// writeCommon rebuilds this text to recognise a device that is only shown as missing, and the
// window disables items by the same ending. The wording has to stay the same in all these places.
const QString notFoundFormat = QStringLiteral("%1 Not Found!");

// These two settings are pop-ups without a FormRow, so their defaults cannot come from the row
// tables and are listed apart.
constexpr KeyDefault commonDefaults[] = {{procedurekey::TempMod, "None"}, {procedurekey::ResponseDevice, "Mouse"}};

// The stepper's name is derived from the control's name. syncTextStepper relies on that link in
// the other direction, cutting "Stepper" off a name to find its field.
FormRow field(const char* label, const char* name, const char* key, const char* initial, StepperRange steps)
{
    const QString control = QLatin1String(name);
    return {.label = label,
            .name = control,
            .key = key,
            .initial = initial,
            .stepper = ProcedureSheet::stepperOf(control),
            .steps = steps};
}

// The stepper name stays empty here, which keeps check boxes out of steppedFields() and so out of
// the text and stepper synchronisation.
FormRow check(const char* label, const char* name, const char* key, const char* initial, int span = 1)
{
    return {.label = label, .name = QLatin1String(name), .key = key, .initial = initial, .kind = FieldKind::Check,
            .span = span};
}

const FormRow markFields[] = {
    check("Auditory indicator", auditoryInd, "AuditoryInd", "Yes"),
    check("Feedback", feedback, "Feedback", "Yes"),
    check("Fixation mark", fixationMark, "FixationMark", "Yes"),
};
const FormRow responseFlagFields[] = {
    check("Limited response time (s):", responseTimeLimited, "ResponseTimeLimited", "No"),
    check("A response ends the stimulus", responseEndStimulus, "ResponseEndStimulus", "Yes", 2),
    check("Responses count after the stimulus", responsePostStimulus, "ResponsePostStimulus", "Yes", 2),
};
const FormRow timingFields[] = {
    field("Duration (s):", tempDuration, "TempDuration", "0.5", {0, 60, 0.1}),
    field("Width (s):", tempSigma, "TempSigma", "0.", {0, 60, 0.05}),
    field("Inter-stimulus interval (s):", isi, "ISI", "0.5", {0, 60, 0.1}),
};
// The row has no label because the window places it beside the "Limited response time (s):" check
// box, which also decides whether it is enabled.
const FormRow responseTimeFields[] = {
    field(nullptr, responseTime, "ResponseTime", "1.0", {0, 60, 0.1}),
};
const FormRow alternativesFields[] = {
    field("Alternatives:", afcN, "AFCn", "2", {2, 16, 1}),
};
// The window puts its own label before this field, so that label and field can be hidden together
// when the alternatives are temporal.
const FormRow eccentricityFields[] = {
    field(nullptr, afcEccentricity, "AFCEccentricity", "5.", {0, 90, 0.5}),
};
const FormRow pedestalFields[] = {
    field("Value:", afcPedestalValue, "PedestalValue", "0.", {-10000, 10000, 0.1}),
    field("Range:", afcPedestalRange, "PedestalRange", "0.", {0, 10000, 0.1}),
};
const FormRow adjustFields[] = {
    field("Initial value:", adjustMeanInit, "AdjustMeanInit", "1.", {-10000, 10000, 0.1}),
    field("Initial range:", adjustRangeInit, "AdjustRangeInit", "0.", {0, 10000, 0.1}),
    field("Step:", adjustStepSize, "AdjustStepSize", "0.1", {0, 1000, 0.5}),
    field("Maximum trials:", "procedureAdjustMaxTrials", "AdjustMaxTrials", "0", {0, 100000, 1}),
};
// Both start at 6, which satisfies the rule in syncTextStepper that the analysed count stays
// within the number of reversals.
const FormRow adaptiveFields[] = {
    field("Reversals:", adjustNbReversals, "AdjustNbReversals", "6", {1, 100, 1}),
    field("Analysed reversals:", adjustAnalyzedReversals, "AdjustAnalyzedReversals", "6", {1, 100, 1}),
};
// In the order of ProcedureFields.
const FormRowList fieldGroups[] = {timingFields,   responseTimeFields, alternativesFields, eccentricityFields,
                                   pedestalFields, adjustFields,       adaptiveFields,     markFields,
                                   responseFlagFields};

// The order of the titles matters: index 0 is the starting choice, index 0 of the modulation means
// none, index 0 of the alternatives means spatial, and the spatial layouts are matched by position
// to the window's pictures. The modulation titles are also the stored values.
const PopUpItems procedurePopUps[] = {
    {tempModType, {"None", "Square", "Gaussian", "Triangle", "Raised Cosinus"}},
    {afcType, {"Spatial", "Temporal"}},
    {afcSpatialConf, {"Vertical Split", "Horizontal Split", "Square Split", "Diagonal Split"}},
    {afcPedestalType, {"Uniform", "Gaussian"}},
    {yesNoVarCombine, {"&", "|"}},
    {discVarCombine, {"&", "|"}},
    {adjustStepSizeType, {"Absolute", "Relative"}},
};

// The controls that no row, pop-up or stepper above declares.
constexpr const char* otherControls[] = {
    responseDevice, responseDeviceError, afcEccBox, afcPedestalParameter, afcInput, afcInterval,
    yesNoInput, yesNoResponse, randomizeStandardTest, standardEvent, testEvent, insertISI,
    discN, discInput, discInterval, collectMultipleResponses, reportTotalDuration, reportSelectionNumber,
    reportSwappingStatistics, pressReleaseDetection, adjustParameter, adjustAdaptive, adjustInput, adjustResponse,
};

// The steppers that only choose: the count of "Disc" and the interval or answer being assigned.
const struct {
    const char* stepper;
    // Interval steppers count from 1 and start with a maximum of 2, the smallest count allowed;
    // updateIntervalInput raises that maximum with the count. Answer steppers run from 0 to 2 and
    // index the three entries of ResponseInputArray directly.
    StepperRange range;
} choosingSteppers[] = {
    {discNStepper, {2, 16, 1}},
    {afcIntervalStepper, {1, 2, 1}},
    {discIntervalStepper, {1, 2, 1}},
    {yesNoInputStepper, {0, 2, 1}},
    {adjustInputStepper, {0, 2, 1}},
};

}  // namespace

// The window adds its tabs under the same strings, and selectTab() is called with them, so the two
// lists must agree.
const QStringList& ProcedureSheet::tabIdentifiers()
{
    static const QStringList tabs{afcKind, yesNoKind, discKind, adjustKind, procedureExamplesKind};
    return tabs;
}

// The enum value is used as an index without a range check. A new group therefore needs its enum
// value and its entry in fieldGroups at the same position.
FormRowList ProcedureSheet::fields(ProcedureFields group)
{
    return fieldGroups[int(group)];
}

// Collected once, on the first call, from the rows that name a stepper. Steppers that only choose
// an interval or answer are not in it, so syncTextStepper leaves them alone.
const QStringList& ProcedureSheet::steppedFields()
{
    static const QStringList fields = [] {
        QStringList names;
        for (const FormRowList group : fieldGroups)
            for (const FormRow& row : group)
                if (!row.stepper.isEmpty())
                    names << row.name;
        return names;
    }();
    return fields;
}

// Declares the whole form before anything can use it: pop-ups with their items, the rows of the
// field groups with their steppers, the choosing steppers, and finally the controls that have no
// table of their own.
ProcedureSheet::ProcedureSheet(SheetsHost& designer, QObject* parent)
    : QObject(parent),
      designer(designer),
      rtView(new ReactionTimeView),
      yesNoConditions(new VariableListDataSource(designer.designerServices(), this)),
      discConditions(new VariableListDataSource(designer.designerServices(), this))
{
    rtView->setObjectName(QStringLiteral("procedureRTView"));
    // Every pop-up and radio matrix starts at its first item.
    fillPopUps(sheetForm, procedurePopUps);
    for (const FormRowList group : fieldGroups)
        declareRows(sheetForm, &sheetSteppers, group);
    for (const auto& entry : choosingSteppers)
        sheetSteppers.define(QLatin1String(entry.stepper), entry.range);
    for (const char* control : otherControls)
        sheetForm.declare(QLatin1String(control));
    // From here on an undeclared name is refused, so a new control has to be declared in one of
    // the tables above, not after this call.
    sheetForm.refuseUndeclaredNames();
    sheetForm.selectTab(procedureExamplesKind);
}

ProcedureSheet::~ProcedureSheet()
{
    // The view belongs to the sheet's window once shown there; otherwise to the sheet.
    if (rtView && !rtView->parent())
        delete rtView.data();
}

ReactionTimeView& ProcedureSheet::reactionTimeView() const
{
    return *rtView;
}

// Hands the sheet's operations to the registry as callbacks. They capture this object, so it has
// to live as long as the registry may call them.
void ProcedureSheet::registerWith(PropertySheets& propertySheets)
{
    sheets = &propertySheets;
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this](const TreeNode::Ptr& node) {
        populateProcedureProperties(node);
        sheets->clearResetOpenedSheet();
    };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setProcedureProperties(node); };
    // setUp gives a node the defaults of a newly chosen kind, whereas setUpSame only reapplies the
    // enabling for the kind it already has.
    operations.setUp = [this](const QString& kind, const TreeNode::Ptr&) { setProcedureGUI(kind); };
    operations.setUpSame = [this](const QString& kind) { setDefaultProcedureGUI(kind); };
    operations.lockChanged = [this](bool locked) { lockChanged(locked); };
    operations.ignoreTabChangeWithoutProperties = false;
    propertySheets.registerSheet(QStringLiteral("Procedure"), std::move(operations));
}

// Until registerWith has run there is no registry to ask, and the sheet counts as unlocked.
bool ProcedureSheet::isLocked() const
{
    return sheets && sheets->lockingStatus();
}

// ---- Defaults ----

void ProcedureSheet::setDefaultProcedure(Dictionary properties)
{
    // Only absent keys are filled in, so stored values survive. The groups taken here are the ones
    // shown for every kind; alternatives, eccentricity, pedestal and adjustment rows are left out
    // because they belong to a single kind.
    addMissingKeys(properties, commonDefaults);
    for (const FormRowList group : {FormRowList(timingFields), FormRowList(responseTimeFields),
                                    FormRowList(markFields), FormRowList(responseFlagFields)})
        addRowDefaults(properties, group);
}

// Copies the view's default for a key only when the properties lack it, so reaction time settings
// already stored are kept.
void ProcedureSheet::setDefaultProcedureRT(Dictionary properties)
{
    ReactionTimeView::getViewDefaultProperties().forEach([&properties](const QString& key, const Value& value) {
        if (!properties.contains(key))
            properties.setValue(key, value);
    });
}

// Examples and unknown kinds match no branch and get no defaults of their own.
void ProcedureSheet::setProcedureGUI(const QString& kind)
{
    if (kind == afcKind)
        setDefaultProcedureAFCGUI();
    else if (kind == yesNoKind)
        setDefaultProcedureYesNoGUI();
    else if (kind == discKind)
        setDefaultProcedureDiscGUI();
    else if (kind == adjustKind)
        setDefaultProcedureAdjustGUI();
}

// A locked sheet keeps its enabling as it is; lockChanged works it out again when the lock
// changes.
void ProcedureSheet::setDefaultProcedureGUI(const QString& kind)
{
    if (!isLocked())
        applyKindEnabling(kind);
}

// Switches the control groups that several kinds share. Each of the first three branches sets
// every shared group it touches explicitly, on or off, because the previous kind may have left it
// in the other state. Examples matches no branch and changes nothing.
void ProcedureSheet::applyKindEnabling(const QString& kind)
{
    if (kind == afcKind) {
        updateWithAFCType();
        setPedestalEnabled(true);
        setMultipleResponsesEnabled(false);
        setRandomizeStandardTestEnabled(false);
    } else if (kind == yesNoKind) {
        setReactionTimeEnabled(true);
        setPedestalEnabled(false);
        setMultipleResponsesEnabled(false);
        setRandomizeStandardTestEnabled(true);
    } else if (kind == discKind) {
        setReactionTimeEnabled(true);
        setPedestalEnabled(false);
        setMultipleResponsesEnabled(true);
        setRandomizeStandardTestEnabled(false);
    } else if (kind == adjustKind) {
        updateWithAdaptiveAdjust();
    }
}

// The view receives the lock state along with the flag, so this has to be called again whenever
// the lock changes.
void ProcedureSheet::setReactionTimeEnabled(bool enabled)
{
    rtView->setEnabled(enabled, isLocked());
}

// ---- Fill ----

void ProcedureSheet::setFieldAndStepper(const char* field, const QString& text)
{
    sheetForm.setText(QLatin1String(field), text);
    // The field keeps the text exactly as given while the stepper gets its numeric value: "5."
    // shows as "5." and steps from 5. Text that is not a number parses as 0.
    sheetSteppers.setValue(stepperOf(QLatin1String(field)), text.toFloat());
}

void ProcedureSheet::setVariable(const char* comboBox, const QString& stored)
{
    designer.variables().addVariable(stored);
    sheetForm.setText(QLatin1String(comboBox), stored);
}

// The input devices of this workstation; a stored device that is not among them stays named, marked.
void ProcedureSheet::showResponseDevice(const QString& device)
{
    // The pop-up is rebuilt on each call from the devices valid now, so an item added for a
    // missing device in an earlier fill does not linger.
    const QStringList devices = appServices().getValidInputDevicesList();
    sheetForm.removeAllItems(QLatin1String(responseDevice));
    for (const QString& name : devices)
        sheetForm.addItem(QLatin1String(responseDevice), name);
    if (devices.contains(device)) {
        sheetForm.setVisible(QLatin1String(responseDeviceError), false);
        sheetForm.selectItemWithTitle(QLatin1String(responseDevice), device);
    } else {
        // The stored device stays named, as an item that cannot be chosen again.
        sheetForm.setVisible(QLatin1String(responseDeviceError), true);
        sheetForm.addItem(QLatin1String(responseDevice), notFoundFormat.arg(device), ItemMark::Red);
        // The extra item was appended after the valid devices, so its index equals their number:
        // with two devices at 0 and 1 it stands at 2.
        sheetForm.selectItemAtIndex(QLatin1String(responseDevice), int(devices.size()));
    }
}

// Shows a node in the form. The order counts: defaults come first so that later reads find their
// keys, the common settings and the device follow, then the input lists are reset, and only then
// does the part for the kind fill in its own values.
void ProcedureSheet::populateProcedureProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subtype = QStringLiteral("selectCategorySubtype");
    // A node may carry its kind under the subtype key instead of ProcedureName. It is converted
    // once: the kind is stored under its proper key, the subtype is removed and the defaults of
    // that kind are applied.
    if (!properties.contains(keyProcedureName) && properties.contains(subtype)) {
        const QString kind = properties.stringValue(subtype);
        properties.setValue(keyProcedureName, kind);
        properties.remove(subtype);
        setProcedureGUI(kind);
    }
    setDefaultProcedure(properties);

    showRows(sheetForm, &sheetSteppers, properties, timingFields);
    const QString modulation = properties.stringValue(QLatin1String(procedurekey::TempMod));
    // A modulation that the pop-up does not offer is logged and shown as None. The property itself
    // changes only when writeCommon stores the selected title.
    if (!sheetForm.items(QLatin1String(tempModType)).contains(modulation)) {
        appLog(QStringLiteral("Error: TempMod '%1' in populateProcedureProperties unknown (set to None by default)")
                   .arg(modulation));
        sheetForm.selectItemAtIndex(QLatin1String(tempModType), 0);
    } else {
        sheetForm.selectItemWithTitle(QLatin1String(tempModType), modulation);
    }
    // Runs after the timing rows and the pop-up are set, because it reads the selection and, for
    // Square, replaces the width just shown.
    updateTrialTemporalModulation();

    showRows(sheetForm, nullptr, properties, markFields);

    showResponseDevice(properties.stringValue(QLatin1String(procedurekey::ResponseDevice)));

    showRows(sheetForm, nullptr, properties, responseFlagFields);
    showRows(sheetForm, &sheetSteppers, properties, responseTimeFields);
    // Needs the check box to be filled already, since the response time's enabling follows from
    // it.
    updateTimeLimitedResponse();

    // The conditions of the node shown before are dropped here whatever the new kind is, so they
    // cannot appear under another node.
    discConditions->setVarList(std::nullopt, nullptr);
    discVariableValueArray = Array();
    // Must follow showResponseDevice, because the choices are those of the selected device, and
    // precede the part for the kind, because it resets every assignment to undefined.
    updateIntervalInputWithResponseDevice();

    QString kind = properties.stringValue(keyProcedureName);
    if (kind == afcKind) {
        populateAFC(properties);
    } else if (kind == yesNoKind) {
        populateYesNo(node, properties);
    } else if (kind == discKind) {
        populateDisc(properties);
    } else if (kind == adjustKind) {
        populateAdjust(properties);
    } else if (kind != procedureExamplesKind) {
        appLog(QStringLiteral("Error: procedureName '%1' in populateProcedureProperties unknown or does not exist, "
                              "set to PROCEDURE_EXAMPLES_KIND")
                   .arg(kind));
        // An unrecognised kind becomes Examples, and that is stored in the node too, so that a
        // later write-back finds a kind it knows.
        kind = procedureExamplesKind;
        properties.setValue(keyProcedureName, kind);
        data->setProperties(properties);
    }
    sheetForm.selectTab(kind);
}

// ---- Write-back ----

void ProcedureSheet::setProcedureProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    // The common settings are written for every kind, including Examples, which has nothing else
    // to write.
    writeCommon(properties);
    // The kind comes from the stored properties, not from the selected tab, so looking at another
    // tab does not change what is written.
    const QString kind = properties.stringValue(keyProcedureName);
    if (kind == afcKind)
        writeAFC(properties);
    else if (kind == yesNoKind)
        writeYesNo(properties);
    else if (kind == discKind)
        writeDisc(properties);
    else if (kind == adjustKind)
        writeAdjust(properties);
    else if (kind != procedureExamplesKind)
        appLog(QStringLiteral("Error in setProcedureProperties: procedureName '%1' not recognized!").arg(kind));
}

void ProcedureSheet::writeCommon(Dictionary properties) const
{
    storeRows(sheetForm, properties, timingFields);
    storeRows(sheetForm, properties, responseTimeFields);
    properties.setValue(QLatin1String(procedurekey::TempMod), sheetForm.titleOfSelectedItem(QLatin1String(tempModType)));
    storeRows(sheetForm, properties, markFields);
    storeRows(sheetForm, properties, responseFlagFields);
    const QString device = sheetForm.titleOfSelectedItem(QLatin1String(responseDevice));
    const QString stored = properties.stringValue(QLatin1String(procedurekey::ResponseDevice));
    // The item for a missing device must not replace the stored name. With "Pad" stored and not
    // available the pop-up shows "Pad Not Found!", which equals the rebuilt text, so "Pad" stays.
    // An empty selection leaves the property alone as well.
    if (!device.isEmpty() && device != notFoundFormat.arg(stored))
        properties.setValue(QLatin1String(procedurekey::ResponseDevice), device);
}

void ProcedureSheet::writeReactionTime(Dictionary properties) const
{
    properties.addEntries(rtView->getViewProperties());
}

// ---- Response device and inputs ----

QStringList ProcedureSheet::deviceInputs() const
{
    // The lookup goes by the title shown in the pop-up, so the device has to be selected before
    // the inputs are asked for.
    return designer.responseVocabularies().inputsOfDevice(sheetForm.titleOfSelectedItem(QLatin1String(responseDevice)));
}

// Discards all assigned inputs and refills the four input boxes with the choices of the selected
// device. The boxes of all kinds are refilled, not only those on the selected tab, because they
// share the device.
void ProcedureSheet::updateIntervalInputWithResponseDevice()
{
    ResponseVocabularies& lists = designer.responseVocabularies();
    // nAFC and Disc share one interval list, so it is sized for the larger count: 2 alternatives
    // and 4 intervals give four undefined entries. A count that is not a number reads as 0.
    const int intervals = std::max(sheetForm.text(QLatin1String(afcN)).toInt(), sheetForm.text(QLatin1String(discN)).toInt());
    lists.IntervalInputArray = QStringList(std::max(intervals, 0), undefinedInput);
    // One entry for each step from 0 to 2 of the answer steppers.
    lists.ResponseInputArray = QStringList(3, undefinedInput);
    const QStringList entries = deviceInputs();
    for (const char* box : {afcInput, yesNoInput, discInput, adjustInput}) {
        sheetForm.removeAllItems(QLatin1String(box));
        if (entries.isEmpty())
            continue;
        for (const QString& entry : entries)
            sheetForm.addItem(QLatin1String(box), entry);
        sheetForm.setText(QLatin1String(box), undefinedInput);
    }
}

// Offers the device's inputs, followed by assigned inputs the device does not have, so that these
// can still be picked. Testing against the items already in the box keeps an input assigned to two
// intervals from being listed twice.
void ProcedureSheet::resetComboxBox(const QString& comboBox, const QStringList& inputs)
{
    sheetForm.removeAllItems(comboBox);
    for (const QString& entry : deviceInputs())
        sheetForm.addItem(comboBox, entry);
    for (const QString& input : inputs)
        if (input != undefinedInput && !sheetForm.items(comboBox).contains(input))
            sheetForm.addItem(comboBox, input);
}

void ProcedureSheet::updateAFCIntervalInput(const QString& sender)
{
    updateIntervalInput(sender, afcNStepper, afcN, afcIntervalStepper, afcInterval, afcInput, false);
}

void ProcedureSheet::updateDiscIntervalInput(const QString& sender)
{
    updateIntervalInput(sender, discNStepper, discN, discIntervalStepper, discInterval, discInput, true);
}

// Common to nAFC and Disc. The sender tells what happened: the count stepper changed the number of
// intervals, the interval stepper chose another one, and any other value, such as an empty one,
// starts again at the first interval.
void ProcedureSheet::updateIntervalInput(const QString& sender, const char* countStepper, const char* countField,
                                         const char* intervalStepper, const char* intervalLabel, const char* comboBox,
                                         bool discConditionsToo)
{
    const QString interval = QLatin1String(intervalStepper);
    const int n = int(sheetSteppers.value(QLatin1String(countStepper)));
    if (sender == QLatin1String(countStepper)) {
        sheetForm.setText(QLatin1String(countField), QString::number(n));
        sheetSteppers.setMaximum(interval, n);
        sheetSteppers.setValue(interval, 1);
    } else if (sender != interval) {
        sheetSteppers.setValue(interval, 1);
    }
    QStringList& inputs = designer.responseVocabularies().IntervalInputArray;
    // The list grows but is not cut. Raising the count from 2 to 4 appends two undefined entries
    // and moves the stepper to 4, the new last interval. Lowering it again keeps entries 3 and 4,
    // so their inputs return if the count is raised once more.
    if (inputs.size() < n) {
        while (inputs.size() < n)
            inputs.append(undefinedInput);
        sheetSteppers.setValue(interval, n);
    }
    resetComboxBox(QLatin1String(comboBox), inputs);
    const int k = int(sheetSteppers.value(interval));
    sheetForm.setText(QLatin1String(intervalLabel), QString::number(k));
    // Intervals count from 1 and the list from 0, so interval 2 shows entry 1. A step outside the
    // list shows the undefined input.
    sheetForm.setText(QLatin1String(comboBox), k >= 1 && k <= inputs.size() ? inputs.at(k - 1) : undefinedInput);
    if (!discConditionsToo)
        return;
    // Disc keeps one dictionary of condition values per interval, so there must be at least n of
    // them before interval k can be shown.
    while (discVariableValueArray.count() < n)
        discVariableValueArray.append(Dictionary());
    // An empty sender runs the same action as an edit in the conditions table; a named sender
    // means the user moved, and the conditions of interval k are shown.
    if (sender.isEmpty())
        tableViewDiscVariableValueAction();
    else
        showDiscConditions(k);
}

// Shows the label and the assigned input of the answer the stepper stands on. Steps count from 0
// here and index both lists directly; outside them the label is empty and the input undefined.
void ProcedureSheet::showAnswer(const char* comboBox, const char* stepper, const char* label, const QStringList& labels)
{
    const QStringList& inputs = designer.responseVocabularies().ResponseInputArray;
    resetComboxBox(QLatin1String(comboBox), inputs);
    const int k = int(sheetSteppers.value(QLatin1String(stepper)));
    sheetForm.setText(QLatin1String(label), k >= 0 && k < labels.size() ? labels.at(k) : QString());
    sheetForm.setText(QLatin1String(comboBox), k >= 0 && k < inputs.size() ? inputs.at(k) : undefinedInput);
}

void ProcedureSheet::updateYesNoInput()
{
    showAnswer(yesNoInput, yesNoInputStepper, yesNoResponse, designer.responseVocabularies().YesNoResponseArray);
}

// Yes/No and Adjust differ in their labels but share ResponseInputArray, so both read the same
// three assignments.
void ProcedureSheet::updateAdjustInput()
{
    showAnswer(adjustInput, adjustInputStepper, adjustResponse, designer.responseVocabularies().AdjustResponseArray);
}

// Stores the chosen input for the interval or answer the stepper stands on. The list is taken by
// reference, so the assignment lands in the shared vocabularies.
void ProcedureSheet::selectInput(const char* comboBox, const char* stepper, int firstStep, QStringList& list)
{
    const QString chosen = sheetForm.titleOfSelectedItem(QLatin1String(comboBox));
    if (chosen.isEmpty())
        return;
    // firstStep turns the step into an index: interval step 2 with firstStep 1 gives entry 1,
    // while answer step 2 with firstStep 0 gives entry 2.
    const int position = int(sheetSteppers.value(QLatin1String(stepper))) - firstStep;
    if (position < 0 || position >= list.size())
        return;
    list[position] = chosen;
    sheetForm.setText(QLatin1String(comboBox), chosen);
}

void ProcedureSheet::selectAFCIntervalInput()
{
    selectInput(afcInput, afcIntervalStepper, 1, designer.responseVocabularies().IntervalInputArray);
}

void ProcedureSheet::selectDiscIntervalInput()
{
    selectInput(discInput, discIntervalStepper, 1, designer.responseVocabularies().IntervalInputArray);
}

void ProcedureSheet::selectYesNoInput()
{
    selectInput(yesNoInput, yesNoInputStepper, 0, designer.responseVocabularies().ResponseInputArray);
}

void ProcedureSheet::selectAdjustInput()
{
    selectInput(adjustInput, adjustInputStepper, 0, designer.responseVocabularies().ResponseInputArray);
}

// ---- Fields, steppers and enabling ----

void ProcedureSheet::syncTextStepper(const QString& sender)
{
    // The name's ending decides the direction of the copy. "procedureTempDurationStepper" loses
    // its ending and becomes the field "procedureTempDuration", which then takes the stepper's
    // text; a name without the ending is the field itself and sets the stepper.
    const bool fromStepper = sender.endsWith(QLatin1String("Stepper"));
    const QString field = fromStepper ? sender.chopped(int(qstrlen("Stepper"))) : sender;
    if (!steppedFields().contains(field))
        return;
    const QString stepper = stepperOf(field);
    if (fromStepper) {
        sheetForm.setText(field, sheetForm.text(stepper));
    } else {
        const float typed = sheetForm.text(field).toFloat();
        sheetSteppers.setValue(stepper, typed);
        // If the stepper ends up with another value than the one typed, the field takes over the
        // stepper's text. Otherwise the typed text stays as written, so "5." is not reformatted.
        // The comparison is made in float because the text was parsed as float.
        if (float(sheetSteppers.value(stepper)) != typed)
            sheetForm.setText(field, sheetForm.text(stepper));
    }
    // The analysed reversals never exceed the reversals.
    const QString reversals = QLatin1String(adjustNbReversals);
    const QString analysed = QLatin1String(adjustAnalyzedReversals);
    const int nbReversals = sheetForm.text(reversals).toInt();
    const int nbAnalysed = sheetForm.text(analysed).toInt();
    // The count just edited wins and the other one follows. Lowering the reversals from 6 to 4
    // also brings 6 analysed reversals down to 4; raising the analysed ones to 8 lifts 6 reversals
    // to 8.
    if (field == reversals && nbAnalysed > nbReversals)
        setFieldAndStepper(adjustAnalyzedReversals, sheetForm.text(reversals));
    else if (field == analysed && nbAnalysed > nbReversals)
        setFieldAndStepper(adjustNbReversals, sheetForm.text(analysed));
}

// Index 0 is None, which disables both duration and width. Square keeps the duration but has no
// width to set, so that field is reset to 0 and disabled.
void ProcedureSheet::updateTrialTemporalModulation()
{
    temporalModulation = sheetForm.indexOfSelectedItem(QLatin1String(tempModType));
    const bool modulated = temporalModulation > 0;
    const bool square = sheetForm.titleOfSelectedItem(QLatin1String(tempModType)) == QLatin1String("Square");
    if (square)
        sheetForm.setText(QLatin1String(tempSigma), QStringLiteral("0."));
    for (const char* control : {tempDuration, "procedureTempDurationStepper"})
        sheetForm.setEnabled(QLatin1String(control), modulated);
    for (const char* control : {tempSigma, "procedureTempSigmaStepper"})
        sheetForm.setEnabled(QLatin1String(control), modulated && !square);
}

void ProcedureSheet::updateTimeLimitedResponse()
{
    timeLimitedResponse = sheetForm.isChecked(QLatin1String(responseTimeLimited));
    for (const char* control : {responseTime, "procedureResponseTimeStepper"})
        sheetForm.setEnabled(QLatin1String(control), timeLimitedResponse);
}

void ProcedureSheet::setPedestalEnabled(bool enabled)
{
    for (const char* control : {afcPedestalParameter, afcPedestalValue, "procedureAFCPedestalValueStepper",
                                afcPedestalRange, "procedureAFCPedestalRangeStepper", afcPedestalType})
        sheetForm.setEnabled(QLatin1String(control), enabled);
}

void ProcedureSheet::setMultipleResponsesEnabled(bool enabled)
{
    sheetForm.setEnabled(QLatin1String(collectMultipleResponses), enabled);
    updateWithMultipleResponses();
}

// The report options need the main box to be both checked and enabled. Its check mark is left
// untouched when a kind disables it, so testing the mark alone would leave the options active.
void ProcedureSheet::updateWithMultipleResponses()
{
    const bool on = sheetForm.isChecked(QLatin1String(collectMultipleResponses))
        && sheetForm.isEnabled(QLatin1String(collectMultipleResponses));
    for (const char* control : {reportTotalDuration, reportSelectionNumber, reportSwappingStatistics, pressReleaseDetection})
        sheetForm.setEnabled(QLatin1String(control), on);
}

void ProcedureSheet::setRandomizeStandardTestEnabled(bool enabled)
{
    sheetForm.setEnabled(QLatin1String(randomizeStandardTest), enabled);
    updateWithStandardTestRandomization();
}

// Follows the same rule as the multiple responses: a box that is checked but disabled does not
// enable the controls that depend on it.
void ProcedureSheet::updateWithStandardTestRandomization()
{
    const bool on = sheetForm.isChecked(QLatin1String(randomizeStandardTest))
        && sheetForm.isEnabled(QLatin1String(randomizeStandardTest));
    for (const char* control : {standardEvent, testEvent, insertISI})
        sheetForm.setEnabled(QLatin1String(control), on);
}

void ProcedureSheet::lockChanged(bool locked)
{
    (void)locked;
    // The enabling is worked out again from the selected tab. The new state is not taken from the
    // argument; setReactionTimeEnabled asks isLocked() for it.
    const QString tab = sheetForm.selectedTab();
    if (tab == afcKind) {
        updateWithAFCType();
        setMultipleResponsesEnabled(false);
        setRandomizeStandardTestEnabled(false);
    } else if (tab == yesNoKind) {
        setReactionTimeEnabled(true);
        setPedestalEnabled(false);
        setMultipleResponsesEnabled(false);
    } else if (tab == discKind) {
        setReactionTimeEnabled(true);
        setPedestalEnabled(false);
        setRandomizeStandardTestEnabled(false);
    } else if (tab == adjustKind) {
        updateWithAdaptiveAdjust();
        setMultipleResponsesEnabled(false);
        setRandomizeStandardTestEnabled(false);
    }
    // Runs for every tab, Examples included, because the modulation belongs to the common
    // settings.
    updateTrialTemporalModulation();
}

}  // namespace tp
