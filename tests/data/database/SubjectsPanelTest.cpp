/*
 * Drives a SubjectsPanel the way a user would, with clicks, typing and selections, and checks the
 * result in two places: what the widgets show and what the controller has stored. Each test builds
 * its own PanelFixture, whose controller and home folder back one panel. Subjects, groups and
 * sessions are put in through the fixture or the panel's buttons, then read back by id. The
 * session tests also write data files and select a subject through the controller's shared
 * selection, because the sessions table follows that selection. Preferences that decide locking or
 * optional features must be set before the panel is built.
 */
#include "data/database/GroupListModel.h"
#include "data/database/PopUpColumnDelegate_p.h"
#include "data/database/SessionListModel_p.h"
#include "data/database/SubjectListModel.h"
#include "data/database/SubjectsPanel.h"
#include "methods/estimates/EstimateRecord.h"
#include "support/Pictures.h"
#include "support/PreferenceValues.h"
#include "support/data/SubjectDatabaseFixture.h"
#include "model/values/PropertyListIO.h"

#include <QComboBox>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace tp;

namespace {

// Stands in for the password preferences: passwordSet decides whether the database counts as
// protected, and an unlock request is always granted, so a test can unlock without a dialog
// waiting for input.
class LockablePreferences : public test::PreferenceValues {
public:
    bool isPasswordSet() const override { return passwordSet; }
    bool checkUnlockAuthorization() override { return true; }
    bool passwordSet = false;
};

// The names of a list's rows, in order.
template <typename List, typename At>
QStringList namesOf(const List& list, At at)
{
    QStringList names;
    // The argument at is a pointer to a const member function taking a row, so one loop serves
    // both subjectAt and groupAt. An empty list gives an empty result.
    for (int row = 0; row < list.rowCount(); ++row)
        names << (list.*at)(row).name;
    return names;
}

struct PanelFixture : test::SubjectDatabaseFixture {
    LockablePreferences preferences;
};

}  // namespace

// Follows one subject and one group from the button click to their stored notes. The ids are taken
// right after the rows appear, and the later checks look the entries up by id, so they don't
// depend on row positions.
TEST(SubjectsPanel, ButtonsAddSubjectsAndGroupsAndTheDrawerEditsTheirNotes)
{
    PanelFixture f;
    SubjectsPanel panel(f.controller);
    panel.resize(900, 600);
    panel.show();
    // isVisibleTo asks whether the button would show if the panel did, so it tells a button hidden
    // on purpose from one whose window is merely not on screen.
    EXPECT_FALSE(panel.analyseButton()->isVisibleTo(&panel));  // an optional feature, off
    EXPECT_FALSE(panel.plotButton()->isEnabled());              // no analysis window yet
    EXPECT_FALSE(panel.isDrawerOpen());

    QTest::mouseClick(panel.addSubjectButton(), Qt::LeftButton);
    QTest::mouseClick(panel.addGroupButton(), Qt::LeftButton);
    // These counts are asserted, not just expected, because row 0 of both lists is read next.
    ASSERT_EQ(panel.subjectsTable()->model()->rowCount(), 1);
    ASSERT_EQ(panel.groupsTable()->model()->rowCount(), 1);
    const qint64 subject = f.controller.getSubjectsController().subjectAt(0).id;
    const qint64 group = f.controller.getGroupsController().groupAt(0).id;
    EXPECT_EQ(f.controller.subject(subject)->name, "unnamed subject #1");
    EXPECT_EQ(f.controller.subject(subject)->handedness, "Right");

    // The new rows are selected, so the drawer edits their notes; leaving a field stores it.
    QTest::mouseClick(panel.drawerButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.isDrawerOpen());
    panel.subjectNotesEdit()->setFocus();
    QTest::keyClicks(panel.subjectNotesEdit(), "wears glasses");
    // No other field is entered after this one. The check on the group's notes below therefore
    // also requires that closing the drawer leaves an edit in progress stored.
    panel.groupNotesEdit()->setFocus();
    QTest::keyClicks(panel.groupNotesEdit(), "pilot");
    test::keepPicture(panel, QStringLiteral("subjects-notes"));
    panel.closeAllDrawer();
    EXPECT_FALSE(panel.isDrawerOpen());
    EXPECT_FALSE(panel.drawerButton()->isChecked());
    EXPECT_EQ(f.controller.subject(subject)->notes, "wears glasses");
    EXPECT_EQ(f.controller.group(group)->notes, "pilot");
}

// Runs the same steps for both plus buttons: click, find the open editor, replace the name, press
// Return, wait for the stored name. Ann is there beforehand, so the new subject is not the only
// row in its table.
TEST(SubjectsPanel, PlusOpensTheNewRowsNameForTyping)
{
    PanelFixture f;
    f.subject("Ann");
    SubjectsPanel panel(f.controller);
    panel.resize(900, 600);
    panel.show();
    struct Case {
        const char* name;
        QPushButton* plus;
        QTableView* table;
        // A function rather than a list, so that every poll of the wait below reads the names
        // afresh from the model.
        std::function<QStringList()> storedNames;
    };
    // The lambdas in the cases capture these references by reference, so both must be declared
    // before the cases and outlive the loop.
    const SubjectListModel& subjectList = f.controller.getSubjectsController();
    const GroupListModel& groupList = f.controller.getGroupsController();
    const Case cases[] = {
        {"subject", panel.addSubjectButton(), panel.subjectsTable(),
         [&] { return namesOf(subjectList, &SubjectListModel::subjectAt); }},
        {"group", panel.addGroupButton(), panel.groupsTable(),
         [&] { return namesOf(groupList, &GroupListModel::groupAt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(c.plus, Qt::LeftButton);
        // Item views make their cell editors children of the viewport, so an open name editor is
        // found there and a closed one gives null.
        auto* editor = c.table->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the new row's name is open for typing";
        EXPECT_TRUE(editor->isVisible());
        // With the whole text selected, the typed characters replace the default name instead of
        // being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, "Typed name");
        QTest::keyClick(editor, Qt::Key_Return);  // the view commits it on its next turn
        EXPECT_TRUE(QTest::qWaitFor([&c] { return c.storedNames().contains("Typed name"); }, 5000))
            << c.storedNames().join(", ").toStdString();
    }
}

// Calls the delegate directly in the order a view would: create the editor, fill it from the cell,
// change it, write it back. This needs no shown panel. Ann is added after the panel is built, so
// the table must also pick up a later change to the list.
TEST(SubjectsPanel, ThePopUpColumnsStoreTheChosenItem)
{
    PanelFixture f;
    SubjectsPanel panel(f.controller);
    const SubjectEntry ann = f.subject("Ann");
    QTableView* table = panel.subjectsTable();
    auto* delegate = qobject_cast<PopUpColumnDelegate*>(table->itemDelegateForColumn(SubjectListModel::Gender));
    ASSERT_NE(delegate, nullptr);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(delegate->items(), (QStringList{"Male", "Female"}));
    auto* hands = qobject_cast<PopUpColumnDelegate*>(table->itemDelegateForColumn(SubjectListModel::Handedness));
    ASSERT_NE(hands, nullptr);
    EXPECT_EQ(hands->items(), (QStringList{"Right", "Left", "Both", "NA"}));

    const QModelIndex cell = table->model()->index(0, SubjectListModel::Gender);
    // The viewport is the editor's parent, but the unique_ptr is declared after the panel and so
    // deletes the editor first; Qt then takes it off the parent's list of children, and it is not
    // deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), cell));
    delegate->setEditorData(editor.get(), cell);
    auto* menu = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentText(), "Male");  // no choice yet: the first item
    menu->setCurrentIndex(1);
    // Changing the menu's index touches only the widget; this call carries the choice, item 1 or
    // "Female", to the model and on to the stored subject.
    delegate->setModelData(menu, table->model(), cell);
    EXPECT_EQ(f.controller.subject(ann.id)->gender, "Female");
}

TEST(SubjectsPanel, ALockedPanelChangesNothingUntilUnlocked)
{
    PanelFixture f;
    // Set before the panel exists, since the checks expect it to come up locked from the start.
    f.preferences.passwordSet = true;
    // Turns on the optional feature whose button the first test finds hidden, which also shows
    // that the lock does not hide it.
    f.preferences.setPrefsObject(true, "AnalyzerFeature");
    f.subject("Ann");
    SubjectsPanel panel(f.controller);
    EXPECT_TRUE(panel.analyseButton()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.lockButton()->isChecked());
    for (QPushButton* button : {panel.addSubjectButton(), panel.removeSubjectsButton(), panel.addGroupButton(),
                                panel.removeGroupsButton(), panel.removeSessionsButton()})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(panel.subjectsTable()->editTriggers(), QAbstractItemView::NoEditTriggers);

    QTest::mouseClick(panel.lockButton(), Qt::LeftButton);  // asks for the password, which passes
    EXPECT_FALSE(f.controller.isLocked());
    EXPECT_FALSE(panel.lockButton()->isChecked());
    EXPECT_TRUE(panel.addSubjectButton()->isEnabled());
    // Only the return of some edit trigger matters here, not which ones the table uses.
    EXPECT_NE(panel.subjectsTable()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The drawer shows the notes of the one selected subject, none for several, and a locked database's
// notes can be read but not changed.
TEST(SubjectsPanel, TheDrawerFollowsTheSelectionAndTheLock)
{
    PanelFixture f;
    SubjectEntry ann = f.subject("Ann");
    ann.notes = QStringLiteral("left eye dominant");
    // The entry is a copy, so the changed notes reach the database only through this call.
    f.controller.changeSubject(ann);
    f.subject("Bob");
    SubjectsPanel panel(f.controller);
    panel.resize(900, 600);
    panel.show();
    QTest::mouseClick(panel.drawerButton(), Qt::LeftButton);
    QItemSelectionModel& selection = *panel.subjectsTable()->selectionModel();
    // Clears first, then adds one whole row at a time, so {0, 1} ends with both rows selected and
    // nothing is left over from the previous call.
    const auto select = [&](std::initializer_list<int> rows) {
        selection.clearSelection();
        for (int row : rows)
            selection.select(panel.subjectsTable()->model()->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Looked up by id, so the test does not assume how the list orders Ann and Bob.
    const int annRow = f.controller.getSubjectsController().rowOf(ann.id);

    select({annRow});
    EXPECT_EQ(panel.subjectNotesEdit()->toPlainText(), "left eye dominant");
    EXPECT_FALSE(panel.subjectNotesEdit()->isReadOnly());
    select({0, 1});
    EXPECT_EQ(panel.subjectNotesEdit()->toPlainText(), "");
    EXPECT_TRUE(panel.subjectNotesEdit()->isReadOnly());

    select({annRow});
    f.controller.lockunlockCalibration(true);
    ASSERT_TRUE(f.controller.isLocked());
    EXPECT_TRUE(panel.subjectNotesEdit()->isReadOnly());
    // Read-only stops the user's typing but not setPlainText. This puts a differing text in the
    // field, so that closing the drawer has something it must refuse to store.
    panel.subjectNotesEdit()->setPlainText(QStringLiteral("changed while locked"));
    panel.closeAllDrawer();
    EXPECT_EQ(f.controller.subject(ann.id)->notes, "left eye dominant");
}

// A session whose data file is not at its path is listed, marked "not found", with where it was
// looked for; one whose file is there is not marked.
TEST(SubjectsPanel, ASessionWhoseFilesAreNotFoundIsMarked)
{
    PanelFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");
    // An empty file is enough, as only its presence counts here. Sessions are registered without
    // the extension, so chopped(6) removes ".dtspx" and leaves a path ending in "ANN_1".
    const QString kept = f.home.writeFile("Data/Exp_00001/Subject_ANN/ANN_1.dtspx", "");
    ASSERT_TRUE(f.session(ann, controls, contrast, 1, kept.chopped(6)));
    // This path is never written to, which makes session 2 the missing one.
    ASSERT_TRUE(f.session(ann, controls, contrast, 2, f.home.file("Data/Exp_00001/Subject_ANN/ANN_2")));
    SubjectsPanel panel(f.controller);
    panel.resize(900, 600);
    panel.show();
    f.controller.subjectsSelection().select(f.controller.getSubjectsController().index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QAbstractItemModel& sessions = *panel.sessionsTable()->model();
    ASSERT_EQ(sessions.rowCount(), 2);
    EXPECT_EQ(sessions.headerData(SessionListModel::Files, Qt::Horizontal).toString(), "Files");
    EXPECT_EQ(sessions.index(0, SessionListModel::Files).data().toString(), "");
    EXPECT_EQ(sessions.index(1, SessionListModel::Files).data().toString(), "not found");
    // The session was registered as "ANN_2", so the tool tip must name the full file looked for,
    // extension included.
    EXPECT_TRUE(sessions.index(1, SessionListModel::Files).data(Qt::ToolTipRole).toString().contains("ANN_2.dtspx"));
    test::keepPicture(panel, QStringLiteral("subjects-session-not-found"));
}

// A session whose run kept a fit with a mark, or made none, or a staircase that did not reach its
// threshold, says so in its row, in the words of its data file, one method after the other; a
// session whose estimates stand has an empty cell.
TEST(SubjectsPanel, ASessionsMarkedOrMissingFitsAreNotedInItsRow)
{
    PanelFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const ExperimentEntry plaid = f.experiment("00006", "Plaid");
    // Writes a data file with the given method records, then registers a session under the same
    // path without its six-character extension, so the row can find the file.
    const auto sessionFile = [&](int index, const Array& records) {
        const QString path = f.home.file(QStringLiteral("Data/Exp_00006/Subject_ANN/ANN_%1.dtspx").arg(index));
        EXPECT_TRUE(plist::writeFileAtomically(path, plist::toData(Dictionary{{"Experiment", Dictionary{}}, {"Data", records}})));
        EXPECT_TRUE(f.session(ann, controls, plaid, index, path.chopped(6)));
    };
    const QString notFitted = QStringLiteral("Not fitted: the Weibull fit ran away.");
    const QString atChance = QStringLiteral("Answers not shown to depend on the level (trend test p = 0.41).");
    // Three methods: a fit that was not made, a fit kept with a note, and one with no "Fitting" at
    // all. Only the first two may appear in the row.
    sessionFile(1, Array{Dictionary{{"MethodName", "Plaid (Answer)"},
                                    {"Fitting", Dictionary{{kNotFittedKey, "the Weibull fit ran away"},
                                                           {kFittingNoteKey, notFitted}}}},
                         Dictionary{{"MethodName", "Second (Answer)"},
                                    {"Fitting", Dictionary{{"Alpha", 2.0}, {kFittingNoteKey, atChance}}}},
                         Dictionary{{"MethodName", "Answer"}, {"Measurements", Dictionary{}}}});
    // An estimate without a note stands, so this session's cell must stay empty.
    sessionFile(2, Array{Dictionary{{"MethodName", "Plaid (Answer)"}, {"Fitting", Dictionary{{"Alpha", 2.0}}}}});
    // A staircase stopped with Escape says how far its track went; one of a file written before runs
    // said so, that it has no threshold; one that ended as asked, nothing.
    const Dictionary stopped{{"Data", Array{20, 20, 25}},
                             {"Mean", NAN},
                             {"Variable Name", "Contrast"},
                             {"Reached", false},
                             {"Ending", "Stopped by the user"},
                             {"Reversals", 0},
                             {"Reversals Asked", 4},
                             {"Samples", 0}};
    // "Staircase" has Reached false with 0 of 4 reversals, which gives "after 0 of 4 reversals".
    // "Older" has neither a mean nor a Reached key, so it is only said to have no threshold.
    // "Ended" reached its threshold and adds no line.
    sessionFile(3, Array{Dictionary{{"MethodName", "Staircase"}, {"Threshold", stopped}, {"Parameter Rate", Dictionary{}}},
                         Dictionary{{"MethodName", "Older"},
                                    {"Threshold", Dictionary{{"Data", Array{20, 25}}}},
                                    {"Parameter Rate", Dictionary{}}},
                         Dictionary{{"MethodName", "Ended"},
                                    {"Threshold", Dictionary{{"Mean", 12.0}, {"Reached", true}, {"Ending", "Last reversal"}}},
                                    {"Parameter Rate", Dictionary{}}}});
    SubjectsPanel panel(f.controller);
    panel.resize(900, 600);
    panel.show();
    f.controller.subjectsSelection().select(f.controller.getSubjectsController().index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QAbstractItemModel& sessions = *panel.sessionsTable()->model();
    ASSERT_EQ(sessions.rowCount(), 3);
    EXPECT_EQ(sessions.headerData(SessionListModel::Estimates, Qt::Horizontal).toString(), "Estimates");
    // Maps session index to table row, so the checks below hold whatever order the table lists the
    // sessions in.
    std::map<int, int> rowOf;
    for (int row = 0; row < 3; ++row)
        rowOf[sessions.index(row, SessionListModel::Index).data().toInt()] = row;
    EXPECT_EQ(sessions.index(rowOf[1], SessionListModel::Estimates).data().toString(),
              "Plaid (Answer): " + notFitted + "; Second (Answer): " + atChance);
    // The tool tip holds the same notes as the cell, but parted by line breaks instead of "; ".
    EXPECT_EQ(sessions.index(rowOf[1], SessionListModel::Estimates).data(Qt::ToolTipRole).toString(),
              "Plaid (Answer): " + notFitted + "\nSecond (Answer): " + atChance);
    EXPECT_EQ(sessions.index(rowOf[2], SessionListModel::Estimates).data().toString(), "");
    EXPECT_EQ(sessions.index(rowOf[3], SessionListModel::Estimates).data(Qt::ToolTipRole).toString(),
              "Staircase: Contrast threshold not reached, after 0 of 4 reversals, stopped by the user.\n"
              "Older: No threshold: the session ended before its track did.");
    test::keepPicture(panel, QStringLiteral("subjects-session-estimates"));
}

// A session is listed while it runs, before its files are written: once the run notes its entry,
// the row finds the files and says what they hold of its estimates.
TEST(SubjectsPanel, ASessionsRowReadsItsFilesWhenTheRunNotesItsEntry)
{
    PanelFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const ExperimentEntry staircase = f.experiment("00001", "Staircase");
    const QString path = f.home.file(QStringLiteral("Data/Exp_00001/Subject_ANN/ANN_1.dtspx"));
    // Registered before its file exists, as for a running session. The returned entry is kept so
    // that the same session can be changed later.
    const std::optional<SessionEntry> running = f.session(ann, controls, staircase, 1, path.chopped(6));
    ASSERT_TRUE(running);
    SubjectsPanel panel(f.controller);
    panel.show();
    f.controller.subjectsSelection().select(f.controller.getSubjectsController().index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QAbstractItemModel& sessions = *panel.sessionsTable()->model();
    ASSERT_EQ(sessions.rowCount(), 1);
    EXPECT_EQ(sessions.index(0, SessionListModel::Files).data().toString(), "not found");

    const Dictionary stopped{{"Variable Name", "Contrast"}, {"Reached", false}, {"Ending", "Stopped by the user"},
                             {"Reversals", 1},              {"Reversals Asked", 4}, {"Samples", 1}};
    ASSERT_TRUE(plist::writeFileAtomically(
        path, plist::toData(Dictionary{{"Experiment", Dictionary{}},
                                       {"Data", Array{Dictionary{{"MethodName", "Staircase"}, {"Threshold", stopped}}}}})));
    // A copy of the registered entry with only the notes changed, so changeSession updates the
    // existing row rather than describing another session.
    SessionEntry noted = *running;
    noted.notes = "Ended early (stopped by the user) after 3 trials.";
    ASSERT_TRUE(f.controller.changeSession(noted));
    // Read through the same model reference as before, without selecting the subject again: the
    // change of the entry alone must have made the row look at its files anew.
    EXPECT_EQ(sessions.index(0, SessionListModel::Files).data().toString(), "");
    EXPECT_EQ(sessions.index(0, SessionListModel::Estimates).data().toString(),
              "Staircase: Contrast threshold not reached, after 1 of 4 reversals, stopped by the user.");
}
