/*
 * Drives the session information sheet as a designer would, with clicks and typed keys, and checks
 * what reaches the subject database and the session's file paths. Each test builds a SheetWindow,
 * whose data source stands between the sheet and the database: open fills the source and shows the
 * sheet, the choose helpers pick a subject and a group, and a click on the run button either
 * registers a session and closes the sheet or raises an alert and leaves it open. Entries a test
 * needs in the pop-ups are created before the sheet is filled.
 */
#include "data/SessionInformationSheet.h"
#include "data/database/GroupListModel.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/database/SubjectDatabase.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "runner/session/SessionFiles.h"
#include "support/Pictures.h"
#include "support/PreferenceValues.h"
#include "support/data/SubjectDatabaseFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tp;

namespace {

// The designer's side of a recording run: the sheet filled and shown for one experiment.
struct SheetWindow : test::SubjectDatabaseFixture {
    // The source and the sheet are members and already exist when this body runs, so awakeFromNib
    // comes after the sheet has been attached to its source. The desktop folder is made first
    // because session folders go below it.
    SheetWindow()
    {
        QDir().mkpath(paths::desktop());
        source.awakeFromNib();
    }

    void open(const QString& expID, const QString& title)
    {
        source.setSessionInformation(
            Dictionary{{"ExpID", expID}, {"ExpTitle", title}, {"DisplayViewingDistance", "570"}, {"ExpParameters", Array()}});
        sheet.show();
    }

    // Chooses an item of a pop-up as a click on it does.
    static void choose(QComboBox* popUp, const QString& name)
    {
        // findText gives -1 for an unknown name, which the check below turns into a failure
        // instead of clearing the selection.
        const int row = popUp->findText(name);
        ASSERT_GE(row, 0) << qPrintable(name);
        popUp->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // it is emitted by hand.
        Q_EMIT popUp->activated(row);
    }

    void chooseSubjectAndGroup(const QString& subject, const QString& group)
    {
        choose(sheet.subjectPopUp(), subject);
        choose(sheet.groupPopUp(), group);
    }

    void clickRun() { QTest::mouseClick(sheet.runButton(), Qt::LeftButton); }

    test::PreferenceValues preferences;
    // The declaration order matters: the sheet refers to the source and the source to the
    // controller of the base fixture, so each is built after, and destroyed before, what it uses.
    SessionInformationDataSource source{&controller};
    SessionInformationSheet sheet{source};
};

}  // namespace

TEST(SessionInformationSheet, NoSubjectOrGroupChosenCreatesNothingAndKeepsTheSheetOpen)
{
    SheetWindow w;
    const SubjectEntry ann = w.subject("Ann");
    w.group("Controls");
    w.open("00001", "Contrast");
    EXPECT_EQ(w.sheet.subjectPopUp()->currentIndex(), -1);  // every session names its subject
    EXPECT_EQ(w.sheet.experimentIDField()->text(), "00001");
    EXPECT_EQ(w.sheet.viewingDistanceField()->text(), "570");
    EXPECT_FALSE(w.sheet.nextIDButton()->isEnabled());
    EXPECT_FALSE(w.sheet.subjectFolderSwitch()->isEnabled());

    // Only the group is still missing now, which shows that one of the two is not enough.
    SheetWindow::choose(w.sheet.subjectPopUp(), "Ann");
    w.clickRun();
    ASSERT_EQ(w.dialogs.alerts.size(), 1u);
    EXPECT_EQ(w.dialogs.alerts[0].title, "The Session Information is Incomplete!");
    EXPECT_EQ(w.dialogs.alerts[0].message,
              "A subject and an experimental group have to be selected before running a session. If none is "
              "available, go to the 'Subjects' panel and create subject and group entries.");
    EXPECT_TRUE(w.sheet.isVisible());
    // The refusal has to come before anything is written: neither a session nor the experiment
    // entry may be left behind.
    EXPECT_TRUE(w.sessionsOf(ann).empty());
    EXPECT_FALSE(w.controller.fetchExperimentWithID("00001"));
}

TEST(SessionInformationSheet, ASessionIndexInUseIsRefusedAndTheNextOneRuns)
{
    SheetWindow w;
    const SubjectEntry ann = w.subject("Ann");
    const GroupEntry controls = w.group("Controls");
    const ExperimentEntry contrast = w.experiment("00001", "Contrast");
    // Index 1 is taken for this subject and experiment, so the sheet proposes 2 once both are
    // chosen.
    ASSERT_TRUE(w.session(ann, controls, contrast, 1));
    w.open("00001", "Contrast");
    w.chooseSubjectAndGroup("Ann", "Controls");
    EXPECT_EQ(w.sheet.sessionIndexField()->text(), "2");
    EXPECT_EQ(w.sheet.subjectHandednessField()->text(), "Right");

    QLineEdit* index = w.sheet.sessionIndexField();
    // Selecting first makes the typed digit replace the proposed one; otherwise a 1 typed after
    // the 2 would give 21.
    index->selectAll();
    QTest::keyClicks(index, "1");
    w.clickRun();
    ASSERT_EQ(w.dialogs.alerts.size(), 1u);
    EXPECT_EQ(w.dialogs.alerts[0].message, "A previous session with same Index has been found. Your database may "
                                           "be corrupted!!!");
    EXPECT_TRUE(w.sheet.isVisible());
    // Still the one session made above: the refused click added none.
    EXPECT_EQ(w.sessionsOf(ann).size(), 1u);

    index->selectAll();
    QTest::keyClicks(index, "2");
    w.clickRun();
    EXPECT_FALSE(w.sheet.isVisible());
    EXPECT_EQ(w.sheet.result(), SessionInformationSheet::RecordingRun);
    ASSERT_EQ(w.sessionsOf(ann).size(), 2u);
    EXPECT_EQ(w.source.getCurrentSession()->index, 2);
}

TEST(SessionInformationSheet, AnIdentifierHeldUnderAnotherTitleIsReplacedByANewOne)
{
    SheetWindow w;
    w.subject("Ann");
    w.group("Controls");
    const SubjectEntry other = w.subject("Zoe");
    const ExperimentEntry held = w.experiment("0000A", "Motion");
    // The held identifier has a session of its own with index 4. The new experiment must not count
    // on from it, so its first session gets index 1.
    ASSERT_TRUE(w.session(other, *w.controller.group(w.controller.getGroupsController().groupAt(0).id), held, 4));
    // Lower case on purpose: 0000a and the stored 0000A are the same identifier, so the clash must
    // be found whatever the case.
    w.open("0000a", "Contrast");
    w.chooseSubjectAndGroup("Ann", "Controls");
    LogCapture log;
    w.clickRun();
    EXPECT_TRUE(w.dialogs.alerts.empty());
    EXPECT_EQ(w.sheet.result(), SessionInformationSheet::RecordingRun);
    EXPECT_TRUE(log.contains("Warning: a new Exp ID has been generated!!!"));
    // Counting goes on from the clashing identifier: after 0000A the next free one is 0000B.
    EXPECT_EQ(w.sheet.experimentIDField()->text(), "0000B");
    EXPECT_EQ(w.sheet.sessionIndexField()->text(), "1");

    const std::optional<Dictionary> session = w.source.getSessionInformation();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->stringValue("NewExpID"), "0000B");
    const std::optional<ExperimentEntry> created = w.controller.fetchExperimentWithID("0000B");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, "Contrast");
    EXPECT_EQ(w.source.getCurrentSession()->experiment, created->id);
    EXPECT_EQ(w.controller.fetchExperimentWithID("0000A")->name, "Motion");  // the other one stays
}

TEST(SessionInformationSheet, SubjectNamesNeverLeadOutOfTheDataFolder)
{
    const char* names[] = {"../x", "a/b", "..", "", "../../etc/passwd", "~root"};
    for (const char* name : names) {
        // A new window for each name, so that the folder listing at the end shows what this name
        // alone created.
        SheetWindow w;
        w.subject(QString::fromUtf8(name));
        w.group("Controls");
        // The identifier tries to climb out of the folder as well, since it is also text given
        // from outside.
        w.open("../E", "Contrast");
        w.sheet.subjectPopUp()->setCurrentIndex(0);  // the one subject, whatever its name shows
        Q_EMIT w.sheet.subjectPopUp()->activated(0);
        SheetWindow::choose(w.sheet.groupPopUp(), "Controls");
        w.clickRun();
        ASSERT_EQ(w.sheet.result(), SessionInformationSheet::RecordingRun) << name;
        const std::optional<Dictionary> session = w.source.getSessionInformation();
        ASSERT_TRUE(session) << name;

        // canonicalPath resolves links and parent steps, so the comparison is between real places
        // on disk. The closing slash keeps a sibling such as MyExperiments2 from passing as a
        // match.
        const QString dataFolder = QDir(paths::desktop() + "/MyExperiments").canonicalPath() + '/';
        // canonicalPath is empty for a folder that does not exist, so the check below also fails
        // if the session folder was never made.
        const QString folder = QDir(session->stringValue("Path")).canonicalPath();
        EXPECT_TRUE((folder + '/').startsWith(dataFolder)) << name << " " << qPrintable(folder);
        // cleanPath works on the text alone and so needs no existing file, unlike canonicalPath.
        const QString file = QDir::cleanPath(sessionFilePath(*session, "dtspx"));
        EXPECT_TRUE(file.startsWith(dataFolder)) << name << " " << qPrintable(file);
        // The file must lie directly in the session folder, so a slash in a name may not add a
        // level.
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder) << name;
        EXPECT_EQ(w.source.getCurrentSession()->path + ".dtspx", sessionFilePath(*session, "dtspx")) << name;
        // Nothing was made outside the data folder.
        EXPECT_EQ(QDir(paths::desktop()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"MyExperiments"})
            << name;
    }
}

TEST(SessionInformationSheet, TheButtonsEndTheSheetWithTheDesignersCodes)
{
    SheetWindow w;
    w.open("00001", "Contrast");
    QTest::mouseClick(w.sheet.testRunButton(), Qt::LeftButton);
    EXPECT_EQ(w.sheet.result(), SessionInformationSheet::TestRun);
    // The first click ended the sheet, so it is shown again before the next button is tried.
    w.sheet.show();
    QTest::mouseClick(w.sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(w.sheet.result(), SessionInformationSheet::Cancelled);
    EXPECT_FALSE(w.controller.fetchExperimentWithID("00001"));  // neither registers anything

    // The next-identifier button wakes when the identifier is typed, and counts from it.
    w.sheet.show();
    w.sheet.experimentIDField()->selectAll();
    QTest::keyClicks(w.sheet.experimentIDField(), "7");
    EXPECT_TRUE(w.sheet.nextIDButton()->isEnabled());
    QTest::mouseClick(w.sheet.nextIDButton(), Qt::LeftButton);
    // 7 is itself free, so it is kept and only padded to five characters, not raised to 00008.
    EXPECT_EQ(w.sheet.experimentIDField()->text(), "00007");
    EXPECT_FALSE(w.sheet.nextIDButton()->isEnabled());
}

// The sheet filled for a subject, at its own size and a small one; drawn for a look by eye. Every
// control stays inside the sheet.
TEST(SessionInformationSheet, TheSheetKeepsItsControlsInsideAtItsDefaultAndASmallSize)
{
    SheetWindow w;
    w.subject("Ann");
    w.group("Controls");
    w.source.setSessionInformation(Dictionary{{"ExpID", "0000C"},
                                              {"ExpTitle", "Contrast"},
                                              {"DisplayViewingDistance", "570"},
                                              {"ExpParameters", Array{"Acuity"}}});
    w.sheet.show();
    w.chooseSubjectAndGroup("Ann", "Controls");
    // The small size is where a layout would first push controls over the edge; the size hint is
    // what the sheet asks for itself.
    for (const QSize size : {w.sheet.sizeHint(), QSize(420, 480)}) {
        test::keepPictureAt(w.sheet, QStringLiteral("SessionSheet"), size);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 w.sheet.experimentIDField(), w.sheet.nextIDButton(), w.sheet.subjectPopUp(), w.sheet.groupPopUp(),
                 w.sheet.subjectHandednessField(), w.sheet.sessionIndexField(), w.sheet.chooseFolderButton(),
                 w.sheet.notesField(), w.sheet.runButton()}) {
            // A control may sit inside nested widgets, so its corner is mapped to the sheet's
            // coordinates before the two rectangles are compared.
            const QRect area(control->mapTo(&w.sheet, QPoint(0, 0)), control->size());
            EXPECT_TRUE(w.sheet.rect().contains(area)) << control->metaObject()->className() << " at " << size.width();
        }
    }
}
