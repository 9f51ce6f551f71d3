#include "app/sheets/method/MethodSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/SheetValues_p.h"
#include "app/structure/ExperimentVariables.h"
#include "model/files/Log.h"
#include "widgets/forms/FormKeys.h"

#include <cmath>

namespace tp {

using namespace methodtab;

namespace {

const QString keyMethodName = QStringLiteral("MethodName");
const QString keyMethodNameLevel = QStringLiteral("NameLevel");
const QString constantKind = QStringLiteral("Constant Stimuli");
const QString staircaseKind = QStringLiteral("Staircase");
const QString bayesianKind = QStringLiteral("Bayesian");
const QString blockDesignKind = QStringLiteral("Trial Design");
const QString methodExamplesKind = QStringLiteral("Examples");
const QString noFunction = QStringLiteral("None");

constexpr KeyDefault constantDefaults[] = {
    {"NbLevels", "8"},          {"MinLevel", "0"},
    {"MaxLevel", "100"},        {"TrialsLevel", "50"},
    {"NameLevel", ExperimentVariables::placeholder}, {"SelectionLevel", "Uniform"},
    {"FittingName", "None"},    {"FittingDirection", "Increasing"},
    {"MissRate", "2"},          {"ChanceLevel", "50"},
    {"Criterion", "75"},
};
constexpr KeyDefault staircaseDefaults[] = {
    {"FirstReversal", "1"},
    {"LastReversal", "6"},
    {"DecRateBeforeFirstReversal", "50"},
    {"DecRateAfterFirstReversal", "12.5"},
    {"IncRate", "25"},
    {"StepSize", "Relative"},
    {"NbGood", "2"},
    {"NbWrong", "1"},
    {"NameLevel", ExperimentVariables::placeholder},
    {"InitValue", "50."},
    {"RangeValue", "10."},
    {"MaximumValue", "100."},
    {"MaximumMode", "None"},
    {"MinimumValue", "0."},
    {"MinimumMode", "None"},
    {"CatchProportion", "0"},
    {"MeanCalculation", "Arithmetic"},
    {"TroughsPeaks", "Troughs"},
};
constexpr KeyDefault bayesianDefaults[] = {
    {"NbTrials", "100"},       {"NbTraining", "10"},  {"FittingName", "Weibull"},
    {"FittingDirection", "Increasing"}, {"MissRate", "2"}, {"ChanceLevel", "50"},
    {"Criterion", "75"},       {"SelectionLevel", "Uniform"}, {"NameLevel", ExperimentVariables::placeholder},
};
constexpr const char* bayesianRangeDefaults[] = {"0", "100", "20", "0", "100", "20", "0", "100", "20"};
constexpr KeyDefault blockDesignDefaults[] = {
    {"BlockRepeat", "1"},
    {"ConditionOrder", "Preorder"},
    {"TrialOrder", "Preorder"},
    {"KeepTrialSequence", "No"},
};

constexpr KeyControl staircaseControls[] = {
    {"FirstReversal", "methodStaircaseFirstReversal"},
    {"LastReversal", "methodStaircaseLastReversal"},
    {"DecRateBeforeFirstReversal", "methodStaircaseDecRateBeforeFirstReversal"},
    {"DecRateAfterFirstReversal", staircaseDecRate},
    {"IncRate", staircaseIncRate},
    {"StepSize", staircaseStepSize, KeyHolder::PopUp},
    {"NbGood", staircaseNbGood},
    {"NbWrong", staircaseNbWrong},
    {"InitValue", "methodStaircaseInitValue"},
    {"RangeValue", "methodStaircaseRangeValue"},
    {"MaximumValue", staircaseMaximumValue},
    {"MaximumMode", staircaseMaximumMode, KeyHolder::PopUp},
    {"MinimumValue", staircaseMinimumValue},
    {"MinimumMode", staircaseMinimumMode, KeyHolder::PopUp},
    {"CatchProportion", "methodStaircaseCatchProportion"},
    {"MeanCalculation", "methodStaircaseMeanCalculation", KeyHolder::PopUp},
    {"TroughsPeaks", "methodStaircaseTroughsPeaks", KeyHolder::PopUp},
};
constexpr KeyControl constantControls[] = {
    {"TrialsLevel", constantTrialsLevel},     {"FittingName", constantFittingFunction, KeyHolder::PopUp},
    {"FittingDirection", constantFittingDirection, KeyHolder::PopUp}, {"MissRate", constantMissRate},
    {"ChanceLevel", constantChanceLevel},     {"Criterion", constantCriterion},
};
constexpr KeyControl bayesianControls[] = {
    {"NbTrials", "methodBayesianNbTrials"},
    {"NbTraining", "methodBayesianNbTraining"},
    {"FittingName", "methodBayesianFittingFunction", KeyHolder::PopUp},
    {"FittingDirection", "methodBayesianFittingDirection", KeyHolder::PopUp},
    {"MissRate", "methodBayesianMissRate"},
    {"ChanceLevel", "methodBayesianChanceLevel"},
    {"Criterion", "methodBayesianCriterion"},
};

// The items of the pop-ups and radio matrices.
const QStringList functionNames{"Weibull",     "Cumulative Gaussian", "Logistic",
                                "Right Gumbel", "Left Gumbel",         "Cauchy"};
const QStringList directions{"Increasing", "Decreasing"};
const QStringList boundModes{"None", "Clamp", "Abort"};
const PopUpItems methodPopUps[] = {
    {constantFittingFunction, QStringList{noFunction} + functionNames},
    {constantFittingDirection, directions},
    {staircaseStepSize, {"Relative", "Absolute"}},
    {staircaseMaximumMode, boundModes},
    {staircaseMinimumMode, boundModes},
    {"methodStaircaseMeanCalculation", {"Arithmetic", "Geometric"}},
    {"methodStaircaseTroughsPeaks", {"Troughs", "Peaks", "Troughs & Peaks"}},
    {"methodBayesianFittingFunction", functionNames},
    {"methodBayesianFittingDirection", directions},
    {bayesianSelectionLevel, {"Uniform", "Log 10"}},
    {blockConditionOrder, {"Preorder", "RandomOnce", "RandomEach"}},
    {blockInterleavedConditions, {"Interleaved", "Random"}},
    {blockTrialOrder, {"Preorder", "Random"}},
};

// The staircase fields of the convergence point, with their steppers.
struct CriterionPair {
    const char* field;
    const char* stepper;
    bool integer;
    StepperRange range;
};
constexpr CriterionPair criterionPairs[] = {
    {staircaseNbGood, staircaseNbGoodStepper, true, {1, 20, 1}},
    {staircaseNbWrong, staircaseNbWrongStepper, true, {1, 20, 1}},
    {staircaseDecRate, staircaseDecRateStepper, false, {0, 100, 0.5}},
    {staircaseIncRate, staircaseIncRateStepper, false, {0, 100, 0.5}},
};

int spacingItemOf(const QString& title)
{
    for (int item = 0; item < int(std::size(kLevelSpacings)); ++item)
        if (title == QLatin1String(kLevelSpacings[item].text))
            return item;
    return -1;
}

}  // namespace

float staircaseConvergencePoint(float good, float wrong, float down, float up, bool relative)
{
    if (good >= wrong) {
        const float p = relative ? std::log(1.0f + up) / (std::log(1.0f + up) - std::log(1.0f - down)) : up / (down + up);
        return 100.0f * std::pow(p, wrong / good);
    }
    const float p = relative ? std::log(1.0f + down) / (std::log(1.0f + down) - std::log(1.0f - up)) : down / (down + up);
    return 100.0f * (1.0f - std::pow(p, good / wrong));
}

const QStringList& MethodSheet::tabIdentifiers()
{
    static const QStringList tabs{constantKind, staircaseKind, bayesianKind, blockDesignKind, methodExamplesKind};
    return tabs;
}

QString MethodSheet::bayesianCell(int tag)
{
    return QLatin1String(bayesianRanges) + QString::number(tag);
}

MethodSheet::MethodSheet(SheetsHost& designer, QObject* parent) : QObject(parent), designer(designer)
{
    // Every pop-up and radio matrix starts at its first item.
    fillPopUps(sheetForm, methodPopUps);
    for (const CriterionPair& pair : criterionPairs)
        sheetSteppers.define(QLatin1String(pair.stepper), pair.range);
    sheetForm.selectTab(methodExamplesKind);
}

MethodSheet::~MethodSheet() = default;

void MethodSheet::useEditors(ConstantStimuliLevels* levels, BlockDesignDataSource* design)
{
    levelsEditor = levels ? levels : &ownLevels;
    designEditor = design ? design : &ownDesign;
}

void MethodSheet::registerWith(PropertySheets& sheets)
{
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this, &sheets](const TreeNode::Ptr& node) {
        populateMethodProperties(node);
        sheets.clearResetOpenedSheet();
    };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setMethodProperties(node); };
    operations.setUp = [this](const QString& kind, const TreeNode::Ptr&) { setMethodGUI(kind); };
    operations.lockChanged = [this](bool locked) { lockChanged(locked); };
    operations.ignoreTabChangeWithoutProperties = false;
    sheets.registerSheet(QStringLiteral("Method"), std::move(operations));
}

// ---- Defaults ----

void MethodSheet::setDefaultMethodConstant(Dictionary properties)
{
    addMissingKeys(properties, constantDefaults);
}

void MethodSheet::setDefaultMethodStaircase(Dictionary properties)
{
    addMissingKeys(properties, staircaseDefaults);
}

void MethodSheet::setDefaultMethodBayesian(Dictionary properties)
{
    addMissingKeys(properties, bayesianDefaults);
    if (properties.contains(QStringLiteral("ParametersRange")))
        return;
    Array ranges;
    for (const char* range : bayesianRangeDefaults)
        ranges.append(range);
    properties.setValue(QStringLiteral("ParametersRange"), ranges);
}

void MethodSheet::setDefaultMethodBlockDesign(Dictionary properties)
{
    addMissingKeys(properties, blockDesignDefaults);
}

void MethodSheet::setDefaultMethodConstantGUI()
{
    Dictionary defaults;
    setDefaultMethodConstant(defaults);
    levelsEditor->setCountText(defaults.stringValue(QStringLiteral("NbLevels")));
    levelsEditor->setStepperValue(defaults.intValue(QStringLiteral("NbLevels")));
    levelsEditor->setMinimumText(defaults.stringValue(QStringLiteral("MinLevel")));
    levelsEditor->setMaximumText(defaults.stringValue(QStringLiteral("MaxLevel")));
    levelsEditor->setSpacingItem(spacingItemOf(defaults.stringValue(QStringLiteral("SelectionLevel"))));
    levelsEditor->updateLevels(LevelsSender::SpacingPopup);
    sheetForm.setText(QLatin1String(constantNameLevel), QLatin1String(ExperimentVariables::placeholder));
    showKeys(sheetForm, defaults, constantControls);
    updateConstantStimuliPsychometricFunction();
}

void MethodSheet::setDefaultMethodStaircaseGUI()
{
    Dictionary defaults;
    setDefaultMethodStaircase(defaults);
    showKeys(sheetForm, defaults, staircaseControls);
    sheetForm.setText(QLatin1String(staircaseNameLevel), QLatin1String(ExperimentVariables::placeholder));
    for (const CriterionPair& pair : criterionPairs)
        sheetSteppers.setValue(QLatin1String(pair.stepper), sheetForm.text(QLatin1String(pair.field)).toDouble());
    updateCriterion();
    updateStaircaseMaximum();
    updateStaircaseMinimum();
}

void MethodSheet::setDefaultMethodBayesianGUI()
{
    Dictionary defaults;
    setDefaultMethodBayesian(defaults);
    showKeys(sheetForm, defaults, bayesianControls);
    sheetForm.setText(QLatin1String(bayesianNameLevel), QLatin1String(ExperimentVariables::placeholder));
    sheetForm.selectItemAtIndex(QLatin1String(bayesianSelectionLevel), 0);
    for (int tag = 0; tag < 9; ++tag)
        sheetForm.setText(bayesianCell(tag), QLatin1String(bayesianRangeDefaults[tag]));
}

void MethodSheet::setDefaultMethodBlockDesignGUI()
{
    designEditor->resetBlockDesign();
    designEditor->updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field, Value(QStringLiteral("1")));
    sheetForm.selectItemAtIndex(QLatin1String(blockConditionOrder), 0);
    sheetForm.setVisible(QLatin1String(blockConditionOrder), true);
    sheetForm.setVisible(QLatin1String(blockInterleavedConditions), false);
    sheetForm.setChecked(QLatin1String(blockMixingConditions), false);
    sheetForm.selectItemAtIndex(QLatin1String(blockTrialOrder), 0);
    sheetForm.setChecked(QLatin1String(blockKeepTrialSequential), false);
}

void MethodSheet::setMethodGUI(const QString& kind)
{
    if (kind == constantKind)
        setDefaultMethodConstantGUI();
    else if (kind == staircaseKind)
        setDefaultMethodStaircaseGUI();
    else if (kind == bayesianKind)
        setDefaultMethodBayesianGUI();
    else if (kind == blockDesignKind)
        setDefaultMethodBlockDesignGUI();
}

// ---- Fill ----

void MethodSheet::setVariable(const char* comboBox, const QString& stored)
{
    designer.variables().addVariable(stored);
    // Shown in every case, so that a sheet never shows a name left from another node.
    sheetForm.setText(QLatin1String(comboBox), stored);
}

void MethodSheet::populateMethodProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subtype = QStringLiteral("selectCategorySubtype");
    if (!properties.contains(keyMethodName) && properties.contains(subtype)) {
        const QString kind = properties.stringValue(subtype);
        properties.setValue(keyMethodName, kind);
        properties.remove(subtype);
        setMethodGUI(kind);
    }
    QString kind = properties.stringValue(keyMethodName);
    if (kind == constantKind) {
        populateConstant(properties);
    } else if (kind == staircaseKind) {
        populateStaircase(properties);
    } else if (kind == bayesianKind) {
        populateBayesian(properties);
    } else if (kind == blockDesignKind) {
        populateBlockDesign(properties);
    } else if (kind != methodExamplesKind) {
        appLog(QStringLiteral("Error: methodName '%1' in populateMethodProperties unknown or does not exist, set to "
                              "METHOD_EXAMPLES_KIND")
                   .arg(kind));
        kind = methodExamplesKind;
        properties.setValue(keyMethodName, kind);
        data->setProperties(properties);
    }
    sheetForm.selectTab(kind);
}

void MethodSheet::populateConstant(Dictionary properties)
{
    setDefaultMethodConstant(properties);
    levelsEditor->setCountText(properties.stringValue(QStringLiteral("NbLevels")));
    levelsEditor->setStepperValue(properties.intValue(QStringLiteral("NbLevels")));
    levelsEditor->setMinimumText(properties.stringValue(QStringLiteral("MinLevel")));
    levelsEditor->setMaximumText(properties.stringValue(QStringLiteral("MaxLevel")));
    setVariable(constantNameLevel, properties.stringValue(keyMethodNameLevel));
    const int spacing = spacingItemOf(properties.stringValue(QStringLiteral("SelectionLevel")));
    if (spacing >= 0)
        levelsEditor->setSpacingItem(spacing);
    levelsEditor->setLevels(properties.arrayValue(QStringLiteral("Values")));
    showKeys(sheetForm, properties, constantControls);
    updateConstantStimuliPsychometricFunction();
}

void MethodSheet::populateStaircase(Dictionary properties)
{
    setDefaultMethodStaircase(properties);
    showKeys(sheetForm, properties, staircaseControls);
    for (const CriterionPair& pair : criterionPairs)
        sheetSteppers.setValue(QLatin1String(pair.stepper), sheetForm.text(QLatin1String(pair.field)).toDouble());
    setVariable(staircaseNameLevel, properties.stringValue(keyMethodNameLevel));
    updateCriterion();
    updateStaircaseMaximum();
    updateStaircaseMinimum();
}

void MethodSheet::populateBayesian(Dictionary properties)
{
    setDefaultMethodBayesian(properties);
    showKeys(sheetForm, properties, bayesianControls);
    setVariable(bayesianNameLevel, properties.stringValue(keyMethodNameLevel));
    const QString spacing = properties.stringValue(QStringLiteral("SelectionLevel"));
    if (!sheetForm.items(QLatin1String(bayesianSelectionLevel)).contains(spacing))
        appLog(QStringLiteral("Error: SelectionLevel '%1' in populateMethodProperties unknown").arg(spacing));
    else
        sheetForm.selectItemWithTitle(QLatin1String(bayesianSelectionLevel), spacing);
    // A shorter list leaves the missing cells empty; the Bayesian method refuses such a grid.
    const Array ranges = properties.arrayValue(QStringLiteral("ParametersRange"));
    for (int tag = 0; tag < 9; ++tag)
        sheetForm.setText(bayesianCell(tag), tag < ranges.count() ? ranges.at(tag).toString() : QString());
}

void MethodSheet::populateBlockDesign(Dictionary properties)
{
    setDefaultMethodBlockDesign(properties);
    designEditor->updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field,
                                    Value(properties.stringValue(QStringLiteral("BlockRepeat"))));
    sheetForm.setChecked(QLatin1String(blockMixingConditions), false);
    sheetForm.setVisible(QLatin1String(blockConditionOrder), true);
    sheetForm.setVisible(QLatin1String(blockInterleavedConditions), false);
    const QString order = properties.stringValue(QStringLiteral("ConditionOrder"));
    if (sheetForm.items(QLatin1String(blockConditionOrder)).contains(order)) {
        sheetForm.selectItemWithTitle(QLatin1String(blockConditionOrder), order);
    } else if (sheetForm.items(QLatin1String(blockInterleavedConditions)).contains(order)) {
        sheetForm.setVisible(QLatin1String(blockConditionOrder), false);
        sheetForm.setVisible(QLatin1String(blockInterleavedConditions), true);
        sheetForm.setChecked(QLatin1String(blockMixingConditions), true);
        sheetForm.selectItemWithTitle(QLatin1String(blockInterleavedConditions), order);
    } else {
        appLog(QStringLiteral("Error: ConditionOrder '%1' in populateMethodProperties unknown").arg(order));
    }
    const QString interleaved = QStringLiteral("InterleavedConditions");
    if (properties.contains(interleaved)) {
        const bool mixed = properties.value(interleaved).toBool();
        sheetForm.setChecked(QLatin1String(blockMixingConditions), mixed);
        if (mixed)
            sheetForm.selectItemAtIndex(QLatin1String(blockInterleavedConditions), 0);
    }
    const QString trialOrder = properties.stringValue(QStringLiteral("TrialOrder"));
    if (sheetForm.items(QLatin1String(blockTrialOrder)).contains(trialOrder))
        sheetForm.selectItemWithTitle(QLatin1String(blockTrialOrder), trialOrder);
    else
        appLog(QStringLiteral("Error: TrialOrder '%1' in populateMethodProperties unknown").arg(trialOrder));
    sheetForm.setChecked(QLatin1String(blockKeepTrialSequential),
                         properties.value(QStringLiteral("KeepTrialSequence")).toBool());
    const QString design = QStringLiteral("BlockDesign");
    designEditor->setBlockDesign(properties.contains(design) ? std::optional<Array>(properties.arrayValue(design))
                                                             : std::nullopt);
}

// ---- Write-back ----

void MethodSheet::setMethodProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString kind = properties.stringValue(keyMethodName);
    if (kind == staircaseKind)
        writeStaircase(properties);
    else if (kind == constantKind)
        writeConstant(properties);
    else if (kind == bayesianKind)
        writeBayesian(properties);
    else if (kind == blockDesignKind)
        writeBlockDesign(properties);
    else if (kind != methodExamplesKind)
        appLog(QStringLiteral("Error in setMethodProperties: methodName '%1' not recognized!").arg(kind));
}

void MethodSheet::writeStaircase(Dictionary properties) const
{
    storeKeys(sheetForm, properties, staircaseControls);
    properties.setValue(keyMethodNameLevel, withoutBrackets(sheetForm.text(QLatin1String(staircaseNameLevel))));
}

void MethodSheet::writeConstant(Dictionary properties) const
{
    properties.setValue(QStringLiteral("NbLevels"), levelsEditor->getCountText());
    properties.setValue(QStringLiteral("MinLevel"), levelsEditor->getMinimumText());
    properties.setValue(QStringLiteral("MaxLevel"), levelsEditor->getMaximumText());
    properties.setValue(keyMethodNameLevel, withoutBrackets(sheetForm.text(QLatin1String(constantNameLevel))));
    const int spacing = levelsEditor->getSpacingItem();
    if (spacing >= 0 && spacing < int(std::size(kLevelSpacings)))
        properties.setValue(QStringLiteral("SelectionLevel"), kLevelSpacings[spacing].text);
    properties.setValue(QStringLiteral("Values"), levelsEditor->getLevels());
    storeKeys(sheetForm, properties, constantControls);
}

void MethodSheet::writeBayesian(Dictionary properties) const
{
    storeKeys(sheetForm, properties, bayesianControls);
    const int row = sheetForm.indexOfSelectedItem(QLatin1String(bayesianSelectionLevel));
    if (row == 0 || row == 1)
        properties.setValue(QStringLiteral("SelectionLevel"), sheetForm.titleOfSelectedItem(QLatin1String(bayesianSelectionLevel)));
    else
        appLog(QStringLiteral("Error in Selected SelectionLevel in setMethodProperties: %1 does not exist!").arg(row));
    Array ranges;
    for (int tag = 0; tag < 9; ++tag)
        ranges.append(sheetForm.text(bayesianCell(tag)));
    properties.setValue(QStringLiteral("ParametersRange"), ranges);
    properties.setValue(keyMethodNameLevel, withoutBrackets(sheetForm.text(QLatin1String(bayesianNameLevel))));
}

void MethodSheet::writeBlockDesign(Dictionary properties) const
{
    properties.setValue(QStringLiteral("BlockRepeat"), designEditor->blockRepeatText());
    const bool mixed = sheetForm.isChecked(QLatin1String(blockMixingConditions));
    const char* matrix = mixed ? blockInterleavedConditions : blockConditionOrder;
    const QString order = sheetForm.titleOfSelectedItem(QLatin1String(matrix));
    if (!order.isEmpty())
        properties.setValue(QStringLiteral("ConditionOrder"), order);
    else
        appLog(QStringLiteral("Error in Selected %1 in setMethodProperties: %2 does not exist!")
                   .arg(mixed ? QStringLiteral("ConditionOrderMixing") : QStringLiteral("ConditionOrder"))
                   .arg(sheetForm.indexOfSelectedItem(QLatin1String(matrix))));
    properties.remove(QStringLiteral("InterleavedConditions"));
    properties.remove(QStringLiteral("ConditionOrderMixing"));
    const QString trialOrder = sheetForm.titleOfSelectedItem(QLatin1String(blockTrialOrder));
    if (!trialOrder.isEmpty())
        properties.setValue(QStringLiteral("TrialOrder"), trialOrder);
    else
        appLog(QStringLiteral("Error in Selected TrialOrder in setMethodProperties: %1 does not exist!")
                   .arg(sheetForm.indexOfSelectedItem(QLatin1String(blockTrialOrder))));
    properties.setValue(QStringLiteral("KeepTrialSequence"), sheetForm.isChecked(QLatin1String(blockKeepTrialSequential)));
    properties.setValue(QStringLiteral("BlockDesign"), designEditor->getBlockDesign());
}

// ---- Actions ----

void MethodSheet::updateCriterion(const QString& sender)
{
    for (const CriterionPair& pair : criterionPairs) {
        const QString field = QLatin1String(pair.field);
        const QString stepper = QLatin1String(pair.stepper);
        if (sender == stepper) {
            sheetForm.setText(field, sheetForm.text(stepper));
        } else if (sender == field) {
            const QString text = sheetForm.text(field);
            sheetSteppers.setValue(stepper, pair.integer ? double(text.toInt()) : double(text.toFloat()));
        }
    }
    const float good = sheetForm.text(QLatin1String(staircaseNbGood)).toFloat();
    const float wrong = sheetForm.text(QLatin1String(staircaseNbWrong)).toFloat();
    const float down = sheetForm.text(QLatin1String(staircaseDecRate)).toFloat() / 100.0f;
    const float up = sheetForm.text(QLatin1String(staircaseIncRate)).toFloat() / 100.0f;
    const bool relative = sheetForm.titleOfSelectedItem(QLatin1String(staircaseStepSize)) == QLatin1String("Relative");
    sheetForm.setText(QLatin1String(staircaseCriterion),
                      QString::number(staircaseConvergencePoint(good, wrong, down, up, relative), 'f', 2));
}

void MethodSheet::updateStaircaseMaximum()
{
    sheetForm.setEnabled(QLatin1String(staircaseMaximumValue),
                         sheetForm.titleOfSelectedItem(QLatin1String(staircaseMaximumMode)) != noFunction);
}

void MethodSheet::updateStaircaseMinimum()
{
    sheetForm.setEnabled(QLatin1String(staircaseMinimumValue),
                         sheetForm.titleOfSelectedItem(QLatin1String(staircaseMinimumMode)) != noFunction);
}

void MethodSheet::updateConstantStimuliPsychometricFunction()
{
    const bool fitted = sheetForm.titleOfSelectedItem(QLatin1String(constantFittingFunction)) != noFunction;
    for (const char* control : {constantFittingDirection, constantMissRate, constantChanceLevel, constantCriterion})
        sheetForm.setEnabled(QLatin1String(control), fitted);
}

void MethodSheet::updateMixingConditions()
{
    const bool mixed = sheetForm.isChecked(QLatin1String(blockMixingConditions));
    sheetForm.setVisible(QLatin1String(blockConditionOrder), !mixed);
    sheetForm.setVisible(QLatin1String(blockInterleavedConditions), mixed);
    if (mixed && sheetForm.indexOfSelectedItem(QLatin1String(blockInterleavedConditions)) < 0)
        sheetForm.selectItemAtIndex(QLatin1String(blockInterleavedConditions), 0);
}

void MethodSheet::lockChanged(bool locked)
{
    levelsEditor->setLocked(locked);
    designEditor->setLocked(locked);
    if (sheetForm.selectedTab() != staircaseKind)
        return;
    if (sheetForm.isEnabled(QLatin1String(staircaseMaximumMode)))
        updateStaircaseMaximum();
    if (sheetForm.isEnabled(QLatin1String(staircaseMinimumMode)))
        updateStaircaseMinimum();
}

}  // namespace tp
