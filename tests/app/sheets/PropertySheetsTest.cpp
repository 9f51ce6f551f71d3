// The property-sheet framework over a designer without windows: the dispatch of a node to its
// category's sheet, the guard of tab changes and of the lock, OK and Cancel with the working copy of
// a sub-kind change, and the experiment sheet with its observers and parameter rows.
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetObservers_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/ExperimentVariables.h"
#include "data/database/SessionInformationDataSource.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tp;
using namespace tp::test;

namespace {

// The tree holds an experiment with an editable stimulus and an "Undefined" event, plus a
// top-level node of an unknown category. Tests put nodes into selection, open the sheet, and then
// work either the real experiment sheet or a small visual one registered here.
class PropertySheetsTest : public ::testing::Test {
protected:
    PropertySheetsTest()
    {
        designer.loadExperimentsAtSetUp();
        const auto set = SimpleTreeNode::treeFromDictionary(
            setOf({experimentEntry("Study", "00001",
                                   {leafEntry("Grating", "Visual Stimulus"), leafEntry("Loose", "Undefined")}),
                   leafEntry("Odd", "Fantasy")}));
        // The children are copied out before the temporary root lets go of them, and are then
        // inserted as top-level nodes of the designer's tree.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // One fake serves as both display environment and calibration controller. This calibration
        // supplies the display used when an experiment does not describe its own.
        workstation.current = workstation.addCalibration("Lab", 0, kMode1024);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
        // Reads the member at each call, so a test changes the selection simply by assigning to
        // it.
        sheets().setSelection([this] { return selection; });

        // A stand-in for the visual stimulus sheet: one control, stored under "Size".
        visualForm.setText("size", QString());
        // The framework reaches a category's sheet through these callbacks: fill runs on opening,
        // writeBack at OK, and setUp when another sub-kind is chosen. The lambdas capture the
        // fixture and the form is passed by address.
        SheetOperations visual;
        visual.form = &visualForm;
        visual.fill = [this](const TreeNode::Ptr& node) {
            const Dictionary properties = simpleNodeData(node)->properties();
            // The selected tab is the sub-kind. A stimulus without a VisualName opens as "Basic",
            // the name the tab tests start from.
            visualForm.selectTab(properties.stringValue("VisualName", "Basic"));
            visualForm.setText("size", properties.stringValue("Size"));
        };
        visual.writeBack = [this](const TreeNode::Ptr& node) {
            simpleNodeData(node)->properties().setValue("Size", visualForm.text("size"));
        };
        // Only records the sub-kind, so a test can tell that a set-up ran, and for which tab.
        visual.setUp = [this](const QString& subKind, const TreeNode::Ptr&) { setUps << subKind; };
        sheets().registerSheet("Visual Stimulus", visual);
    }

    PropertySheets& sheets() { return designer.propertySheets(); }
    // Searches by name, so tests do not depend on the order of top-level nodes. An unknown name
    // gives a null pointer, which callers dereference without checking.
    TreeNode::Ptr top(const QString& name) const
    {
        for (const TreeNode::Ptr& node : designer.treeData()->children())
            if (simpleNodeData(node)->name() == name)
                return node;
        return {};
    }
    TreeNode::Ptr experiment() const { return top("Study"); }
    TreeNode::Ptr stimulus() const { return experiment()->childAtIndex(0); }
    // Returned by value, but copies of a Dictionary share their contents: setValue or remove on
    // the result changes the node itself. A test that wants a snapshot has to take a
    // deepMutableCopy.
    Dictionary properties(const TreeNode::Ptr& node) const { return simpleNodeData(node)->properties(); }
    ExperimentSheet& sheet() { return *designer.experimentSheet(); }
    SheetForm& form() { return sheet().form(); }
    // Sets the selection first, because openPropertiesSheet takes its node from there. A failed
    // ASSERT leaves this helper only, not the test.
    void open(const TreeNode::Ptr& node)
    {
        selection = {node};
        ASSERT_TRUE(sheets().openPropertiesSheet());
    }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    // Built after the dialogs it refers to and after the temporary home, so both exist while the
    // designer is being constructed.
    AppController designer{dialogs};
    TreeNode::List selection;
    SheetForm visualForm;
    QStringList setUps;
};

}  // namespace

TEST_F(PropertySheetsTest, ANodeOpensTheSheetOfItsCategoryOrNone)
{
    // The sheet edits a single node, so a selection of two is refused before any sheet is set up.
    selection = {stimulus(), experiment()};
    EXPECT_FALSE(sheets().openPropertiesSheet()) << "two nodes";

    // setupProperties takes the node directly and bypasses the selection. It returns the sheet's
    // title and also records the enclosing experiment, here the stimulus's parent.
    EXPECT_EQ(designer.propertySheets().setupProperties(stimulus()), "Visual Stimulus Event entitled \"Grating\"");
    EXPECT_EQ(sheets().currentPropertiesSheet(), "Visual Stimulus");
    EXPECT_EQ(designer.experimentNode, experiment());

    designer.propertySheets().setupProperties(experiment()->childAtIndex(1));
    EXPECT_EQ(sheets().currentPropertiesSheet(), "");
    // ASSERT rather than EXPECT, because the next line reads alerts[0] and must not run on an
    // empty list.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "This event cannot be edited because its category is set to 'Undefined'");

    // An unknown category is reported in the log, not by an alert. The resetting state has to be
    // cleared on this path too, although no sheet came up.
    designer.propertySheets().setupProperties(top("Odd"));
    EXPECT_TRUE(log.contains("Error: 'Fantasy' is not a recognized kind yet..."));
    EXPECT_FALSE(sheets().isResettingOpenedSheet());
}

TEST_F(PropertySheetsTest, TheTabGuardNeedsControlOutsideExamplesAndRefusesLockedSubKinds)
{
    // The first four fields after the description set the scene: which sheet, the tab it stands
    // on, whether Control is held and whether the sheet is locked. The last is the guard's
    // expected answer.
    struct Case {
        const char* what;
        bool experimentSheet;
        const char* currentTab;
        bool control;
        bool locked;
        bool allowed;
    };
    // For a stimulus a tab is a sub-kind, and changing it discards settings, so it takes the
    // Control key and an unlocked sheet, except when leaving Examples. The experiment's tabs are
    // mere sections and stay free even under the lock.
    const Case cases[] = {
        {"a plain click on another sub-kind", false, "Basic", false, false, false},
        {"a Control-click", false, "Basic", true, false, true},
        {"leaving Examples", false, "Examples", false, false, true},
        {"a Control-click while locked", false, "Basic", true, true, false},
        {"the experiment's sections", true, "Authorship", false, false, true},
        {"the experiment's sections while locked", true, "Authorship", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.experimentSheet ? experiment() : stimulus());
        SheetForm& tabs = c.experimentSheet ? form() : visualForm;
        // Moves the form to the starting tab without asking the guard, so its free first pass is
        // still unused.
        tabs.selectTab(c.currentTab);
        // This call uses up the one selection let through after opening. Without it, the guarded
        // call below would pass whatever the case says.
        EXPECT_TRUE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Display", false))
            << "the first selection after the set-up passes";
        if (c.locked)
            sheets().lockunlockProperties(true);
        EXPECT_EQ(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Display", c.control), c.allowed);
        // Closes the sheet and clears its lock, so the next case starts unlocked.
        sheets().theSheetCancel();
    }
}

TEST_F(PropertySheetsTest, AProtectedNodeOpensLockedAndUnlockingWithAPasswordAsks)
{
    simpleNodeData(stimulus())->setIsProtected(true);
    open(stimulus());
    EXPECT_TRUE(sheets().lockingStatus());

    dialogs.passwordSet = true;
    // The answers are used in order: the first unlocking is refused and the second accepted.
    dialogs.unlockAnswers = {false, true};
    sheets().lockunlockProperties(false);
    EXPECT_EQ(dialogs.unlockChecks, 1);
    EXPECT_TRUE(sheets().lockingStatus()) << "a refused password leaves the sheet locked";
    sheets().lockunlockProperties(false);
    EXPECT_FALSE(sheets().lockingStatus());
    sheets().theSheetCancel();
    // Cancel ends with the lock off, although the node itself is still marked as protected.
    EXPECT_FALSE(sheets().lockingStatus());
}

TEST_F(PropertySheetsTest, LockingTheExperimentSheetDisablesItsGPUBox)
{
    // Set before opening, so that the box can be enabled at all. Otherwise a disabled box would
    // say nothing about the lock.
    workstation.glsl = true;
    open(experiment());
    sheets().lockunlockProperties(true);
    EXPECT_FALSE(form().isEnabled(displaytab::useGPU));
    sheets().lockunlockProperties(false);
    EXPECT_TRUE(form().isEnabled(displaytab::useGPU));
}

TEST_F(PropertySheetsTest, OKStampsTheExperimentAndCancelLeavesTheNodeAsItWas)
{
    properties(stimulus()).setValue("VisualName", "Basic");
    properties(stimulus()).setValue("Size", "2.0");
    properties(stimulus()).setValue("Contrast", "0.5");
    // With the stamp removed, its presence later on tells whether the experiment was marked as
    // modified.
    properties(experiment()).remove("ExpLastModified");

    // A deep copy, because a plain copy would share its contents with the node and the comparison
    // after Cancel could never fail.
    const Dictionary before = properties(stimulus()).deepMutableCopy();
    open(stimulus());
    visualForm.setText("size", "9.0");
    sheets().theSheetCancel();
    EXPECT_EQ(properties(stimulus()), before);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_FALSE(properties(experiment()).contains("ExpLastModified"));

    // A Control-click on another sub-kind, then Cancel: nothing of the node changes.
    open(stimulus());
    // A tab change comes in two steps: the guard is asked first, and didSelectTabViewItem then
    // carries out the change.
    ASSERT_TRUE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Advanced", true));
    sheets().didSelectTabViewItem(PropertySheets::TabView::Category, "Advanced");
    // A single entry after two openings: setUp runs for the sub-kind change, not for an ordinary
    // opening, which uses fill.
    EXPECT_EQ(setUps, QStringList{"Advanced"});
    // While the change is unconfirmed, the sheet remembers the sub-kind it came from. Cancel must
    // then bring back the whole node, not just its name.
    EXPECT_EQ(sheets().pendingSubKindReset(), "Basic");
    sheets().theSheetCancel();
    EXPECT_EQ(properties(stimulus()), before);

    // The same change confirmed: the new sub-kind with the new controls, nothing of the former.
    open(stimulus());
    sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Advanced", true);
    sheets().didSelectTabViewItem(PropertySheets::TabView::Category, "Advanced");
    visualForm.setText("size", "4.0");
    sheets().theSheetOK();
    // The exact comparison matters: "Contrast" must be gone, and the new sub-kind name stored with
    // the size typed after the change.
    EXPECT_EQ(properties(stimulus()), (Dictionary{{"VisualName", "Advanced"}, {"Size", "4.0"}}));
    // OK on a stimulus stamps the experiment around it, and the stamp is a date value, not text.
    EXPECT_TRUE(properties(experiment()).value("ExpLastModified").isDate());
}

TEST_F(PropertySheetsTest, TheDisplayDescriptionFollowsTheEditedExperiment)
{
    // 400 mm over 800 pixels, and 300 mm over 600, both give the pixel size of 0.5 mm expected
    // below.
    properties(experiment()).addEntries(Dictionary{{"DisplayWidthMM", "400"},
                                                   {"DisplayHeightMM", "300"},
                                                   {"DisplayViewingDistance", "500"},
                                                   {"DisplayIndex", "0"},
                                                   {"DisplayWidth", "800"},
                                                   {"DisplayHeight", "600"}});
    // Setting up a stimulus is enough to rebuild the global display description from its
    // experiment; no sheet has to be confirmed.
    designer.propertySheets().setupProperties(stimulus());
    ASSERT_TRUE(thePsychDisplay);
    EXPECT_FLOAT_EQ(thePsychDisplay->pixelSize, 0.5f);
    EXPECT_FLOAT_EQ(thePsychDisplay->viewingDistance, 500.0f);
    EXPECT_TRUE(
        designer.designerLog().plainText().contains("No color calibration data available for the LMS to RGB matrix!"));

    // One missing key gives up the whole description. The viewing distance of 500 is still stored,
    // yet 570 is used: the two sources are not mixed.
    properties(experiment()).remove("DisplayWidthMM");
    designer.propertySheets().setupProperties(stimulus());
    EXPECT_EQ(thePsychDisplay->width, 1024) << "the preferences' display";
    EXPECT_FLOAT_EQ(thePsychDisplay->viewingDistance, 570.0f);
}

// ---- The experiment sheet ----

TEST_F(PropertySheetsTest, TheExperimentSheetFillsDefaultsOpensItsTabAndStoresWhatItShows)
{
    // For each case the stored dictionary replaces the experiment's, the sheet opens, edit changes
    // the form, OK stores it, and check sees both the node and the form.
    struct Case {
        const char* what;
        Dictionary stored;
        std::function<void(SheetForm&)> edit;
        std::function<void(const Dictionary&, SheetForm&)> check;
    };
    const Case cases[] = {
        {"selectCategorySubtype opens the Display tab",
         Dictionary{{"selectCategorySubtype", "Display"}},
         [](SheetForm&) {},
         [](const Dictionary& p, SheetForm& f) {
             // selectCategorySubtype is a request for one opening. It picks the tab and is then
             // removed, while the tab shown is kept under SettingsName.
             EXPECT_EQ(f.selectedTab(), "Display");
             EXPECT_EQ(p.stringValue("SettingsName"), "Display");
             EXPECT_FALSE(p.contains("selectCategorySubtype"));
         }},
        {"an empty dictionary gains every key",
         Dictionary(),
         [](SheetForm&) {},
         [](const Dictionary& p, SheetForm& f) {
             EXPECT_EQ(f.selectedTab(), "Authorship");
             // The title comes from the node's own name, as nothing is stored that could supply
             // it.
             EXPECT_EQ(p.stringValue("ExpTitle"), "Study");
             for (const char* key :
                  {"AuthorName", "AuthorContact", "AuthorAffiliation", "ExpVersion", "ExpID", "ExpDescription",
                   "ExpLastModified", "SndCorrect", "SndIncorrect", "SndIndicator", "FixationXPos", "FixationYPos",
                   "FixationFont", "FixationMark", "FixationColor", "PreFixationMark", "PreFixationColor",
                   "PostFixationMark", "PostFixationColor", "NextTrialTrigger", "NextTrialDevice", "NextTrialInput",
                   "Parameters", "DisplayIndex", "CalibrationName", "DisplayBackgroundColor", "DisplayRendering",
                   "DisplayCursor", "UseGPU"})
                 EXPECT_TRUE(p.contains(key)) << key;
             EXPECT_TRUE(p.value("ExpLastModified").isDate());
             EXPECT_EQ(p.stringValue("FixationColor"), "1.000000;1.000000;1.000000;1.000000");
             EXPECT_EQ(p.stringValue("NextTrialInput"), "SB");
         }},
        {"ABCDEFG is stored as ABCDE",
         Dictionary{{"SettingsName", "Method"}},
         [](SheetForm& f) { f.setText(experimenttab::expID, "ABCDEFG"); },
         [](const Dictionary& p, SheetForm& f) {
             // The stored "Method" is not a tab of this sheet, so it opens on Authorship. The same
             // case shows the identifier cut to five characters.
             EXPECT_EQ(f.selectedTab(), "Authorship");
             EXPECT_EQ(p.stringValue("ExpID"), "ABCDE");
         }},
        {"a stored next-trial input wins over the device's default",
         Dictionary{{"NextTrialDevice", "Keyboard"}, {"NextTrialInput", "esc"}, {"NextTrialTrigger", "Self-Paced"}},
         [](SheetForm&) {},
         [](const Dictionary& p, SheetForm& f) {
             // Filling the device's inputs could replace the text with a default, so the stored
             // "esc" has to be put back after the list is built.
             EXPECT_EQ(f.text(experimenttab::nextTrialInput), "esc");
             EXPECT_TRUE(f.isVisible(experimenttab::nextTrialDevice));
             EXPECT_EQ(p.stringValue("NextTrialInput"), "esc");
         }},
        {"a sound no longer installed keeps its name",
         Dictionary{{"SndCorrect", "vanished"}},
         [](SheetForm&) {},
         [](const Dictionary& p, SheetForm& f) {
             // No item matches, so the pop-up has no selection. OK must then leave the stored name
             // alone and not write an empty title over it.
             EXPECT_EQ(f.indexOfSelectedItem(experimenttab::sndCorrect), -1);
             EXPECT_EQ(p.stringValue("SndCorrect"), "vanished");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored as a deep copy, so the defaults and edits written to the node do not reach the
        // const case table.
        simpleNodeData(experiment())->setProperties(c.stored.deepMutableCopy());
        open(experiment());
        c.edit(form());
        sheets().theSheetOK();
        c.check(properties(experiment()), form());
    }
}

// Each row of the experiment sheet's table that gives its key a default is one key: a stored value
// other than its default (a pop-up's last title, a colour, a field's own text) is shown in the row's
// control when the sheet opens and written back unchanged at OK. A row added to the table without its
// show or store, or under the wrong kind, fails here.
TEST_F(PropertySheetsTest, EveryKeyARowOfTheExperimentSheetHoldsIsShownAndWrittenBackUnchanged)
{
    // Opened once, the pop-ups hold the items the sheet offers.
    open(experiment());
    Dictionary stored;
    std::vector<FormRow> keyed;
    // The places are listed by hand: rows of a further place are covered only once that place is
    // added here.
    for (ExperimentPlace place : {ExperimentPlace::Authorship, ExperimentPlace::FixationPosition,
                                  ExperimentPlace::FixationMarks, ExperimentPlace::Sounds, ExperimentPlace::NextTrial})
        for (const FormRow& row : ExperimentSheet::rows(place)) {
            if (!row.key || !row.initial)
                continue;
            // Numbered by position, 7.0, 7.1 and so on, so that two rows with exchanged keys or
            // controls cannot pass for each other.
            QString value = QStringLiteral("7.%1").arg(keyed.size());
            if (row.kind == FieldKind::PopUp)
                value = form().items(row.name).last();
            else if (row.kind == FieldKind::Colour)
                value = QStringLiteral("0.250000;0.500000;0.750000;1.000000");
            // A value equal to the default would show up even if the row were never read, so the
            // test insists on a difference. This also catches a pop-up whose last item is its
            // default.
            EXPECT_NE(value, QString::fromUtf8(row.initial)) << row.key;
            stored.setValue(row.key, value);
            keyed.push_back(row);
        }
    // Keeps the loops below from passing with nothing to check, should the table come back empty
    // or lose most of its keys.
    ASSERT_GE(keyed.size(), 15u);
    simpleNodeData(experiment())->setProperties(stored.deepMutableCopy());
    open(experiment());
    for (const FormRow& row : keyed) {
        // A pop-up shows its value as the selected title; the other kinds show it as text.
        const QString shown = row.kind == FieldKind::PopUp ? form().titleOfSelectedItem(row.name) : form().text(row.name);
        EXPECT_EQ(shown, stored.stringValue(row.key)) << row.key;
    }
    sheets().theSheetOK();
    for (const FormRow& row : keyed)
        EXPECT_EQ(properties(experiment()).stringValue(row.key), stored.stringValue(row.key)) << row.key;
}

TEST_F(PropertySheetsTest, TheNextTrialDeviceOffersItsInputs)
{
    open(experiment());
    struct Case {
        const char* device;
        int inputs;
        const char* input;
    };
    const Case cases[] = {{"Joystick", 16, "Button 1"}, {"Mouse", 3, "Left Button"}, {"Keypad", 3, "Enter_Keypad"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The pop-up is cut down to the device under test, so index 0 is certain to be that device
        // whatever the workstation offers.
        form().removeAllItems(experimenttab::nextTrialDevice);
        form().addItem(experimenttab::nextTrialDevice, c.device);
        form().selectItemAtIndex(experimenttab::nextTrialDevice, 0);
        // The handler is told which control changed. For the device it refills the input list and
        // puts that device's default input in the box.
        sheet().changeExperimentControlSettings(experimenttab::nextTrialDevice);
        EXPECT_EQ(form().items(experimenttab::nextTrialInput).size(), c.inputs);
        EXPECT_EQ(form().text(experimenttab::nextTrialInput), c.input);
    }
    // The keypad's three inputs from the last pass are still there before the trigger changes.
    // With an automatic trigger the input is hidden, whereas the device is checked for being
    // disabled.
    EXPECT_EQ(form().items(experimenttab::nextTrialInput).size(), 3);
    form().selectItemWithTitle(experimenttab::nextTrialTrigger, "Automatic");
    sheet().changeExperimentControlSettings(experimenttab::nextTrialTrigger);
    EXPECT_FALSE(form().isVisible(experimenttab::nextTrialInput));
    EXPECT_FALSE(form().isEnabled(experimenttab::nextTrialDevice));
}

TEST_F(PropertySheetsTest, TheObserversSetTheDurationAndDeclareVariables)
{
    struct Case {
        const char* control;
        const char* placeholder;
        const char* text;
        QStringList variables;
        const char* duration;
    };
    // A bracketed word declares a variable, while plain text such as "size*2" declares none. In
    // the duration field "[D]" sets the event duration and leaves the variable list empty.
    const Case cases[] = {
        {"onsetDuration", "Duration (s)", "[D]", {}, "[D]"},
        {"methodStaircaseCBNameLevel", "", "[contrast]", {"contrast"}, ""},
        {"complexstimuliAssociationParameter", "", "size*2", {}, ""},
        {"complexstimuliAssociationParameter", "", "[size]", {"size"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The variables belong to the designer and outlive each pass, so both the list and the
        // duration are reset before every row.
        designer.variables().clear();
        designer.variables().setEventDuration(QString());
        SheetForm sheetForm;
        sheetForm.control(c.control).placeholder = c.placeholder;
        sheetForm.setText(c.control, c.text);
        designer.sheetObservers()->textFieldDidEndEditing(sheetForm, c.control);
        EXPECT_EQ(designer.variables().getTheVariablesList(), c.variables);
        EXPECT_EQ(designer.variables().getEventDuration(), c.duration);
    }
}

TEST_F(PropertySheetsTest, AResponseInputChangeWritesInsideItsListOnly)
{
    // A reference to the designer's own list, so what the observer writes can be seen here without
    // fetching it again.
    QStringList& intervals = designer.responseVocabularies().IntervalInputArray;
    intervals = QStringList{"undefined", "undefined"};
    SheetForm procedure;
    // The observer reads the position from the stepper's control in the same form. It counts from
    // 1, so "2" addresses index 1, the second slot.
    procedure.setText("procedureAFCIntervalInputStepper", "2");
    procedure.setText("procedureAFCInput", "esc");
    designer.sheetObservers()->textFieldDidChange(procedure, "procedureAFCInput");
    EXPECT_EQ(intervals, QStringList({"undefined", "esc"}));
    EXPECT_EQ(procedure.titleOfSelectedItem("procedureAFCInput"), "esc");

    // Position 3 becomes index 2 in a list of two. The write is refused and logged with the
    // zero-based index, and the list does not grow.
    procedure.setText("procedureAFCIntervalInputStepper", "3");
    designer.sheetObservers()->textFieldDidChange(procedure, "procedureAFCInput");
    EXPECT_EQ(intervals.size(), 2);
    EXPECT_TRUE(log.contains("input position 2 is outside the list of 2 inputs"));
}

TEST_F(PropertySheetsTest, ParameterRowsFillTheGapAndMoveByDragging)
{
    SessionInformationDataSource& rows = designer.getSessionInformationDataSource();
    // The names leave number 2 free. A new row goes to the end, at index 2, but takes the lowest
    // free number, hence "unnamed 2" and not "unnamed 4".
    rows.setExperimentControlParameters(
        Array{Dictionary{{"varName", "unnamed 1"}}, Dictionary{{"varName", "unnamed 3"}}});
    EXPECT_EQ(rows.addSubjectParameter(), 2);
    EXPECT_EQ(rows.experimentValue("varName", 2).toString(), "unnamed 2");
    EXPECT_EQ(rows.experimentValue("lockName", 2), Value(true));

    // Joins the names into one string, so that a row order reads as "ADBC" in the table and in a
    // failure message.
    const auto names = [&rows] {
        QStringList list;
        for (int i = 0; i < rows.numberOfExperimentRows(); ++i)
            list << rows.experimentValue("varName", i).toString();
        return list.join(QString());
    };
    struct Case {
        QList<int> dragged;
        int drop;
        const char* result;
    };
    // The drop index applies to the list left once the dragged rows are out. Dragging A to 2
    // leaves BCD and gives BCAD; dragging B and C to 4 leaves AD, and the index past the end
    // appends them. A negative index changes nothing.
    const Case cases[] = {{{1, 2}, 4, "ADBC"}, {{2}, 0, "CABD"}, {{0}, 2, "BCAD"}, {{1}, -1, "ABCD"}};
    for (const Case& c : cases) {
        // Refilled for every case, as each drop reorders the rows in place. A bare string serves
        // as a row here and reads back as its varName.
        rows.setExperimentControlParameters(Array{"A", "B", "C", "D"});
        rows.acceptParametersDrop(c.dragged, c.drop);
        EXPECT_EQ(names(), c.result);
    }
    // Index 7 lies beyond the four rows, so nothing may be removed, either from the table or from
    // the array handed back for storing.
    rows.removeSubjectParameter(7);
    EXPECT_EQ(rows.numberOfExperimentRows(), 4);
    EXPECT_EQ(rows.getExperimentControlParameters().count(), 4);
}

TEST_F(PropertySheetsTest, TheIncompatibleDisplayAlertAsksToReviseTheDisplaySettings)
{
    // Calls the alert directly, without staging a missing display. The scripted dialogs record it,
    // and the size is asserted before the first entry is read.
    designer.IncompatibleDisplayAlert();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "The display number is not available on this system. We will set it to the "
                                       "first display available with a compatible resolution.");
    EXPECT_EQ(dialogs.alerts[0].message, "You should revise the Display settings!");
    EXPECT_EQ(dialogs.alerts[0].buttons, QStringList{"OK"});
}
