// What the method and procedure sheets write is what the run reads: for every kind, the dictionary
// the sheet writes from its defaults (with a level variable and the response inputs chosen) is
// accepted by the run-time event of that kind without an error, and a staircase written by the sheet
// runs to its last reversal.
#include "app/designer/AppController.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "editors/variables/VariableListDataSource.h"
#include "fakes/FakeInputDevices.h"
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "methods/procedures/AdjustProcedure.h"
#include "methods/procedures/DiscProcedure.h"
#include "methods/procedures/nAFCProcedure.h"
#include "methods/procedures/ProcedureResponse.h"
#include "methods/procedures/YesNoProcedure.h"
#include "methods/trialmethods/BayesianMethod.h"
#include "methods/trialmethods/BlockDesignMethod.h"
#include "methods/trialmethods/ConstantStimuliMethod.h"
#include "methods/trialmethods/StaircaseMethod.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "runner/experiment/Experiment.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/methods/MethodDriver.h"
#include "support/runs/StandInEvent.h"
#include "support/TestEnvironment.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

// Fixes the list of input devices at Keyboard and Mouse, so what the sheets offer does not depend
// on the machine that runs the tests. procedureFromSheet stores "Keyboard" as its response device
// and relies on that name being in this list.
class KeyboardWorkstation : public AppServices {
public:
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse"}; }
};

// Each test drives a real designer sheet through methodFromSheet or procedureFromSheet, takes the
// dictionary that OK left in the node, and hands it to the createEvent of the run-time class.
// Nothing is copied by hand between the two sides, so a key or value format changed on one side
// alone shows up as a refused event or a logged error.
class SheetRunCrossCheckTest : public ::testing::Test {
protected:
    SheetRunCrossCheckTest()
    {
        // The services are a global pointer to a member of this fixture. They are installed before
        // a sheet opens and taken out again in the destructor.
        setAppServices(&devices);
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        // The tree is one experiment holding the method "Levels", which holds the procedure
        // "Trial", which holds the stimulus "Disk". method() and procedure() walk down it by index
        // 0, so a sibling put in front of one of these would change what they return.
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experimentEntry(
            "Study", "00001",
            {groupEntry("Levels", "Method", {groupEntry("Trial", "Procedure", {leafEntry("Disk", "Visual Stimulus")})})})}));
        // The list is taken before the children are removed, because afterwards the temporary set
        // no longer gives access to them. They are detached from it first and then inserted at
        // index 0 of the designer's own tree.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // The same device name goes into the device table and into the services that the
        // procedures receive in createEvent, and it matches the ResponseDevice stored by
        // procedureFromSheet.
        table.add(HIDUsage::Keyboard, "Keyboard");
        services.addDevice("Keyboard");
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while devices still exists and does not dangle into the next test.
    ~SheetRunCrossCheckTest() override { setAppServices(nullptr); }

    TreeNode::Ptr method() const { return designer.treeData()->childAtIndex(0)->childAtIndex(0); }
    TreeNode::Ptr procedure() const { return method()->childAtIndex(0); }

    // The method sheet's defaults of a kind, with the level variable named, as OK writes them.
    Dictionary methodFromSheet(const QString& kind)
    {
        // Replacing the whole dictionary drops what the previous kind wrote into the same node.
        // The sheet then starts from the kind alone and has to supply the rest from its defaults.
        simpleNodeData(method())->setProperties(Dictionary{{"MethodName", kind}});
        designer.propertySheets().setSelection([this] { return TreeNode::List{method()}; });
        EXPECT_TRUE(designer.propertySheets().openPropertiesSheet());
        MethodSheet& sheet = designer.methodSheet();
        // The name goes into the boxes of all three kinds, whichever one is being tested, which
        // saves a branch per kind.
        for (const char* box : {methodtab::constantNameLevel, methodtab::staircaseNameLevel, methodtab::bayesianNameLevel})
            sheet.form().setText(box, "Contrast");
        // A trial design takes its level from tables instead of a name box. It needs a condition
        // and a variable first, then row 0 gets the name "Contrast" and the value "0.5".
        if (kind == "Trial Design") {
            sheet.blockDesign().addCondition();
            sheet.blockDesign().addVariable();
            sheet.blockDesign().setObjectValue(BlockDesignView::Table::Variable, Value("Contrast"), "VarName", 0);
            sheet.blockDesign().setObjectValue(BlockDesignView::Table::Value, Value("0.5"), "ValuesName", 0);
        }
        // The properties are read back from the node after OK, so the result is what was stored
        // and not what the form shows.
        designer.propertySheets().theSheetOK();
        return simpleNodeData(method())->properties();
    }

    // The procedure sheet's defaults of a kind on the keyboard, each input given a key.
    Dictionary procedureFromSheet(const QString& kind)
    {
        simpleNodeData(procedure())->setProperties(Dictionary{{"ProcedureName", kind}, {"ResponseDevice", "Keyboard"}});
        designer.propertySheets().setSelection([this] { return TreeNode::List{procedure()}; });
        EXPECT_TRUE(designer.propertySheets().openPropertiesSheet());
        ProcedureSheet& sheet = designer.procedureSheet();
        SheetForm& form = sheet.form();
        form.setText(proceduretab::afcPedestalParameter, "Contrast");
        form.setText(proceduretab::adjustParameter, "Contrast");
        const QStringList keys{"left_arrow", "right_arrow", "up_arrow"};
        // The nAFC and Disc steppers count from 1 and the Yes/No stepper from 0. Slot 0 is thus
        // interval 1 of the first two and input 0 of the last, all on left_arrow; slot 2 is
        // interval 3 and input 2, on up_arrow.
        for (int slot = 0; slot < 3; ++slot) {
            // The order is that of a user: move the stepper, run its action, choose the key, run
            // the menu's action. The actions are called by hand and work on the interval the
            // stepper is at, so the stepper has to move first.
            sheet.steppers().setValue(proceduretab::afcIntervalStepper, slot + 1);
            sheet.updateAFCIntervalInput(proceduretab::afcIntervalStepper);
            form.selectItemWithTitle(proceduretab::afcInput, keys[slot]);
            sheet.selectAFCIntervalInput();
            // Each interval of a discrimination decides on the level.
            sheet.steppers().setValue(proceduretab::discIntervalStepper, slot + 1);
            sheet.updateDiscIntervalInput(proceduretab::discIntervalStepper);
            form.selectItemWithTitle(proceduretab::discInput, keys[slot]);
            sheet.selectDiscIntervalInput();
            // A variable is added when the interval shows none, which avoids a second row for the
            // same one. Column 0 takes the reference "[Contrast]" and column 1 the slot number as
            // text, "0" to "2".
            if (sheet.discVariables().rowCount() == 0) {
                sheet.addDiscVariable();
                sheet.discVariables().setData(sheet.discVariables().index(0, 0), "[Contrast]");
                sheet.discVariables().setData(sheet.discVariables().index(0, 1), QString::number(slot));
                sheet.tableViewDiscVariableValueAction();
            }
            sheet.steppers().setValue(proceduretab::yesNoInputStepper, slot);
            sheet.updateYesNoInput();
            form.selectItemWithTitle(proceduretab::yesNoInput, keys[slot]);
            sheet.selectYesNoInput();
        }
        designer.propertySheets().theSheetOK();
        return simpleNodeData(procedure())->properties();
    }

    EventList procedures()
    {
        EventList list;
        list.push_back(std::make_unique<StandInEvent>(EventType::NAFC, "Trial"));
        return list;
    }
    // The stimulus keeps company with the run it is given by pointer, so callers declare the run
    // before the EventCreation that takes this list.
    static EventList stimuli(Experiment& run)
    {
        EventList list;
        list.push_back(std::make_unique<FakeStimulusEvent>(EventType::Shape, QStringLiteral("Disk"), &run));
        return list;
    }

    // Members are built in this order and destroyed in reverse. The designer takes dialogs by
    // reference and is given the workstation's address, so both must stay declared above it.
    KeyboardWorkstation devices;
    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    ScriptedDeviceTable table;
    ScriptedProcedureServices services;
};

}  // namespace

TEST_F(SheetRunCrossCheckTest, EveryMethodKindTheSheetWritesIsAcceptedByTheRun)
{
    for (const QString kind : {"Constant Stimuli", "Staircase", "Bayesian", "Trial Design"}) {
        const Dictionary properties = methodFromSheet(kind);
        // Lines logged while the sheet was open are dropped, so the check for "Error" below
        // concerns the creation of the event.
        log.clear();
        Experiment run;
        EventCreation creation{properties, "Method", "Levels", procedures(), &run, nullptr, std::nullopt};
        // Just the success is kept: the event itself is a temporary that goes at the end of its
        // statement, before the run it was made for.
        bool made = false;
        if (kind == "Constant Stimuli")
            made = ConstantStimuliMethod::createEvent(creation) != nullptr;
        else if (kind == "Staircase")
            made = StaircaseMethod::createEvent(creation) != nullptr;
        else if (kind == "Bayesian")
            made = BayesianMethod::createEvent(creation) != nullptr;
        else
            made = BlockDesignMethod::createEvent(creation) != nullptr;
        EXPECT_TRUE(made) << kind.toStdString() << ": " << log.lines().join(" | ").toStdString();
        // An event can be made and still have logged an error about one of its values, so a
        // non-null result is not enough.
        EXPECT_FALSE(log.contains("Error")) << kind.toStdString() << ": " << log.lines().join(" | ").toStdString();
    }
}

TEST_F(SheetRunCrossCheckTest, AStaircaseWrittenByTheSheetRunsToItsLastReversal)
{
    const Dictionary properties = methodFromSheet("Staircase");
    Experiment run;
    EventCreation creation{properties, "Method", "Levels", procedures(), &run, nullptr, std::nullopt};
    auto stairs = StaircaseMethod::createEvent(creation);
    ASSERT_TRUE(stairs);
    // The sheet was given the bare name "Contrast"; the driver is given the same variable as a
    // bracketed reference.
    MethodDriver driver(run, *stairs, "[Contrast]");
    // The simulated observer has a sharp threshold: a level of 31 is a hit and 30 a miss. The
    // answers flip as the level crosses 30, which is what produces reversals.
    const int trials = driver.runUntilFinished(
        [](float level) { return level > 30.0f ? ProcedureResponse::Hit : ProcedureResponse::Miss; }, 5000);
    EXPECT_TRUE(stairs->isEventFinished()) << trials << " trials";
    // The expected count is read from the sheet's own dictionary, so the test still holds if the
    // default number of reversals changes.
    EXPECT_EQ(stairs->instance(0).nbreversal, unsigned(properties.intValue("LastReversal")));
}

TEST_F(SheetRunCrossCheckTest, EveryProcedureKindTheSheetWritesIsAcceptedByTheRun)
{
    for (const QString kind : {"nAFC", "Yes/No", "Disc", "Adjust"}) {
        const Dictionary properties = procedureFromSheet(kind);
        log.clear();
        Experiment run;
        // Unlike the methods above, which get a null node, the procedures are created with a tree
        // node of their own.
        auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Trial", "Procedure", false, 4));
        EventCreation creation{properties, "Procedure", "Trial", stimuli(run), &run, node, std::nullopt};
        bool made = false;
        if (kind == "nAFC")
            made = nAFCProcedure::createEvent(creation, &services) != nullptr;
        else if (kind == "Yes/No")
            made = YesNoProcedure::createEvent(creation, &services) != nullptr;
        else if (kind == "Disc")
            made = DiscProcedure::createEvent(creation, &services) != nullptr;
        else
            made = AdjustProcedure::createEvent(creation, &services) != nullptr;
        EXPECT_TRUE(made) << kind.toStdString() << ": " << log.lines().join(" | ").toStdString();
        EXPECT_FALSE(log.contains("Error")) << kind.toStdString() << ": " << log.lines().join(" | ").toStdString();
    }
}
