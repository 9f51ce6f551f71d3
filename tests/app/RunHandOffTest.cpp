// The run hand-off without a run: the reactions to the runner's codes as one table, the commands
// that refuse to start or stop before the runner, the Experiments menu's path, the session sheet's
// codes, a session folder that cannot be made, and the question when an experiment with recorded
// sessions is renamed.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/run/ClientWindow_p.h"
#include "app/run/RunReactions_p.h"
#include "app/store/ExperimentsStore.h"
#include "data/database/SessionInformationDataSource.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/data/SubjectDatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tp;

namespace {

TEST(RunReactions, EachCodeGivesItsLineQuestionDatabaseActionAndCheck)
{
    using L = RunReaction::Line;
    using A = RunReaction::Alert;
    using D = RunReaction::Database;
    struct Case {
        int code;
        bool recording;
        L line;
        const char* text;
        A alert;
        D database;
        bool recheck;
    };
    const Case cases[] = {
        {0, true, L::None, "", A::None, D::Save, false},
        {0, false, L::None, "", A::None, D::Save, false},
        {0xFF01, true, L::Warning, "Be careful: Some warnings have been emitted while the experiment was running!",
         A::None, D::Save, false},
        {0xFF00, true, L::Warning, "The experiment has been stopped by the user!", A::KeepSessionData, D::AskKeep,
         false},
        // A test run has no data to keep: nothing is asked and the database is saved.
        {0xFF00, false, L::Warning, "The experiment has been stopped by the user!", A::None, D::Save, false},
        // A failed run says why in an alert too, recording or not.
        {0xFFFF, true, L::Error, "The experiment aborted due to some fatal error", A::RunFailed, D::Delete, true},
        {0xFFFF, false, L::Error, "The experiment aborted due to some fatal error", A::RunFailed, D::Save, true},
        {6, true, L::None, "", A::DisplayModeInvalid, D::Delete, false},
        {5, true, L::Error, "The experiment aborted due to a fatal error (code 5)", A::RunFailed, D::Delete, true},
        {9, false, L::Error, "The experiment aborted due to a fatal error (code 9)", A::RunFailed, D::Save, true},
        // A session refused because its files cannot be written: the tree is not at fault.
        {10, true, L::Error, "The session could not start: its files cannot be written", A::RunFailed, D::Delete,
         false},
    };
    for (const Case& c : cases) {
        const RunReaction reaction = runReaction(c.code, c.recording);
        SCOPED_TRACE(testing::Message() << std::hex << c.code << (c.recording ? " recording" : " test"));
        EXPECT_EQ(reaction.line, c.line);
        EXPECT_EQ(reaction.text, QString::fromLatin1(c.text));
        EXPECT_EQ(reaction.alert, c.alert);
        EXPECT_EQ(reaction.database, c.database);
        EXPECT_EQ(reaction.recheckTree, c.recheck);
    }
}

TEST(RunReactions, TheSessionSheetsButtonsGiveTheirCodes)
{
    EXPECT_EQ(RunHandOff::theSessionSheetOK(false, false), 1);
    EXPECT_EQ(RunHandOff::theSessionSheetOK(false, true), 1);
    EXPECT_EQ(RunHandOff::theSessionSheetOK(true, false), 2);
    EXPECT_EQ(RunHandOff::theSessionSheetOK(true, true), 3);
    EXPECT_EQ(RunHandOff::theSessionSheetCancel(), 0);
}

// The designer with its window over a tree: "Study" (a procedure "Choice" holding a text "Target")
// at the top, "Folder" holding "Nested", and a lone method outside any experiment; the subject
// database in the temporary home.
class RunHandOffTest : public ::testing::Test, public test::SubjectDatabaseFixture {
protected:
    RunHandOffTest()
    {
        QDir().mkpath(paths::desktop());
        const Array study{test::groupEntry("Choice", "Procedure", {test::leafEntry("Target", "Multimedia")})};
        EXPECT_TRUE(designer.loadExperimentsAtSetUp());
        const auto set = SimpleTreeNode::treeFromDictionary(
            test::setOf({test::experimentEntry("Study", "00001", study),
                         test::groupEntry("Folder", "Undefined", {test::experimentEntry("Nested", "00002")}),
                         test::groupEntry("Lone", "Method", {})}));
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        page.show();
        page.setWindowed(false);
    }

    TreeNode::Ptr top(const QString& name) const
    {
        for (const TreeNode::Ptr& node : designer.treeData()->children())
            if (simpleNodeData(node)->name() == name)
                return node;
        return {};
    }
    TreeNode::Ptr target() const { return top("Study")->childAtIndex(0)->childAtIndex(0); }
    void select(const TreeNode::List& nodes) { page.outlineView()->selectNodes(nodes); }
    ExperimentTreeModel& tree() { return page.outlineView()->treeModel(); }

    LogCapture log;
    UserDefaults prefs;
    Preferences preferences{prefs};
    test::ScriptedDesignerDialogs designerDialogs;
    DataController& database = controller;
    AppController designer{designerDialogs, &database};
    DesignerPage page{designer, prefs, preferences};
};

TEST_F(RunHandOffTest, TheRunButtonIsOnlyEnabledForOneNodeInAnExperiment)
{
    struct Case {
        const char* what;
        TreeNode::List selection;
        bool enabled;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"the experiment", {top("Study")}, true},
        {"a stimulus in it", {target()}, true},
        {"a method in none", {top("Lone")}, false},
        {"two experiments", {top("Study"), top("Folder")->childAtIndex(0)}, false},
    };
    for (const Case& c : cases) {
        select(c.selection);
        EXPECT_EQ(page.runButton()->isEnabled(), c.enabled) << c.what;
    }
}

TEST_F(RunHandOffTest, TwoSelectedNodesLogTheErrorAndLeaveTheButtonOff)
{
    select({top("Study"), top("Lone")});
    page.setRunButtonOn(true);
    designer.runHandOff().runExperiment();
    EXPECT_TRUE(designer.designerLog().plainText().contains("Error: Cannot run empty or multiple selections"));
    EXPECT_FALSE(page.runButton()->isChecked());
    EXPECT_EQ(designerDialogs.beeps, 1);
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
}

TEST_F(RunHandOffTest, AStimulusOffersItsExperimentAndCancelRunsNothing)
{
    select({target()});
    designerDialogs.alertAnswers = {1};
    page.runButton()->click();
    ASSERT_EQ(designerDialogs.alerts.size(), 1u);
    EXPECT_EQ(designerDialogs.alerts[0].title, "'Target' cannot be run as an Experiment!");
    EXPECT_EQ(designerDialogs.alerts[0].message, "Would you like to run its root experiment entitled 'Study'?");
    EXPECT_EQ(designerDialogs.alerts[0].buttons, QStringList({"Yes", "Cancel"}));
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
    EXPECT_FALSE(page.runButton()->isChecked());

    // "Yes": the experiment's session sheet, attached; cancelled, the button steps back.
    designerDialogs.alertAnswers = {0};
    page.runButton()->click();
    EXPECT_EQ(designerDialogs.sessionSheets, std::vector<bool>({true}));
    EXPECT_EQ(designer.getSessionInformationDataSource().getExperimentTitle(), "Study");
    EXPECT_FALSE(page.runButton()->isChecked());
}

TEST_F(RunHandOffTest, AMethodOutsideAnyExperimentIsNotRun)
{
    select({top("Lone")});
    page.setRunButtonOn(true);
    designer.runHandOff().runExperiment();
    EXPECT_TRUE(designer.designerLog().plainText().contains(
        "Error: event 'Lone' is not a part of an Experiment, and cannot be run!"));
    EXPECT_FALSE(page.runButton()->isChecked());
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
}

TEST_F(RunHandOffTest, AMenuPathFindsItsExperimentAndAPathThroughARenamedGroupRunsNothing)
{
    // The sheet is shown as a window of its own; cancelled, the button steps back.
    designer.runHandOff().runExperimentFromMenu({"Nested", "Folder", "Experiments"});
    EXPECT_EQ(designerDialogs.sessionSheets, std::vector<bool>({false}));
    EXPECT_EQ(designer.getSessionInformationDataSource().getExperimentTitle(), "Nested");
    EXPECT_FALSE(page.runButton()->isChecked());

    ASSERT_TRUE(tree().renameNode(top("Folder"), "Renamed"));
    page.setRunButtonOn(true);
    designer.runHandOff().runExperimentFromMenu({"Nested", "Folder", "Experiments"});
    EXPECT_EQ(designerDialogs.sessionSheets.size(), 1u);
    EXPECT_TRUE(page.runButton()->isChecked()) << "the button is left as it was";
    EXPECT_EQ(designer.runHandOff().findSelectedNodeWitheName("Study"), top("Study"));
    EXPECT_FALSE(designer.runHandOff().findSelectedNodeWitheName("Nested"));
}

TEST_F(RunHandOffTest, ASessionFolderThatCannotBeMadeLeavesNoSessionEntry)
{
    const SubjectEntry ann = subject("Ann");
    const GroupEntry controls = group("Controls");
    SessionInformationDataSource& sheet = designer.getSessionInformationDataSource();
    sheet.awakeFromNib();
    sheet.setSessionInformation(
        Dictionary{{"ExpID", "00001"}, {"ExpTitle", "Study"}, {"DisplayViewingDistance", "600"}, {"ExpParameters", Array()}});
    sheet.selectSubject(ann.id);
    sheet.selectGroup(controls.id);
    ASSERT_EQ(sheet.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    const std::optional<ExperimentEntry> experiment = database.fetchExperimentWithID("00001");
    ASSERT_TRUE(experiment.has_value());
    ASSERT_EQ(database.fetchSessionWithAttributes(std::nullopt, ann, controls, *experiment).size(), 1u);

    // The data folder went away after the sheet was filled: the experiment's folder cannot be made.
    ASSERT_TRUE(QDir(paths::resolve(sheet.getDataFolder())).removeRecursively());
    EXPECT_FALSE(designer.runHandOff().setSessionInformation().has_value());
    EXPECT_TRUE(database.fetchSessionWithAttributes(std::nullopt, ann, controls, *experiment).empty());
    EXPECT_FALSE(sheet.getCurrentSession().has_value());
}

TEST_F(RunHandOffTest, RenamingAnExperimentWithRecordedSessionsAsks)
{
    ASSERT_TRUE(database.fetchExperimentWithAttributes(Dictionary{{"expid", "00001"}, {"name", "Study"}}).has_value());
    // An experiment without sessions is renamed without a question.
    ASSERT_TRUE(tree().renameNode(top("Folder")->childAtIndex(0), "Nested 2"));
    EXPECT_TRUE(designerDialogs.alerts.empty());

    // "Cancel": the name comes back from the experiment's title.
    designerDialogs.alertAnswers = {0};
    const TreeNode::Ptr study = top("Study");
    ASSERT_TRUE(tree().renameNode(study, "Study 2"));
    ASSERT_EQ(designerDialogs.alerts.size(), 1u);
    EXPECT_EQ(designerDialogs.alerts[0].buttons, QStringList({"Cancel", "Yes", "No"}));
    EXPECT_EQ(simpleNodeData(study)->name(), "Study");
    EXPECT_EQ(database.fetchExperimentWithID("00001")->name, "Study");

    // "Yes": the database's entry takes the new name.
    designerDialogs.alertAnswers = {1};
    ASSERT_TRUE(tree().renameNode(study, "Study 2"));
    EXPECT_EQ(simpleNodeData(study)->name(), "Study 2");
    EXPECT_EQ(database.fetchExperimentWithID("00001")->name, "Study 2");
}

TEST_F(RunHandOffTest, TheClientWindowRunsTheChosenExperimentFullScreen)
{
    ClientWindow window(designer);
    window.show();
    designer.initClientExperiments();
    ASSERT_EQ(window.clientExperimentsTableView()->model()->rowCount(), 1);
    EXPECT_EQ(window.clientExperimentsTableView()->model()->index(0, 0).data().toString(), "Study");

    // Without a chosen row nothing runs and the run button is off.
    page.setRunButtonOn(true);
    window.clientRunButton()->click();
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
    EXPECT_FALSE(page.runButton()->isChecked());

    page.setWindowed(true);
    window.clientExperimentsTableView()->selectRow(0);
    window.clientRunButton()->click();
    EXPECT_EQ(designerDialogs.sessionSheets, std::vector<bool>({true}));
    EXPECT_FALSE(page.isWindowed()) << "a client's run is full screen";
    EXPECT_TRUE(log.contains("Running Client Experiment: Study"));
}

}  // namespace
