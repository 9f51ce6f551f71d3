/*
 * Turns a set of wizard choices into an experiment subtree in the store. The chosen events are
 * nested in a fixed order, conditions, method, procedure, binding and stimulus, each becoming the
 * parent of the next. Each new node is first inserted with its sub-kind and then filled by the
 * property sheet of its kind, after which the wizard's own values are written over the defaults.
 * Points the user should look at go to the designer log under one heading per build. The free
 * functions supply the titles and the rules for which choices go together, and their texts must
 * agree with the tables the builder searches.
 */
#include "app/wizard/WizardBuilder.h"

#include "app/common/DesignerLog.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/wizard/WizardCompletion_p.h"
#include "app/wizard/WizardHost.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/SheetForm.h"

namespace tp {

namespace {

const QString kExperiment = QStringLiteral("Experiment");
const QString kMethod = QStringLiteral("Method");
const QString kProcedure = QStringLiteral("Procedure");
const QString kVisual = QStringLiteral("Visual Stimulus");
const QString kMultimedia = QStringLiteral("Multimedia");
const QString kComposed = QStringLiteral("Composed Stimuli");
const QString kElements = QStringLiteral("Multi-Elements");
const QString keyMethodName = QStringLiteral("MethodName");
const QString keyProcedureName = QStringLiteral("ProcedureName");
const QString keyVisualName = QStringLiteral("VisualName");
const QString keyMultimediaName = QStringLiteral("MultimediaName");
const QString keyComposeName = QStringLiteral("ComposeName");
const QString keyMEName = QStringLiteral("MEName");
const QString keyIntervalInput = QStringLiteral("IntervalInput");

// The procedures that give a method its answer to score.
constexpr const char* kScoredProcedures[] = {"n-Forced Choice", "Yes/No", "Discrimination"};

// Which input list of a procedure kind the default device's keys fill: the inputs of its
// intervals, or its three answers (yes, no, unsure; or +, -, !).
struct KindInputs {
    const char* kind;
    const char* key;
    int count;  // 0: every key
};
// The kinds are the short names that kinds::convertNaturalToKindName gives, not the wizard's
// titles. A kind without a row gets no keys written by setResponseDevice.
constexpr KindInputs kKindInputs[] = {
    {"nAFC", "IntervalInput", 0},
    {"Disc", "IntervalInput", 0},
    {"Yes/No", "ResponseInput", 3},
    {"Adjust", "ResponseInput", 3},
};

// The visual stimuli of the "Simple" submenu: the stored sub-kind and whether the texture mode is
// offered.
struct VisualChoice {
    const char* title;
    const char* subKind;
    bool textureMode;
};
// The title becomes the node's name and the sub-kind its "VisualName", so a "Grating" is stored as
// "Advanced" and a "Shape" as "Basic".
constexpr VisualChoice kVisualChoices[] = {
    {"Shape", "Basic", false},   {"Grating", "Advanced", true}, {"Checkerboard", "Checkerboard", true},
    {"Custom", "Custom", true},  {"Ishihara", "Ishihara", false},
};

// The groups of several stimuli: their kind, the key of their sub-kind, how many stimulus children
// they are given and the visual sub-kind of those. A random-dot set draws its child once per dot, so
// its child is a shape (the completion makes it a dot): a grating's defaults fill the display, and
// drawn once per dot they hide the dots and take a software renderer most of a second a frame.
struct GroupChoice {
    const char* title;
    // Points at the string constants above, so those must stay objects that live as long as the
    // program.
    const QString* kind;
    const QString* subKindKey;
    int children;
    const char* childSubKind;
};
const GroupChoice kGroupChoices[] = {
    {"Static", &kComposed, &keyComposeName, 2, "Advanced"},   {"Dynamic", &kComposed, &keyComposeName, 2, "Advanced"},
    {"Timeline", &kComposed, &keyComposeName, 2, "Advanced"}, {"RDK", &kElements, &keyMEName, 1, "Basic"},
    {"MEF", &kElements, &keyMEName, 1, "Advanced"},           {"SSS", &kElements, &keyMEName, 1, "Advanced"},
};

struct DeviceKeys {
    const char* type;
    QStringList keys;
};
// A row must hold exactly three keys or at least five: setResponseDevice takes the first three for
// some kinds, and its hint reads the fifth key whenever the count is not three.
const DeviceKeys kDeviceKeys[] = {
    {"Mouse", {"Left Button", "Right Button", "Middle Button"}},
    {"Keyboard", {"left_arrow", "right_arrow", "up_arrow"}},
    {"Keypad", {"4_keypad", "6_keypad", "8_keypad"}},
    {"Button Box", {"Left Button", "Right Button", "Middle Button", "Top Button", "Bottom Button"}},
    {"Gamepad", {"Button 1", "Button 2", "Button 3", "Button 4", "Button 5"}},
    {"Joystick", {"Button 1", "Button 2", "Button 3", "Button 4", "Button 5"}},
};

QString bracketed(const QString& variable)
{
    return QStringLiteral("[%1]").arg(variable);
}

// The hint to use the skeleton's variables in its stimuli: the procedure's independent and the
// method's dependent variable, those of the events the skeleton has.
QString variablesHint(const WizardChoices& choices)
{
    const bool independent = choices.procedure != kNoWizardChoice;
    const bool dependent = choices.method != kNoWizardChoice;
    QString variables;
    // Both names are put in by a single arg call, so a percent sign and digit within the first
    // name is not taken for a place to fill.
    if (independent && dependent)
        variables = QStringLiteral("the independent and dependent variables '%1' and '%2'")
                        .arg(choices.procedureParameter, choices.methodParameter);
    else if (independent)
        variables = QStringLiteral("the independent variable '%1'").arg(choices.procedureParameter);
    else if (dependent)
        variables = QStringLiteral("the dependent variable '%1'").arg(choices.methodParameter);
    else
        return QString();
    return QStringLiteral("\t- Make sure to use %1 in your stimulus events.").arg(variables);
}

}  // namespace

// Each title here has to match a row or a list entry that insertStimulus searches; a title it does
// not find builds no stimulus.
QList<WizardStimulusMenu> wizardStimulusMenus(bool ishiharaFeature)
{
    QStringList simple{QStringLiteral("Shape"), QStringLiteral("Grating"), QStringLiteral("Checkerboard"),
                       QStringLiteral("Custom")};
    if (ishiharaFeature)
        simple << QStringLiteral("Ishihara");
    return {{QStringLiteral("Simple"), simple},
            {QStringLiteral("Complex"), {QStringLiteral("Static"), QStringLiteral("Dynamic"), QStringLiteral("Timeline")}},
            {QStringLiteral("Multimedia"),
             {QStringLiteral("Text"), QStringLiteral("Image"), QStringLiteral("Movie"), QStringLiteral("Sound")}},
            {QStringLiteral("Multi-Elements"), {QStringLiteral("RDK"), QStringLiteral("MEF"), QStringLiteral("SSS")}}};
}

// These titles are data as well as labels: insertMethod stores the chosen one as the node's
// "MethodName", so a change of wording changes what is written to the experiment.
QStringList wizardMethodTitles()
{
    return {kNoWizardChoice, QStringLiteral("Constant Stimuli"), QStringLiteral("Staircase"), QStringLiteral("Bayesian")};
}

// The chosen title names the node, while the stored sub-kind comes from
// kinds::convertNaturalToKindName, so a new title needs a kind there too.
QStringList wizardProcedureTitles()
{
    return {kNoWizardChoice, QStringLiteral("n-Forced Choice"), QStringLiteral("Yes/No"), QStringLiteral("Discrimination"),
            QStringLiteral("Adjustment")};
}

// Without a method any procedure passes. With one, only the scored procedures do: "Staircase" goes
// with "Yes/No" but not with "Adjustment", which gives no answer to score.
bool wizardOffers(const QString& method, const QString& procedure)
{
    if (method == kNoWizardChoice)
        return true;
    for (const char* scored : kScoredProcedures)
        if (procedure == QLatin1String(scored))
            return true;
    return false;
}

// Refuses three titles that the menus still list and insertStimulus can still build, so a caller
// has to ask here before it offers them.
bool wizardOffersStimulus(const QString& stimulus)
{
    for (const char* fromFiles : {"Image", "Movie", "Sound"})
        if (stimulus == QLatin1String(fromFiles))
            return false;
    return true;
}

// A name is required only for an event that was chosen, and one made of spaces counts as missing.
// The trimming serves this test alone; the builder stores the name as it was typed.
bool wizardVariablesNamed(const WizardChoices& choices)
{
    const bool method = choices.method != kNoWizardChoice;
    const bool procedure = choices.procedure != kNoWizardChoice;
    return (!method || !choices.methodParameter.trimmed().isEmpty())
        && (!procedure || !choices.procedureParameter.trimmed().isEmpty());
}

// The type has to match a row exactly, letter case included. No result means that
// setResponseDevice writes no keys and gives no hint.
std::optional<QStringList> wizardResponseKeys(const QString& deviceType)
{
    for (const DeviceKeys& row : kDeviceKeys)
        if (deviceType == QLatin1String(row.type))
            return row.keys;
    return std::nullopt;
}

// The stored callable refers to the host itself, so the host has to outlive the builder.
WizardBuilder::WizardBuilder(WizardHost& designer)
    : designer(designer),
      fillExperiment([&designer](const TreeNode::Ptr& node) { fillExperimentDefaults(designer, node); })
{
}

// Without an experiment sheet the new experiment gets no defaults here, and so no devices from
// which a procedure could take its response keys.
void WizardBuilder::fillExperimentDefaults(WizardHost& designer, const TreeNode::Ptr& experiment)
{
    if (ExperimentSheet* sheet = designer.experimentSheet())
        sheet->writeSheetDefaultsWithDisplayPreferences(experiment);
}

// The index is the position among the parent's children. A leaf is made for events that hold no
// others, a group for those that do.
TreeNode::Ptr WizardBuilder::insert(const TreeNode::Ptr& parent, int index, const QString& name, bool leaf,
                                    const QString& kind, const QString& subKindKey, const QString& subKind)
{
    auto data = leaf ? SimpleNodeData::leafDataWithName(name, kind, false, -1)
                     : SimpleNodeData::groupDataWithName(name, kind, false, -1);
    Dictionary properties;
    // The experiment passes an empty key because it has no sub-kind, and starts with an empty
    // dictionary.
    if (!subKindKey.isEmpty())
        properties.setValue(subKindKey, subKind);
    data->setProperties(properties);
    TreeNode::Ptr node = SimpleTreeNode::create(std::move(data));
    // The properties are already set at this point, so the node never stands in the tree without
    // its sub-kind.
    designer.experimentsStore().insertNodes(parent, {node}, index);
    return node;
}

// The three steps depend on their order: the sheet must hold this node before the sub-kind's
// defaults are set up, and the write back comes last to carry the result into the node. A step the
// sheet does not provide is left out. Values of the wizard's own belong after this call, or the
// write back could replace them.
void WizardBuilder::fillThroughSheet(const TreeNode::Ptr& node, const QString& kind, const QString& subKind)
{
    const SheetOperations* operations = designer.propertySheets().operationsFor(kind);
    if (!operations) {
        // A category whose sheet is not part of this designer keeps its sub-kind and the
        // stimulus-control keys.
        Dictionary properties = propertiesOf(node);
        designer.stimulusSheets().stimulusControl().getStimuliControlProperties(properties);
        return;
    }
    // The sheet loaded from the new node gives the keys every node of the kind has, then the
    // sub-kind's defaults.
    if (operations->fill)
        operations->fill(node);
    if (operations->setUp)
        operations->setUp(subKind, node);
    if (operations->writeBack)
        operations->writeBack(node);
}

// The hints' heading goes right above the first of them, and not at all for a skeleton that needs
// none.
void WizardBuilder::hint(const QString& line)
{
    if (!hinted)
        designer.designerLog().LogWarning(
            QStringLiteral("Wizard Warnings: Make sure to check and customize each event as hinted below:"));
    // Stays set until the next build clears it, so several hints share one heading.
    hinted = true;
    designer.designerLog().LogWarning(line);
}

// Builds from the outside in: parent and index always say where the next chosen event goes, and an
// event that was not chosen leaves both unchanged. The experiment is returned already inserted in
// the tree.
TreeNode::Ptr WizardBuilder::build(const WizardChoices& choices)
{
    hinted = false;
    // Cleared before any node is filled, because the fallback in fillThroughSheet takes its keys
    // from this same stimulus control.
    designer.stimulusSheets().stimulusControl().setStimuliControl(std::nullopt);

    WizardSkeleton skeleton;
    skeleton.experiment = insert(designer.treeData(), 0, choices.name, false, kExperiment, {}, {});
    fillExperiment(skeleton.experiment);
    // Read only after the fill, since the experiment was inserted without properties. The list is
    // needed later for the procedure's response device.
    const Array devices = propertiesOf(skeleton.experiment).arrayValue(QStringLiteral("Devices"));
    insertInstructions(skeleton.experiment);

    TreeNode::Ptr parent = skeleton.experiment;
    // The instructions take position 0 of the experiment, so the first chosen event goes to 1.
    // Each later one is the first child of a new group and goes to 0. With "Staircase" and
    // "Yes/No" the staircase is child 1 of the experiment, the procedure child 0 of the staircase
    // and the stimulus child 0 of the procedure; with neither, and no conditions, the stimulus
    // itself is child 1.
    int index = 1;
    // Either option needs the trial design that holds the conditions, but only the conditional one
    // also gets the binding group further down.
    if (choices.interleaving || choices.conditional) {
        parent = skeleton.conditions = insert(parent, index, QStringLiteral("Define your Conditions here"), false,
                                              kMethod, keyMethodName, QStringLiteral("Trial Design"));
        fillThroughSheet(parent, kMethod, QStringLiteral("Trial Design"));
        index = 0;
    }
    if (choices.method != kNoWizardChoice) {
        parent = insertMethod(parent, index, choices);
        index = 0;
    }
    if (choices.procedure != kNoWizardChoice) {
        skeleton.procedureKind = kinds::convertNaturalToKindName(choices.procedure);
        parent = skeleton.procedure = insertProcedure(parent, index, choices, devices, choices.name);
        index = 0;
    }
    // Placed inside the procedure, if there is one, so that the stimulus added next becomes a
    // child of the binding.
    if (choices.conditional) {
        parent = skeleton.binding = insert(parent, index, QStringLiteral("Bind the Conditions to the Stimuli here"),
                                           false, kComposed, keyComposeName, QStringLiteral("Conditional"));
        fillThroughSheet(parent, kComposed, QStringLiteral("Conditional"));
        index = 0;
    }
    if (choices.stimulus != kNoWizardChoice) {
        skeleton.stimulus = insertStimulus(parent, index, choices.stimulus);
        const QString line = variablesHint(choices);
        if (!line.isEmpty())
            hint(line);
    }
    // Runs last because it works on the assembled skeleton, with the sheets' defaults already in
    // the nodes.
    completeWizardSkeleton(skeleton, choices);
    return skeleton.experiment;
}

void WizardBuilder::insertInstructions(const TreeNode::Ptr& experiment)
{
    const TreeNode::Ptr node =
        insert(experiment, 0, QStringLiteral("Instructions"), true, kMultimedia, keyMultimediaName, QStringLiteral("Text"));
    fillThroughSheet(node, kMultimedia, QStringLiteral("Text"));
    // Follows the fill, whose defaults would otherwise replace this text.
    setSingleText(node, QStringLiteral("Put some instructions here!"));
    // The run's standard fixation mark, drawn over every presentation that does not remove it, would
    // hide a word of the instructions.
    propertiesOf(node).setValue(QStringLiteral("RemoveStandardFixation"), QStringLiteral("YES"));
}

// Returns the node so that build can nest the next event in it; unlike the procedure, it is not
// recorded in the skeleton.
TreeNode::Ptr WizardBuilder::insertMethod(const TreeNode::Ptr& parent, int index, const WizardChoices& choices)
{
    const TreeNode::Ptr node = insert(parent, index, choices.method, false, kMethod, keyMethodName, choices.method);
    fillThroughSheet(node, kMethod, choices.method);
    // Written after the sheet's defaults, so the user's variable name is the one that stays, and
    // before the two calls below that work on the finished node.
    propertiesOf(node).setValue(QLatin1String(ExperimentVariables::nameLevelKey), choices.methodParameter);
    setSkeletonMethod(node);
    const QString line = wizardMethodHint(node, choices.methodParameter, choices.method);
    if (!line.isEmpty())
        hint(line);
    return node;
}

// Uses the procedure sheet directly instead of fillThroughSheet, because the response device has
// to be chosen in the sheet's form between loading the node and writing it back.
TreeNode::Ptr WizardBuilder::insertProcedure(const TreeNode::Ptr& parent, int index, const WizardChoices& choices,
                                             const Array& devices, const QString& experimentName)
{
    const QString kind = kinds::convertNaturalToKindName(choices.procedure);
    const TreeNode::Ptr node = insert(parent, index, choices.procedure, false, kProcedure, keyProcedureName, kind);
    ProcedureSheet& sheet = designer.procedureSheet();
    sheet.populateProcedureProperties(node);
    sheet.setProcedureGUI(kind);
    // Has to come before setDecision, which for a discrimination reads back the interval inputs
    // stored here to name the keys in its hint.
    setResponseDevice(node, kind, choices.procedure, devices);
    setDecision(node, kind, choices.procedure, choices.procedureParameter, experimentName);
    return node;
}

// Chooses the device in the form, writes the form to the node and then adds the device's keys. The
// pop-up is refilled first, so that it offers just the input devices reported as valid now.
void WizardBuilder::setResponseDevice(const TreeNode::Ptr& node, const QString& kind, const QString& procedure,
                                      const Array& devices)
{
    ProcedureSheet& sheet = designer.procedureSheet();
    SheetForm& form = sheet.form();
    const QString popUp = QLatin1String(proceduretab::responseDevice);
    const QStringList inputs = appServices().getValidInputDevicesList();
    form.removeAllItems(popUp);
    for (const QString& input : inputs)
        form.addItem(popUp, input);
    QString type;
    for (const Value& value : devices) {
        const Dictionary entry = value.toDictionary();
        const QString candidate = entry.stringValue(QStringLiteral("Type"));
        // The first device that is both marked as default and valid wins. A default that is not in
        // the valid list is passed over and the search goes on; if none fits, the type stays empty
        // and no keys are written.
        if (entry.boolValue(QStringLiteral("IsDefault")) && inputs.contains(candidate)) {
            type = candidate;
            form.selectItemWithTitle(popUp, type);
            break;
        }
    }
    // The form goes to the node before the keys are set, so that this write cannot replace them.
    sheet.setProcedureProperties(node);

    const std::optional<QStringList> keys = type.isEmpty() ? std::nullopt : wizardResponseKeys(type);
    if (!keys)
        return;
    // The keys go where the kind reads its inputs: a yes/no or an adjustment answers with its three
    // answer inputs, not with interval inputs.
    for (const KindInputs& entry : kKindInputs) {
        if (kind != QLatin1String(entry.kind))
            continue;
        // Hides the list of valid devices of the same name; from here on these are the keys to
        // store. For a "Gamepad" a "Yes/No" procedure gets "Button 1" to "Button 3", while "nAFC"
        // gets all five buttons.
        Array inputs;
        for (const QString& key : entry.count > 0 ? keys->first(entry.count) : *keys)
            inputs.append(key);
        propertiesOf(node).setValue(QLatin1String(entry.key), inputs);
    }
    if (keys->size() == 3)
        hint(QStringLiteral("\t- Check response device (%1) and response keys (%2, %3, %4) in '%5' event.")
                                .arg(type, keys->at(0), keys->at(1), keys->at(2), procedure));
    else
        hint(
            QStringLiteral("\t- Check response device (%1) and response keys (%2, %3, %4, %5, %6) in '%7' event.")
                .arg(type, keys->at(0), keys->at(1), keys->at(2), keys->at(3), keys->at(4), procedure));
}

// Stores the variable in the form the kind expects: a plain level name for "nAFC" and "Adjust",
// and decision conditions with the bracketed name for the other two. Only those two give hints
// here.
void WizardBuilder::setDecision(const TreeNode::Ptr& node, const QString& kind, const QString& procedure,
                                const QString& variable, const QString& experimentName)
{
    Dictionary properties = propertiesOf(node);
    const QString defineValues = QStringLiteral("\t- Make sure to define the values taken by the independent variable "
                                                "'%1', for example in the 'Control Settings' section of '%2' event.")
                                     .arg(variable, experimentName);
    if (kind == QLatin1String("nAFC") || kind == QLatin1String("Adjust")) {
        properties.setValue(QLatin1String(ExperimentVariables::nameLevelKey), variable);
    } else if (kind == QLatin1String("Yes/No")) {
        properties.setValue(QStringLiteral("DecisionVarCombine"), QStringLiteral("&"));
        // The entries stand directly in the list here, whereas a discrimination wraps them in one
        // condition per answer.
        properties.setValue(QStringLiteral("DecisionVarList"),
                            Array{Dictionary{{"varName", bracketed(variable)}, {"valueName", "YES"}}});
        hint(
            QStringLiteral("\t- Check Yes/No decision ('%1 <> 0/NO') in '%2' event.").arg(variable, procedure));
        hint(defineValues);
    } else if (kind == QLatin1String("Disc")) {
        // Makes one answer's condition; the list built from it holds "YES" first and "NO" second,
        // in the order of the first two interval inputs.
        const auto condition = [&variable](const char* value) {
            return Dictionary{{"Combination", "&"},
                              {"Variables", Array{Dictionary{{"varName", bracketed(variable)}, {"valueName", value}}}}};
        };
        properties.setValue(QStringLiteral("DecisionVarCombine"), QStringLiteral("&"));
        properties.setValue(QStringLiteral("DecisionVarList"), Array{condition("YES"), condition("NO")});
        const Array inputs = properties.arrayValue(keyIntervalInput);
        // With a mouse and the variable "Level" the hint pairs "Left Button" with "Level <> 0/NO"
        // and "Right Button" with "Level == 0/NO". Where fewer than two inputs are stored, the
        // missing key is left blank in the text.
        const QString first = inputs.count() > 0 ? inputs.at(0).toString() : QString();
        const QString second = inputs.count() > 1 ? inputs.at(1).toString() : QString();
        hint(QStringLiteral("\t- Check Discrimination decisions ('%1' key for '%2 <> 0/NO', '%3' key "
                                           "for '%4 == 0/NO') in '%5' event.")
                                .arg(first, variable, second, variable, procedure));
        hint(defineValues);
    }
}

// Goes through the same steps as fillThroughSheet, written out because the texture mode is set
// between the set-up and the write back. If the kind has no sheet, the node keeps just its
// "VisualName".
TreeNode::Ptr WizardBuilder::insertVisual(const TreeNode::Ptr& parent, int index, const QString& name,
                                          const QString& subKind)
{
    const TreeNode::Ptr node = insert(parent, index, name, true, kVisual, keyVisualName, subKind);
    const SheetOperations* operations = designer.propertySheets().operationsFor(kVisual);
    if (operations && operations->fill)
        operations->fill(node);
    if (operations && operations->setUp)
        operations->setUp(subKind, node);
    // A sub-kind without a row in the table keeps the texture mode offered.
    bool textureMode = true;
    for (const VisualChoice& choice : kVisualChoices)
        if (subKind == QLatin1String(choice.subKind))
            textureMode = choice.textureMode;
    designer.stimulusSheets().controlViews().enabledTextureMode(textureMode);
    if (operations && operations->writeBack)
        operations->writeBack(node);
    return node;
}

// Looks for the title among the simple visuals, then the media, then the groups, and the first
// match builds the node. "RDK" gives a group with one "Basic" child, "Static" a group with two
// "Advanced" ones.
TreeNode::Ptr WizardBuilder::insertStimulus(const TreeNode::Ptr& parent, int index, const QString& stimulus)
{
    for (const VisualChoice& choice : kVisualChoices)
        if (stimulus == QLatin1String(choice.title)) {
            return insertVisual(parent, index, stimulus, QLatin1String(choice.subKind));
        }
    for (const char* media : {"Text", "Image", "Movie", "Sound"})
        if (stimulus == QLatin1String(media)) {
            const TreeNode::Ptr node = insert(parent, index, stimulus, true, kMultimedia, keyMultimediaName, stimulus);
            fillThroughSheet(node, kMultimedia, stimulus);
            return node;
        }
    for (const GroupChoice& choice : kGroupChoices)
        if (stimulus == QLatin1String(choice.title)) {
            const TreeNode::Ptr group = insert(parent, index, stimulus, false, *choice.kind, *choice.subKindKey, stimulus);
            // The children first: the group's sheet lists them.
            for (int i = 0; i < choice.children; ++i)
                insertVisual(group, i, QStringLiteral("Undefined stimulus #%1").arg(i),
                             QLatin1String(choice.childSubKind));
            fillThroughSheet(group, *choice.kind, stimulus);
            return group;
        }
    // Reached for a title that none of the three searches knows; nothing has been inserted by
    // then.
    return nullptr;
}

}  // namespace tp
