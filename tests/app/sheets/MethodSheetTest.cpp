// The method sheet over a designer without windows: the staircase's convergence point, the kinds'
// defaults, the fill and write-back of each kind (the trial design's condition orders, the Bayesian
// grid, the level variable without brackets), a change of kind with Control and an unknown kind.
#include "app/designer/AppController.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/ExperimentVariables.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/trialmethods/BayesianGrid.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/ProgramFaults.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <vector>

using namespace tp;
using namespace tp::test;
using namespace tp::methodtab;

namespace {

class MethodSheetTest : public ::testing::Test {
protected:
    MethodSheetTest()
    {
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        const auto set = SimpleTreeNode::treeFromDictionary(
            setOf({experimentEntry("Study", "00001", {groupEntry("Levels", "Method", {leafEntry("Choice", "Procedure")})})}));
        // The children are listed before the set is emptied, because the list is what hands them
        // on to the designer's tree.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // The selection is a function that looks the method up in the tree at each call, so no
        // node is held from the time of set-up.
        sheets().setSelection([this] { return TreeNode::List{method()}; });
    }

    PropertySheets& sheets() { return designer.propertySheets(); }
    MethodSheet& sheet() { return designer.methodSheet(); }
    SheetForm& form() { return sheet().form(); }
    // Follows the tree built in the constructor: the first child is the experiment "Study" and its
    // first child is the method group "Levels". A node inserted before either of them would make
    // every test here act on another one.
    TreeNode::Ptr method() const { return designer.treeData()->childAtIndex(0)->childAtIndex(0); }
    Dictionary properties() const { return simpleNodeData(method())->properties(); }
    void store(const Dictionary& stored) { simpleNodeData(method())->setProperties(stored); }
    // ASSERT_TRUE returns from this helper alone, not from the test that calls it, and it needs a
    // function that returns void.
    void open() { ASSERT_TRUE(sheets().openPropertiesSheet()); }
    // Drops the refusal that theSheetOK may return; the tests that expect one call theSheetOK
    // themselves.
    void ok() { sheets().theSheetOK(); }

    TemporaryHome home;
    LogCapture log;
    // The dialogs and the workstation are declared before the designer because it is constructed
    // with the first and given a pointer to the second. Members are destroyed in reverse order, so
    // both outlive it.
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
};

// The keys a kind's table holds, each once.
QSet<QString> keysOfTable(const QString& kind)
{
    QSet<QString> keys;
    // Rows without a key are controls that store nothing. Because the result is a set, its size is
    // the number of distinct keys, which the tests compare with the count of a filled dictionary.
    for (const FormRow& row : MethodSheet::table(kind))
        if (row.key)
            keys.insert(QLatin1String(row.key));
    return keys;
}

}  // namespace

TEST(StaircaseConvergencePoint, FollowsTheRuleOfTheStepsInSinglePrecision)
{
    // The steps are the fractions 0.125 and 0.25. For 2 good and 1 wrong with absolute steps, 0.25
    // / (0.125 + 0.25) is 0.6667 and its square root gives 81.65 %. With relative steps the
    // logarithms of 1.25 and 0.875 take the place of the steps: 0.2231 / (0.2231 + 0.1335) is
    // 0.6256, whose root gives 79.10 %. For 1 good and 2 wrong with absolute steps, 1 minus the
    // root of 1/3 gives 42.26 %.
    struct Case {
        float good, wrong;
        bool relative;
        float expected;
    } cases[] = {
        {2, 1, true, 79.10f},
        {2, 1, false, 81.65f},
        {1, 2, true, 46.10f},
        {1, 2, false, 42.26f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(staircaseConvergencePoint(c.good, c.wrong, 0.125f, 0.25f, c.relative), c.expected, 0.005f)
            << c.good << " good, " << c.wrong << " wrong, relative " << c.relative;
    // Impossible settings must come back as a value that is not finite, rather than as a plausible
    // percentage. The sheet shows that value as it is.
    EXPECT_FALSE(std::isfinite(staircaseConvergencePoint(0, 0, 0.125f, 0.25f, true))) << "counts of 0";
    EXPECT_FALSE(std::isfinite(staircaseConvergencePoint(2, 1, 1.5f, 0.25f, true))) << "a step down past 100 %";
    EXPECT_FALSE(std::isfinite(staircaseConvergencePoint(2, 1, 0.0f, 0.0f, false))) << "steps whose sum is 0";
}

TEST_F(MethodSheetTest, AStaircaseGainsItsDefaultsShowsItsCriterionAndFollowsItsSteppers)
{
    store(Dictionary{{"MethodName", "Staircase"}});
    open();
    // Read before any OK, so these keys were stored by opening the sheet alone.
    const Dictionary stored = properties();
    const QSet<QString> staircaseKeys = keysOfTable("Staircase");
    ASSERT_FALSE(staircaseKeys.isEmpty());
    EXPECT_EQ(stored.count(), 1 + staircaseKeys.size()) << "MethodName and the staircase's keys";
    for (const QString& key : staircaseKeys)
        EXPECT_TRUE(stored.contains(key)) << key.toStdString();
    // The criterion is worked out from the other settings and only shown, so it must not appear
    // among the stored keys.
    EXPECT_FALSE(stored.contains("Criterion"));
    EXPECT_EQ(stored.stringValue("DecRateAfterFirstReversal"), "12.5");
    EXPECT_EQ(form().selectedTab(), "Staircase");
    EXPECT_FALSE(sheets().isResettingOpenedSheet());
    // The same figure as the first row of the convergence test: the defaults are 2 good, 1 wrong
    // and relative steps, with the 12.5 % step kept as a percentage here and as 0.125 there.
    EXPECT_EQ(form().text(staircaseCriterion), "79.10");
    EXPECT_FALSE(form().isEnabled(staircaseMaximumValue)) << "no bound while its mode is None";

    form().selectItemWithTitle(staircaseStepSize, "Absolute");
    sheet().updateCriterion();
    EXPECT_EQ(form().text(staircaseCriterion), "81.65");

    // The argument of updateCriterion names the control that changed and so sets the direction of
    // the copy: from the stepper into its field here, from the field into its stepper below.
    // Without an argument only the criterion is checked.
    sheet().steppers().step(staircaseNbGoodStepper, +1);
    sheet().updateCriterion(staircaseNbGoodStepper);
    EXPECT_EQ(form().text(staircaseNbGood), "3") << "a stepper click is copied into its field";
    form().setText(staircaseNbWrong, "2");
    sheet().updateCriterion(staircaseNbWrong);
    EXPECT_EQ(sheet().steppers().value(staircaseNbWrongStepper), 2.0) << "and a field into its stepper";

    form().setText(staircaseNbGood, "0");
    form().setText(staircaseNbWrong, "0");
    form().selectItemWithTitle(staircaseStepSize, "Relative");
    sheet().updateCriterion();
    // A text that is no number would convert to 0, which is finite, so this holds only if the
    // field shows something that reads as nan or infinity.
    EXPECT_FALSE(std::isfinite(form().text(staircaseCriterion).toFloat())) << "shown, without a crash";

    form().selectItemWithTitle(staircaseMaximumMode, "Clamp");
    sheet().updateStaircaseMaximum();
    EXPECT_TRUE(form().isEnabled(staircaseMaximumValue));
}

TEST_F(MethodSheetTest, TheDefaultsNeverReplaceAStoredKeyAndLeaveTheListsOut)
{
    // Starts from one key that differs from its default of 2. The count below then shows that the
    // remaining keys of the table were added and nothing else.
    Dictionary staircase{{"NbGood", "3"}};
    MethodSheet::setDefaultMethodStaircase(staircase);
    EXPECT_EQ(staircase.stringValue("NbGood"), "3");
    EXPECT_EQ(staircase.count(), keysOfTable("Staircase").size());

    Dictionary constant;
    MethodSheet::setDefaultMethodConstant(constant);
    // The list of levels and the block design are not filled in by the defaults, so a method
    // without them stays recognisable as such.
    EXPECT_FALSE(constant.contains("Values"));
    EXPECT_EQ(constant.stringValue("FittingName"), "None");

    Dictionary design;
    MethodSheet::setDefaultMethodBlockDesign(design);
    EXPECT_FALSE(design.contains("BlockDesign"));
    EXPECT_EQ(design.stringValue("KeepTrialSequence"), "No");

    Dictionary bayesian;
    MethodSheet::setDefaultMethodBayesian(bayesian);
    // Nine texts in three groups of minimum, maximum and number of samples: threshold 1 to 100 in
    // 20, slope 1 to 10 in 10, level 0 to 100 in 20. The cell numbers used by later tests count
    // along this list from 0.
    EXPECT_EQ(bayesian.arrayValue("ParametersRange").toStringList(),
              QStringList({"1", "100", "20", "1", "10", "10", "0", "100", "20"}));
    Dictionary other;
    MethodSheet::setDefaultMethodBayesian(other);
    // If both dictionaries shared one default array, this append would bring the first one's count
    // to 10.
    other.arrayValue("ParametersRange").append("x");
    EXPECT_EQ(bayesian.arrayValue("ParametersRange").count(), 9) << "each default list is a new one";
}

// The grid a new Bayesian method gets estimates something with whichever function the sheet offers:
// the function gives a probability at every cell and level.
TEST(BayesianDefaults, TheDefaultGridGivesAProbabilityEverywhereForEveryFunctionOffered)
{
    Dictionary defaults;
    MethodSheet::setDefaultMethodBayesian(defaults);
    const QStringList range = defaults.arrayValue("ParametersRange").toStringList();
    ASSERT_EQ(range.size(), 9);
    const auto at = [&range](int i) { return range[i].toDouble(); };
    // Six families in two directions make twelve functions. The grid includes level 0, and its
    // threshold starts at 1 because a threshold of 0 beside that level is refused at OK.
    for (const char* family : {"Weibull", "Cumulative Gaussian", "Logistic", "Right Gumbel", "Left Gumbel", "Cauchy"})
        for (const char* direction : {"Increasing", "Decreasing"}) {
            SCOPED_TRACE(std::string(direction) + " " + family);
            BayesianData grid;
            // Miss rate and chance level are stored as percentages, while the grid takes
            // proportions, hence the division by 100.
            ASSERT_TRUE(initBayesian(grid, at(0), at(1), range[2].toInt(), kLinearSampling, at(3), at(4),
                                     range[5].toInt(), kLinearSampling, at(6), at(7), range[8].toInt(),
                                     kLinearSampling, functionTag(family, direction),
                                     defaults.doubleValue("MissRate") / 100.0,
                                     defaults.doubleValue("ChanceLevel") / 100.0));
            const std::optional<UndefinedLikelihood> undefined = undefinedLikelihood(grid);
            // The optional is read only in the failure message, which is evaluated only when the
            // expectation fails, that is, when it holds a value.
            EXPECT_FALSE(undefined) << "alpha " << undefined->alpha << ", beta " << undefined->beta << ", level "
                                    << undefined->level;
        }
}

TEST_F(MethodSheetTest, TheTrialDesignReadsItsConditionOrdersAndWritesThemBack)
{
    // An InterleavedConditions key, where present, overrides the stored order: false turns Random
    // into Preorder, and true turns Preorder into Interleaved. Without it, Random counts as mixed
    // and RandomEach as not mixed. The expected visibility follows the stored ConditionOrder
    // rather than the check box: the matrix is hidden in both Random rows and shown in the other
    // two.
    struct Case {
        Dictionary stored;
        bool mixed;
        bool notMixedShown;
        QString selected;  // of the matrix the check box reads
        QString written;
    } cases[] = {
        {{{"MethodName", "Trial Design"}, {"ConditionOrder", "Random"}, {"InterleavedConditions", false}},
         false, false, "Preorder", "Preorder"},
        {{{"MethodName", "Trial Design"}, {"ConditionOrder", "Random"}}, true, false, "Random", "Random"},
        {{{"MethodName", "Trial Design"}, {"ConditionOrder", "Preorder"}, {"InterleavedConditions", true}},
         true, true, "Interleaved", "Interleaved"},
        {{{"MethodName", "Trial Design"}, {"ConditionOrder", "RandomEach"}}, false, true, "RandomEach", "RandomEach"},
    };
    for (const Case& c : cases) {
        // A deep copy goes into the node, so that what the sheet does to its dictionary cannot
        // reach the table of cases.
        store(c.stored.deepMutableCopy());
        open();
        // Each state of the check box has its own matrix, and only the one in force tells the
        // order that OK will write.
        const QString matrix = c.mixed ? blockInterleavedConditions : blockConditionOrder;
        EXPECT_EQ(form().isChecked(blockMixingConditions), c.mixed) << c.written.toStdString();
        EXPECT_EQ(form().isVisible(blockConditionOrder), c.notMixedShown) << c.written.toStdString();
        EXPECT_EQ(form().titleOfSelectedItem(matrix), c.selected) << c.written.toStdString();
        ok();
        EXPECT_EQ(properties().stringValue("ConditionOrder"), c.written);
        // OK folds the separate key into ConditionOrder. Were it left behind, it would override
        // the written order at the next opening.
        EXPECT_FALSE(properties().contains("InterleavedConditions"));
    }
}

TEST_F(MethodSheetTest, KeepTrialSequenceShowsItsTruthAndIsWrittenAsABoolean)
{
    store(Dictionary{{"MethodName", "Trial Design"}, {"KeepTrialSequence", "No"}});
    open();
    EXPECT_FALSE(form().isChecked(blockKeepTrialSequential));
    EXPECT_EQ(sheet().blockDesign().blockRepeatText(), "1");
    ok();
    EXPECT_EQ(properties().value("KeepTrialSequence"), Value(false));
    // Checks the type as well as the value, since the method began with the text "No".
    EXPECT_TRUE(properties().value("KeepTrialSequence").isBool());
    EXPECT_EQ(properties().stringValue("TrialOrder"), "Preorder");
    // The defaults leave this key out, so its presence shows that OK wrote the design from the
    // sheet.
    EXPECT_TRUE(properties().contains("BlockDesign"));
}

TEST_F(MethodSheetTest, TheLevelVariableIsStoredWithoutBracketsAndThePlaceholderAsItIs)
{
    store(Dictionary{{"MethodName", "Constant Stimuli"}});
    open();
    EXPECT_EQ(form().text(constantNameLevel), ExperimentVariables::placeholder);
    EXPECT_TRUE(designer.variables().getTheVariablesList().isEmpty()) << "the placeholder is no variable";
    EXPECT_FALSE(form().isEnabled(constantCriterion)) << "no fit: its settings are off";
    ok();
    EXPECT_EQ(properties().stringValue("NameLevel"), ExperimentVariables::placeholder);
    EXPECT_EQ(properties().arrayValue("Values").count(), 0) << "an absent list gives an empty table";

    // The second opening starts from what the first OK stored, with the placeholder still in the
    // level field.
    open();
    form().setText(constantNameLevel, "[contrast]");
    form().selectItemWithTitle(constantFittingFunction, "Weibull");
    // Choosing a title through the form does not stand for the user's action, so the update that
    // enables the fit's settings is called here.
    sheet().updateConstantStimuliPsychometricFunction();
    EXPECT_TRUE(form().isEnabled(constantCriterion));
    ok();
    EXPECT_EQ(properties().stringValue("NameLevel"), "contrast");
    EXPECT_EQ(properties().stringValue("FittingName"), "Weibull");

    // A third opening is needed to check that a level variable read from the store, without
    // brackets, is entered in the experiment's list.
    open();
    EXPECT_EQ(designer.variables().getTheVariablesList(), QStringList{"contrast"});
}

TEST_F(MethodSheetTest, ABayesianGridShorterThanNineLeavesItsLastCellsEmpty)
{
    store(Dictionary{{"MethodName", "Bayesian"}, {"ParametersRange", Array{"1", "2", "3", "4", "5"}}});
    open();
    // Texts 1 to 5 fill cells 0 to 4, and cells 5 to 8 must be empty rather than take their
    // defaults. OK then writes nine entries, the last four of them empty, so the positions keep
    // their meaning.
    for (int tag = 0; tag < 9; ++tag)
        EXPECT_EQ(form().text(MethodSheet::bayesianCell(tag)), tag < 5 ? QString::number(tag + 1) : QString()) << tag;
    ok();
    EXPECT_EQ(properties().arrayValue("ParametersRange").toStringList(),
              QStringList({"1", "2", "3", "4", "5", "", "", "", ""}));
}

// OK on a Bayesian grid that the chosen function cannot evaluate everywhere is refused with an alert
// naming the cell to change; the sheet stays open and the method keeps what it had. A grid holding a
// variable is only known at run time and is taken as it is.
TEST_F(MethodSheetTest, OkRefusesABayesianGridWithoutValueNamingTheCell)
{
    struct Case {
        const char* title;
        int cell;
        const char* typed;
        const char* named;  // empty: accepted
    } cases[] = {
        {"threshold minimum 0 beside level 0", 0, "0", "Threshold minimum (0)"},
        {"a negative level", 6, "-5", "Level minimum (-5)"},
        {"one slope sample", 5, "1", "Slope samples"},
        {"a variable threshold", 0, "[low]", ""},
        {"the defaults", 0, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The alerts are counted for each case, so those of the case before must go first.
        dialogs.alerts.clear();
        store(Dictionary{{"MethodName", "Bayesian"}, {"NbTrials", "30"}});
        open();
        form().setText(MethodSheet::bayesianCell(c.cell), QString::fromLatin1(c.typed));
        // Called directly rather than through ok(), because the refusal it returns is what is
        // checked.
        const std::optional<SheetRefusal> refused = sheets().theSheetOK();
        if (!*c.named) {
            EXPECT_FALSE(refused);
            EXPECT_TRUE(dialogs.alerts.empty());
            // An accepted value is stored as typed, so "[low]" keeps its brackets here, unlike the
            // level variable's name.
            EXPECT_EQ(properties().arrayValue("ParametersRange").toStringList().value(c.cell), c.typed);
            continue;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->control, MethodSheet::bayesianCell(c.cell));
        // Stops the test unless there is exactly one alert, since the next lines read the first
        // element.
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].title, "The Bayesian grid cannot estimate anything");
        EXPECT_TRUE(dialogs.alerts[0].message.contains(QLatin1String(c.named))) << dialogs.alerts[0].message.toStdString();
        EXPECT_EQ(sheets().currentPropertiesSheet(), "Method") << "the sheet stays open";
        // The stored method had no grid, so opening gave it the default one: cell 0 still holds 1,
        // cell 5 holds 10 and cell 6 holds 0, each different from what the case typed.
        EXPECT_NE(properties().arrayValue("ParametersRange").toStringList().value(c.cell), c.typed)
            << "nothing is written";
        // A refused OK leaves the sheet open; it is closed here without storing, so the next case
        // can open its own.
        sheets().theSheetCancel();
    }
}

// A miss rate or chance level that is no proportion is refused at the miss rate's field.
TEST_F(MethodSheetTest, OkRefusesAChanceLevelThatIsNoProportion)
{
    store(Dictionary{{"MethodName", "Bayesian"}});
    open();
    form().setText("methodBayesianChanceLevel", "150");
    const std::optional<SheetRefusal> refused = sheets().theSheetOK();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->control, "methodBayesianMissRate");
    // Both rates are reported at the same field, so the message has to say which one is out of
    // range.
    EXPECT_TRUE(refused->message.contains("chance level (150 %)")) << refused->message.toStdString();
}

TEST_F(MethodSheetTest, AControlClickOnAnotherKindStoresThatKindFromItsDefaults)
{
    store(Dictionary{{"MethodName", "Staircase"}});
    open();
    // The last argument tells whether Control was held. Without it the change of kind is refused
    // and the sheet stays on the staircase.
    EXPECT_FALSE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Bayesian", false));
    ASSERT_TRUE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Bayesian", true));
    sheets().didSelectTabViewItem(PropertySheets::TabView::Category, "Bayesian");
    // Cell 8 is the number of level samples. Changing it from 20 to 30 shows that OK stores the
    // edited controls, while the other eight cells come from the defaults.
    form().setText(MethodSheet::bayesianCell(8), "30");
    ok();
    const Dictionary stored = properties();
    EXPECT_EQ(stored.stringValue("MethodName"), "Bayesian");
    EXPECT_FALSE(stored.contains("NbGood")) << "the staircase's keys are gone";
    EXPECT_EQ(stored.arrayValue("ParametersRange").toStringList(),
              QStringList({"1", "100", "20", "1", "10", "10", "0", "100", "30"}));
    EXPECT_EQ(stored.stringValue("SelectionLevel"), "Uniform");
    EXPECT_EQ(stored.stringValue("FittingName"), "Weibull");
}

TEST_F(MethodSheetTest, AnUnknownKindOpensAsExamplesAndIsStoredSo)
{
    store(Dictionary{{"MethodName", "Quest"}});
    open();
    EXPECT_EQ(form().selectedTab(), "Examples");
    // The name is replaced on opening, before OK, and the unknown one survives only in the log
    // line.
    EXPECT_EQ(properties().stringValue("MethodName"), "Examples");
    EXPECT_TRUE(log.contains("Error: methodName 'Quest' in populateMethodProperties unknown"));
    ok();
    // The kind Examples has no settings of its own, so MethodName is the single key left.
    EXPECT_EQ(properties().count(), 1);
}

TEST_F(MethodSheetTest, ASubKindChosenInTheOutlineBecomesTheMethodName)
{
    store(Dictionary{{"selectCategorySubtype", "Constant Stimuli"}});
    open();
    EXPECT_EQ(properties().stringValue("MethodName"), "Constant Stimuli");
    // The outline's choice is used up on opening. If the key stayed, it would set the kind again
    // each time the sheet opened.
    EXPECT_FALSE(properties().contains("selectCategorySubtype"));
    EXPECT_EQ(form().selectedTab(), "Constant Stimuli");
    EXPECT_EQ(sheet().levels().getCountText(), "8");
}

// Each row of a method's table is one key: a stored value other than its default is shown in the
// row's control when the sheet opens and written back unchanged at OK (a pop-up's last title, a
// field's own text). A row added to a table without its show or store, or under the wrong kind,
// fails here.
TEST_F(MethodSheetTest, EveryKeyARowHoldsIsShownAndWrittenBackUnchanged)
{
    struct Kind {
        const char* name;
        std::vector<MethodPlace> places;
    } kinds[] = {
        {"Constant Stimuli", {MethodPlace::ConstantTrials, MethodPlace::ConstantFit}},
        {"Staircase", {MethodPlace::StaircaseLevel, MethodPlace::StaircaseBounds, MethodPlace::StaircaseSteps}},
        {"Bayesian", {MethodPlace::Bayesian}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Dictionary stored{{"MethodName", kind.name}};
        std::vector<FormRow> keyed;
        for (MethodPlace place : kind.places)
            for (const FormRow& row : MethodSheet::rows(place))
                if (row.key) {
                    // Controls without titles get 7.0, 7.1, 7.2 and so on, numbered by the keys
                    // gathered so far. Each text is different, so two rows that swapped their keys
                    // would be noticed. The titles can be read before open() because the sheet
                    // declares its controls when it is made.
                    const QStringList titles = form().items(row.name);
                    stored.setValue(row.key, titles.isEmpty() ? QStringLiteral("7.%1").arg(keyed.size()) : titles.last());
                    keyed.push_back(row);
                }
        // Without any keyed row the loops below would check nothing and the test would pass.
        ASSERT_FALSE(keyed.empty());
        // The local dictionary serves as the expectation after OK, so the node gets a deep copy
        // that the sheet may change.
        store(stored.deepMutableCopy());
        open();
        for (const FormRow& row : keyed) {
            const QString shown =
                row.kind == FieldKind::PopUp ? form().titleOfSelectedItem(row.name) : form().text(row.name);
            EXPECT_EQ(shown, stored.stringValue(row.key)) << row.key;
        }
        ok();
        for (const FormRow& row : keyed)
            EXPECT_EQ(properties().stringValue(row.key), stored.stringValue(row.key)) << row.key;
    }
}

// A stored title that a pop-up does not offer selects nothing, and OK keeps the stored title rather
// than writing an empty one over it.
TEST_F(MethodSheetTest, ATitleAPopUpDoesNotOfferIsKept)
{
    store(Dictionary{{"MethodName", "Staircase"}, {"MeanCalculation", "Harmonic"}});
    open();
    // An index of -1 means that no title is selected, which OK must tell apart from a choice of
    // the user.
    EXPECT_EQ(form().indexOfSelectedItem("methodStaircaseMeanCalculation"), -1);
    ok();
    EXPECT_EQ(properties().stringValue("MeanCalculation"), "Harmonic");
}

// The sheet declares every control when it is made, before any window shows it: a misspelt name
// is refused at once, naming the method sheet's form, and nothing is kept under it.
TEST_F(MethodSheetTest, TheSheetRefusesANameItDidNotDeclareBeforeAnyWindowIsBuilt)
{
    store(Dictionary{{"MethodName", "Staircase"}});
    open();
    // Collecting starts once the sheet is open and lasts through OK, so the single expected line
    // also shows that OK itself reports no fault.
    CollectedProgramFaults faults;
    form().setText("methodStaircaseNbGod", "4");
    ok();
    EXPECT_EQ(faults.lines(),
              QStringList{"Error in the MethodSheet form: no control is named \"methodStaircaseNbGod\""});
    // Still the default: the refused text reached neither the real field nor a key of its own.
    EXPECT_EQ(properties().stringValue("NbGood"), "2");
    EXPECT_FALSE(properties().contains("methodStaircaseNbGod"));
}
