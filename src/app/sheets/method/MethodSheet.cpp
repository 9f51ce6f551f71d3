/*
 * Shows and stores an experiment's method, one of constant stimuli, staircase, Bayesian or trial
 * design, in a form model plus two separate editors for levels and block design. Tables of rows
 * carry the keys, defaults and controls, so the constructor, the defaults, the fill and the
 * write-back walk the same data; what a row cannot express is handled by hand in the function of
 * each kind. The node's "MethodName" selects that function. The helpers take a Dictionary by value
 * and count on copies sharing their contents, so their changes reach the caller's dictionary.
 * Before a Bayesian grid is accepted, refusedBayesianGrid can reject it with the control to
 * correct.
 */
#include "app/sheets/method/MethodSheet_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/SheetValues_p.h"
#include "app/structure/ExperimentVariables.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/trialmethods/BayesianGrid.h"
#include "model/files/Log.h"
#include "widgets/forms/FormKeys.h"

#include <cmath>

namespace tp {

using namespace methodtab;

namespace {

// The keys the sheet reads and writes beside its tables (the levels' and the block design's panes
// hold them, or they are read back under another name).
namespace methodkey {
// These names are used both in the row tables and in the fill and write functions, so a key is
// spelled in one place. "Values", "ParametersRange" and "BlockDesign" hold arrays and have no row;
// "InterleavedConditions" and "ConditionOrderMixing" are removed from the node by
// writeBlockDesign.
constexpr const char* nbLevels = "NbLevels";
constexpr const char* minLevel = "MinLevel";
constexpr const char* maxLevel = "MaxLevel";
constexpr const char* selectionLevel = "SelectionLevel";
constexpr const char* nameLevel = "NameLevel";
constexpr const char* values = "Values";
constexpr const char* parametersRange = "ParametersRange";
constexpr const char* blockRepeat = "BlockRepeat";
constexpr const char* conditionOrder = "ConditionOrder";
constexpr const char* conditionOrderMixing = "ConditionOrderMixing";
constexpr const char* interleavedConditions = "InterleavedConditions";
constexpr const char* trialOrder = "TrialOrder";
constexpr const char* keepTrialSequence = "KeepTrialSequence";
constexpr const char* blockDesign = "BlockDesign";
}  // namespace methodkey

const QString keyMethodName = QStringLiteral("MethodName");
const QString keyMethodNameLevel = QLatin1String(methodkey::nameLevel);
// The kind names are at once the values stored under "MethodName" and the tab identifiers.
// Changing one would send nodes that hold the former text into the unknown-name branch of
// populateMethodProperties.
const QString constantKind = QStringLiteral("Constant Stimuli");
const QString staircaseKind = QStringLiteral("Staircase");
const QString bayesianKind = QStringLiteral("Bayesian");
const QString blockDesignKind = QStringLiteral("Trial Design");
const QString methodExamplesKind = QStringLiteral("Examples");
// Means "no fit" in the function pop-up and "no bound" in the two staircase bound pop-ups, so the
// enabling code below compares all of them with this one text.
const QString noFunction = QStringLiteral("None");

constexpr const char* noVariable = ExperimentVariables::placeholder;

// Each key of a method is one row of the method's table: its key, its default, and the control that
// holds it with its label and the place the window lays it out; a key with no control the sheet
// holds by other means (the levels' and the trial design's panes, the level variable, the
// radio matrices). A row without a key is only laid out.
FormRow methodField(const char* label, const char* name, const char* key, const char* initial, MethodPlace place,
                    int width = 70)
{
    return {.label = label, .name = QLatin1String(name), .key = key, .initial = initial, .place = int(place),
            .width = width};
}

FormRow methodPopUp(const char* label, const char* name, const char* key, const char* initial, MethodPlace place)
{
    return {.label = label, .name = QLatin1String(name), .key = key, .initial = initial, .place = int(place),
            .kind = FieldKind::PopUp};
}

// A field beside its stepper: either one moves the criterion the staircase converges to. Counts step
// in whole numbers.
FormRow methodStepped(const char* label, const char* name, const char* key, const char* initial, const char* stepper,
                      StepperRange steps, bool whole = false)
{
    return {.label = label, .name = QLatin1String(name), .key = key, .initial = initial,
            .place = int(MethodPlace::StaircaseSteps), .width = 60, .stepper = QLatin1String(stepper),
            .steps = steps, .wholeSteps = whole};
}

// Gives a key its default through addRowDefaults although no control is named. Its value is
// therefore not moved by the row helpers, and the populate and write functions must transfer it
// themselves.
FormRow heldKey(const char* key, const char* initial)
{
    return {.key = key, .initial = initial};
}

// The first five keys belong to the levels editor and the variable box. The levels themselves,
// under "Values", have no default here, so a node without them gives an empty array to the levels
// editor.
const FormRow constantRows[] = {
    heldKey(methodkey::nbLevels, "8"),
    heldKey(methodkey::minLevel, "0"),
    heldKey(methodkey::maxLevel, "100"),
    heldKey(methodkey::nameLevel, noVariable),
    heldKey(methodkey::selectionLevel, "Uniform"),
    methodField("Trials per level:", constantTrialsLevel, "TrialsLevel", "50", MethodPlace::ConstantTrials),
    methodPopUp("Function:", constantFittingFunction, "FittingName", "None", MethodPlace::ConstantFit),
    methodPopUp("Direction:", constantFittingDirection, "FittingDirection", "Increasing", MethodPlace::ConstantFit),
    methodField("Miss rate (%):", constantMissRate, "MissRate", "2", MethodPlace::ConstantFit),
    methodField("Chance level (%):", constantChanceLevel, "ChanceLevel", "50", MethodPlace::ConstantFit),
    methodField("Criterion (%):", constantCriterion, "Criterion", "75", MethodPlace::ConstantFit),
};
// The last row has no key: the convergence point is computed by updateCriterion from the rows
// above and never stored. The rows made by methodStepped are the ones whose field and stepper
// updateCriterion keeps equal.
const FormRow staircaseRows[] = {
    heldKey(methodkey::nameLevel, noVariable),
    methodField("Initial value:", "methodStaircaseInitValue", "InitValue", "50.", MethodPlace::StaircaseLevel),
    methodField("Initial range:", "methodStaircaseRangeValue", "RangeValue", "10.", MethodPlace::StaircaseLevel),
    methodField("Maximum:", staircaseMaximumValue, "MaximumValue", "100.", MethodPlace::StaircaseLevel),
    methodField("Minimum:", staircaseMinimumValue, "MinimumValue", "0.", MethodPlace::StaircaseLevel),
    methodField("Catch trials:", "methodStaircaseCatchProportion", "CatchProportion", "0",
                MethodPlace::StaircaseLevel),
    methodField("First reversal:", "methodStaircaseFirstReversal", "FirstReversal", "1", MethodPlace::StaircaseLevel),
    methodField("Last reversal:", "methodStaircaseLastReversal", "LastReversal", "6", MethodPlace::StaircaseLevel),
    methodPopUp("Mean:", "methodStaircaseMeanCalculation", "MeanCalculation", "Arithmetic",
                MethodPlace::StaircaseLevel),
    methodPopUp("Reversals counted:", "methodStaircaseTroughsPeaks", "TroughsPeaks", "Troughs",
                MethodPlace::StaircaseLevel),
    methodPopUp(nullptr, staircaseMaximumMode, "MaximumMode", "None", MethodPlace::StaircaseBounds),
    methodPopUp(nullptr, staircaseMinimumMode, "MinimumMode", "None", MethodPlace::StaircaseBounds),
    methodStepped("Good answers per step down:", staircaseNbGood, "NbGood", "2", staircaseNbGoodStepper, {1, 20, 1},
                  true),
    methodStepped("Wrong answers per step up:", staircaseNbWrong, "NbWrong", "1", staircaseNbWrongStepper, {1, 20, 1},
                  true),
    methodField("Step down before 1st reversal (%):", "methodStaircaseDecRateBeforeFirstReversal",
                "DecRateBeforeFirstReversal", "50", MethodPlace::StaircaseSteps),
    methodStepped("Step down after 1st reversal (%):", staircaseDecRate, "DecRateAfterFirstReversal", "12.5",
                  staircaseDecRateStepper, {0, 100, 0.5}),
    methodStepped("Step up (%):", staircaseIncRate, "IncRate", "25", staircaseIncRateStepper, {0, 100, 0.5}),
    methodPopUp("Steps:", staircaseStepSize, "StepSize", "Relative", MethodPlace::StaircaseSteps),
    {.label = "Converges to (% correct):", .name = staircaseCriterion, .place = int(MethodPlace::StaircaseSteps),
     .width = 70, .readOnly = true},
};
// The nine grid cells are missing here because they are stored together as one array, which
// setDefaultMethodBayesian adds. "SelectionLevel" is a held key, since its control is checked
// against its items before a stored title is selected.
const FormRow bayesianRows[] = {
    methodField("Trials:", "methodBayesianNbTrials", "NbTrials", "100", MethodPlace::Bayesian),
    methodField("Training trials:", "methodBayesianNbTraining", "NbTraining", "10", MethodPlace::Bayesian),
    methodPopUp("Function:", "methodBayesianFittingFunction", "FittingName", "Weibull", MethodPlace::Bayesian),
    methodPopUp("Direction:", "methodBayesianFittingDirection", "FittingDirection", "Increasing",
                MethodPlace::Bayesian),
    methodField("Miss rate (%):", "methodBayesianMissRate", "MissRate", "2", MethodPlace::Bayesian),
    methodField("Chance level (%):", "methodBayesianChanceLevel", "ChanceLevel", "50", MethodPlace::Bayesian),
    methodField("Criterion (%):", "methodBayesianCriterion", "Criterion", "75", MethodPlace::Bayesian),
    heldKey(methodkey::selectionLevel, "Uniform"),
    heldKey(methodkey::nameLevel, noVariable),
};
// The grid of alpha (threshold), beta (slope) and level, each minimum, maximum and samples. Alpha
// and beta start at 1: a Weibull of alpha 0 has no value at level 0, and a slope of 0 is a flat
// function, so a grid reaching them estimates nothing. Slopes beyond 10 are steps that the level
// spacing cannot tell apart.
constexpr const char* bayesianRangeDefaults[] = {"1", "100", "20", "1", "10", "10", "0", "100", "20"};
// None of these keys names a control, so the row helpers only supply defaults. Showing and storing
// them is done in populateBlockDesign and writeBlockDesign.
const FormRow blockDesignRows[] = {
    heldKey(methodkey::blockRepeat, "1"),
    heldKey(methodkey::conditionOrder, "Preorder"),
    heldKey(methodkey::trialOrder, "Preorder"),
    heldKey(methodkey::keepTrialSequence, "No"),
};
// The constructor and rows() walk all the methods through this list. A new table must be added
// here, and also in table(), which looks a method up by its name.
const FormRowList methodTables[] = {constantRows, staircaseRows, bayesianRows, blockDesignRows};

// The items of the pop-ups and radio matrices.
const QStringList functionNames{"Weibull",     "Cumulative Gaussian", "Logistic",
                                "Right Gumbel", "Left Gumbel",         "Cauchy"};
const QStringList directions{"Increasing", "Decreasing"};
const QStringList boundModes{"None", "Clamp", "Abort"};
// Built from noFunction, functionNames, directions and boundModes, which must stay above it:
// objects in one source file are initialized in the order of their definitions. The Bayesian
// function pop-up has no "None", unlike the one for constant stimuli, where fitting is optional.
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

// The controls that no row or pop-up above declares (the Bayesian grid's cells are declared by tag).
constexpr const char* methodOtherControls[] = {constantNameLevel, staircaseNameLevel, bayesianNameLevel,
                                               blockMixingConditions, blockKeepTrialSequential};

// Turns a stored title into its position in kLevelSpacings, or -1 for an unknown title.
// writeConstant goes the other way, from position to title.
int spacingItemOf(const QString& title)
{
    for (int item = 0; item < int(std::size(kLevelSpacings)); ++item)
        if (title == QLatin1String(kLevelSpacings[item].text))
            return item;
    return -1;
}

}  // namespace

// Expects the step sizes as proportions, so 12.5 % is passed as 0.125, and returns a percentage of
// correct answers. Relative steps multiply the level, so they are compared by logarithms; absolute
// steps are compared directly.
float staircaseConvergencePoint(float good, float wrong, float down, float up, bool relative)
{
    if (good >= wrong) {
        // With the table's defaults, good 2, wrong 1, down 0.125, up 0.25 and relative steps, p is
        // 0.2231 / (0.2231 + 0.1335) = 0.6256. Raised to the power 1/2 this gives 0.791, so the
        // result is about 79.10. With absolute steps p is 0.25 / 0.375 = 0.667 and the result
        // about 81.65.
        const float p = relative ? std::log(1.0f + up) / (std::log(1.0f + up) - std::log(1.0f - down)) : up / (down + up);
        return 100.0f * std::pow(p, wrong / good);
    }
    // The mirrored case, with more wrong answers than good ones per step: down and up change
    // places and the power is taken from 1. For good 1, wrong 2, down 0.125, up 0.25 and absolute
    // steps, p is 0.125 / 0.375 = 0.333, its root 0.577, and the result about 42.26.
    const float p = relative ? std::log(1.0f + down) / (std::log(1.0f + down) - std::log(1.0f - up)) : down / (down + up);
    return 100.0f * (1.0f - std::pow(p, good / wrong));
}

const QStringList& MethodSheet::tabIdentifiers()
{
    static const QStringList tabs{constantKind, staircaseKind, bayesianKind, blockDesignKind, methodExamplesKind};
    return tabs;
}

// Tags run from 0 to 8, row by row: tag / 3 is the row (threshold, slope, level) and tag % 3 the
// column (minimum, maximum, samples). Tag 5 is thus the number of slope samples. The same order is
// used in the stored array.
QString MethodSheet::bayesianCell(int tag)
{
    return QLatin1String(bayesianRanges) + QString::number(tag);
}

// Collects the rows for one place of the window from all four tables, in table order. The rows are
// copies, so changing them here leaves the constant tables intact.
std::vector<FormRow> MethodSheet::rows(MethodPlace place)
{
    std::vector<FormRow> placed;
    for (const FormRowList table : methodTables)
        for (FormRow& row : placedRows(table, int(place))) {
            // The sheet defined each stepper's range with its value; making the row must not again.
            row.steps.reset();
            placed.push_back(std::move(row));
        }
    return placed;
}

// Returns a view of a constant table, valid for the life of the program. "Examples" and unknown
// names give an empty view, so callers can loop over the result without a check.
std::span<const FormRow> MethodSheet::table(const QString& kind)
{
    const std::pair<const QString&, FormRowList> tables[] = {
        {constantKind, constantRows}, {staircaseKind, staircaseRows}, {bayesianKind, bayesianRows},
        {blockDesignKind, blockDesignRows}};
    // The pairs hold references to the kind names and views of the tables, so the lookup copies
    // neither.
    for (const auto& [name, rows] : tables)
        if (kind == name)
            return rows;
    return {};
}

MethodSheet::MethodSheet(SheetsHost& designer, QObject* parent) : QObject(parent), designer(designer)
{
    // Every pop-up and radio matrix starts at its first item.
    fillPopUps(sheetForm, methodPopUps);
    // Declares the controls of all the methods at once, not just those of the selected tab,
    // because the tabs share one form model. The steppers are registered with it, which lets
    // updateCriterion set them later.
    for (const FormRowList table : methodTables)
        declareRows(sheetForm, &sheetSteppers, table);
    for (const char* control : methodOtherControls)
        sheetForm.declare(QLatin1String(control));
    for (int tag = 0; tag < 9; ++tag)
        sheetForm.declare(bayesianCell(tag));
    // Comes after all the declarations above. A control added to the sheet has to be declared
    // before this point, by a row, a pop-up, methodOtherControls or the loop over the grid cells.
    sheetForm.refuseUndeclaredNames();
    sheetForm.selectTab(methodExamplesKind);
}

MethodSheet::~MethodSheet() = default;

// Null returns the sheet to its own editor, separately for each argument. A lent editor is not
// owned, so its owner must withdraw it before destroying it.
void MethodSheet::useEditors(ConstantStimuliLevels* levels, BlockDesignDataSource* design)
{
    levelsEditor = levels ? levels : &ownLevels;
    designEditor = design ? design : &ownDesign;
}

void MethodSheet::registerWith(PropertySheets& sheets)
{
    SheetOperations operations;
    operations.form = &sheetForm;
    // The reset flag is cleared after the fill, even if the node had no data to show.
    operations.fill = [this, &sheets](const TreeNode::Ptr& node) {
        populateMethodProperties(node);
        sheets.clearResetOpenedSheet();
    };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setMethodProperties(node); };
    operations.setUp = [this](const QString& kind, const TreeNode::Ptr&) { setMethodGUI(kind); };
    operations.lockChanged = [this](bool locked) { lockChanged(locked); };
    // Lets the framework ask whether the entered values must be refused; an empty result means no
    // objection.
    operations.refusal = [this] { return refusedBayesianGrid(); };
    operations.ignoreTabChangeWithoutProperties = false;
    sheets.registerSheet(QStringLiteral("Method"), std::move(operations));
}

// ---- Refusal ----

namespace {

// The names the sheet gives the rows and columns of its grid.
constexpr const char* gridRowNames[] = {"Threshold", "Slope", "Level"};
constexpr const char* gridColumnNames[] = {"minimum", "maximum", "samples"};

// Builds the name used in messages from the tag: 4 is row 1 and column 1, "Slope maximum".
QString gridCellName(int tag)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(gridRowNames[tag / 3]), QLatin1String(gridColumnNames[tag % 3]));
}

std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

// Returns a refusal only when the grid is fully known and shown to fail. Whatever cannot be judged
// here, such as another tab, a variable in a cell or an unknown function, gives an empty result
// and lets the values through.
std::optional<SheetRefusal> MethodSheet::refusedBayesianGrid() const
{
    if (sheetForm.selectedTab() != QLatin1String("Bayesian"))
        return std::nullopt;
    // A text that is not a number (a variable) is only known at run time; the run checks it there.
    double ranges[9];
    // One cell that is not a number ends the check, since the grid can be tested only as a whole.
    for (int tag = 0; tag < 9; ++tag) {
        const std::optional<double> value = numberIn(sheetForm.text(bayesianCell(tag)));
        if (!value)
            return std::nullopt;
        ranges[tag] = *value;
    }
    const std::optional<double> missRate = numberIn(sheetForm.text(QStringLiteral("methodBayesianMissRate")));
    const std::optional<double> chanceLevel = numberIn(sheetForm.text(QStringLiteral("methodBayesianChanceLevel")));
    const QString family = sheetForm.titleOfSelectedItem(QStringLiteral("methodBayesianFittingFunction"));
    const QString direction = sheetForm.titleOfSelectedItem(QStringLiteral("methodBayesianFittingDirection"));
    // Function and direction together select one psychometric function, so both are needed for the
    // tag.
    const int tag = functionTag(family, direction);
    const LevelSpacing spacing =
        levelSpacingOf(sheetForm.titleOfSelectedItem(QLatin1String(bayesianSelectionLevel)));
    // The grid check needs numeric rates, a known function and a spacing from which levels can be
    // generated. These conditions also protect the dereferences and the call below.
    if (!missRate || !chanceLevel || !psychometricFunctionForTag(tag) || !isGeneratedSpacing(spacing))
        return std::nullopt;
    // The sheet shows percentages while the check takes proportions: a miss rate of 2 becomes 0.02
    // and a chance level of 50 becomes 0.5.
    const std::optional<BayesianGridFault> fault =
        bayesianGridFault(ranges, int(spacing), tag, *missRate / 100.0, *chanceLevel / 100.0);
    if (!fault)
        return std::nullopt;

    const QString title = QStringLiteral("The Bayesian grid cannot estimate anything");
    // The three kinds of fault are told apart in order: an axis with too few samples, rates
    // outside their range, then a point where the function has no probability. The refusal names
    // the control to correct. The sample count is truncated for the message, so an entry of 1.9 is
    // reported as 1.
    if (fault->shortAxis)
        return SheetRefusal{bayesianCell(fault->rangeIndex), title,
                            QStringLiteral("The %1 row of the grid has %2 samples; a grid needs at least 2. Change "
                                           "the %3.")
                                .arg(QLatin1String(gridRowNames[fault->rangeIndex / 3]))
                                .arg(int(ranges[fault->rangeIndex]))
                                .arg(gridCellName(fault->rangeIndex))};
    // Neither a short axis nor an undefined point is reported, so the rates themselves are at
    // fault. This test must come before the text below, which reads the undefined point.
    if (!fault->undefined)
        return SheetRefusal{QStringLiteral("methodBayesianMissRate"), title,
                            QStringLiteral("The miss rate (%1 %) and the chance level (%2 %) are proportions of the "
                                           "answers: each must lie between 0 and 100 %.")
                                .arg(*missRate)
                                .arg(*chanceLevel)};
    // The two-argument arg call fills %1 and %2 together; the calls after it then fill %3, %4 and
    // %5 in turn.
    const QString where = QStringLiteral("The %1 %2 function gives no probability at threshold %3, slope %4 and level "
                                         "%5")
                              .arg(direction, family)
                              .arg(fault->undefined->alpha)
                              .arg(fault->undefined->beta)
                              .arg(fault->undefined->level);
    // A negative index means that no grid cell is to blame, so the refusal points to the miss
    // rate. It has to be handled before the index is used to name a cell.
    if (fault->rangeIndex < 0)
        return SheetRefusal{QStringLiteral("methodBayesianMissRate"), title,
                            QStringLiteral("%1, with a miss rate of %2 % and a chance level of %3 %. Change the miss "
                                           "rate or the chance level.")
                                .arg(where)
                                .arg(*missRate)
                                .arg(*chanceLevel)};
    // Here the index is a valid tag, and the message quotes the cell's text as the user entered
    // it.
    return SheetRefusal{bayesianCell(fault->rangeIndex), title,
                        QStringLiteral("%1. Change the %2 (%3) so that the grid keeps to where the function is "
                                       "defined.")
                            .arg(where, gridCellName(fault->rangeIndex), sheetForm.text(bayesianCell(fault->rangeIndex)))};
}

// ---- Defaults ----

void MethodSheet::setDefaultMethodConstant(Dictionary properties)
{
    addRowDefaults(properties, constantRows);
}

void MethodSheet::setDefaultMethodStaircase(Dictionary properties)
{
    addRowDefaults(properties, staircaseRows);
}

void MethodSheet::setDefaultMethodBayesian(Dictionary properties)
{
    addRowDefaults(properties, bayesianRows);
    // A stored grid is left as it is, even if it has fewer than nine entries; populateBayesian
    // then shows the missing cells as empty. The defaults are therefore used for the whole grid or
    // not at all.
    if (properties.contains(QLatin1String(methodkey::parametersRange)))
        return;
    Array ranges;
    for (const char* range : bayesianRangeDefaults)
        ranges.append(range);
    properties.setValue(QLatin1String(methodkey::parametersRange), ranges);
}

void MethodSheet::setDefaultMethodBlockDesign(Dictionary properties)
{
    addRowDefaults(properties, blockDesignRows);
}

// Shows the defaults without a node. The levels editor is not reached by the row helpers, so its
// values are taken from a temporary dictionary filled with the same defaults that a node would
// get.
void MethodSheet::setDefaultMethodConstantGUI()
{
    Dictionary defaults;
    setDefaultMethodConstant(defaults);
    levelsEditor->setCountText(defaults.stringValue(QLatin1String(methodkey::nbLevels)));
    levelsEditor->setStepperValue(defaults.intValue(QLatin1String(methodkey::nbLevels)));
    levelsEditor->setMinimumText(defaults.stringValue(QLatin1String(methodkey::minLevel)));
    levelsEditor->setMaximumText(defaults.stringValue(QLatin1String(methodkey::maxLevel)));
    levelsEditor->setSpacingItem(spacingItemOf(defaults.stringValue(QLatin1String(methodkey::selectionLevel))));
    // Called after the count, limits and spacing are set, because the levels depend on them.
    levelsEditor->updateLevels(LevelsSender::SpacingPopup);
    sheetForm.setText(QLatin1String(constantNameLevel), QLatin1String(ExperimentVariables::placeholder));
    showRowDefaults(sheetForm, &sheetSteppers, constantRows);
    // The default function is "None", so this disables the direction, the rates and the criterion.
    // It must follow showRowDefaults, which sets the function it reads.
    updateConstantStimuliPsychometricFunction();
}

void MethodSheet::setDefaultMethodStaircaseGUI()
{
    showRowDefaults(sheetForm, &sheetSteppers, staircaseRows);
    sheetForm.setText(QLatin1String(staircaseNameLevel), QLatin1String(ExperimentVariables::placeholder));
    // These three calls derive the convergence point and the enabled bounds from the values just
    // shown, so they stay after showRowDefaults. With the defaults the criterion reads 79.10, and
    // both bound fields are disabled because their modes are "None".
    updateCriterion();
    updateStaircaseMaximum();
    updateStaircaseMinimum();
}

void MethodSheet::setDefaultMethodBayesianGUI()
{
    // The row helper covers the fields and pop-ups of the table; the variable, the level spacing
    // and the nine cells have no control there and are set separately.
    showRowDefaults(sheetForm, &sheetSteppers, bayesianRows);
    sheetForm.setText(QLatin1String(bayesianNameLevel), QLatin1String(ExperimentVariables::placeholder));
    sheetForm.selectItemAtIndex(QLatin1String(bayesianSelectionLevel), 0);
    for (int tag = 0; tag < 9; ++tag)
        sheetForm.setText(bayesianCell(tag), QLatin1String(bayesianRangeDefaults[tag]));
}

void MethodSheet::setDefaultMethodBlockDesignGUI()
{
    // The design is emptied before the repeat count is set, so the count applies to the new
    // design. The rest matches the defaults in blockDesignRows: first item in both orders, no
    // mixing and no kept sequence.
    designEditor->resetBlockDesign();
    designEditor->updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field, Value(QStringLiteral("1")));
    sheetForm.selectItemAtIndex(QLatin1String(blockConditionOrder), 0);
    sheetForm.setVisible(QLatin1String(blockConditionOrder), true);
    sheetForm.setVisible(QLatin1String(blockInterleavedConditions), false);
    sheetForm.setChecked(QLatin1String(blockMixingConditions), false);
    sheetForm.selectItemAtIndex(QLatin1String(blockTrialOrder), 0);
    sheetForm.setChecked(QLatin1String(blockKeepTrialSequential), false);
}

// Sets the controls of one method to their defaults without touching a node. "Examples" and
// unknown names do nothing.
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
    // The stored name is offered to the experiment's variables before it is shown in the box.
    designer.variables().addVariable(stored);
    // Shown in every case, so that a sheet never shows a name left from another node.
    sheetForm.setText(QLatin1String(comboBox), stored);
}

// Shows a node's method. A kind that was just chosen is first moved to its permanent key, then the
// function of that kind adds missing defaults and fills the controls, and the tab is selected at
// the end.
void MethodSheet::populateMethodProperties(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    const QString subtype = QStringLiteral("selectCategorySubtype");
    // "selectCategorySubtype" counts only while the node has no method name. Moving it to
    // "MethodName" makes the controls start from the defaults once; on the next fill the key is
    // gone and the node's own values are shown without a reset.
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
        // The unknown name is replaced by "Examples" in the node as well as in the window, so the
        // node and the selected tab agree and the error is not logged at each fill.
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
    // Missing keys get their defaults before anything is read, so the reads below need no fallback
    // of their own.
    setDefaultMethodConstant(properties);
    levelsEditor->setCountText(properties.stringValue(QLatin1String(methodkey::nbLevels)));
    levelsEditor->setStepperValue(properties.intValue(QLatin1String(methodkey::nbLevels)));
    levelsEditor->setMinimumText(properties.stringValue(QLatin1String(methodkey::minLevel)));
    levelsEditor->setMaximumText(properties.stringValue(QLatin1String(methodkey::maxLevel)));
    setVariable(constantNameLevel, properties.stringValue(keyMethodNameLevel));
    const int spacing = spacingItemOf(properties.stringValue(QLatin1String(methodkey::selectionLevel)));
    // An unknown spacing title leaves the editor's current choice, since -1 is not an item.
    if (spacing >= 0)
        levelsEditor->setSpacingItem(spacing);
    // The stored levels are set after count, limits and spacing and are not recomputed, so levels
    // edited by hand are shown as they were saved.
    levelsEditor->setLevels(properties.arrayValue(QLatin1String(methodkey::values)));
    showRows(sheetForm, &sheetSteppers, properties, constantRows);
    // Reads the function pop-up, so it has to follow showRows.
    updateConstantStimuliPsychometricFunction();
}

void MethodSheet::populateStaircase(Dictionary properties)
{
    setDefaultMethodStaircase(properties);
    showRows(sheetForm, &sheetSteppers, properties, staircaseRows);
    // The variable has no control in the row table, so showRows passes over it.
    setVariable(staircaseNameLevel, properties.stringValue(keyMethodNameLevel));
    // The criterion is not stored, so it is computed anew from the rows shown. The two bound
    // fields are then enabled or disabled by their modes.
    updateCriterion();
    updateStaircaseMaximum();
    updateStaircaseMinimum();
}

void MethodSheet::populateBayesian(Dictionary properties)
{
    setDefaultMethodBayesian(properties);
    showRows(sheetForm, &sheetSteppers, properties, bayesianRows);
    setVariable(bayesianNameLevel, properties.stringValue(keyMethodNameLevel));
    const QString spacing = properties.stringValue(QLatin1String(methodkey::selectionLevel));
    // A title that is not among the items is logged and the pop-up keeps its present selection.
    if (!sheetForm.items(QLatin1String(bayesianSelectionLevel)).contains(spacing))
        appLog(QStringLiteral("Error: SelectionLevel '%1' in populateMethodProperties unknown").arg(spacing));
    else
        sheetForm.selectItemWithTitle(QLatin1String(bayesianSelectionLevel), spacing);
    // A shorter list leaves the missing cells empty; the Bayesian method refuses such a grid.
    const Array ranges = properties.arrayValue(QLatin1String(methodkey::parametersRange));
    for (int tag = 0; tag < 9; ++tag)
        sheetForm.setText(bayesianCell(tag), tag < ranges.count() ? ranges.at(tag).toString() : QString());
}

// Brings the orders, the check boxes and the design of a node into the form. "ConditionOrder"
// serves two matrices with different items, so its text alone decides which one is shown.
void MethodSheet::populateBlockDesign(Dictionary properties)
{
    setDefaultMethodBlockDesign(properties);
    designEditor->updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field,
                                    Value(properties.stringValue(QLatin1String(methodkey::blockRepeat))));
    // Starts from the unmixed state, so a node without mixing does not inherit the check box or
    // the visible matrix of the node shown before.
    sheetForm.setChecked(QLatin1String(blockMixingConditions), false);
    sheetForm.setVisible(QLatin1String(blockConditionOrder), true);
    sheetForm.setVisible(QLatin1String(blockInterleavedConditions), false);
    const QString order = properties.stringValue(QLatin1String(methodkey::conditionOrder));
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
    const QString interleaved = QLatin1String(methodkey::interleavedConditions);
    // If this key is present it overrides the check box derived from the order above, and a true
    // value selects the first item, "Interleaved". writeBlockDesign removes the key, so it has no
    // effect after a write-back.
    if (properties.contains(interleaved)) {
        const bool mixed = properties.value(interleaved).toBool();
        sheetForm.setChecked(QLatin1String(blockMixingConditions), mixed);
        if (mixed)
            sheetForm.selectItemAtIndex(QLatin1String(blockInterleavedConditions), 0);
    }
    const QString trialOrder = properties.stringValue(QLatin1String(methodkey::trialOrder));
    // The items are checked first, so an unknown order is reported and does not change the
    // selection.
    if (sheetForm.items(QLatin1String(blockTrialOrder)).contains(trialOrder))
        sheetForm.selectItemWithTitle(QLatin1String(blockTrialOrder), trialOrder);
    else
        appLog(QStringLiteral("Error: TrialOrder '%1' in populateMethodProperties unknown").arg(trialOrder));
    sheetForm.setChecked(QLatin1String(blockKeepTrialSequential),
                         properties.value(QLatin1String(methodkey::keepTrialSequence)).toBool());
    const QString design = QLatin1String(methodkey::blockDesign);
    // A missing design and an empty one are different: the first is passed as nullopt, the second
    // as an empty array.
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
    storeRows(sheetForm, properties, staircaseRows);
    // The box shows the level variable by a name that may carry brackets; they are taken off
    // before storing. The variable has no control in the rows, so storeRows does not write it.
    properties.setValue(keyMethodNameLevel, withoutBrackets(sheetForm.text(QLatin1String(staircaseNameLevel))));
}

void MethodSheet::writeConstant(Dictionary properties) const
{
    properties.setValue(QLatin1String(methodkey::nbLevels), levelsEditor->getCountText());
    properties.setValue(QLatin1String(methodkey::minLevel), levelsEditor->getMinimumText());
    properties.setValue(QLatin1String(methodkey::maxLevel), levelsEditor->getMaximumText());
    properties.setValue(keyMethodNameLevel, withoutBrackets(sheetForm.text(QLatin1String(constantNameLevel))));
    const int spacing = levelsEditor->getSpacingItem();
    // An index outside kLevelSpacings, such as -1 for no selection, leaves the stored spacing as
    // it was and keeps the array access in bounds.
    if (spacing >= 0 && spacing < int(std::size(kLevelSpacings)))
        properties.setValue(QLatin1String(methodkey::selectionLevel), kLevelSpacings[spacing].text);
    // The levels are stored beside the count, limits and spacing, because populateConstant shows
    // them without computing them again.
    properties.setValue(QLatin1String(methodkey::values), levelsEditor->getLevels());
    storeRows(sheetForm, properties, constantRows);
}

void MethodSheet::writeBayesian(Dictionary properties) const
{
    storeRows(sheetForm, properties, bayesianRows);
    const int row = sheetForm.indexOfSelectedItem(QLatin1String(bayesianSelectionLevel));
    // The pop-up has two items, "Uniform" and "Log 10". With another index, such as -1 for no
    // selection, the stored spacing is kept and the error logged.
    if (row == 0 || row == 1)
        properties.setValue(QLatin1String(methodkey::selectionLevel),
                            sheetForm.titleOfSelectedItem(QLatin1String(bayesianSelectionLevel)));
    else
        appLog(QStringLiteral("Error in Selected SelectionLevel in setMethodProperties: %1 does not exist!").arg(row));
    Array ranges;
    // The cells are stored as text in tag order, so the name of a variable survives. Nine entries
    // are written in any case, with empty text for an empty cell.
    for (int tag = 0; tag < 9; ++tag)
        ranges.append(sheetForm.text(bayesianCell(tag)));
    properties.setValue(QLatin1String(methodkey::parametersRange), ranges);
    properties.setValue(keyMethodNameLevel, withoutBrackets(sheetForm.text(QLatin1String(bayesianNameLevel))));
}

void MethodSheet::writeBlockDesign(Dictionary properties) const
{
    properties.setValue(QLatin1String(methodkey::blockRepeat), designEditor->blockRepeatText());
    const bool mixed = sheetForm.isChecked(QLatin1String(blockMixingConditions));
    // The mixing box decides which matrix supplies the order, and both store it under
    // "ConditionOrder". As their items differ, populateBlockDesign can recover the box from the
    // text: "Random" means mixed, "RandomOnce" does not.
    const char* matrix = mixed ? blockInterleavedConditions : blockConditionOrder;
    const QString order = sheetForm.titleOfSelectedItem(QLatin1String(matrix));
    // Without a selection the stored order is kept and the error names the matrix that was read.
    if (!order.isEmpty())
        properties.setValue(QLatin1String(methodkey::conditionOrder), order);
    else
        appLog(QStringLiteral("Error in Selected %1 in setMethodProperties: %2 does not exist!")
                   .arg(QLatin1String(mixed ? methodkey::conditionOrderMixing : methodkey::conditionOrder))
                   .arg(sheetForm.indexOfSelectedItem(QLatin1String(matrix))));
    // The order now holds the whole choice. If "InterleavedConditions" stayed, the next fill would
    // let it override the check box.
    properties.remove(QLatin1String(methodkey::interleavedConditions));
    properties.remove(QLatin1String(methodkey::conditionOrderMixing));
    const QString trialOrder = sheetForm.titleOfSelectedItem(QLatin1String(blockTrialOrder));
    if (!trialOrder.isEmpty())
        properties.setValue(QLatin1String(methodkey::trialOrder), trialOrder);
    else
        appLog(QStringLiteral("Error in Selected TrialOrder in setMethodProperties: %1 does not exist!")
                   .arg(sheetForm.indexOfSelectedItem(QLatin1String(blockTrialOrder))));
    properties.setValue(QLatin1String(methodkey::keepTrialSequence),
                        sheetForm.isChecked(QLatin1String(blockKeepTrialSequential)));
    properties.setValue(QLatin1String(methodkey::blockDesign), designEditor->getBlockDesign());
}

// ---- Actions ----

void MethodSheet::updateCriterion(const QString& sender)
{
    for (const FormRow& row : staircaseRows) {
        if (row.stepper.isEmpty())
            continue;
        if (sender == row.stepper) {
            sheetForm.setText(row.name, sheetForm.text(row.stepper));
        } else if (sender == row.name) {
            const QString text = sheetForm.text(row.name);
            // Counts are read as integers and rates as decimals, so "12.5" in a rate field sets
            // its stepper to 12.5. Text that cannot be converted gives 0.
            sheetSteppers.setValue(row.stepper, row.wholeSteps ? double(text.toInt()) : double(text.toFloat()));
        }
    }
    const float good = sheetForm.text(QLatin1String(staircaseNbGood)).toFloat();
    const float wrong = sheetForm.text(QLatin1String(staircaseNbWrong)).toFloat();
    // The fields hold percentages while the formula takes proportions, hence 12.5 becomes 0.125.
    const float down = sheetForm.text(QLatin1String(staircaseDecRate)).toFloat() / 100.0f;
    const float up = sheetForm.text(QLatin1String(staircaseIncRate)).toFloat() / 100.0f;
    const bool relative = sheetForm.titleOfSelectedItem(QLatin1String(staircaseStepSize)) == QLatin1String("Relative");
    sheetForm.setText(QLatin1String(staircaseCriterion),
                      QString::number(staircaseConvergencePoint(good, wrong, down, up, relative), 'f', 2));
}

void MethodSheet::updateStaircaseMaximum()
{
    // The value matters only when a bound is in force, so the field is enabled for "Clamp" and
    // "Abort" and disabled for "None".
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
    // Direction, rates and criterion describe a fit, so they are disabled together when no
    // function is chosen. Their values stay in the form and are still stored.
    const bool fitted = sheetForm.titleOfSelectedItem(QLatin1String(constantFittingFunction)) != noFunction;
    for (const char* control : {constantFittingDirection, constantMissRate, constantChanceLevel, constantCriterion})
        sheetForm.setEnabled(QLatin1String(control), fitted);
}

void MethodSheet::updateMixingConditions()
{
    // Shows exactly one of the two order matrices. If the mixing matrix has no selection yet, its
    // first item is chosen, so that writeBlockDesign finds an order to store.
    const bool mixed = sheetForm.isChecked(QLatin1String(blockMixingConditions));
    sheetForm.setVisible(QLatin1String(blockConditionOrder), !mixed);
    sheetForm.setVisible(QLatin1String(blockInterleavedConditions), mixed);
    if (mixed && sheetForm.indexOfSelectedItem(QLatin1String(blockInterleavedConditions)) < 0)
        sheetForm.selectItemAtIndex(QLatin1String(blockInterleavedConditions), 0);
}

// Both editors follow the lock whatever the tab, since they are outside the form model. The
// staircase needs more, because its two bound fields depend on their modes as well as on the lock.
void MethodSheet::lockChanged(bool locked)
{
    levelsEditor->setLocked(locked);
    designEditor->setLocked(locked);
    if (sheetForm.selectedTab() != staircaseKind)
        return;
    // The mode pop-up's own state tells whether the tab can be edited. While it is disabled the
    // value field is left alone, as updating it could enable a field on a locked sheet; once it is
    // enabled, a mode of "None" disables the value again.
    if (sheetForm.isEnabled(QLatin1String(staircaseMaximumMode)))
        updateStaircaseMaximum();
    if (sheetForm.isEnabled(QLatin1String(staircaseMinimumMode)))
        updateStaircaseMinimum();
}

}  // namespace tp
