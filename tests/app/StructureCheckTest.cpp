/*
 * Builds small trees of events, runs the structure check over them, and compares the marks on the
 * nodes, the lines in the designer and application logs, and the groups left open in the outline.
 * The marks are kept on the nodes, so a test can set one beforehand and read the result after the
 * check returns. checkGroupEvent() checks the group it is given, checkEventStructure() climbs from
 * clicked nodes to the top level, and doCheckEventStructure() takes the nodes as selected. The
 * last test follows the marks from a store file through the designer and a click back into the
 * saved file.
 */
#include "app/common/DesignerLog.h"
#include "app/common/OutlineExpansion.h"
#include "app/designer/AppController.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/StructureCheck.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "support/app/DesignerTrees.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include <set>

using namespace tp;
using namespace tp::test;

namespace {

// An outline that remembers which nodes are open and counts its redraws.
class RecordingOutline : public OutlineExpansion {
public:
    // The set holds bare addresses that are compared but never followed. The nodes must outlive
    // its use, since a new node at a freed address would count as open.
    bool isItemExpanded(const TreeNode::Ptr& node) const override { return open.count(node.get()); }
    void expandItem(const TreeNode::Ptr& node) override { open.insert(node.get()); }
    void collapseItem(const TreeNode::Ptr& node) override { open.erase(node.get()); }
    void redraw() override { ++redraws; }

    std::set<const TreeNode*> open;
    // Counts calls, not nodes: a check of several selected nodes is expected to add one.
    int redraws = 0;
};

// The sub-kind is stored under a key that depends on the kind: "VisualName" here, "MethodName",
// "ProcedureName" and "ComposeName" in the builders below. Kind and key have to be changed
// together.
TreeNode::Ptr visual(const QString& name) { return leafNode(name, "Visual Stimulus", {{"VisualName", "Basic"}}); }
// The sub-kind decides what the method may hold: a visual stimulus passes directly under "Trial
// Design" but is refused under "Staircase".
TreeNode::Ptr method(const QString& name, const char* subKind, std::initializer_list<TreeNode::Ptr> children = {})
{
    return groupNode(name, "Method", {{"MethodName", subKind}}, children);
}
TreeNode::Ptr procedure(const QString& name, std::initializer_list<TreeNode::Ptr> children = {})
{
    return groupNode(name, "Procedure", {{"ProcedureName", "nAFC"}}, children);
}
TreeNode::Ptr composed(const QString& name, const char* subKind, std::initializer_list<TreeNode::Ptr> children = {})
{
    return groupNode(name, "Composed Stimuli", {{"ComposeName", subKind}}, children);
}

// Searches the direct children only and returns the first match, so of two equal names the later
// one is never found. Gives a null pointer when there is none.
TreeNode::Ptr childNamed(const TreeNode::Ptr& parent, const QString& name)
{
    for (const TreeNode::Ptr& child : parent->children())
        if (dataOf(child).name() == name)
            return child;
    return nullptr;
}

class StructureCheckTest : public ::testing::Test {
protected:
    // The check works on the fixture's outline through this pointer. The outline is declared
    // before the check, so it is destroyed after it.
    StructureCheckTest() { check.setOutline(&outline); }

    // Whether the designer-log line holding the text is bold.
    bool isBoldLine(const QString& text) const
    {
        // Looks at the first block that holds the text and judges it by its first fragment, so a
        // line that turns bold further on counts as not bold.
        for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next())
            if (block.text().contains(text))
                return block.begin().fragment().charFormat().fontWeight() >= QFont::Bold;
        // Reports the missing line as a failure of its own; otherwise EXPECT_FALSE would pass for
        // a line that was never written.
        ADD_FAILURE() << "no line " << text.toStdString();
        return false;
    }

    // Two separate logs: this one captures the application's log, the next is the designer's own.
    // The check refers to the designer log, so that has to be declared ahead of it.
    LogCapture appLog;
    DesignerLog log;
    RecordingOutline outline;
    StructureCheck check{log};
};

TEST_F(StructureCheckTest, TrialDesignHoldsMethodsProceduresAndStimuliWhileAStaircaseHoldsProceduresOnly)
{
    const TreeNode::Ptr gabor = visual("Gabor");
    const TreeNode::Ptr staircase = method("Stair", "Staircase", {gabor});
    // The result is valid only if the check accepts each level on the way down, from the inner
    // method to the stimulus in a "Static" inside a "Timeline". One refusal anywhere would show in
    // the mark of the whole design.
    const TreeNode::Ptr design =
        method("Design", "Trial Design",
               {method("Inner", "Constant Stimuli", {procedure("P", {visual("V")})}),
                procedure("Q", {composed("T", "Timeline", {composed("S", "Static", {visual("W")})})}),
                visual("Cue"), leafNode("Pause", "Misc Stimulus", {{"MiscName", "Blank"}})});

    EXPECT_EQ(check.checkGroupEvent(design), validity::valid);
    EXPECT_EQ(check.checkGroupEvent(staircase), validity::unacceptedChild);
    // A refusal marks both sides: the group gets unacceptedChild and the refused child
    // notAccepted. The return value is the group's mark, not the child's.
    EXPECT_EQ(validityOf(staircase), validity::unacceptedChild);
    EXPECT_EQ(validityOf(gabor), validity::notAccepted);
    const QString line = "Event 'Stair' of category 'Method' does not support event 'Gabor' of "
                         "category 'Visual Stimulus'.";
    EXPECT_TRUE(log.plainText().contains(line));
    EXPECT_FALSE(isBoldLine(line));
    EXPECT_TRUE(appLog.contains("Problem with 'Method' having 'Visual Stimulus' child with subkind "
                                "'Basic': {Gabor}"));
}

TEST_F(StructureCheckTest, ARefusalOutranksAnInvalidDescendantAndIsNotLiftedBack)
{
    // The order of the children is the point. "Broken" first gives the experiment invalidBelow,
    // the refused "Nested" raises it to unacceptedChild, and neither the second broken procedure
    // nor the valid stimulus at the end may bring it down again.
    const TreeNode::Ptr experiment = groupNode(
        "E", "Experiment", {},
        {procedure("Broken", {method("M", "Staircase")}),  // gives 3 first
         groupNode("Nested", "Experiment"),                 // refused: 0
         procedure("AlsoBroken", {method("N", "Bayesian")}), visual("Fine")});
    EXPECT_EQ(check.checkGroupEvent(experiment), validity::unacceptedChild);
    EXPECT_EQ(validityOf(experiment), validity::unacceptedChild);

    // The counterpart without a refused child of its own: a valid child and a broken procedure
    // leave the group at invalidBelow.
    const TreeNode::Ptr onlyInvalidBelow =
        groupNode("F", "Experiment", {}, {visual("A"), procedure("Broken", {method("M", "Staircase")})});
    EXPECT_EQ(check.checkGroupEvent(onlyInvalidBelow), validity::invalidBelow);
}

TEST_F(StructureCheckTest, ARunTimeFailureSurvivesEveryCheck)
{
    const TreeNode::Ptr failedStimulus = visual("Failed");
    const TreeNode::Ptr failedProcedure = procedure("Failing", {visual("Fine")});
    // One failure sits on a stimulus and one on a group, because the check handles a group's own
    // mark and the marks below it in different steps.
    const TreeNode::Ptr experiment =
        groupNode("E", "Experiment", {}, {procedure("P", {failedStimulus}), failedProcedure});
    dataOf(failedStimulus).setIsValid(validity::runtimeFailure);
    dataOf(failedProcedure).setIsValid(validity::runtimeFailure);
    // Repeated because each check starts from the marks that the one before left; a failure could
    // survive the first round and still be lost in a later one.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(check.checkGroupEvent(experiment), validity::invalidBelow);
        EXPECT_EQ(validityOf(failedStimulus), validity::runtimeFailure);
        EXPECT_EQ(validityOf(failedProcedure), validity::runtimeFailure);
        // A failed group keeps its mark, but its children are still checked and get marks of their
        // own.
        EXPECT_EQ(validityOf(failedProcedure->childAtIndex(0)), validity::valid);
    }
}

TEST_F(StructureCheckTest, AFolderMarksEveryChildAndItselfWithoutADesignerLogLine)
{
    // The stimulus would be valid here if it were checked, so its unchecked mark below shows that
    // the check stops at the refused experiment.
    const TreeNode::Ptr experiment = groupNode("E", "Experiment", {}, {visual("V")});
    const TreeNode::Ptr subfolder = groupNode("Sub", "Undefined");
    const TreeNode::Ptr stray = visual("Stray");
    const TreeNode::Ptr folder = groupNode("Folder", "Undefined", {}, {experiment, subfolder, stray});

    // A group of kind "Undefined" counts as a folder. It ends as checkedFolder even though all its
    // children are refused, where another group would get unacceptedChild.
    EXPECT_EQ(check.checkGroupEvent(folder), validity::checkedFolder);
    EXPECT_EQ(validityOf(folder), validity::checkedFolder);
    for (const TreeNode::Ptr& child : {experiment, subfolder, stray})
        EXPECT_EQ(validityOf(child), validity::notAccepted);
    // The children of a refused child are not checked.
    EXPECT_EQ(validityOf(experiment->childAtIndex(0)), validity::unchecked);
    EXPECT_TRUE(log.plainText().isEmpty());
    // Folders of experiments are how the store is organised: only the stray stimulus is a problem.
    EXPECT_EQ(appLog.lines().filter("Problem with").size(), 1);
    EXPECT_TRUE(appLog.contains("Problem with 'Undefined' having 'Visual Stimulus' child"));
}

// An event just added under an experiment has no category yet: the outline marks it and the
// designer log says which event it is, but the application log holds no line with an empty sub-kind.
TEST_F(StructureCheckTest, AnEventWithoutCategoryYetWritesNoProblemLine)
{
    // With no properties there is no sub-kind to name, which is why the application log has to
    // stay silent about this refusal.
    const TreeNode::Ptr added = leafNode("Untitled", "Undefined", {});
    const TreeNode::Ptr experiment = groupNode("E", "Experiment", {}, {visual("V"), added});
    EXPECT_EQ(check.checkGroupEvent(experiment), validity::unacceptedChild);
    EXPECT_EQ(validityOf(added), validity::notAccepted);
    EXPECT_TRUE(log.plainText().contains("does not support event 'Untitled' of category 'Undefined'"));
    // The failure message prints the whole captured log, so an unexpected line can be read at
    // once.
    EXPECT_TRUE(appLog.lines().filter("Problem with").isEmpty()) << qPrintable(appLog.lines().join(u'\n'));
    EXPECT_FALSE(appLog.contains("(null)"));
}

TEST_F(StructureCheckTest, ANodeWithoutNameOrKindLogsNoContainmentError)
{
    const TreeNode::Ptr child = visual("V");
    // The kind and sub-kind are set and only the name is empty. The marks are therefore given as
    // usual, while the designer log gets no line, as it would have no name to show.
    const TreeNode::Ptr unnamed = groupNode("", "Method", {{"MethodName", "Staircase"}}, {child});
    EXPECT_EQ(check.checkGroupEvent(unnamed), validity::unacceptedChild);
    EXPECT_EQ(validityOf(child), validity::notAccepted);
    EXPECT_TRUE(log.plainText().isEmpty());
}

TEST_F(StructureCheckTest, ValidGroupsCloseAgainAndInvalidOnesStayOpen)
{
    const TreeNode::Ptr validClosed = procedure("Valid", {visual("V")});
    const TreeNode::Ptr validOpen = procedure("Open", {visual("W")});
    const TreeNode::Ptr invalid = method("Stair", "Staircase", {visual("X")});
    const TreeNode::Ptr experiment = groupNode("E", "Experiment", {}, {validClosed, validOpen, invalid});
    // Of the groups in this tree just this one starts open, so the outline's state before the
    // check differs between the two valid procedures.
    outline.open.insert(validOpen.get());

    check.checkGroupEvent(experiment);
    // Both valid procedures end as they began, one closed and one open. The staircase and the
    // experiment also began closed but must end open, so that the refused stimulus can be seen.
    EXPECT_FALSE(outline.isItemExpanded(validClosed));
    EXPECT_TRUE(outline.isItemExpanded(validOpen));
    EXPECT_TRUE(outline.isItemExpanded(invalid));
    // The experiment holds an invalid node, so it stays open to show it.
    EXPECT_TRUE(outline.isItemExpanded(experiment));
}

TEST_F(StructureCheckTest, TheClickCheckTakesTheTopLevelNodeAndNeverTheProtectedGroups)
{
    const TreeNode::Ptr stimulus = visual("Deep");
    const TreeNode::Ptr experiment =
        groupNode("E", "Experiment", {}, {method("M", "Staircase", {procedure("P", {stimulus})})});
    // An experiment inside an experiment is refused, so any check of "Kept" would change its mark.
    // Finding it unchecked after the click proves that the check never reached it.
    const TreeNode::Ptr stored = groupNode("Kept", "Experiment", {}, {groupNode("X", "Experiment")});
    const TreeNode::Ptr storage = groupNode("Storage", "Protected", {}, {stored});
    const TreeNode::Ptr trash = groupNode("Trash", "Protected", {}, {method("Old", "Staircase", {visual("Y")})});
    // Gives both protected groups a known mark, which must be found unchanged after each check.
    dataOf(storage).setIsValid(validity::checkedFolder);
    dataOf(trash).setIsValid(validity::checkedFolder);
    // The climb from a clicked node ends below this root, so the trees must hang under one. The
    // stimulus climbs through its procedure and its method to the experiment "E".
    const TreeNode::Ptr root = rootNode({experiment, storage, trash});

    // The three nodes lead to three top-level nodes, "E", "Storage" and "Trash", but only the
    // first of these is checked.
    check.checkEventStructure({stimulus, stored, trash->childAtIndex(0)});
    EXPECT_EQ(validityOf(experiment), validity::valid);
    EXPECT_EQ(validityOf(stimulus), validity::valid);
    // Nodes in "Storage" and "Trash" lead to their protected group, which is left alone.
    for (const TreeNode::Ptr& node : {storage, trash})
        EXPECT_EQ(validityOf(node), validity::checkedFolder);
    EXPECT_EQ(validityOf(stored), validity::unchecked);
    // One redraw for three clicked nodes, so the outline is redrawn once at the end and not for
    // each node.
    EXPECT_EQ(outline.redraws, 1);

    // The check action takes the selected node itself.
    check.doCheckEventStructure({stored, storage});
    // The same node that the click left unchecked is now checked, because the action does not
    // climb to "Storage" first. "Storage" itself is passed over even when selected directly.
    EXPECT_EQ(validityOf(stored), validity::unacceptedChild);
    EXPECT_EQ(validityOf(storage), validity::checkedFolder);
    EXPECT_EQ(outline.redraws, 2);
}

// A store as an experimenter leaves it: a folder of experiments and one experiment at the top
// level, its staircase holding a stimulus directly and its dynamic sequence a movie. The click on
// a stimulus checks the whole experiment; the marks are saved with the store and read back.
TEST(StructureCheckEndToEndTest, MarksOfAClickedExperimentAreSavedWithTheStore)
{
    // Declared first, so that it is in place before the store's path is asked for and is removed
    // only after the designer has gone.
    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    const auto entry = [](const char* name, const char* kind, const char* key, const char* subKind) {
        Dictionary leaf = leafEntry(name, kind);
        leaf.setValue("Properties", Dictionary{{key, subKind}});
        leaf.setValue("Valid", -1);
        return leaf;
    };
    const auto group = [](const char* name, const char* kind, const char* key, const char* subKind,
                          const Array& entries) {
        Dictionary node = groupEntry(name, kind, entries);
        node.setValue("Properties", Dictionary{{key, subKind}});
        return node;
    };
    // Two children here are refused, at different depths: "Loose" directly in the staircase and
    // the movie "Clip" in the dynamic sequence. The image "Frame" beside the movie is accepted, so
    // it is the sub-kind that decides there.
    const Array events{
        group("Design", "Method", "MethodName", "Trial Design",
              Array{group("Stair", "Method", "MethodName", "Staircase",
                          Array{group("2AFC", "Procedure", "ProcedureName", "nAFC",
                                      Array{entry("Target", "Visual Stimulus", "VisualName", "Advanced"),
                                            group("Flicker", "Composed Stimuli", "ComposeName", "Dynamic",
                                                  Array{entry("Frame", "Multimedia", "MultimediaName", "Image"),
                                                        entry("Clip", "Multimedia", "MultimediaName", "Movie")})}),
                                entry("Loose", "Visual Stimulus", "VisualName", "Basic")}),
                    entry("Instructions", "Multimedia", "MultimediaName", "Text")})};
    // "Lab" is the control: its experiment is not clicked and has to come back from the file with
    // the mark it was stored with.
    const Array top{groupEntry("Lab", "Undefined", Array{experimentEntry("Old", "AAAAA")}),
                    experimentEntry("Contrast", "BBBBB", events)};
    ASSERT_TRUE(plist::writeFile(ExperimentsStore::storePath(), setOf(top)));
    AppController designer(dialogs);
    ASSERT_TRUE(designer.loadExperimentsAtSetUp());
    RecordingOutline outline;
    designer.structureCheck().setOutline(&outline);

    const TreeNode::Ptr experiment = childNamed(designer.treeData(), "Contrast");
    // Stops here on a missing experiment, as the next lines follow the pointer.
    ASSERT_TRUE(experiment);
    const TreeNode::Ptr design = experiment->childAtIndex(0);
    const TreeNode::Ptr stair = design->childAtIndex(0);
    const TreeNode::Ptr target = stair->childAtIndex(0)->childAtIndex(0);
    // Only the deepest stimulus is passed on, yet the check climbs to "Contrast" and marks the
    // whole experiment, siblings included.
    designer.structureCheck().checkEventStructure({target});
    ASSERT_TRUE(designer.SaveExperiments());

    // Built anew from the file, so the marks compared below are those that were saved and not
    // those still in the designer's memory.
    const std::shared_ptr<SimpleTreeNode> saved = SimpleTreeNode::treeFromDictionary(
        plist::readFile(ExperimentsStore::storePath())->toDictionary());
    const TreeNode::Ptr savedExperiment = childNamed(saved, "Contrast");
    // Follows child indexes from the saved "Contrast": an empty path is the experiment itself, and
    // {0, 0, 0, 1, 1} leads through "Design", "Stair", "2AFC" and "Flicker" to "Clip".
    const auto codeAt = [&](std::initializer_list<int> path) {
        TreeNode::Ptr node = savedExperiment;
        for (int index : path)
            node = node->childAtIndex(index);
        return validityOf(node);
    };
    // The marks rise step by step. "Clip" is refused, so "Flicker" gets unacceptedChild and "2AFC"
    // above it invalidBelow. "Stair" has that invalid child and also refuses "Loose", and the
    // refusal wins. "Design" and "Contrast" refuse nothing themselves and get invalidBelow.
    EXPECT_EQ(codeAt({}), validity::invalidBelow);
    EXPECT_EQ(codeAt({0}), validity::invalidBelow);                  // Design
    EXPECT_EQ(codeAt({0, 0}), validity::unacceptedChild);            // Stair holds "Loose"
    EXPECT_EQ(codeAt({0, 0, 0}), validity::invalidBelow);            // 2AFC
    EXPECT_EQ(codeAt({0, 0, 0, 0}), validity::valid);                // Target
    EXPECT_EQ(codeAt({0, 0, 0, 1}), validity::unacceptedChild);      // Flicker holds "Clip"
    EXPECT_EQ(codeAt({0, 0, 0, 1, 0}), validity::valid);             // Frame
    EXPECT_EQ(codeAt({0, 0, 0, 1, 1}), validity::notAccepted);       // Clip
    EXPECT_EQ(codeAt({0, 0, 1}), validity::notAccepted);             // Loose
    EXPECT_EQ(codeAt({0, 1}), validity::valid);                      // Instructions
    // The folder was not selected: its experiment keeps its stored mark.
    EXPECT_EQ(validityOf(childNamed(saved, "Lab")->childAtIndex(0)), 1);

    const QString designerLog = designer.designerLog().plainText();
    EXPECT_TRUE(designerLog.contains("Event 'Stair' of category 'Method' does not support event "
                                     "'Loose' of category 'Visual Stimulus'."));
    EXPECT_TRUE(designerLog.contains("Event 'Flicker' of category 'Composed Stimuli' does not "
                                     "support event 'Clip' of category 'Multimedia'."));
    // The outline started with nothing open, so the check itself opened these two groups: "Stair"
    // for the refused "Loose", and "2AFC" for the invalid "Flicker" inside it.
    EXPECT_TRUE(outline.isItemExpanded(stair));
    EXPECT_TRUE(outline.isItemExpanded(stair->childAtIndex(0)));
}

}  // namespace
