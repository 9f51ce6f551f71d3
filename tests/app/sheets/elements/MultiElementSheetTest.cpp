// The multi-element sheet over a designer without windows: which children take a row of each
// sub-kind, what a row writes into its child, the duration and frame rate handed to the lists,
// unknown sub-kinds and the guarded change of tab.
#include "app/designer/AppController.h"
#include "app/sheets/elements/MultiElementSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/store/ExperimentsStore.h"
#include "editors/elements/MEFListDataSource.h"
#include "editors/elements/RDKListDataSource.h"
#include "editors/elements/SSSListDataSource.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/PreferenceValues.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

struct Child {
    const char* name;
    const char* kind;
    Dictionary properties;
};

// The properties are copied deeply because a Dictionary shares its contents and the same Child can
// serve several cases; what the sheet writes for one case must not reach the next.
Dictionary leaf(const Child& child)
{
    return Dictionary{{"Name", child.name},
                      {"Kind", child.kind},
                      {"Properties", child.properties.deepMutableCopy()},
                      {"Protected", false},
                      {"Valid", 1}};
}

const Child visual(const char* name, const char* duration = "3")
{
    return {name, "Visual Stimulus", {{"VisualName", "Basic"}, {"Duration", duration}}};
}

class MultiElementSheetTest : public ::testing::Test {
protected:
    MultiElementSheetTest() { designer.loadExperimentsAtSetUp(); }

    void make(const Dictionary& properties, const std::vector<Child>& children,
              const Dictionary& experimentProperties = {})
    {
        Array entries;
        for (const Child& child : children)
            entries.append(leaf(child));
        Dictionary experiment = experimentEntry(
            "Study", "00001",
            {Dictionary{{"Group", "Elements"}, {"Entries", entries}, {"Kind", "Multi-Elements"},
                        {"Properties", properties.deepMutableCopy()}, {"Protected", false}, {"Valid", 1}}});
        // The returned Dictionary shares its contents with the experiment's, so adding to this
        // temporary changes the experiment.
        experiment.dictionaryValue("Properties").addEntries(experimentProperties);
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experiment}));
        const TreeNode::List nodes = set->children();
        // The list keeps hold of the nodes while their temporary root lets go of them; they then
        // enter the designer's tree at position 0, where node() looks.
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        sheets().setSelection([this] { return TreeNode::List{node()}; });
    }

    PropertySheets& sheets() { return designer.propertySheets(); }
    MultiElementSheet& sheet() { return designer.stimulusSheets().multiElementSheet(); }
    TreeNode::Ptr node() const { return designer.treeData()->childAtIndex(0)->childAtIndex(0); }
    Dictionary properties() const { return simpleNodeData(node())->properties(); }
    Dictionary child(int i) const { return simpleNodeData(node()->childAtIndex(i))->properties(); }
    void open() { ASSERT_TRUE(sheets().openPropertiesSheet()); }
    void ok() { sheets().theSheetOK(); }

    TemporaryHome home;
    // 75 Hz differs from the 50 Hz that one test gives its experiment, so the two sources of the
    // rate cannot be mistaken for each other.
    DisplayRatePreferences display{75};
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
};

// Text that is not exactly one number counts as 0: "1.5" gives 1.5, while the variable "[D]" and
// the pair "1 2" give 0.
TEST(MultiElementDuration, IsTheNodesDurationWhenItIsOneNumber)
{
    const struct {
        const char* stored;
        float duration;
    } cases[] = {{"2", 2.0f}, {"1.5", 1.5f}, {"[D]", 0.0f}, {"1 2", 0.0f}, {"", 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MultiElementSheet::durationOf(Dictionary{{"Duration", c.stored}}), c.duration) << c.stored;
}

// RDK takes the visual stimuli and passes over the sound; MEF takes the image but not the text;
// SSS takes the image but not the sound. A child with a row stores it under the sub-kind's name,
// and one without must stay exactly as it was.
TEST_F(MultiElementSheetTest, EachSubKindGivesRowsToItsEligibleChildrenOnly)
{
    const Child sound{"Beep", "Multimedia", {{"MultimediaName", "Sound"}, {"Duration", "3"}}};
    const Child image{"Picture", "Multimedia", {{"MultimediaName", "Image"}, {"Duration", "3"}}};
    const Child text{"Words", "Multimedia", {{"MultimediaName", "Text"}, {"Duration", "3"}}};
    const struct {
        const char* subKind;
        std::vector<Child> children;
        std::vector<bool> takesRow;
        // True only for RDK, whose rows also set the child's own Duration; the children of MEF and
        // SSS keep their "3".
        bool childTakesRowDuration;
    } cases[] = {
        {"RDK", {visual("A"), sound, visual("B")}, {true, false, true}, true},
        {"MEF", {image, text, visual("C")}, {true, false, true}, false},
        {"SSS", {visual("D"), image, sound}, {true, true, false}, false},
    };
    for (const auto& c : cases) {
        designer.treeData()->removeChildren();
        make({{"MEName", c.subKind}, {"Duration", "2"}}, c.children);
        // Deep copies, since plain ones would share the children's contents, change along with
        // them and let the later comparison pass whatever was written.
        const std::vector<Dictionary> before{child(0).deepMutableCopy(), child(1).deepMutableCopy(),
                                             child(2).deepMutableCopy()};
        open();
        EXPECT_EQ(sheets().operationsFor("Multi-Elements")->form->selectedTab(), c.subKind);
        // The disclosure's name comes from the sub-kind in lower case: "RDK" gives
        // "rdkDisclosure".
        EXPECT_TRUE(sheet().form().isChecked(QStringLiteral("%1Disclosure").arg(QString(c.subKind).toLower())));
        ok();
        const Array rows = properties().arrayValue("ElementList");
        EXPECT_EQ(rows.count(), std::count(c.takesRow.begin(), c.takesRow.end(), true)) << c.subKind;
        // Counts rows, not children, and moves on only where a child has one. For RDK, child 0
        // reads row 0, child 1 is passed over and child 2 reads row 1.
        qsizetype row = 0;
        for (int i = 0; i < 3; ++i) {
            const Dictionary after = child(i);
            if (!c.takesRow[std::size_t(i)]) {
                EXPECT_EQ(after, before[std::size_t(i)]) << c.subKind << " child " << i << " untouched";
                continue;
            }
            const Dictionary stored = after.dictionaryValue(c.subKind);
            EXPECT_FALSE(stored.isEmpty()) << c.subKind << " child " << i;
            EXPECT_FALSE(stored.contains("StimulusName"));
            const QString rowDuration = rows.at(row++).toDictionary().stringValue("Duration");
            EXPECT_EQ(stored.stringValue("Duration"), rowDuration);
            if (c.childTakesRowDuration)
                EXPECT_EQ(after.stringValue("Duration"), rowDuration) << c.subKind;
            else
                EXPECT_EQ(after.stringValue("Duration"), "3") << c.subKind << " keeps its own duration";
        }
        EXPECT_FALSE(log.contains("elementsList")) << c.subKind << ": the rows are stored, not dumped";
        // Emptied for the next case, so that each checks only its own lines.
        log.clear();
    }
}

// The node's duration reaches the list in seconds, and the frame duration is the inverse of the
// rate: 1 / 50 = 0.02 s with the experiment's own rate, 1 / 75 s without one.
TEST_F(MultiElementSheetTest, TheListsGetTheNodesDurationAndTheExperimentsRateElseTheApplications)
{
    make({{"MEName", "RDK"}, {"Duration", "2"}}, {visual("A", "[T]"), visual("B", "[T]")},
         {{"DisplayFrameRate", "50"}});
    open();
    EXPECT_FLOAT_EQ(sheet().frameRate(), 50.0f);
    EXPECT_FLOAT_EQ(sheet().rdk().frameDuration(), 0.02f);
    EXPECT_DOUBLE_EQ(sheet().rdk().duration.secsText.toDouble(), 2.0);
    // The sheet is closed before the node it edits is removed from the tree.
    sheets().theSheetCancel();

    designer.treeData()->removeChildren();
    make({{"MEName", "RDK"}, {"Duration", "[D]"}}, {visual("A")});
    open();
    EXPECT_FLOAT_EQ(sheet().frameRate(), 75.0f) << "no DisplayFrameRate: the application's";
    EXPECT_FLOAT_EQ(sheet().rdk().frameDuration(), 1.0f / 75.0f);
}

// The two children present on opening have rows. The child inserted while the sheet is open has
// none, so OK must pass it over although its kind is eligible.
TEST_F(MultiElementSheetTest, EligibleChildrenBeyondTheRowsAreLeftAsTheyAre)
{
    make({{"MEName", "RDK"}}, {visual("A"), visual("B")});
    open();
    const auto extra = SimpleTreeNode::treeFromDictionary(setOf({leaf(visual("Late", "7"))}));
    const TreeNode::Ptr late = extra->childAtIndex(0);
    extra->removeChildren();
    node()->insertChild(late, 2);
    ok();
    EXPECT_TRUE(child(0).contains("RDK"));
    EXPECT_TRUE(child(1).contains("RDK"));
    EXPECT_FALSE(child(2).contains("RDK"));
    EXPECT_EQ(child(2).stringValue("Duration"), "7");
}

// The node is renamed to Examples on opening, before OK. The last two checks show that OK stores
// neither an ElementList in the node nor an RDK entry in the child.
TEST_F(MultiElementSheetTest, AnUnknownSubKindOpensAsExamplesWhichWritesNothing)
{
    make({{"MEName", "Swarm"}}, {visual("A")});
    open();
    EXPECT_TRUE(log.contains("Error: mestimuliName 'Swarm' in populateMEStimuliProperties unknown or does not exist, "
                             "set to MESTIM_EXAMPLES_KIND"));
    EXPECT_EQ(properties().stringValue("MEName"), "Examples");
    ok();
    EXPECT_EQ(properties(), (Dictionary{{"MEName", "Examples"}}));
    EXPECT_FALSE(child(0).contains("RDK"));
}

// The change is refused while the last argument is false. Once the tab has changed, the SSS list
// is filled from the same two children, and OK writes under the new sub-kind.
TEST_F(MultiElementSheetTest, AnotherTabNeedsControlAndFillsTheNewList)
{
    make({{"MEName", "RDK"}}, {visual("A"), visual("B")});
    open();
    EXPECT_FALSE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "SSS", false));
    EXPECT_TRUE(sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, "SSS", true));
    sheet().form().selectTab("SSS");
    sheets().didSelectTabViewItem(PropertySheets::TabView::Category, "SSS");
    EXPECT_EQ(sheet().sss().rows().count(), 2);
    ok();
    EXPECT_EQ(properties().stringValue("MEName"), "SSS");
    EXPECT_TRUE(child(0).contains("SSS"));
}

}  // namespace
