// The run hand-off without a run: the reactions to the runner's endings as one table, each ending
// told from its record by every reader, the commands that refuse to start or stop before the
// runner, the Experiments menu's path, the session sheet's codes, a session folder that cannot be
// made, and the question when an experiment with recorded sessions is renamed.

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
#include "runner/session/SessionEnding.h"
#include "runner/session/SessionJournal.h"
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

// A session's ending as the runner records it.
SessionEnding recorded(SessionEnding::Way way, SessionEnding::DataFile dataFile, int trials,
                       const QString& journalNote = QString(), const QString& firstError = QString())
{
    // The set-up code and the warning flag keep the values that a new SessionEnding has, so a case
    // built here cannot test either; endingOf() sets those two instead.
    SessionEnding ending;
    ending.way = way;
    ending.dataFile = dataFile;
    ending.finishedTrials = trials;
    ending.journalNote = journalNote;
    ending.firstError = firstError;
    return ending;
}

// Sets just what the reaction table below varies. The data file's state, the trial count and the
// two texts keep their defaults, so the table cannot show how a reaction depends on them.
SessionEnding endingOf(SessionEnding::Way way, int setUpCode = 0, bool warned = false)
{
    SessionEnding ending;
    ending.way = way;
    ending.setUpCode = setUpCode;
    ending.warned = warned;
    return ending;
}

// Each row holds an ending, whether the run was recording, and the complete reaction expected of
// runReaction(). Comparing all the fields in each row means that a change meant for one ending
// also shows where it spills over into another.
TEST(RunReactions, EachEndingGivesItsCodeLineQuestionDatabaseActionAndCheck)
{
    using W = SessionEnding::Way;
    using L = RunReaction::Line;
    using A = RunReaction::Alert;
    using D = RunReaction::Database;
    // The code is read from the ending itself, the other expectations from the reaction. A failed
    // set-up and a refused session hand on their set-up code, so 6 stays 6 and 10 stays 10, while
    // the other endings here give 0, 0xFF00, 0xFF01 or 0xFFFF.
    struct Case {
        SessionEnding ending;
        // The same ending can react differently by this flag. A stop by the user asks about the
        // data when it is true (AskKeep) and just saves the database when it is false; a failure
        // changes from NoteOrDelete to Save.
        bool recording;
        int code;
        L line;
        const char* text;
        A alert;
        D database;
        // True where the reaction asks for the tree to be checked again: a run that failed on an
        // error, and the set-up codes 5 and 9. Set-up code 6, which has an alert of its own, and a
        // refused session leave the tree alone.
        bool recheck;
    };
    // The warning flag matters for a normal end alone: it turns code 0 into 0xFF01 and adds the
    // warning line. The stopped and failed rows that also carry the flag keep their own code and
    // line, so the way of ending comes before the warning.
    const Case cases[] = {
        {endingOf(W::Ended), true, 0, L::None, "", A::None, D::Save, false},
        {endingOf(W::Ended), false, 0, L::None, "", A::None, D::Save, false},
        {endingOf(W::Ended, 0, true), true, 0xFF01, L::Warning,
         "Be careful: Some warnings have been emitted while the experiment was running!", A::None, D::Save, false},
        {endingOf(W::StoppedByUser, 0, true), true, 0xFF00, L::Warning, "The experiment has been stopped by the user!",
         A::KeepSessionData, D::AskKeep, false},
        // A test run has no data to keep: nothing is asked and the database is saved.
        {endingOf(W::StoppedByUser), false, 0xFF00, L::Warning, "The experiment has been stopped by the user!",
         A::None, D::Save, false},
        // A failed run says why in an alert too, recording or not.
        {endingOf(W::FailedOnError, 0, true), true, 0xFFFF, L::Error, "The experiment aborted due to some fatal error",
         A::RunFailed, D::NoteOrDelete, true},
        {endingOf(W::FailedOnError), false, 0xFFFF, L::Error, "The experiment aborted due to some fatal error",
         A::RunFailed, D::Save, true},
        {endingOf(W::SetUpFailed, 6), true, 6, L::None, "", A::DisplayModeInvalid, D::NoteOrDelete, false},
        {endingOf(W::SetUpFailed, 5), true, 5, L::Error, "The experiment aborted due to a fatal error (code 5)",
         A::RunFailed, D::NoteOrDelete, true},
        {endingOf(W::SetUpFailed, 9), false, 9, L::Error, "The experiment aborted due to a fatal error (code 9)",
         A::RunFailed, D::Save, true},
        // A session refused because its files cannot be written: the tree is not at fault.
        {endingOf(W::Refused, 10), true, 10, L::Error, "The session could not start: its files cannot be written",
         A::RunFailed, D::NoteOrDelete, false},
    };
    for (const Case& c : cases) {
        const RunReaction reaction = runReaction(c.ending, c.recording);
        // Rows can share a code, such as 0xFFFF for a failed run with and without recording, so
        // the trace adds "recording" or "test" to tell the two apart. The code is printed in hex,
        // 0xFF01 as ff01.
        SCOPED_TRACE(testing::Message() << std::hex << c.code << (c.recording ? " recording" : " test"));
        EXPECT_EQ(c.ending.code(), c.code);
        EXPECT_EQ(reaction.line, c.line);
        // A row with "" also accepts a null QString, since Qt compares a null and an empty string
        // as equal.
        EXPECT_EQ(reaction.text, QString::fromLatin1(c.text));
        EXPECT_EQ(reaction.alert, c.alert);
        EXPECT_EQ(reaction.database, c.database);
        EXPECT_EQ(reaction.recheckTree, c.recheck);
    }
}

// The second flag counts only when the first is true: both values give 1 with a false first flag,
// but 2 and 3 with a true one. Cancel gives 0, which no OK returns, so a caller can test for it
// alone.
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
    // The base classes and all members are constructed before this body runs, so the designer and
    // its page already exist while the tree is filled.
    RunHandOffTest()
    {
        QDir().mkpath(paths::desktop());
        // Positions matter here: the procedure is child 0 of the experiment and the text is child
        // 0 of the procedure, the path that target() follows.
        const Array study{test::groupEntry("Choice", "Procedure", {test::leafEntry("Target", "Multimedia")})};
        // EXPECT and not ASSERT, because GoogleTest's fatal checks return from the function, which
        // a constructor does not allow. A failed load is reported, but the set-up goes on.
        EXPECT_TRUE(designer.loadExperimentsAtSetUp());
        const auto set = SimpleTreeNode::treeFromDictionary(
            test::setOf({test::experimentEntry("Study", "00001", study),
                         test::groupEntry("Folder", "Undefined", {test::experimentEntry("Nested", "00002")}),
                         test::groupEntry("Lone", "Method", {})}));
        // The list is taken before removeChildren(), as the set has no children to give
        // afterwards. The nodes leave the set before they go into the designer's tree, so they do
        // not hang under two parents.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        page.show();
        // A known starting mode for all tests. The client window's test turns it round first, to
        // see that a run turns it back.
        page.setWindowed(false);
    }

    // Looks at the direct children of the root only, so "Nested" is not found, and it goes by the
    // present name: after a rename the old name gives a null pointer. The callers that dereference
    // the result rely on the tree built above.
    TreeNode::Ptr top(const QString& name) const
    {
        for (const TreeNode::Ptr& node : designer.treeData()->children())
            if (simpleNodeData(node)->name() == name)
                return node;
        return {};
    }
    // Finds the text by position at each call, starting from the name "Study", so it must not be
    // used once that experiment has been renamed.
    TreeNode::Ptr target() const { return top("Study")->childAtIndex(0)->childAtIndex(0); }
    void select(const TreeNode::List& nodes) { page.outlineView()->selectNodes(nodes); }
    ExperimentTreeModel& tree() { return page.outlineView()->treeModel(); }

    // The order of these members matters. They are constructed from top to bottom and destroyed in
    // reverse, so the log is captured before the designer starts, and the page goes before the
    // designer, the preferences and the dialogs it depends on.
    LogCapture log;
    UserDefaults prefs;
    Preferences preferences{prefs};
    test::ScriptedDesignerDialogs designerDialogs;
    // A second name for the inherited controller. The base class is constructed before the
    // members, so the reference is valid when the designer below takes its address.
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
    // One node anywhere inside an experiment is enough, even the text two levels down. Two
    // experiments that could each be run alone still disable the button together, so the number of
    // nodes counts as well as their place.
    const Case cases[] = {
        {"nothing", {}, false},
        {"the experiment", {top("Study")}, true},
        {"a stimulus in it", {target()}, true},
        {"a method in none", {top("Lone")}, false},
        {"two experiments", {top("Study"), top("Folder")->childAtIndex(0)}, false},
    };
    for (const Case& c : cases) {
        // The button is read right after the selection changes, with no turn of the event loop
        // here, so its state has to follow the selection at once.
        select(c.selection);
        EXPECT_EQ(page.runButton()->isEnabled(), c.enabled) << c.what;
    }
}

TEST_F(RunHandOffTest, TwoSelectedNodesLogTheErrorAndLeaveTheButtonOff)
{
    // The run is called directly below and not through the button, because Qt ignores click() on a
    // disabled button and the message would then never be reached.
    select({top("Study"), top("Lone")});
    // Puts the button in the state that a press leaves. Without this the check that it is off
    // would pass even if the refusal never touched it.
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
    // Answers are indexes into the alert's buttons and must be set before the click, since the
    // alert is answered while click() runs. Here 1 is "Cancel" and 0 is "Yes".
    designerDialogs.alertAnswers = {1};
    page.runButton()->click();
    // Stops the test on a wrong count, because the next lines read alerts[0].
    ASSERT_EQ(designerDialogs.alerts.size(), 1u);
    EXPECT_EQ(designerDialogs.alerts[0].title, "'Target' cannot be run as an Experiment!");
    EXPECT_EQ(designerDialogs.alerts[0].message, "Would you like to run its root experiment entitled 'Study'?");
    EXPECT_EQ(designerDialogs.alerts[0].buttons, QStringList({"Yes", "Cancel"}));
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
    EXPECT_FALSE(page.runButton()->isChecked());

    // "Yes": the experiment's session sheet, attached; cancelled, the button steps back.
    designerDialogs.alertAnswers = {0};
    page.runButton()->click();
    // One sheet in total, so the cancelled question before it opened none. The recorded flag is
    // true for an attached sheet and false for a window of its own.
    EXPECT_EQ(designerDialogs.sessionSheets, std::vector<bool>({true}));
    // The sheet's title shows that "Yes" took the root experiment and not the selected text; it is
    // still set after the sheet was cancelled.
    EXPECT_EQ(designer.getSessionInformationDataSource().getExperimentTitle(), "Study");
    EXPECT_FALSE(page.runButton()->isChecked());
}

TEST_F(RunHandOffTest, AMethodOutsideAnyExperimentIsNotRun)
{
    // "Lone" stands at the top level with no experiment above it, so there is no root experiment
    // to offer and the run ends in a log line before any sheet.
    select({top("Lone")});
    page.setRunButtonOn(true);
    designer.runHandOff().runExperiment();
    EXPECT_TRUE(designer.designerLog().plainText().contains(
        "Error: event 'Lone' is not a part of an Experiment, and cannot be run!"));
    EXPECT_FALSE(page.runButton()->isChecked());
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
}

// A menu path runs from the chosen item outwards: "Nested", then its folder, then "Experiments".
// Its names must still match the tree, so after the folder's rename the old path leads nowhere,
// although "Nested" itself is still there.
TEST_F(RunHandOffTest, AMenuPathFindsItsExperimentAndAPathThroughARenamedGroupRunsNothing)
{
    // The sheet is shown as a window of its own; cancelled, the button steps back.
    designer.runHandOff().runExperimentFromMenu({"Nested", "Folder", "Experiments"});
    EXPECT_EQ(designerDialogs.sessionSheets, std::vector<bool>({false}));
    EXPECT_EQ(designer.getSessionInformationDataSource().getExperimentTitle(), "Nested");
    EXPECT_FALSE(page.runButton()->isChecked());

    ASSERT_TRUE(tree().renameNode(top("Folder"), "Renamed"));
    // Switched on by hand, because a button that was off already could not tell "left alone" from
    // "switched off".
    page.setRunButtonOn(true);
    designer.runHandOff().runExperimentFromMenu({"Nested", "Folder", "Experiments"});
    // Still the sheet of the first call; a run through the old path would have made it two.
    EXPECT_EQ(designerDialogs.sessionSheets.size(), 1u);
    EXPECT_TRUE(page.runButton()->isChecked()) << "the button is left as it was";
    // Nothing is selected in this test. The lookup finds "Study" at the top level and gives a null
    // pointer for "Nested", which lies in a folder.
    EXPECT_EQ(designer.runHandOff().findSelectedNodeWitheName("Study"), top("Study"));
    EXPECT_FALSE(designer.runHandOff().findSelectedNodeWitheName("Nested"));
}

// The sheet's check enters the session in the database before the session's folder is made. If the
// folder then fails, the hand-off has to take the entry out again, or the database would list a
// session that never ran.
TEST_F(RunHandOffTest, ASessionFolderThatCannotBeMadeLeavesNoSessionEntry)
{
    const SubjectEntry ann = subject("Ann");
    const GroupEntry controls = group("Controls");
    SessionInformationDataSource& sheet = designer.getSessionInformationDataSource();
    sheet.awakeFromNib();
    // "00001" is the ID that "Study" has in the tree, and the one by which its database entry is
    // fetched below.
    sheet.setSessionInformation(
        Dictionary{{"ExpID", "00001"}, {"ExpTitle", "Study"}, {"DisplayViewingDistance", "600"}, {"ExpParameters", Array()}});
    sheet.selectSubject(ann.id);
    sheet.selectGroup(controls.id);
    // This check has a side effect that the test needs: it registers the session. The count of 1
    // below confirms the entry, so that the empty result at the end means a removal.
    ASSERT_EQ(sheet.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    const std::optional<ExperimentEntry> experiment = database.fetchExperimentWithID("00001");
    ASSERT_TRUE(experiment.has_value());
    ASSERT_EQ(database.fetchSessionWithAttributes(std::nullopt, ann, controls, *experiment).size(), 1u);

    // The data folder went away after the sheet was filled: the experiment's folder cannot be made.
    ASSERT_TRUE(QDir(paths::resolve(sheet.getDataFolder())).removeRecursively());
    // No value means that there is nothing to run. The two checks after it cover both places that
    // knew the session: the database and the sheet.
    EXPECT_FALSE(designer.runHandOff().setSessionInformation().has_value());
    EXPECT_TRUE(database.fetchSessionWithAttributes(std::nullopt, ann, controls, *experiment).empty());
    EXPECT_FALSE(sheet.getCurrentSession().has_value());
}

TEST_F(RunHandOffTest, RenamingAnExperimentWithRecordedSessionsAsks)
{
    // Puts the entry for "Study" in place; the question further down depends on it. "Nested" gets
    // no such entry here and is renamed silently.
    ASSERT_TRUE(database.fetchExperimentWithAttributes(Dictionary{{"expid", "00001"}, {"name", "Study"}}).has_value());
    // An experiment without sessions is renamed without a question.
    ASSERT_TRUE(tree().renameNode(top("Folder")->childAtIndex(0), "Nested 2"));
    EXPECT_TRUE(designerDialogs.alerts.empty());

    // "Cancel": the name comes back from the experiment's title.
    designerDialogs.alertAnswers = {0};
    // Held by pointer, since a lookup by name would depend on the outcome: the node is "Study"
    // after "Cancel" and "Study 2" after "Yes".
    const TreeNode::Ptr study = top("Study");
    // The rename reports success even when the answer is "Cancel", so the return value does not
    // tell whether the new name stayed; the name has to be read.
    ASSERT_TRUE(tree().renameNode(study, "Study 2"));
    ASSERT_EQ(designerDialogs.alerts.size(), 1u);
    // The order differs from the root experiment's question: 0 is "Cancel" here and 1 is "Yes", so
    // the scripted answers cannot be copied from one test to the other.
    EXPECT_EQ(designerDialogs.alerts[0].buttons, QStringList({"Cancel", "Yes", "No"}));
    EXPECT_EQ(simpleNodeData(study)->name(), "Study");
    EXPECT_EQ(database.fetchExperimentWithID("00001")->name, "Study");

    // "Yes": the database's entry takes the new name.
    designerDialogs.alertAnswers = {1};
    ASSERT_TRUE(tree().renameNode(study, "Study 2"));
    EXPECT_EQ(simpleNodeData(study)->name(), "Study 2");
    EXPECT_EQ(database.fetchExperimentWithID("00001")->name, "Study 2");
}

// The four endings of a session, as the runner records them, each told from that one record by
// every reader: the stimulus screen's closing message, the designer log's line, the alert or
// question, and the note of the session's entry in the subject database.
TEST_F(RunHandOffTest, EachEndingIsToldByEveryReaderFromItsRecord)
{
    using Way = SessionEnding::Way;
    using DataFile = SessionEnding::DataFile;
    // The paths serve as message text only; this test writes no journal and no data file.
    const QString folder = QDir(paths::desktop()).filePath("MyExperiments/Study");
    // The same sentence goes into the endings and into the expected alert and note, so the test
    // checks that it is passed on unchanged, whatever its wording.
    const QString safe = SessionJournal::keptSentence(3, folder + "/Ann_1.journal");
    const QString journalFailed = "The session journal '" + folder + "/Ann_1.journal' could not be written: No "
                                  "space left on device. The session stops at trial 4; the 3 trials finished "
                                  "before it are safe in the journal.";
    const QString dataFileFailed = "The session data file '" + folder + "/Ann_1.dtspx' could not be written: "
                                   "Filename refers to a directory";
    const QString logShows = "The designer log shows the run's messages.";
    // Empty strings are expectations too: an empty line means that the designer log gains no text,
    // an empty alert title that no alert appears, and an empty note that the entry's notes stay
    // empty.
    struct Case {
        const char* what;
        SessionEnding ending;
        const char* closing;
        QString line;
        QString alertTitle;
        QString alertText;
        QString note;
    };
    // The journal's error is recorded with a line break at its end, yet the expected alert has
    // exactly one blank line after it, so the reaction has to trim the error before joining the
    // parts. The note of the stopped session takes its "2 trials" from the record's count.
    const Case cases[] = {
        {"ended", recorded(Way::Ended, DataFile::InPlace, 2),
         "Experiment ended. Press the ESC key.", "", "", "", ""},
        {"stopped by the user", recorded(Way::StoppedByUser, DataFile::InPlace, 2),
         "Experiment aborted. Press the ESC key.", "The experiment has been stopped by the user!",
         "The experiment has been stopped by the user!", "Would you like to keep the Session data?",
         "Ended early (stopped by the user) after 2 trials."},
        {"stopped by a journal that failed",
         recorded(Way::StoppedByJournal, DataFile::Unwritten, 3, safe, journalFailed + "\n"),
         "Experiment stopped: its trials could no longer be saved. Press the ESC key.",
         "The experiment aborted due to some fatal error", "The experiment aborted due to some fatal error",
         journalFailed + "\n\n" + safe + "\n\n" + logShows,
         "Ended early (stopped on an error). Its data file could not be written. " + safe},
        {"ended without its data file",
         recorded(Way::EndedWithoutDataFile, DataFile::Unwritten, 3, safe, dataFileFailed),
         "Experiment ended. Press the ESC key.", "The experiment aborted due to some fatal error",
         "The session ended, but its data file could not be written", dataFileFailed + "\n\n" + safe + "\n\n" + logShows,
         "Ended after its last trial, but its data file could not be written. " + safe},
    };

    // One subject and one group serve all the cases, so the database collects a further session
    // under the same pair with each round.
    const SubjectEntry ann = subject("Ann");
    const GroupEntry controls = group("Controls");
    SessionInformationDataSource& sheet = designer.getSessionInformationDataSource();
    sheet.awakeFromNib();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.setSessionInformation(Dictionary{
            {"ExpID", "00001"}, {"ExpTitle", "Study"}, {"DisplayViewingDistance", "600"}, {"ExpParameters", Array()}});
        sheet.selectSubject(ann.id);
        sheet.selectGroup(controls.id);
        ASSERT_EQ(sheet.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
        // Taken before the reaction, so that finding the entry later does not depend on what the
        // reaction leaves in the sheet.
        const qint64 entry = sheet.getCurrentSession()->id;
        // Drops the alerts of the round before; otherwise the count of one below would be wrong
        // from the second alert on.
        designerDialogs.alerts.clear();
        // For the question after a user's stop, answer 0 is the one that keeps the data, as the
        // entry must still exist below.
        designerDialogs.alertAnswers = {0};
        // The designer log grows from case to case. Its length before the reaction lets mid() cut
        // out just the text that this case adds.
        const QString logBefore = designer.designerLog().plainText();

        designer.runHandOff().reactTo(c.ending, Dictionary(), top("Study"));

        EXPECT_EQ(QString::fromLatin1(closingMessage(c.ending.way)), QLatin1String(c.closing));
        const QString logged = designer.designerLog().plainText().mid(logBefore.size());
        // The line has to stand at the start of the new text or right after a line break. A plain
        // search would also accept it in the middle of another line.
        if (c.line.isEmpty())
            EXPECT_TRUE(logged.trimmed().isEmpty()) << logged.toStdString();
        else
            EXPECT_TRUE(logged.startsWith(c.line) || logged.contains("\n" + c.line)) << logged.toStdString();
        if (c.alertTitle.isEmpty()) {
            EXPECT_TRUE(designerDialogs.alerts.empty());
        } else {
            ASSERT_EQ(designerDialogs.alerts.size(), 1u);
            EXPECT_EQ(designerDialogs.alerts[0].title, c.alertTitle);
            EXPECT_EQ(designerDialogs.alerts[0].message, c.alertText);
        }
        std::optional<SessionEntry> kept;
        // The query also returns the sessions of earlier rounds, as they share subject, group and
        // experiment, so the ID picks out the one of this case.
        for (const SessionEntry& session : database.fetchSessionWithAttributes(
                 std::nullopt, ann, controls, *database.fetchExperimentWithID("00001")))
            if (session.id == entry)
                kept = session;
        ASSERT_TRUE(kept.has_value()) << "the entry is kept";
        EXPECT_EQ(kept->notes, c.note);
    }
}

TEST_F(RunHandOffTest, TheClientWindowRunsTheChosenExperimentFullScreen)
{
    ClientWindow window(designer);
    window.show();
    designer.initClientExperiments();
    // A single row, because the list takes "Study" from the top level but neither "Nested" in its
    // folder nor the lone method.
    ASSERT_EQ(window.clientExperimentsTableView()->model()->rowCount(), 1);
    EXPECT_EQ(window.clientExperimentsTableView()->model()->index(0, 0).data().toString(), "Study");

    // Without a chosen row nothing runs and the run button is off.
    page.setRunButtonOn(true);
    window.clientRunButton()->click();
    EXPECT_TRUE(designerDialogs.sessionSheets.empty());
    EXPECT_FALSE(page.runButton()->isChecked());

    // Set to windowed so that the last check sees a real change; the fixture starts with it off.
    page.setWindowed(true);
    window.clientExperimentsTableView()->selectRow(0);
    window.clientRunButton()->click();
    EXPECT_EQ(designerDialogs.sessionSheets, std::vector<bool>({true}));
    EXPECT_FALSE(page.isWindowed()) << "a client's run is full screen";
    EXPECT_TRUE(log.contains("Running Client Experiment: Study"));
}

}  // namespace
