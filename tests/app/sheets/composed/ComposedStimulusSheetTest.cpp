// The composed-stimulus sheet over a designer without windows: each tab's defaults, fill and
// write-back into the node and its children, the adjust control and the temporal-frequency rules of
// the dynamic tab, the frame rate, the association variable, unknown sub-kinds and the guarded
// change of tab.
#include "app/designer/AppController.h"
#include "app/sheets/composed/ComposedStimulusSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/ExperimentVariables.h"
#include "editors/composed/EventsDataSource.h"
#include "editors/timeline/TimelineDataSource.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/PreferenceValues.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;
using namespace tp::composedtab;

namespace {

// Builds one node's dictionary in its stored form. A node with children, or with group set,
// carries its name under "Group" and its children under "Entries"; a leaf carries its name under
// "Name".
Dictionary entry(const QString& name, const QString& kind, const Dictionary& properties, const Array& children = {},
                 bool group = false)
{
    Dictionary node{{"Kind", kind}, {"Properties", properties}, {"Protected", false}, {"Valid", 1}};
    // The flag is for a group without children: the list alone would turn an empty composition
    // into a leaf.
    if (group || !children.isEmpty()) {
        node.setValue("Group", name);
        node.setValue("Entries", children);
    } else {
        node.setValue("Name", name);
    }
    return node;
}

class ComposedSheetTest : public ::testing::Test {
protected:
    ComposedSheetTest() { designer.loadExperimentsAtSetUp(); }

    // One experiment holding one composed node with the given children.
    void make(const Dictionary& composed, const std::vector<Dictionary>& children,
              const Dictionary& experimentProperties = {})
    {
        Array entries;
        int n = 0;
        for (const Dictionary& child : children)
            entries.append(entry(QStringLiteral("Part%1").arg(++n), "Visual Stimulus", child));
        Dictionary experiment = experimentEntry("Study", "00001",
                                                {entry("Composition", "Composed Stimuli", composed, entries, true)});
        // A copied Dictionary shares its contents with the one it came from, so the entries added
        // to settings land in the experiment itself.
        Dictionary settings = experiment.dictionaryValue("Properties");
        settings.addEntries(experimentProperties);
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experiment}));
        const TreeNode::List nodes = set->children();
        // The list holds the nodes while their temporary root gives them up; only then do they
        // enter the designer's tree.
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        sheets().setSelection([this] { return TreeNode::List{node()}; });
    }

    PropertySheets& sheets() { return designer.propertySheets(); }
    ComposedStimulusSheet& sheet() { return designer.stimulusSheets().composedSheet(); }
    SheetForm& form() { return sheet().form(); }
    EventsDataSource& events() { return sheet().events(); }
    TreeNode::Ptr node() const { return designer.treeData()->childAtIndex(0)->childAtIndex(0); }
    // Returns a handle on the node's own properties, not a snapshot, so comparing before and after
    // needs a deep copy.
    Dictionary properties() const { return simpleNodeData(node())->properties(); }
    Dictionary child(int i) const { return simpleNodeData(node()->childAtIndex(i))->properties(); }
    void open() { ASSERT_TRUE(sheets().openPropertiesSheet()); }
    void ok() { sheets().theSheetOK(); }

    // The order of these members matters: the designer is built last, from dialogs and within the
    // temporary home, and is destroyed first, before what it uses.
    TemporaryHome home;
    DisplayRatePreferences display{100};
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
};

// The dynamic case starts with the Duration "[D]" and still has it afterwards, beside five added
// keys. The other setters start from an empty dictionary, so the result is exactly what they add.
TEST(ComposedDefaults, AddOnlyTheMissingKeysOfEachSubKind)
{
    Dictionary dynamic{{"Duration", "[D]"}};
    ComposedStimulusSheet::setDefaultComplexStimuliDynamic(dynamic);
    EXPECT_EQ(dynamic, (Dictionary{{"Duration", "[D]"}, {"DynamicMode", "Fused"}, {"DynamicTF", "0"},
                                   {"DynamicLoop", "Play until"}, {"DynamicNbLoop", "0"},
                                   {"DynamicOrder", "Normal"}}));
    const struct {
        // The setters take the Dictionary by value and still change the caller's, because copies
        // share their contents.
        void (*setter)(Dictionary);
        Dictionary expected;
    } cases[] = {
        {&ComposedStimulusSheet::setDefaultComplexStimuliStatic, {{"Duration", "0."}}},
        {&ComposedStimulusSheet::setDefaultComplexStimuliTimeline, {{"Duration", "1.0"}}},
        {&ComposedStimulusSheet::setDefaultComplexStimuliConditional, {}},
        {&ComposedStimulusSheet::setDefaultComplexStimuliAssociation, {{"NameLevel", "enter your variable here"}}},
    };
    for (const auto& c : cases) {
        Dictionary properties;
        c.setter(properties);
        EXPECT_EQ(properties, c.expected);
    }
}

// The node's duration is the variable "[D]" and each child refers to it as "[$D]". As no child
// departs from that, the adjust control stays hidden and the confirmed "2" goes to the node and
// all three children.
TEST_F(ComposedSheetTest, ADynamicDurationFollowedByEveryChildIsWrittenIntoThemAll)
{
    make({{"ComposeName", "Dynamic"}, {"Duration", "[D]"}, {"DynamicMode", "Temporal Frequency"}},
         {{{"Duration", "[$D]"}}, {{"Duration", "[$D]"}}, {{"Duration", "[$D]"}}});
    open();
    EXPECT_FALSE(events().dynamicControls.adjustDurationShown);
    EXPECT_EQ(form().selectedTab(), "Dynamic");
    EXPECT_TRUE(form().isChecked(dynamicDisclosure));
    events().dynamicControls.durationText = "2";
    ok();
    EXPECT_EQ(properties().stringValue("Duration"), "2");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(child(i).stringValue("Duration"), "2") << i;
}

// One child with a duration of its own, "0.5", is enough to show the adjust control. The "2" then
// stays out of the children: two keep their reference "[$D]" and the middle one keeps its number.
TEST_F(ComposedSheetTest, ADynamicChildOfItsOwnDurationShowsTheAdjustControlAndNoDurationIsWritten)
{
    make({{"ComposeName", "Dynamic"}, {"Duration", "[D]"}, {"DynamicMode", "Temporal Frequency"}},
         {{{"Duration", "[$D]"}}, {{"Duration", "0.5"}}, {{"Duration", "[$D]"}}});
    open();
    EXPECT_TRUE(events().dynamicControls.adjustDurationShown);
    events().dynamicControls.durationText = "2";
    ok();
    EXPECT_EQ(child(0).stringValue("Duration"), "[$D]");
    EXPECT_EQ(child(1).stringValue("Duration"), "0.5");
    EXPECT_EQ(child(2).stringValue("Duration"), "[$D]");
}

// Frames and seconds convert through the frame duration: at 100 Hz a frame lasts 0.01 s, so 0.05 s
// shows as 5 frames, and 3 frames are written back as 3 x 0.01 = 0.03 s.
TEST_F(ComposedSheetTest, AChangedFrameCountReachesItsChildAsDynDuration)
{
    make({{"ComposeName", "Dynamic"}, {"DynamicMode", "None"}},
         {{{"DynDuration", "0.05"}}, {{"DynDuration", "0.1"}}}, {{"DisplayFrameRate", "100"}});
    open();
    EXPECT_FLOAT_EQ(events().getFrameDuration(), 0.01f) << "the experiment's rate";
    ASSERT_EQ(events().dynamicRows().size(), 2u);
    EXPECT_EQ(events().dynamicRows()[0].nbFrameName, 5);
    events().setObjectValue(ComposedTable::Dynamic, Value(3), "NbFrameName", 0);
    ok();
    EXPECT_EQ(child(0).stringValue("DynDuration"), "0.030000");
    // The row that was not edited is written too, in six decimals: "0.1" comes back as "0.100000".
    EXPECT_EQ(child(1).stringValue("DynDuration"), "0.100000");
}

// Fused shows half the display rate, 100 / 2 = 50. None disables the field, and OK then resets the
// stored "7" to "0".
TEST_F(ComposedSheetTest, TheFrequencyFieldFollowsTheModeAndTheApplicationsRate)
{
    make({{"ComposeName", "Dynamic"}, {"DynamicMode", "Fused"}}, {{}, {}});
    open();
    EXPECT_EQ(events().dynamicControls.frequencyText, "50") << "half of 100 Hz";
    EXPECT_FLOAT_EQ(events().getFrameDuration(), 0.01f) << "no DisplayFrameRate: the application's rate";
    sheets().theSheetCancel();

    simpleNodeData(node())->properties().setValue("DynamicMode", "None");
    simpleNodeData(node())->properties().setValue("DynamicTF", "7");
    open();
    EXPECT_FALSE(events().dynamicControls.frequencyEnabled);
    ok();
    EXPECT_EQ(properties().stringValue("DynamicTF"), "0");
}

// The first opening puts known values into both matrices. On the second the stored texts match no
// item, so each is logged and the earlier choice stays; OK then writes "Play" over "Sometimes".
TEST_F(ComposedSheetTest, UnknownLoopAndOrderAreLoggedAndLeaveTheMatrices)
{
    make({{"ComposeName", "Dynamic"}, {"DynamicLoop", "Play"}, {"DynamicOrder", "Random"}}, {{}});
    open();
    EXPECT_EQ(form().titleOfSelectedItem(dynamicLoop), "Play");
    EXPECT_EQ(form().titleOfSelectedItem(dynamicOrder), "Random");
    sheets().theSheetCancel();
    simpleNodeData(node())->properties().setValue("DynamicLoop", "Sometimes");
    simpleNodeData(node())->properties().setValue("DynamicOrder", "Sideways");
    open();
    EXPECT_TRUE(log.contains("Error: DynamicLoop 'Sometimes' in populateComplexStimuliProperties unknown"));
    EXPECT_TRUE(log.contains("Error: DynamicOrder 'Sideways' in populateComplexStimuliProperties unknown"));
    EXPECT_EQ(form().titleOfSelectedItem(dynamicLoop), "Play") << "left as it was";
    form().selectItemAtIndex(dynamicOrder, 1);
    ok();
    EXPECT_EQ(properties().stringValue("DynamicLoop"), "Play");
    EXPECT_EQ(properties().stringValue("DynamicOrder"), "Back and Forth");
}

// The table holds strengths in percent and the children hold fractions: 50 is written as 0.500000,
// and the row left alone, at 100, as 1.000000.
TEST_F(ComposedSheetTest, AStaticStrengthIsWrittenAsAFractionAndOperationsReachTheChildrenInOrder)
{
    make({{"ComposeName", "Static"}, {"Duration", "0.5"}}, {{}, {}});
    open();
    EXPECT_TRUE(form().isChecked(staticDisclosure));
    EXPECT_EQ(events().staticControls.durationText, "0.5");
    ASSERT_EQ(events().staticRows().size(), 2u);
    events().setObjectValue(ComposedTable::Static, Value(50.0), "StrengthName", 0);
    // The second row gets an operation unlike the first row's, since with equal operations a
    // swapped order would go unnoticed.
    events().setObjectValue(ComposedTable::Static, Value(1), "OperationName", 1);
    const QStringList operations = events().UpdateEventsWithOperationTable();
    ok();
    EXPECT_EQ(child(0).stringValue("OpStrength"), "0.500000");
    EXPECT_EQ(child(1).stringValue("OpStrength"), "1.000000");
    EXPECT_EQ(child(0).stringValue("Operation"), operations.at(0));
    EXPECT_EQ(child(1).stringValue("Operation"), operations.at(1));
    EXPECT_NE(operations.at(0), operations.at(1));
    EXPECT_EQ(properties().stringValue("Duration"), "0.5");
}

// An RSVP row's duration covers all its images, while the child stores the time of one: 2 s over 4
// images gives 0.5. With 0 images there is nothing to divide by, so "[T]" stays and one log line
// names the child.
TEST_F(ComposedSheetTest, ATimelineDividesAnRSVPRowAndRemovesALinkTheRowHasNot)
{
    // "Gone" is the name of no child here, so OK removes the SOAEvent key that refers to it.
    make({{"ComposeName", "Timeline"}, {"Duration", "3"}},
         {{{"RSVPMode", "YES"}, {"NbRSVPImages", "4"}, {"Duration", "0.25"}, {"SOAEvent", "Gone"}},
          {{"RSVPMode", "YES"}, {"NbRSVPImages", "0"}, {"Duration", "[T]"}}});
    open();
    EXPECT_EQ(sheet().timeline().timelineDuration, "3");
    sheet().timeline().selectRow(0);
    sheet().timeline().ChangeDurationName("2");
    ok();
    EXPECT_EQ(child(0).value("Duration"), Value(0.5));
    EXPECT_FALSE(child(0).contains("SOAEvent"));
    EXPECT_EQ(child(1).stringValue("Duration"), "[T]");
    EXPECT_EQ(log.lines().filter("'Part2'").size(), 1) << qPrintable(log.lines().join('\n'));
}

// A variable typed in brackets is stored bare, joins the list of variables and is selected at the
// next opening. An expression such as "contrast+1" is stored as typed but stays out of the list.
TEST_F(ComposedSheetTest, TheAssociationVariableIsStoredWithoutBracketsAndOfferedAgain)
{
    make({{"ComposeName", "Association"}}, {{}, {}});
    open();
    EXPECT_EQ(form().text(associationParameter), ExperimentVariables::placeholder);
    EXPECT_EQ(form().indexOfSelectedItem(associationParameter), -1) << "the placeholder selects nothing";
    EXPECT_FALSE(designer.variables().getTheVariablesList().contains(ExperimentVariables::placeholder));
    form().setText(associationParameter, "[contrast]");
    ok();
    EXPECT_EQ(properties().stringValue("NameLevel"), "contrast");
    EXPECT_TRUE(properties().contains("Associations"));

    open();
    EXPECT_EQ(form().text(associationParameter), "contrast");
    const int offered = int(designer.variables().getTheVariablesList().indexOf("contrast"));
    // An absent name would give -1, which is also the index of no selection, so without this check
    // the next comparison could pass for the wrong reason.
    ASSERT_GE(offered, 0);
    EXPECT_EQ(form().indexOfSelectedItem(associationParameter), offered);
    const QStringList before = designer.variables().getTheVariablesList();
    form().setText(associationParameter, "contrast+1");
    ok();
    EXPECT_EQ(properties().stringValue("NameLevel"), "contrast+1");
    EXPECT_EQ(designer.variables().getTheVariablesList(), before) << "an expression adds nothing";
}

// The fallback renames the node's sub-kind on opening, before OK. OK itself adds nothing: the
// Duration "9" and the child stay as stored.
TEST_F(ComposedSheetTest, AnUnknownSubKindOpensAsExamplesWhichWritesNothing)
{
    make({{"ComposeName", "Collage"}, {"Duration", "9"}}, {{{"Duration", "1"}}});
    open();
    EXPECT_TRUE(log.contains("Error: complexstimuliName 'Collage' in populateComplexStimuliProperties unknown or "
                             "does not exist, set to COMPLEXSTIM_EXAMPLES_KIND"));
    EXPECT_EQ(properties().stringValue("ComposeName"), "Examples");
    EXPECT_EQ(form().selectedTab(), "Examples");
    ok();
    EXPECT_EQ(properties(), (Dictionary{{"ComposeName", "Examples"}, {"Duration", "9"}}));
    EXPECT_EQ(child(0), (Dictionary{{"Duration", "1"}}));
}

// The change of tab is refused while the last argument is false. An accepted change drops the old
// settings: the static 0.5 s does not carry over, and the node starts from the timeline's default
// "1.0", shown as "1".
TEST_F(ComposedSheetTest, AnotherTabNeedsControlAndResetsTheNode)
{
    make({{"ComposeName", "Static"}, {"Duration", "0.5"}}, {{}, {}});
    open();
    EXPECT_FALSE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Timeline", false));
    EXPECT_TRUE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "Timeline", true));
    form().selectTab("Timeline");
    sheets().didSelectTabViewItem(PropertySheets::TabView::Category, "Timeline");
    EXPECT_EQ(sheet().timeline().timelineDuration, "1") << "the timeline's default, snapped";
    ok();
    EXPECT_EQ(properties(), (Dictionary{{"ComposeName", "Timeline"}, {"Duration", "1"}}));
}

// The new node has no ComposeName, only selectCategorySubtype. The sheet opens on the tab which
// that key names; after OK the choice is stored as ComposeName and the temporary key is gone.
TEST_F(ComposedSheetTest, ANewNodeTakesTheSubKindChosenInTheOutline)
{
    make({{"selectCategorySubtype", "Timeline"}}, {{}});
    open();
    EXPECT_EQ(form().selectedTab(), "Timeline");
    ok();
    EXPECT_EQ(properties().stringValue("ComposeName"), "Timeline");
    EXPECT_FALSE(properties().contains("selectCategorySubtype"));
    EXPECT_EQ(properties().stringValue("Duration"), "1");
}

}  // namespace
