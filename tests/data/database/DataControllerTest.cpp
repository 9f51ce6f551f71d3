/*
 * Exercises the subject database through its controller, with dialogs and time replaced by a
 * fixture. Tests create entries, act on them through the controller, its lists and their
 * selections, and then read the store, the alerts or the disk, because a list by itself would not
 * prove that a change was stored. The recovery tests also lay out journals and data files and call
 * recoverInterruptedSessions() as a start does. They depend on an entry's path being the common
 * base name of its files, without an extension.
 */
#include "data/database/DataController.h"
#include "data/database/GroupListModel.h"
#include "data/database/SessionImportTarget_p.h"
#include "data/database/SessionListModel_p.h"
#include "data/database/SubjectAge_p.h"
#include "data/database/SubjectDatabase.h"
#include "data/database/SubjectListModel.h"
#include "model/files/Log.h"
#include "runner/experiment/SessionRecovery.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/SessionJournal.h"
#include "support/PreferenceValues.h"
#include "support/data/SubjectDatabaseFixture.h"
#include "support/runs/ExperimentSettings.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace tp;
using tp::test::SubjectDatabaseFixture;

namespace {

// Ann of the Controls group, the Contrast experiment, and her data folder, made as a run makes it.
struct AnnsSessions : SubjectDatabaseFixture {
    // Members are made in the order written, after the fixture they build on: the sessions need
    // the three entries, and the folder must be named before it can be created.
    const SubjectEntry ann = subject("Ann");
    const GroupEntry controls = group("Controls");
    const ExperimentEntry contrast = experiment("00001", "Contrast");
    const QString folder = home.file("Data/Exp_00001/Subject_Ann");
    // A constructor cannot stop a test with ASSERT, so the result is kept and the tests check it
    // before they write into the folder.
    const bool folderMade = QDir().mkpath(folder);

    // A session of Ann's in the Contrast experiment, its files named `name` in her folder.
    std::optional<SessionEntry> annsSession(qint64 index, const QString& name)
    {
        // The path carries no extension. The data file, the log and the journal of the session are
        // all found by adding theirs to it.
        return session(ann, controls, contrast, index, QDir(folder).filePath(name));
    }
};

// Selects a row of a list as a click does; with `keep`, as a click with Control held.
void selectRow(QItemSelectionModel& selection, int row, bool keep = false)
{
    const QAbstractItemModel& model = *selection.model();
    // Select adds to what is chosen already, while ClearAndSelect drops it first.
    const auto command = keep ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    // The range covers all columns because selectedRows() reports a row only when the whole of it
    // is selected.
    selection.select(QItemSelection(model.index(row, 0), model.index(row, model.columnCount() - 1)),
                     command | QItemSelectionModel::Rows);
}

// A table that takes imported sessions and answers each base path with a set code.
class RecordingImportTarget : public SessionImportTarget {
public:
    // The path is noted before the answer is looked up, so failed imports are recorded too, in the
    // order they were tried. A path without a set answer gives 0, which is success.
    int importDataFile(const QString& basePath) override
    {
        imported.append(basePath);
        const auto found = answers.find(basePath);
        return found == answers.end() ? 0 : found->second;
    }
    QStringList imported;
    std::map<QString, int> answers;
};

// Preferences with the lock's password, whose check answers in turn.
class LockedPreferences : public test::PreferenceValues {
public:
    bool isPasswordSet() const override { return passwordSet; }
    // Counts the questions, so a test can tell that the user was not asked as well as that the
    // answer was no.
    bool checkUnlockAuthorization() override
    {
        ++checks;
        return passes;
    }
    bool passwordSet = true;
    bool passes = false;
    int checks = 0;
};

}  // namespace

TEST(SubjectDatabase, TheNextIndexFollowsTheSubjectsHighestSessionOfTheExperiment)
{
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const SubjectEntry bob = f.subject("Bob");
    const GroupEntry controls = f.group("Controls");
    const GroupEntry patients = f.group("Patients");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");
    const ExperimentEntry motion = f.experiment("00002", "Motion");

    // With no sessions yet the first index is 1, and so it is when no experiment is given.
    EXPECT_EQ(f.controller.fetchNextSessionIndexwithSubject(ann, contrast), 1u);
    EXPECT_EQ(f.controller.fetchNextSessionIndexwithSubject(ann, std::nullopt), 1u);
    ASSERT_TRUE(f.session(ann, controls, contrast, 1));
    EXPECT_EQ(f.controller.fetchNextSessionIndexwithSubject(ann, contrast), 2u);
    ASSERT_TRUE(f.session(ann, controls, contrast, 2));
    ASSERT_TRUE(f.session(ann, patients, contrast, 5));  // any group counts
    ASSERT_TRUE(f.session(ann, controls, motion, 9));    // other experiments do not
    ASSERT_TRUE(f.session(bob, controls, contrast, 12)); // nor other subjects
    // The highest index is 5, so the next is 6. Counting the three sessions would give 4 and fill
    // a gap, which could reuse the number of a session removed earlier.
    EXPECT_EQ(f.controller.fetchNextSessionIndexwithSubject(ann, contrast), 6u);
    EXPECT_EQ(f.controller.fetchNextSessionIndexwithSubject(ann, motion), 10u);
    // Bob's 12 belongs to the other experiment, so he starts at 1 in this one.
    EXPECT_EQ(f.controller.fetchNextSessionIndexwithSubject(bob, motion), 1u);
}

TEST(SubjectDatabase, ARepeatedIndexIsRefusedInItsGroupAndAcceptedInAnother)
{
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const GroupEntry patients = f.group("Patients");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");

    // A copy from before the session is made. Together with the clock's later value it bounds the
    // new entry's date from both sides.
    const QDateTime before = f.clock;
    const std::optional<SessionEntry> first = f.session(ann, controls, contrast, 1, "/data/Exp_00001/ANN_1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, "/data/Exp_00001/ANN_1");
    EXPECT_GT(first->date, before);  // made now
    EXPECT_LE(first->date, f.clock);

    // Subject, group, experiment and index together must be unique. A repeat gives no entry and
    // leaves the error text empty, so a caller can tell a refusal from a database failure.
    EXPECT_FALSE(f.session(ann, controls, contrast, 1));
    EXPECT_TRUE(f.controller.lastDatabaseError().isEmpty());  // refused, not failed
    EXPECT_EQ(f.sessionsOf(ann).size(), 1u);
    EXPECT_TRUE(f.session(ann, patients, contrast, 1));
    EXPECT_EQ(f.sessionsOf(ann).size(), 2u);

    const Dictionary index1{{"index", 1}};
    EXPECT_EQ(f.controller.fetchSessionWithAttributes(index1, ann, controls, contrast).size(), 1u);
    // Without a group the search covers every group and finds index 1 twice.
    EXPECT_EQ(f.controller.fetchSessionWithAttributes(index1, ann, std::nullopt, contrast).size(), 2u);
    EXPECT_EQ(f.controller.fetchSessionWithAttributes(Dictionary{{"index", 2}}, ann, controls, contrast).size(), 0u);
}

TEST(SubjectDatabase, AnIdentifierHeldUnderAnotherTitleGivesNothingAndCreatesNothing)
{
    SubjectDatabaseFixture f;
    const ExperimentEntry contrast = f.experiment("0000A", "Contrast");

    // Identifiers match in any case but titles must match exactly. Both calls therefore find the
    // stored experiment and then turn it down, the second only for its small "c". Neither may add
    // a second entry with that identifier.
    EXPECT_FALSE(f.controller.fetchExperimentWithAttributes(Dictionary{{"expid", "0000a"}, {"name", "Motion"}}));
    EXPECT_FALSE(f.controller.fetchExperimentWithAttributes(Dictionary{{"expid", "0000A"}, {"name", "contrast"}}));
    EXPECT_EQ(f.store().experimentsWithID("0000A", -1).size(), 1u);

    const std::optional<ExperimentEntry> found =
        f.controller.fetchExperimentWithAttributes(Dictionary{{"expid", "0000a"}, {"name", "Contrast"}});
    ASSERT_TRUE(found);
    // A match returns the stored entry itself, although the identifier was asked for in another
    // case.
    EXPECT_EQ(found->id, contrast.id);
    EXPECT_EQ(f.controller.fetchExperimentWithID("0000a")->name, "Contrast");

    // The last argument forbids creation. An unknown identifier then gives nothing, and the lookup
    // below confirms that no entry was left behind.
    EXPECT_FALSE(f.controller.fetchExperimentWithAttributes(Dictionary{{"expid", "0000B"}, {"name", "X"}}, false));
    EXPECT_FALSE(f.controller.fetchExperimentWithID("0000B"));
}

TEST(SubjectDatabase, AnIdentifierFoundTwiceIsReportedAsDamageAndGivesNothing)
{
    SubjectDatabaseFixture f;
    f.experiment("0000A", "Contrast");
    // Written straight to the store, because the controller would have found the first entry and
    // returned it instead of making a second.
    ASSERT_TRUE(f.store().insertExperiment("0000a", "Contrast"));
    LogCapture log;
    EXPECT_FALSE(f.controller.fetchExperimentWithAttributes(Dictionary{{"expid", "0000A"}, {"name", "Contrast"}}));
    EXPECT_TRUE(log.contains("Error in DataController: Several experiment entries (2) with the same ID have been "
                             "found. The database is corrupted!!!"));
    // The damage is only reported: neither entry is removed or merged.
    EXPECT_EQ(f.store().experimentsWithID("0000A", -1).size(), 2u);
}

TEST(SubjectDatabase, NamesAndIdentifiersMatchExactlyRegardlessOfCase)
{
    struct Case {
        const char* looked;
        bool found;
    };
    SubjectDatabaseFixture f;
    // Quotes, semicolons and SQL words must be treated as plain text when stored and when looked
    // up. The "ä" asks for case matching beyond ASCII, which SQLite does not do by itself.
    const char* stored[] = {"ann", "änn", "O'Brien", "a;b", "x'); DROP TABLE Subject; --"};
    for (const char* text : stored) {
        f.subject(QString::fromUtf8(text));
        f.experiment(QString::fromUtf8(text), "Title");
    }
    // The signs %, _, * and ? are wildcards in SQL patterns, but here they stand for themselves,
    // so "A%" does not find "ann". "an" shows that the beginning of a name is not enough.
    const Case cases[] = {
        {"Ann", true},  {"ÄNN", true},   {"A%", false},      {"A_n", false},
        {"A*", false},  {"?nn", false},  {"%", false},       {"o'brien", true},
        {"A;B", true},  {"X'); drop table subject; --", true}, {"an", false},
    };
    for (const Case& c : cases) {
        const QString looked = QString::fromUtf8(c.looked);
        // A name is valid when it is still free, so the answer is turned round to mean found.
        EXPECT_EQ(!f.controller.validateSubjectName(looked, 0), c.found) << c.looked;
        EXPECT_EQ(f.controller.fetchExperimentWithID(looked).has_value(), c.found) << c.looked;
    }
    // The lookups have neither added a subject nor lost one, and the table is still there after
    // the name that spells out a DROP.
    EXPECT_EQ(f.store().subjectsWithSessionCounts().size(), std::size(stored));
}

TEST(SubjectDatabase, AgesAreMonthsBelowThreeYearsAndWholeYearsFromThen)
{
    struct Case {
        double years;
        const char* text;
    };
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    // A year counts as 365 days, which is 31536000 seconds. Months are rounded while years are
    // cut: 2.99 years are 35.88 months and read "36 m", but 35.9 years read "35 y". 0.02 years are
    // about a quarter of a month and read "0 m".
    const Case cases[] = {{2.5, "30 m"}, {3.0 + 1.0 / 12.0, "3 y"}, {35.9, "35 y"}, {0.02, "0 m"}, {2.99, "36 m"}};
    for (const Case& c : cases)
        EXPECT_EQ(subjectAgeText(now.addSecs(-qint64(c.years * 31536000.0)), now), c.text) << c.years;
    // Without a date of birth the age is empty, not zero.
    EXPECT_EQ(subjectAgeText(QDateTime(), now), "");

    // A new date of birth gives the subject a new age, at the controller's time.
    SubjectDatabaseFixture f;
    SubjectEntry ann = f.subject("Ann");
    // Stops the controller's clock at the same moment the date of birth is counted from, so the
    // age does not depend on when the test runs.
    f.controller.setClock([now] { return now; });
    ann.birthyear = now.addSecs(-qint64(2.5 * 31536000.0));
    ASSERT_TRUE(f.controller.changeSubject(ann));
    EXPECT_EQ(f.controller.subject(ann.id)->age, "30 m");
}

TEST(SubjectDatabase, GeneratedNamesTakeTheNextFreeNumber)
{
    SubjectDatabaseFixture f;
    EXPECT_EQ(f.controller.addSubject()->name, "unnamed subject #1");
    // Numbering starts at the number of existing entries plus one and goes up until a name is
    // free. This second subject takes the name "#3" in other capitals, so the third, which would
    // start at 3, becomes "#4".
    SubjectEntry renamed = *f.controller.addSubject();
    renamed.name = "Unnamed Subject #3";
    ASSERT_TRUE(f.controller.changeSubject(renamed));
    EXPECT_EQ(f.controller.addSubject()->name, "unnamed subject #4");
    EXPECT_EQ(f.controller.addGroup()->name, "group #1");
    EXPECT_EQ(f.controller.addGroup()->name, "group #2");
    EXPECT_TRUE(f.dialogs.alerts.empty());
}

TEST(SubjectDatabase, ANameInUseIsReplacedByAGeneratedOneAndTheUserTold)
{
    SubjectDatabaseFixture f;
    const GroupEntry controls = f.group("Controls");
    GroupEntry other = f.group("Other");
    other.name = "CONTROLS";
    // The change succeeds although the name is replaced, so a caller has to read the entry again
    // to learn what was stored. With two groups present the generated name is "group #3".
    ASSERT_TRUE(f.controller.changeGroup(other));
    EXPECT_EQ(f.controller.group(other.id)->name, "group #3");
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    EXPECT_EQ(f.dialogs.alerts[0].title, "Group already in use");
    EXPECT_EQ(f.dialogs.alerts[0].message, "Please provide a different name for this group!");
    EXPECT_EQ(f.dialogs.alerts[0].buttons, QStringList{"Retry"});

    // The search for a name in use must leave out the entry being changed, or a subject or group
    // could never alter the capitals of its own name.
    GroupEntry same = *f.controller.group(controls.id);
    same.name = "controls";  // its own name, in another case
    ASSERT_TRUE(f.controller.changeGroup(same));
    EXPECT_EQ(f.controller.group(controls.id)->name, "controls");

    const SubjectEntry ann = f.subject("Ann");
    SubjectEntry bob = f.subject("Bob");
    bob.name = "aNN";
    ASSERT_TRUE(f.controller.changeSubject(bob));
    EXPECT_EQ(f.controller.subject(bob.id)->name, "unnamed subject #3");
    EXPECT_EQ(f.dialogs.alertTitles(), (QStringList{"Group already in use", "Name already in use"}));
    EXPECT_EQ(f.dialogs.alerts.back().message, "Please provide a different name for this subject!");
    EXPECT_EQ(f.controller.subject(ann.id)->name, "Ann");

    // The list edits the same way.
    SubjectListModel& list = f.controller.getSubjectsController();
    // The row is looked up by the entry's id, so the test does not depend on how the list is
    // sorted.
    const int row = list.rowOf(bob.id);
    ASSERT_TRUE(list.setData(list.index(row, SubjectListModel::Name), "Carl", Qt::EditRole));
    EXPECT_EQ(f.controller.subject(bob.id)->name, "Carl");
    EXPECT_EQ(list.data(list.index(row, SubjectListModel::Name), Qt::DisplayRole), "Carl");
}

TEST(SubjectDatabase, RemovingAsksOnlyWhenSessionsGoWithTheSelection)
{
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const SubjectEntry bob = f.subject("Bob");
    const GroupEntry controls = f.group("Controls");
    const GroupEntry empty = f.group("Empty");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");
    ASSERT_TRUE(f.session(ann, controls, contrast, 1));
    ASSERT_TRUE(f.session(ann, controls, contrast, 2));

    // A group without sessions goes without a question.
    selectRow(f.controller.groupsSelection(), f.controller.getGroupsController().rowOf(empty.id));
    f.controller.deleteSelectedGroups();
    EXPECT_TRUE(f.dialogs.alerts.empty());
    EXPECT_FALSE(f.controller.group(empty.id));

    // A subject with sessions asks; Cancel keeps everything.
    selectRow(f.controller.subjectsSelection(), f.controller.getSubjectsController().rowOf(ann.id));
    // Answers are button positions, so 1 is Cancel. Once the queue is used up the first button is
    // taken, which is why the later deletions go through as Yes without an answer being set.
    f.dialogs.alertAnswers = {1};
    // Cancelling keeps the selection too; the same call is made again below without selecting Ann
    // anew.
    f.controller.deleteSelectedSubjects();
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    EXPECT_EQ(f.dialogs.alerts[0].title, "Are you sure you want to erase the selected subjects?");
    EXPECT_EQ(f.dialogs.alerts[0].message, "Note that there are 2 sessions associated with the selection. If you "
                                           "choose Yes, you cannot recover the subjects or these sessions.");
    EXPECT_EQ(f.dialogs.alerts[0].buttons, (QStringList{"Yes", "Cancel"}));
    EXPECT_TRUE(f.controller.subject(ann.id));

    // Yes removes the subject with its sessions.
    f.controller.deleteSelectedSubjects();
    EXPECT_FALSE(f.controller.subject(ann.id));
    EXPECT_TRUE(f.controller.subject(bob.id));
    EXPECT_TRUE(f.sessionsOf(ann).empty());
    // Only Controls is left in the list, and its count must drop to 0 along with Ann's two
    // sessions, though the group itself was not touched.
    EXPECT_EQ(f.controller.getGroupsController().rows().front().sessionCount, 0);

    // Sessions always ask.
    ASSERT_TRUE(f.session(bob, controls, contrast, 1));
    // The session list holds the sessions of the selected subjects, so Bob has to be chosen before
    // there is a session row to select.
    selectRow(f.controller.subjectsSelection(), f.controller.getSubjectsController().rowOf(bob.id));
    ASSERT_EQ(f.controller.getSubjectSessionsController().rowCount(), 1);
    selectRow(f.controller.sessionsSelection(), 0);
    // Earlier questions are cleared so that the count below is of this deletion alone.
    f.dialogs.alerts.clear();
    f.controller.deleteSelectedSessions();
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    EXPECT_EQ(f.dialogs.alerts[0].message, "If you choose Yes, you cannot recover the sessions.");
    EXPECT_TRUE(f.sessionsOf(bob).empty());

    // A removed group takes its sessions.
    ASSERT_TRUE(f.session(bob, controls, contrast, 1));
    selectRow(f.controller.groupsSelection(), f.controller.getGroupsController().rowOf(controls.id));
    f.controller.deleteSelectedGroups();
    // Bob himself was not selected and stays; only his sessions in the group are gone.
    EXPECT_TRUE(f.sessionsOf(bob).empty());
}

TEST(SubjectDatabase, TheListsShowTheSelectedSubjectsSessionsAndParameters)
{
    SubjectDatabaseFixture f;
    SubjectEntry ann = f.subject("Ann");
    const SubjectEntry bob = f.subject("Bob");
    const GroupEntry controls = f.group("Controls");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");
    ASSERT_TRUE(f.session(ann, controls, contrast, 1));
    ASSERT_TRUE(f.session(bob, controls, contrast, 1));
    ann.parameters = Array{Dictionary{{"varName", "Eye"}, {"valueName", "left"}, {"lockName", false}}};
    ASSERT_TRUE(f.controller.changeSubject(ann));

    const SubjectListModel& subjects = f.controller.getSubjectsController();
    ASSERT_EQ(subjects.rowCount(), 2);
    // The count comes from the store's sessions: each subject has one, and Bob's is not added to
    // Ann's.
    EXPECT_EQ(subjects.data(subjects.index(subjects.rowOf(ann.id), SubjectListModel::Sessions), Qt::DisplayRole), 1);
    EXPECT_EQ(SubjectListModel::identifier(SubjectListModel::Gender), "genderName");
    EXPECT_EQ(SubjectListModel::identifier(SubjectListModel::Handedness), "handName");

    selectRow(f.controller.subjectsSelection(), subjects.rowOf(ann.id));
    EXPECT_EQ(f.controller.getSubjectSessionsController().rowCount(), 1);
    ASSERT_EQ(f.controller.subjectValues().rowCount(), 1);
    // An edit of a parameter row is stored at once.
    KeyedRowsModel& rows = f.controller.subjectValues();
    // Column 1 shows the parameter's value, the "valueName" of the row's dictionary. The subject
    // is then read again from the controller to see that the edit got past the table.
    ASSERT_TRUE(rows.setData(rows.index(0, 1), "right", Qt::EditRole));
    EXPECT_EQ(f.controller.subject(ann.id)->parameters->at(0).toDictionary().stringValue("valueName"), "right");

    // Bob is added to the selection, so the sessions of both are listed together. Parameters
    // belong to one subject and cannot be shown for two.
    selectRow(f.controller.subjectsSelection(), subjects.rowOf(bob.id), true);
    EXPECT_EQ(f.controller.getSubjectSessionsController().rowCount(), 2);
    EXPECT_EQ(f.controller.subjectValues().rowCount(), 0);  // two subjects: no rows

    // The import flag turns over for the selected sessions, and is stored.
    selectRow(f.controller.sessionsSelection(), 0);
    // A new session is not flagged, so one switch turns the flag on.
    f.controller.switchSessionsStatus();
    const SessionListModel& sessions = f.controller.getSubjectSessionsController();
    EXPECT_EQ(sessions.data(sessions.index(0, SessionListModel::Selected), Qt::CheckStateRole), Qt::Checked);
    EXPECT_TRUE(f.store().session(sessions.sessionAt(0).id)->selected);
}

TEST(SubjectDatabase, ImportVisitsFlaggedSessionsLastFirstAndDeleteSessionRemovesOnlyTheFailingOne)
{
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");
    std::vector<SessionEntry> made;
    for (int index = 1; index <= 4; ++index) {
        SessionEntry entry = *f.session(ann, controls, contrast, index, QStringLiteral("/data/ANN_%1").arg(index));
        // Session 3 is left without a flag and must be neither imported nor changed.
        entry.selected = index != 3;
        ASSERT_TRUE(f.controller.changeSession(entry));
        made.push_back(entry);
    }
    // Import works on the listed sessions, so Ann has to be selected first to fill the list.
    selectRow(f.controller.subjectsSelection(), 0);
    RecordingImportTarget results;
    // Session 1 has no answer set and so succeeds; the other two flagged sessions fail in
    // different ways and draw different messages.
    results.answers = {{"/data/ANN_2", SessionImportTarget::fileUnreadable},
                       {"/data/ANN_4", SessionImportTarget::fileMalformed}};
    f.controller.setAnalyzingTableView(&results);
    f.dialogs.alertAnswers = {0, 1};  // Continue at session 4, Delete Session at session 2
    LogCapture log;
    f.controller.importSessions(DataController::ImportSender::AnalyseButton);

    // Going from the end, the removal of session 2 does not shift the row of session 1, which is
    // still to be visited. A failed import does not end the walk either.
    EXPECT_EQ(results.imported, (QStringList{"/data/ANN_4", "/data/ANN_2", "/data/ANN_1"}));
    ASSERT_EQ(f.dialogs.alerts.size(), 2u);
    EXPECT_EQ(f.dialogs.alerts[0].title, "Sorry, a problem occurred while importing some session data!");
    EXPECT_EQ(f.dialogs.alerts[0].message, "File does not have valid content:\n/data/ANN_4");
    EXPECT_EQ(f.dialogs.alerts[1].message,
              "File does not exist:\n/data/ANN_2\nIt may be that no data was created for this session.");
    EXPECT_EQ(f.dialogs.alerts[0].buttons, (QStringList{"Continue", "Delete Session", "Locate Session"}));
    EXPECT_TRUE(log.contains("Problem occurred while importing data file: /data/ANN_2 for session: 2"));
    std::vector<qint64> left;
    for (const SessionRow& row : f.sessionsOf(ann))
        left.push_back(row.session.index);
    // Continue leaves session 4 in place in spite of its failure, and Delete Session takes only
    // the one the question was about.
    EXPECT_EQ(left, (std::vector<qint64>{1, 3, 4}));

    // Another code has its own text; Locate Session takes the chosen folder and imports from there.
    RecordingImportTarget plots;
    // A code other than the two named ones still has to give the user a message with the path.
    plots.answers = {{"/data/ANN_4", 7}};
    f.controller.setPlottingOutlineView(&plots);
    f.dialogs.alerts.clear();
    // Button 2 is Locate Session. The panel then gives only a folder, and the file name is kept
    // from the old path: "/moved" and "ANN_4" make "/moved/ANN_4".
    f.dialogs.alertAnswers = {2};
    f.dialogs.panelAnswers = {"/moved"};
    f.controller.importSessions(DataController::ImportSender::PlotButton);
    ASSERT_FALSE(f.dialogs.alerts.empty());
    EXPECT_EQ(f.dialogs.alerts[0].message, "File with unknown problem:\n/data/ANN_4");
    // The panel opens in the folder where the files were expected.
    EXPECT_EQ(f.dialogs.panelStarts.back(), "/data");
    // The new path is tried at once, before the walk goes on. Session 2 was deleted by the first
    // import and is not visited, and the plot button sends the paths to `plots` and not to
    // `results`.
    EXPECT_EQ(plots.imported, (QStringList{"/data/ANN_4", "/moved/ANN_4", "/data/ANN_1"}));
    // Entry 3 of `made` is session 4. Its new path is stored, so later imports look there first.
    EXPECT_EQ(f.store().session(made[3].id)->path, "/moved/ANN_4");
}

TEST(SubjectDatabase, ThePanelsLockFollowsThePreferenceLock)
{
    // Made before the fixture and so destroyed after it, which keeps these preferences in place
    // for the whole life of the controller.
    LockedPreferences preferences;
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    f.controller.awakeFromNib();
    // With a password set the panel starts locked, and nobody has been asked for it yet.
    EXPECT_TRUE(f.controller.isLocked());
    const SubjectListModel& subjects = f.controller.getSubjectsController();
    EXPECT_FALSE(subjects.flags(subjects.index(0, SubjectListModel::Name)) & Qt::ItemIsEditable);

    // False asks to unlock. The check fails, so the call returns with the lock unchanged.
    f.controller.lockunlockCalibration(false);  // a wrong password
    EXPECT_TRUE(f.controller.isLocked());
    preferences.passes = true;
    f.controller.lockunlockCalibration(false);
    EXPECT_FALSE(f.controller.isLocked());
    EXPECT_EQ(preferences.checks, 2);
    EXPECT_TRUE(subjects.flags(subjects.index(0, SubjectListModel::Name)) & Qt::ItemIsEditable);
    // Locking needs no password. The number of checks is still 2 at the end of the test, so
    // neither this call nor the unlocking without a password asked for one.
    f.controller.lockunlockCalibration(true);
    EXPECT_TRUE(f.controller.isLocked());

    // Without a password the button alone decides, and nobody is asked.
    preferences.passwordSet = false;
    f.controller.lockunlockCalibration(false);
    EXPECT_FALSE(f.controller.isLocked());
    EXPECT_EQ(preferences.checks, 2);
}

TEST(SubjectDatabase, SavingIsACheckpointOfTheCommittedChanges)
{
    SubjectDatabaseFixture f;
    f.subject("Ann");
    LogCapture log;
    EXPECT_TRUE(f.controller.saveManagedObjectContext());
    EXPECT_TRUE(log.contains("Saving Session Database..."));
    // A checkpoint moves the changes from SQLite's write-ahead log into the database file. An
    // empty log shows it was completed; QFileInfo also gives 0 when the log no longer exists.
    EXPECT_EQ(QFileInfo(f.storePath() + "-wal").size(), 0);
}

// Entries of sessions killed before their first trial go, whether the journal was open (session 1)
// or not yet (session 4: killed between the session sheet's Run and the run's start); one with trials
// is recovered (3), and a whole session (5) is left alone.
TEST(SubjectDatabase, RecoveryRemovesTheEntryOfASessionKilledBeforeItsFirstTrialAndKeepsOneWithTrials)
{
    AnnsSessions f;
    ASSERT_TRUE(f.folderMade);
    // The journals the runs left, killed after the given number of whole trials.
    ExperimentLog log;
    // The index is the number of trials plus one, so this makes session 1 without a trial and
    // session 3 with two.
    for (const int trials : {0, 2}) {
        const int index = trials + 1;
        ASSERT_TRUE(f.annsSession(index, QStringLiteral("Ann_%1").arg(index)));
        SessionJournal journal(log);
        // Folder, subject name and session number must lead to the same base name as the entry's
        // path, such as "Ann_3", or recovery could not match the journal to its entry.
        ASSERT_TRUE(journal.open(Dictionary{{"Path", f.folder}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Session", index}},
                                 Dictionary{{"Subject", "Ann"}, {"Session", index}}, test::experimentNode({}), false));
        // With 0 trials nothing is appended, and the journal holds no more than what open() wrote.
        for (int trial = 1; trial <= trials; ++trial) {
            journal.append(Dictionary{{"Kind", "Procedure"}, {"Name", "Choice"}, {"Response", "Hit"}, {"stimulusRT", 0.4}});
            journal.endTrial(trial, 0);
        }
        // The journal stays on disk after this call, as it does when a run is killed, and recovery
        // finds it there.
        journal.close(false);
    }

    ASSERT_TRUE(f.annsSession(4, "Ann_4"));
    f.home.writeFile("Data/Exp_00001/Subject_Ann/Ann_4.ltspx", "the session log, opened before the run");
    ASSERT_TRUE(f.annsSession(5, "Ann_5"));
    // Empty files are enough, since a session counts as whole when its data file exists.
    f.home.writeFile("Data/Exp_00001/Subject_Ann/Ann_5.dtspx", "");
    f.home.writeFile("Data/Exp_00001/Subject_Ann/Ann_5.rtspx", "");

    const std::vector<RecoveredSession> recovered = f.controller.recoverInterruptedSessions(f.home.file("Data"));

    // Only the session with trials is reported; the two entries that are removed give no outcome
    // of their own.
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].trials, 2);
    std::vector<SessionRow> left = f.sessionsOf(f.ann);
    // Sorted by index, so the checks below do not depend on the order in which the store returns
    // its rows.
    std::sort(left.begin(), left.end(),
              [](const SessionRow& a, const SessionRow& b) { return a.session.index < b.session.index; });
    ASSERT_EQ(left.size(), 2u) << "the sessions killed before their first trial keep no entry";
    EXPECT_EQ(left[0].session.index, 3);
    EXPECT_EQ(left[1].session.index, 5);
    EXPECT_TRUE(QFileInfo::exists(QDir(f.folder).filePath("Ann_4.ltspx"))) << "a log is never removed";
    EXPECT_TRUE(left[0].session.notes.contains("Recovered after an interrupted run: 2 trials"));
    EXPECT_TRUE(QFileInfo::exists(QDir(f.folder).filePath("Ann_3.dtspx")));
    // The journal of a session without trials goes together with its entry, because there is
    // nothing in it to recover.
    EXPECT_FALSE(QFileInfo::exists(QDir(f.folder).filePath("Ann_1.journal")));
}

// An entry whose notes say its trials are safe in its journal: once recovery has written its files
// and removed the journal, its notes say it was recovered and no longer where the trials were. One
// whose data file's name is taken by a folder keeps its journal and its notes, and is answered once
// with the reason, though both the look at the entries and the look at the data folder find it.
TEST(SubjectDatabase, ARecoveredEntrysNotesNoLongerSendToItsJournalAndAJournalKeptIsAnsweredOnce)
{
    AnnsSessions f;
    ASSERT_TRUE(f.folderMade);
    ExperimentLog log;
    const QString ended = QStringLiteral("Ended after its last trial, but its data file could not be written.");
    for (const int index : {1, 2}) {
        std::optional<SessionEntry> entry =
            f.annsSession(index, QStringLiteral("Ann_%1").arg(index));
        ASSERT_TRUE(entry);
        SessionJournal journal(log);
        ASSERT_TRUE(journal.open(Dictionary{{"Path", f.folder}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Session", index}},
                                 Dictionary{{"Subject", "Ann"}, {"Session", index}}, test::experimentNode({}), false));
        for (int trial = 1; trial <= 2; ++trial) {
            journal.append(Dictionary{{"Kind", "Procedure"}, {"Name", "Choice"}, {"Response", "Hit"}, {"stimulusRT", 0.4}});
            journal.endTrial(trial, 0);
        }
        journal.close(false);
        // The journal's own sentence is put after the reason the run gave. Recovery has to take
        // out exactly that sentence later and leave the reason, so the two are joined here as a
        // run would store them.
        entry->notes = ended + u' ' + journal.keptNote();
        ASSERT_TRUE(f.controller.changeSession(*entry));
    }
    // A folder with the data file's name makes the write fail, as no file can be created in its
    // place.
    ASSERT_TRUE(QDir().mkpath(QDir(f.folder).filePath("Ann_2.dtspx")));

    const std::vector<RecoveredSession> outcomes = f.controller.recoverInterruptedSessions(f.home.file("Data"));

    ASSERT_EQ(outcomes.size(), 2u);
    std::map<qint64, SessionEntry> entries;
    for (const SessionRow& row : f.sessionsOf(f.ann))
        entries[row.session.index] = row.session;
    // The reason for the ending stays, the sentence about the journal is gone, and the recovery
    // note follows on a line of its own.
    EXPECT_EQ(entries[1].notes, ended + "\nRecovered after an interrupted run: 2 trials.");
    // The order of the outcomes is not relied on. If neither had this status the second would be
    // taken, and the check that follows would fail.
    const RecoveredSession& kept = outcomes[0].status == RecoveredSession::Status::NotWritten ? outcomes[0] : outcomes[1];
    EXPECT_EQ(kept.status, RecoveredSession::Status::NotWritten);
    EXPECT_EQ(kept.session, "2");
    EXPECT_TRUE(kept.error.contains(QDir(f.folder).filePath("Ann_2.dtspx") + "' is a folder")) << kept.error.toStdString();
    EXPECT_TRUE(entries[2].notes.contains("safe in the session journal")) << "still true: the journal is kept";
    EXPECT_TRUE(QFileInfo::exists(QDir(f.folder).filePath("Ann_2.journal")));
}

// A session recovered from a journal that no entry names (its entry removed by an earlier version's
// hand-off, or the store replaced since) is given one: under its subject and group, found
// regardless of case or made, and its experiment found by identifier though renamed since.
TEST(SubjectDatabase, ASessionRecoveredWithoutAnEntryIsGivenOne)
{
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    // The stored title differs from the "Contrast" in the journal. A search by identifier and
    // title together would turn this experiment down, so recovery has to go by the identifier
    // alone.
    f.experiment("00001", "Contrast renamed");
    const QString folder = f.home.file("Data/Exp_00001/Subject_ANN");
    ASSERT_TRUE(QDir().mkpath(folder));
    ExperimentLog log;
    SessionJournal journal(log);
    // The journal has to supply what the entry needs: "ANN" must lead to the stored "Ann", and
    // "Patients" is not in the database yet and has to be made.
    ASSERT_TRUE(journal.open(Dictionary{{"Path", folder}, {"Subject", Dictionary{{"Name", "ANN"}}}, {"Session", 2}},
                             Dictionary{{"Subject", "ANN"}, {"Group", "Patients"}, {"Session", 2}, {"ExpID", "00001"},
                                        {"ExpTitle", "Contrast"}},
                             test::experimentNode({}), false));
    for (int trial = 1; trial <= 3; ++trial) {
        journal.append(Dictionary{{"Kind", "Procedure"}, {"Name", "Choice"}, {"Response", "Hit"}, {"stimulusRT", 0.4}});
        journal.endTrial(trial, 0);
    }
    journal.close(false);

    const std::vector<RecoveredSession> recovered = f.controller.recoverInterruptedSessions(f.home.file("Data"));
    ASSERT_EQ(recovered.size(), 1u);
    const std::vector<SessionRow> rows = f.sessionsOf(ann);
    // Found under the subject stored as "Ann", so the other spelling did not produce a second
    // subject.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].session.index, 2);
    // The path keeps the journal's spelling, since it must name the files on disk and not follow
    // the subject's entry.
    EXPECT_EQ(rows[0].session.path, QDir(folder).filePath("ANN_2"));
    EXPECT_EQ(rows[0].groupName, "Patients");
    EXPECT_EQ(rows[0].expid, "00001");
    // Trials were recorded, so the session has begun. Left pending, its entry could be removed at
    // a later start if its files were moved.
    EXPECT_FALSE(rows[0].session.pending);
    EXPECT_TRUE(rows[0].session.notes.contains("Recovered after an interrupted run: 3 trials"))
        << rows[0].session.notes.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("ANN_2.dtspx")));

    // The next start finds it whole and changes nothing.
    EXPECT_TRUE(f.controller.recoverInterruptedSessions(f.home.file("Data")).empty());
    // A second pass must not add the session again; by now it has both an entry and a data file.
    EXPECT_EQ(f.sessionsOf(ann).size(), 1u);
}

// The panel lists a session when the session sheet registers it, before its run has written a
// file. Once the run has written them and the panel looks again (at the run's end, or when it is
// shown), its row says they are found, in its place and with the selection kept; a change of the
// entry looks at them as well.
TEST(SubjectDatabase, ASessionListedBeforeItsRunWroteItsFilesIsFoundOnceTheyAreThere)
{
    AnnsSessions f;
    ASSERT_TRUE(f.folderMade);
    selectRow(f.controller.subjectsSelection(), 0);  // the panel was opened once, Ann chosen
    const std::optional<SessionEntry> earlier = f.annsSession(1, "ANN_1");
    ASSERT_TRUE(earlier);
    f.home.writeFile("Data/Exp_00001/Subject_Ann/ANN_1.dtspx", "");
    std::optional<SessionEntry> running = f.annsSession(2, "ANN_2");
    ASSERT_TRUE(running);
    SessionListModel& listed = f.controller.getSubjectSessionsController();
    ASSERT_EQ(listed.rowCount(), 2);
    // Finds the row by id at each call, so the answer stays right if rows move. An empty text
    // means that the files were found.
    const auto files = [&listed](qint64 id) {
        return listed.index(listed.rowOf(id), SessionListModel::Files).data().toString();
    };
    selectRow(f.controller.sessionsSelection(), listed.rowOf(earlier->id));
    EXPECT_EQ(files(running->id), "not found") << "registered before its run wrote anything";

    // What the row says comes from the disk and not from the pending mark: the session has begun,
    // yet it is still shown as not found.
    ASSERT_TRUE(f.controller.markSessionBegun(*running));  // its first trial: no data file yet
    EXPECT_EQ(files(running->id), "not found");
    for (const char* extension : {"dtspx", "rtspx", "ltspx"})
        f.home.writeFile(QStringLiteral("Data/Exp_00001/Subject_Ann/ANN_2.%1").arg(QLatin1String(extension)), "");
    f.controller.lookAgainAtListedFiles();
    EXPECT_EQ(files(running->id), "");
    EXPECT_EQ(files(earlier->id), "");
    // Looking again must change the rows in place. Resetting the list would drop the selection,
    // and the user would lose the session that was chosen.
    EXPECT_EQ(f.controller.sessionsSelection().selectedRows().size(), 1);
    EXPECT_TRUE(f.controller.sessionsSelection().isRowSelected(listed.rowOf(earlier->id)));

    // Only the data file goes while the other two stay, and that is enough for "not found". The
    // earlier session shows the reverse, as its data file alone counts as found.
    ASSERT_TRUE(QFile::remove(QDir(f.folder).filePath("ANN_2.dtspx")));
    // Copied after markSessionBegun() has cleared the pending mark in `running`, so saving the new
    // notes does not bring the mark back.
    SessionEntry noted = *running;
    noted.notes = QStringLiteral("moved away");
    ASSERT_TRUE(f.controller.changeSession(noted));
    EXPECT_EQ(files(running->id), "not found");
}

// A kept session whose files were moved by hand stays in the database, marked and told once at
// start; an entry still pending (its run recorded no trial) of which nothing is on disk goes, and is
// told too; a session that began is no longer pending.
TEST(SubjectDatabase, AtStartOnlyAnEntryThatNeverBeganIsRemovedAndOneWhoseFilesAreNotFoundIsKeptAndTold)
{
    AnnsSessions f;
    ASSERT_TRUE(f.folderMade);
    // Three sessions with three fates: one begun whose files are elsewhere, one still pending
    // without data, and one still pending whose data file is there.
    std::optional<SessionEntry> moved = f.annsSession(1, "ANN_1");
    std::optional<SessionEntry> neverBegun = f.annsSession(2, "ANN_2");
    std::optional<SessionEntry> whole = f.annsSession(3, "ANN_3");
    ASSERT_TRUE(moved && neverBegun && whole);
    EXPECT_TRUE(moved->pending) << "a registration is pending until the run's first trial";
    // Clears the mark in the store and also in the entry passed in, so the caller's copy stays up
    // to date.
    ASSERT_TRUE(f.controller.markSessionBegun(*moved));
    EXPECT_FALSE(moved->pending);
    f.home.writeFile("Data/Exp_00001/Subject_Ann/ANN_3.dtspx", "");
    // The first session's files, moved into a subfolder by hand; the second's start left its log.
    f.home.writeFile("Data/Exp_00001/Subject_Ann/kept/ANN_1.dtspx", "");
    // A log is opened before the first trial, so it does not prove that the session began, and the
    // entry is removed in spite of it.
    f.home.writeFile("Data/Exp_00001/Subject_Ann/ANN_2.ltspx", "Starting...");

    f.controller.recoverInterruptedSessions(f.home.file("Data"));

    std::map<qint64, SessionEntry> left;
    for (const SessionRow& row : f.sessionsOf(f.ann))
        left[row.session.index] = row.session;
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left.count(1)) << "the moved session keeps its entry";
    EXPECT_FALSE(left.count(2)) << "the session that never began is removed";
    // The entry was never marked as begun; the recovery pass found the data file and cleared the
    // mark itself.
    EXPECT_FALSE(left[3].pending) << "a session with its data file has begun";
    EXPECT_TRUE(QFileInfo::exists(QDir(f.folder).filePath("ANN_2.ltspx"))) << "a log is never removed";
    // The entry kept and the entry removed are told in a single alert, so a start does not bring
    // up one window after another.
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    const QString told = f.dialogs.alerts[0].message;
    EXPECT_EQ(f.dialogs.alerts[0].title, "The files of some sessions are not found");
    EXPECT_TRUE(told.contains(QDir(f.folder).filePath("ANN_1"))) << told.toStdString();
    EXPECT_TRUE(told.contains("removed") && told.contains(QDir(f.folder).filePath("ANN_2"))) << told.toStdString();
    EXPECT_FALSE(told.contains("ANN_3")) << told.toStdString();

    // The panel marks it; once it is located at its new path the mark goes.
    selectRow(f.controller.subjectsSelection(), 0);
    SessionListModel& listed = f.controller.getSubjectSessionsController();
    ASSERT_EQ(listed.rowCount(), 2);
    const int row = listed.rowOf(moved->id);
    EXPECT_EQ(listed.index(row, SessionListModel::Files).data().toString(), "not found");
    // Starts from the entry as stored after recovery and changes only the path, again given
    // without an extension.
    SessionEntry located = left[1];
    located.path = f.home.file("Data/Exp_00001/Subject_Ann/kept/ANN_1");
    ASSERT_TRUE(f.controller.changeSession(located));
    EXPECT_EQ(listed.index(listed.rowOf(moved->id), SessionListModel::Files).data().toString(), "");

    // The next start tells nothing more.
    f.controller.recoverInterruptedSessions(f.home.file("Data"));
    // Session 1 is found at its new path and session 2 has no entry any more, so there is nothing
    // left to tell.
    EXPECT_EQ(f.dialogs.alerts.size(), 1u);
}

// A store made before entries were marked pending: its sessions read as begun, so none of them is
// ever removed for files not found, and the program writes the mark from then on.
TEST(SubjectDatabase, AStoreWithoutThePendingMarkReadsItsSessionsAsBegun)
{
    test::TemporaryHome home;
    const QString path = home.file("subjects.stspx");
    qint64 sessionID = 0;
    {
        // The block closes the store before the file is altered through another connection; an
        // open store could hold a lock on it or go on using the old table.
        SubjectDatabase store(path);
        ASSERT_EQ(store.open().outcome, SubjectDatabase::OpenOutcome::Created);
        // The 0 is a placeholder: the returned entry carries the id the database gave, and the
        // session below refers to that one.
        const SubjectEntry ann = *store.insertSubject(SubjectEntry{0, "Ann", {}, {}, {}, {}, {}, std::nullopt});
        const GroupEntry controls = *store.insertGroup(GroupEntry{0, "Controls", {}});
        const ExperimentEntry contrast = *store.insertExperiment("00001", "Contrast");
        SessionEntry session;
        session.subject = ann.id;
        session.group = controls.id;
        session.experiment = contrast.id;
        session.index = 1;
        session.date = QDateTime::currentDateTimeUtc();
        session.path = QStringLiteral("/nowhere/ANN_1");
        // Stored as pending on purpose. When it reads as begun later, that must come from the lost
        // column and not from the value saved here.
        session.pending = true;
        sessionID = store.insertSession(session)->id;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Taking the column away leaves a table as it was before the mark existed, with the
        // session's other fields untouched.
        ASSERT_TRUE(query.exec("ALTER TABLE Session DROP COLUMN pending"));
        db.close();
    }
    // Qt wants every QSqlDatabase and QSqlQuery of a connection to be gone before the connection
    // is removed, so both live in the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    SubjectDatabase store(path);
    // Opened and not Created: the existing file is taken over with its entries.
    ASSERT_EQ(store.open().outcome, SubjectDatabase::OpenOutcome::Opened);
    const std::optional<SessionEntry> read = store.session(sessionID);
    ASSERT_TRUE(read);
    // Begun is the careful reading, because a pending entry without files would be removed at the
    // next start.
    EXPECT_FALSE(read->pending);
    SessionEntry marked = *read;
    marked.pending = true;
    // This update can only succeed if opening the store has put the column back, and the value is
    // read from the store again to show that it was kept.
    ASSERT_TRUE(store.updateSession(marked));
    EXPECT_TRUE(store.session(sessionID)->pending);
}
