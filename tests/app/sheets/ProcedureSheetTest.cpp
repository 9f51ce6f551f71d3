// The procedure sheet over a designer without windows: the common keys and the reaction-time keys,
// the response device and its input lists, the fields kept equal to their steppers, and the four
// kind tabs with their fill, write-back and enabling.
#include "app/designer/AppController.h"
#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetObservers_p.h"
#include "app/store/ExperimentsStore.h"
#include "editors/variables/VariableListDataSource.h"
#include "editors/visual/ReactionTimeView.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>

using namespace tp;
using namespace tp::test;
using namespace tp::proceduretab;

namespace {

// Fixes the device list the sheet can offer, so no test depends on the machine it runs on.
// Keyboard and Mouse are in it because tests select or default to them. Joystick is left out, and
// the absent-device test relies on that gap.
class WorkstationDevices : public AppServices {
public:
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse", "Keypad", "Button Box"}; }
};

// Each test stores a dictionary on the one procedure node, opens the sheet on it, works the
// controls by name, and reads the node back after OK. Setting a control does not run its action,
// so the tests call the matching update or sync method themselves.
class ProcedureSheetTest : public ::testing::Test {
protected:
    ProcedureSheetTest()
    {
        setAppServices(&devices);
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experimentEntry(
            "Study", "00001",
            {groupEntry("Trial", "Procedure",
                        {leafEntry("Blank", "Visual Stimulus"), leafEntry("Target", "Visual Stimulus"),
                         leafEntry("Tone", "Multimedia")})})}));
        // The list is taken before the temporary root is emptied, so the nodes are already
        // detached when the store inserts them at index 0 of the designer's tree. procedure()
        // relies on that position.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // The selection is a callback, so the node is looked up in the tree whenever the sheets
        // ask for it.
        sheets().setSelection([this] { return TreeNode::List{procedure()}; });
    }
    // The installed services point at a member of this fixture. The destructor body runs before
    // members are destroyed, so the pointer is cleared while devices still exists.
    ~ProcedureSheetTest() override { setAppServices(nullptr); }

    PropertySheets& sheets() { return designer.propertySheets(); }
    ProcedureSheet& sheet() { return designer.procedureSheet(); }
    SheetForm& form() { return sheet().form(); }
    SheetSteppers& steppers() { return sheet().steppers(); }
    ResponseVocabularies& lists() { return designer.responseVocabularies(); }
    TreeNode::Ptr procedure() const { return designer.treeData()->childAtIndex(0)->childAtIndex(0); }
    Dictionary properties() const { return simpleNodeData(procedure())->properties(); }
    void store(const Dictionary& stored) { simpleNodeData(procedure())->setProperties(stored); }
    // A failed ASSERT returns from this helper only, so the calling test records the failure but
    // goes on to its next line.
    void open() { ASSERT_TRUE(sheets().openPropertiesSheet()); }
    void ok() { sheets().theSheetOK(); }
    // Moves the stepper alone. The field beside it keeps its old text until syncTextStepper is
    // called with the stepper's name.
    void click(const QString& stepper, int direction)
    {
        steppers().step(stepper, direction);
    }

    WorkstationDevices devices;
    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    // Declared last because it takes dialogs by reference. Members are destroyed in reverse order,
    // so the designer goes before the dialogs, workstation and devices it uses.
    AppController designer{dialogs};
};

}  // namespace

TEST_F(ProcedureSheetTest, ANewForcedChoiceShowsItsDefaultsAndStoresTemporalOnly)
{
    // Only the kind is stored, so every other value seen below must come from the filling done on
    // opening.
    store(Dictionary{{"ProcedureName", "nAFC"}});
    open();
    const Dictionary filled = properties();
    // Checked before OK, which shows that opening the sheet already adds the missing keys to the
    // node, not only to the controls.
    for (const char* key : {"TempMod", "TempDuration", "TempSigma", "ISI", "AuditoryInd", "Feedback", "FixationMark",
                            "ResponseDevice", "ResponseTimeLimited", "ResponseTime", "ResponseEndStimulus",
                            "ResponsePostStimulus", "CollectRT", "RTdelayType", "RTdelayMean", "RTdelayRange"})
        EXPECT_TRUE(filled.contains(key)) << key;
    EXPECT_EQ(form().selectedTab(), "nAFC");
    EXPECT_EQ(form().text(afcN), "2");
    EXPECT_EQ(form().titleOfSelectedItem(afcType), "Temporal");
    EXPECT_FALSE(form().isVisible(afcSpatialConf));
    EXPECT_FALSE(sheet().reactionTimeView().collectRTBox()->isEnabled());
    EXPECT_EQ(form().text(afcInput), "undefined");
    // One input slot per interval: two alternatives give two slots, each "undefined" until an
    // input is chosen.
    EXPECT_EQ(lists().IntervalInputArray, QStringList({"undefined", "undefined"}));
    EXPECT_EQ(form().titleOfSelectedItem(afcPedestalType), "Uniform");
    EXPECT_TRUE(form().isEnabled(afcPedestalValue));
    EXPECT_FALSE(form().isEnabled(collectMultipleResponses));
    EXPECT_FALSE(form().isEnabled(randomizeStandardTest));

    ok();
    const Dictionary stored = properties();
    EXPECT_EQ(stored.stringValue("AFCType"), "Temporal");
    // Temporal writes no reaction-time keys at OK, so this "No" is the default added on opening.
    EXPECT_EQ(stored.stringValue("CollectRT"), "No") << "the defaults filling added";
    EXPECT_EQ(stored.arrayValue("IntervalInput").toStringList(), QStringList({"undefined", "undefined"}));
    EXPECT_EQ(stored.stringValue("ResponseDevice"), "Mouse");
}

TEST_F(ProcedureSheetTest, TheStoredForcedChoiceKeepsWhatTheTypeDoesNotWrite)
{
    // AFCn and ResponseDevice are left out, so the test starts from their defaults of 2 and Mouse.
    // "a,z" is no mouse button, which makes it the input that needs adding to the offered list.
    store(Dictionary{{"ProcedureName", "nAFC"}, {"AFCType", "Spatial"}, {"CollectRT", "Yes"},
                     {"RTdelayMean", "0.700"}, {"PedestalType", "Fixed"}, {"PedestalValue", "3"},
                     {"IntervalInput", Array{"Left Button", "a,z"}}});
    open();
    EXPECT_TRUE(form().isVisible(afcSpatialConf));
    EXPECT_TRUE(sheet().reactionTimeView().collectRTBox()->isChecked());
    EXPECT_EQ(form().titleOfSelectedItem(afcPedestalType), "Uniform") << "a fixed pedestal opens as uniform";
    // The stored 3 is dropped along with the fixed type. Comparing as a number keeps the check
    // independent of how zero is written.
    EXPECT_EQ(form().text(afcPedestalValue).toFloat(), 0.0f);
    EXPECT_EQ(form().items(afcInput),
              QStringList({"Right Button", "Left Button", "Middle Button", "a,z"}))
        << "a stored key string stays selectable after the mouse buttons";

    // Two clicks take the stepper from 2 to 4. syncTextStepper then copies 4 into the field, and
    // updateAFCIntervalInput lengthens the input list to four slots and moves the interval field
    // to 4.
    click(afcNStepper, +1);
    click(afcNStepper, +1);
    sheet().syncTextStepper(afcNStepper);
    sheet().updateAFCIntervalInput(afcNStepper);
    EXPECT_EQ(form().text(afcN), "4");
    EXPECT_EQ(lists().IntervalInputArray.size(), 4);
    EXPECT_EQ(form().text(afcInterval), "4");
    click(afcNStepper, -1);
    sheet().syncTextStepper(afcNStepper);
    sheet().updateAFCIntervalInput(afcNStepper);

    // Index 1 is Temporal, as the stored type confirms after OK. Selecting it changes the pop-up
    // only; updateWithAFCType applies the consequences.
    form().selectItemAtIndex(afcType, 1);
    sheet().updateWithAFCType();
    EXPECT_FALSE(sheet().reactionTimeView().collectRTBox()->isChecked()) << "temporal unticks the collect box";
    ok();
    const Dictionary stored = properties();
    EXPECT_EQ(stored.stringValue("AFCType"), "Temporal");
    EXPECT_EQ(stored.stringValue("CollectRT"), "Yes") << "temporal leaves the stored reaction-time keys";
    EXPECT_EQ(stored.stringValue("RTdelayMean"), "0.700");
    EXPECT_EQ(stored.stringValue("PedestalType"), "Uniform");
    EXPECT_EQ(stored.stringValue("AFCn"), "3");
    // The count went 2, 4, 3 but the list went 2, 4, 4. Two "undefined" slots therefore follow the
    // stored inputs, one more than AFCn needs.
    EXPECT_EQ(stored.arrayValue("IntervalInput").toStringList(),
              QStringList({"Left Button", "a,z", "undefined", "undefined"}))
        << "the list never shrinks while the sheet is open";
}

TEST_F(ProcedureSheetTest, ChoosingTheKeyboardOffersItsKeysAndForgetsEarlierInputs)
{
    store(Dictionary{{"ProcedureName", "nAFC"}, {"IntervalInput", Array{"Left Button", "Right Button"}}});
    open();
    form().selectItemWithTitle(responseDevice, "Keyboard");
    sheet().updateIntervalInputWithResponseDevice();
    // The four kind tabs share one response device, so a change made on one tab must refill the
    // input box of each, not just the visible one.
    for (const char* box : {afcInput, yesNoInput, discInput, adjustInput}) {
        EXPECT_EQ(form().items(box).size(), 17) << box;
        EXPECT_EQ(form().text(box), "undefined") << box;
    }
    // Inputs of the former device are blanked, not removed: the interval list keeps its two slots
    // and the response list its three.
    EXPECT_EQ(lists().IntervalInputArray, QStringList({"undefined", "undefined"}));
    EXPECT_EQ(lists().ResponseInputArray, QStringList(3, "undefined"));

    // The interval field still stands at 1, so the chosen key goes into the first slot.
    form().selectItemWithTitle(afcInput, "left_arrow");
    sheet().selectAFCIntervalInput();
    EXPECT_EQ(lists().IntervalInputArray.first(), "left_arrow");
    ok();
    EXPECT_EQ(properties().stringValue("ResponseDevice"), "Keyboard");
}

TEST_F(ProcedureSheetTest, AnAbsentDeviceIsShownNotFoundAndKept)
{
    store(Dictionary{{"ProcedureName", "Yes/No"}, {"ResponseDevice", "Joystick"}});
    open();
    // The pop-up title carries a notice after the device name. The check after OK makes sure that
    // the bare stored name is kept, and that the notice never reaches the node.
    EXPECT_EQ(form().titleOfSelectedItem(responseDevice), "Joystick Not Found!");
    EXPECT_TRUE(form().isVisible(responseDeviceError));
    ok();
    EXPECT_EQ(properties().stringValue("ResponseDevice"), "Joystick");
}

TEST_F(ProcedureSheetTest, FieldsFollowTheirSteppersLimitsAndTheReversalsStayCoupled)
{
    // Six analysed out of four reversals is impossible, so filling has to lower the analysed count
    // to 4.
    store(Dictionary{{"ProcedureName", "Adjust"}, {"AdjustNbReversals", "4"}, {"AdjustAnalyzedReversals", "6"}});
    open();
    EXPECT_EQ(form().text(adjustAnalyzedReversals), "4") << "never more analysed than reversals";

    // Given a field's name, syncTextStepper works from text to stepper: the typed 7 is limited to
    // the maximum of 5, and the limited value is written back to the field.
    steppers().setMaximum("procedureISIStepper", 5);
    form().setText(isi, "7");
    sheet().syncTextStepper(isi);
    EXPECT_EQ(form().text(isi), "5");
    EXPECT_EQ(steppers().value("procedureISIStepper"), 5.0);

    // The count edited last wins. With both at 6, lowering the reversals to 4 pulls the analysed
    // count down to 4; raising the analysed count to 8 then pushes the reversals, and their
    // stepper, up to 8.
    form().setText(adjustNbReversals, "6");
    sheet().syncTextStepper(adjustNbReversals);
    form().setText(adjustAnalyzedReversals, "6");
    sheet().syncTextStepper(adjustAnalyzedReversals);
    form().setText(adjustNbReversals, "4");
    sheet().syncTextStepper(adjustNbReversals);
    EXPECT_EQ(form().text(adjustAnalyzedReversals), "4");
    form().setText(adjustAnalyzedReversals, "8");
    sheet().syncTextStepper(adjustAnalyzedReversals);
    EXPECT_EQ(form().text(adjustNbReversals), "8");
    EXPECT_EQ(steppers().value(adjustNbReversalsStepper), 8.0);

    // Here the stepper's name is passed, so the value goes from stepper to text. The exact string
    // also catches stray digits from binary fractions.
    click("procedureResponseTimeStepper", +1);
    sheet().syncTextStepper("procedureResponseTimeStepper");
    EXPECT_EQ(form().text(responseTime), "1.1");

    // The step-size type decides how far one click moves: whole units for a relative step, halves
    // for an absolute one.
    const struct {
        const char* type;
        double increment;
    } increments[] = {{"Relative", 1.0}, {"Absolute", 0.5}};
    for (const auto& c : increments) {
        form().selectItemWithTitle(adjustStepSizeType, c.type);
        sheet().updateWithAdaptiveAdjust();
        EXPECT_EQ(steppers().range(adjustStepSizeStepper).increment, c.increment) << c.type;
    }
}

TEST_F(ProcedureSheetTest, SquareModulationHasNoWidth)
{
    store(Dictionary{{"ProcedureName", "nAFC"}, {"TempMod", "Gaussian"}, {"TempSigma", "0.1"}});
    open();
    EXPECT_TRUE(form().isEnabled(tempSigma));
    EXPECT_EQ(sheet().procedureTemporalModulation(), 2);
    form().selectItemWithTitle(tempModType, "Square");
    sheet().updateTrialTemporalModulation();
    EXPECT_FALSE(form().isEnabled(tempSigma));
    // Compared as text, because this exact string is also what OK stores in place of the former
    // 0.1.
    EXPECT_EQ(form().text(tempSigma), "0.");
    ok();
    EXPECT_EQ(properties().stringValue("TempSigma"), "0.");
    EXPECT_EQ(properties().stringValue("TempMod"), "Square");

    // Replaces the whole dictionary, so nothing of the Gaussian case remains. An unknown
    // modulation is logged on opening and overwritten with None at OK.
    store(Dictionary{{"ProcedureName", "nAFC"}, {"TempMod", "Sawtooth"}});
    open();
    EXPECT_TRUE(log.contains("Error: TempMod 'Sawtooth' in populateProcedureProperties unknown (set to None by default)"));
    ok();
    EXPECT_EQ(properties().stringValue("TempMod"), "None");
}

TEST_F(ProcedureSheetTest, AYesNoListsItsChildrenAndLeavesTheOrderKeysUnrandomised)
{
    store(Dictionary{{"ProcedureName", "Yes/No"}, {"StandardEvent", "Blank"}, {"TestEvent", "Target"},
                     {"DecisionVarList", Array{Dictionary{{"varName", "seen"}, {"valueName", "1"}}}}});
    open();
    // A new yes/no gets its three answer inputs as a matter of course: nothing to log.
    EXPECT_FALSE(log.contains("ResponseInput"));
    // The pop-ups list the procedure's children in tree order whatever their category, so the
    // multimedia event is offered beside the visual ones.
    for (const char* popUp : {standardEvent, testEvent})
        EXPECT_EQ(form().items(popUp), QStringList({"Blank", "Target", "Tone"})) << popUp;
    EXPECT_TRUE(form().isEnabled(randomizeStandardTest));
    EXPECT_FALSE(form().isEnabled(standardEvent)) << "the order controls follow the unticked box";
    EXPECT_EQ(form().text(yesNoResponse), "Yes");
    EXPECT_EQ(sheet().yesNoVariables().rowCount(), 1);
    EXPECT_TRUE(sheet().reactionTimeView().collectRTBox()->isEnabled());
    // The form lets a disabled pop-up be changed, which puts a value on screen that must not be
    // stored. With the randomize box unticked, OK leaves StandardEvent at "Blank".
    form().selectItemWithTitle(standardEvent, "Tone");
    ok();
    const Dictionary stored = properties();
    EXPECT_EQ(stored.stringValue("RandomizeStandardTest"), "No");
    EXPECT_EQ(stored.stringValue("StandardEvent"), "Blank");
    EXPECT_EQ(stored.stringValue("TestEvent"), "Target");
    EXPECT_EQ(stored.arrayValue("ResponseInput").count(), 3);
    EXPECT_EQ(stored.arrayValue("DecisionVarList").count(), 1);
    EXPECT_FALSE(log.contains("DecisionVarList")) << "the stored list is not written out";
}

TEST_F(ProcedureSheetTest, ADiscriminationWritesOneEntryPerIntervalAndItsFlagsAsYesOrNo)
{
    // Three intervals but two entries, the second one empty, so opening has a mismatch to report
    // and OK has a missing entry to supply. The capital "NO" shows whether a flag was rewritten or
    // left alone.
    store(Dictionary{{"ProcedureName", "Disc"}, {"DiscN", "3"}, {"MultipleResponseCollection", "NO"},
                     {"ReportTotalDuration", "NO"},
                     {"DecisionVarList", Array{Dictionary{{"Combination", "|"}, {"Variables", Array()}}, Dictionary()}}});
    open();
    EXPECT_TRUE(log.contains("Potential problem for PROCEDURE_DISC_KIND in populateProcedureProperties: 3 expected, 2 stored"));
    EXPECT_EQ(form().titleOfSelectedItem(discVarCombine), "|") << "interval 1's combination";
    EXPECT_TRUE(form().isEnabled(collectMultipleResponses));
    EXPECT_FALSE(form().isEnabled(reportTotalDuration));

    // Two clicks move from interval 1 to 3. The update then shows that interval's conditions, and
    // as none are stored the combination falls back to "&".
    click(discIntervalStepper, +1);
    click(discIntervalStepper, +1);
    sheet().updateDiscIntervalInput(discIntervalStepper);
    EXPECT_EQ(form().text(discInterval), "3");
    EXPECT_EQ(form().titleOfSelectedItem(discVarCombine), "&") << "an interval without conditions";
    // The condition is added to the interval on show, the third, so it must turn up in entry 2 of
    // the stored list.
    sheet().addDiscVariable();
    ok();
    const Dictionary stored = properties();
    // A flag whose control is enabled is rewritten as "No". ReportTotalDuration is disabled here,
    // so its stored spelling survives.
    EXPECT_EQ(stored.stringValue("MultipleResponseCollection"), "No");
    EXPECT_EQ(stored.stringValue("ReportTotalDuration"), "NO") << "kept while multiple responses are off";
    const Array entries = stored.arrayValue("DecisionVarList");
    ASSERT_EQ(entries.count(), 3);
    EXPECT_EQ(entries.at(0).toDictionary().stringValue("Combination"), "|");
    EXPECT_EQ(entries.at(2).toDictionary().arrayValue("Variables").count(), 1);
}

TEST_F(ProcedureSheetTest, TheKindsEnableTheirSharedControlsAndTheLockKeepsThem)
{
    // Expected state of the shared controls for each kind. nAFC has no reaction time here because
    // a new one opens as Temporal.
    struct Case {
        const char* kind;
        bool reactionTime, pedestal, multiple, randomize;
    } cases[] = {
        {"nAFC", false, true, false, false},
        {"Yes/No", true, false, false, true},
        {"Disc", true, false, true, false},
        {"Adjust", false, false, false, false},
    };
    for (const Case& c : cases) {
        store(Dictionary{{"ProcedureName", c.kind}});
        open();
        sheet().setDefaultProcedureGUI(c.kind);
        EXPECT_EQ(sheet().reactionTimeView().collectRTBox()->isEnabled(), c.reactionTime) << c.kind;
        EXPECT_EQ(form().isEnabled(afcPedestalValue), c.pedestal) << c.kind;
        EXPECT_EQ(form().isEnabled(collectMultipleResponses), c.multiple) << c.kind;
        EXPECT_EQ(form().isEnabled(randomizeStandardTest), c.randomize) << c.kind;
        sheets().lockunlockProperties(true);
        // The lock must not touch this control, while it does disable the collect box. The latter
        // is checked only for kinds that enable it, since elsewhere it is off already.
        EXPECT_EQ(form().isEnabled(collectMultipleResponses), c.multiple) << c.kind << " locked";
        if (c.reactionTime) {
            EXPECT_FALSE(sheet().reactionTimeView().collectRTBox()->isEnabled()) << c.kind << " locked";
        }
        // Unlocking has to restore what the kind allows, not enable everything: the collect box
        // stays off for nAFC and Adjust.
        sheets().lockunlockProperties(false);
        EXPECT_EQ(sheet().reactionTimeView().collectRTBox()->isEnabled(), c.reactionTime) << c.kind << " unlocked";
        sheets().theSheetCancel();
    }
}

TEST_F(ProcedureSheetTest, TypedInputsReplaceTheirSlotThroughTheObserver)
{
    store(Dictionary{{"ProcedureName", "Adjust"}});
    open();
    // This stepper counts from 0, unlike the interval steppers that start at 1. Value 2 is
    // therefore the third slot, the one shown with "!".
    steppers().setValue(adjustInputStepper, 2);
    sheet().updateAdjustInput();
    EXPECT_EQ(form().text(adjustResponse), "!");
    // Puts the text straight into the control and then notifies the observer, as typing would. The
    // observer alone has to carry it into the response list.
    form().control(adjustInput).text = "space";
    designer.sheetObservers()->textFieldDidChange(form(), adjustInput);
    ok();
    EXPECT_EQ(properties().arrayValue("ResponseInput").toStringList(), QStringList({"undefined", "undefined", "space"}));
}
