/*
 * Exercises the session sheet's data source end to end against a temporary home folder, a real
 * subject database and scripted dialogs. Tests build a fresh SheetFixture, load an experiment with
 * fill, choose a subject and often a group, and then read back rows, paths, alerts or form fields.
 * A session goes through two calls in order: checkSessionInformation registers a database entry,
 * then getSessionInformation makes the folders and returns the dictionary that describes the
 * session. Later expectations in a test rest on the state earlier steps left on disk and in the
 * database, so the statements cannot be reordered freely.
 */
#include "data/database/SessionInformationDataSource.h"
#include "data/database/SubjectDatabase.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "runner/session/SessionFiles.h"
#include "support/PreferenceValues.h"
#include "support/data/SubjectDatabaseFixture.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Builds one parameter row in the shape the sheet reads. The locked flag decides whether the row
// reaches the subject's values: a row locked with true stays on the experiment's side.
Dictionary row(const char* name, const char* value, bool locked)
{
    return Dictionary{{"varName", name}, {"valueName", value}, {"lockName", locked}};
}

// Flattens one key of the rows into a list in row order, so that a single comparison checks the
// count, the order and the texts together.
QStringList column(const Array& rows, const char* key)
{
    QStringList texts;
    for (const Value& item : rows)
        texts.append(item.toDictionary().stringValue(QString::fromLatin1(key)));
    return texts;
}

// A subject database, the preferences and the sheet's data source over them, with the desktop made.
struct SheetFixture : test::SubjectDatabaseFixture {
    // The desktop must exist before awakeFromNib, which settles the data folder and makes
    // MyExperiments on it when no usable preference is stored. The lambda reads designerIDs when
    // it is called, so a test may change the list after construction.
    SheetFixture()
    {
        QDir().mkpath(paths::desktop());
        source.setExperimentIDList([this] { return designerIDs; });
        source.awakeFromNib();
    }

    // Stands for opening an experiment in the designer. The viewing distance is fixed at 600,
    // which the form test relies on, and leaving out the parameters gives an experiment without
    // rows.
    void fill(const QString& expID, const QString& title, const Array& parameters = {})
    {
        source.setSessionInformation(Dictionary{{"ExpID", expID},
                                                {"ExpTitle", title},
                                                {"DisplayViewingDistance", "600"},
                                                {"ExpParameters", parameters}});
    }

    // Declaration order matters: source comes last, so it is built after the preferences, the ID
    // list and the inherited controller it points to, and is destroyed before them.
    test::PreferenceValues preferences;
    QStringList designerIDs;
    SessionInformationDataSource source{&controller};
};

// Drops a table through a connection of its own, so that the store's next use of it fails.
void dropTable(const QString& path, const QString& table)
{
    {
        // The named connection keeps the drop apart from the store's own connection. The inner
        // braces end the lives of db and query before the name is removed, because Qt complains
        // about removing a connection that is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // SQL placeholders bind values and not table names, so the name is put into the text
        // itself; callers pass fixed names.
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE %1").arg(table)));
    }
    // Frees the name, which the next call uses again when a test drops a second table.
    QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));
}

}  // namespace

TEST(SessionInformationDataSource, TheDataFolderIsThePreferenceWhenItIsAFolderElseTheDefaultMade)
{
    SheetFixture f;
    // The folder is kept in its short form with the tilde, while the check on disk below uses the
    // full path.
    EXPECT_EQ(f.source.getDataFolder(), "~/Desktop/MyExperiments/");
    EXPECT_TRUE(QFileInfo(paths::desktop() + "/MyExperiments").isDir());
    EXPECT_EQ(f.preferences.getPrefsForKey("defaultdirectory").toString(), "~/Desktop/MyExperiments/");
    EXPECT_FALSE(f.source.isSubjectFolderEnabled());

    // A stored folder that exists is kept as stored; a missing one gives way to the default.
    QDir().mkpath(f.home.file("lab"));
    f.preferences.setPrefsObject("~/lab", "defaultdirectory");
    f.source.awakeFromNib();
    EXPECT_EQ(f.source.getDataFolder(), "~/lab");
    f.preferences.setPrefsObject("~/gone", "defaultdirectory");
    f.source.awakeFromNib();
    EXPECT_EQ(f.source.getDataFolder(), "~/Desktop/MyExperiments/");

    // A file in the default's place: the desktop itself.
    QDir(paths::desktop() + "/MyExperiments").removeRecursively();
    // The folder had to be removed first so that a plain file can take its name. With the default
    // blocked in this way, the desktop is the remaining choice.
    f.home.writeFile("Desktop/MyExperiments", "a file");
    LogCapture log;
    // A null value clears the stored preference, which sends awakeFromNib down the default path
    // and onto the file.
    f.preferences.setPrefsObject(Value(), "defaultdirectory");
    f.source.awakeFromNib();
    EXPECT_EQ(f.source.getDataFolder(), "~/Desktop/");
    EXPECT_TRUE(log.contains("filename '~/Desktop/MyExperiments/' already exists but is not a folder!!!"));

    // The folder chooser stores its choice.
    f.dialogs.panelAnswers = {f.home.file("lab")};
    // One answer is queued, so this call takes it and the second call finds none left, which
    // counts as a cancel and must leave the folder unchanged.
    f.source.selectDataFolder();
    EXPECT_EQ(f.source.getDataFolder(), f.home.file("lab"));
    EXPECT_EQ(f.preferences.getPrefsForKey("defaultdirectory").toString(), f.home.file("lab"));
    EXPECT_EQ(f.dialogs.panelPrompts, QStringList{"Choose folder"});
    f.source.selectDataFolder();  // cancelled
    EXPECT_EQ(f.source.getDataFolder(), f.home.file("lab"));
}

TEST(SessionInformationDataSource, SubjectRowsAreTheUnlockedExperimentRowsWithTheSubjectsValues)
{
    SheetFixture f;
    SubjectEntry ann = f.subject("Ann");
    // Five items of three kinds: dictionaries are taken as they are, the bare string becomes a row
    // of that name with the value "0.", and the number is refused with a log line.
    const Array experiment{row("Eye", "", false), row("Lens", "2.0", false), row("Distance", "60", true),
                           Value("Note"), Value(7)};
    LogCapture log;
    f.fill("00001", "Contrast", experiment);
    EXPECT_TRUE(log.contains("Error in setExperimentControlParameters: the class should be either NSString or "
                             "NSDictionary!!!"));
    // Four of the five items remain: Eye, Lens, the locked Distance and Note. The subject's side
    // below shows three, since Distance is left out there.
    EXPECT_EQ(f.source.getExperimentValues().count(), 4);
    const Array shown = f.source.subjectValues().rows();
    EXPECT_EQ(column(shown, "varName"), (QStringList{"Eye", "Lens", "Note"}));  // locked rows never appear
    // An empty experiment value is shown as "undefined value", so Eye does not appear blank.
    EXPECT_EQ(column(shown, "valueName"), (QStringList{"undefined value", "2.0", "0."}));

    // The subject's stored values, matched by name.
    ann.parameters = Array{row("Lens", "3.5", false), row("Old", "x", false)};
    // The changed copy has to be stored before the subject is selected, as the selection is what
    // brings stored values into the rows. Lens then goes from 2.0 to 3.5, Old has no experiment
    // row and is not shown, and Eye and Note keep the experiment's values.
    ASSERT_TRUE(f.controller.changeSubject(ann));
    f.source.selectSubject(ann.id);
    EXPECT_EQ(column(f.source.subjectValues().rows(), "valueName"), (QStringList{"undefined value", "3.5", "0."}));

    // Merging keeps stored rows the sheet lacks, updates the others and appends new ones.
    const Dictionary subject{{"Parameters", Array{row("Lens", "1", false), row("Old", "x", false)}}};
    // Lens is updated in place from 1 to 4, Old stays where it was and Eye goes to the end. The
    // dictionary is declared const and still shows the result, so the merge works on its contents
    // and returns nothing to assign.
    SessionInformationDataSource::UpdateSubject(subject, Array{row("Lens", "4", false), row("Eye", "L", false)});
    EXPECT_EQ(column(subject.arrayValue("Parameters"), "varName"), (QStringList{"Lens", "Old", "Eye"}));
    EXPECT_EQ(column(subject.arrayValue("Parameters"), "valueName"), (QStringList{"4", "x", "L"}));
    const Dictionary bare;
    // With no Parameters entry to merge into, the array is created from the given rows.
    SessionInformationDataSource::UpdateSubject(bare, Array{row("Eye", "L", false)});
    EXPECT_EQ(column(bare.arrayValue("Parameters"), "valueName"), QStringList{"L"});
}

TEST(SessionInformationDataSource, ASubjectWithoutStoredParametersKeepsTheSheetsRowsAfterTheSession)
{
    SheetFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    f.fill("00001", "Contrast", Array{row("Eye", "", false)});
    f.source.selectSubject(ann.id);
    f.source.selectGroup(controls.id);
    KeyedRowsModel& rows = f.source.subjectValues();
    // Column 1 holds the value, so this is what a user's edit in the table does. The typed text
    // must then reach both the session dictionary and the database.
    ASSERT_TRUE(rows.setData(rows.index(0, 1), "left", Qt::EditRole));
    ASSERT_EQ(f.source.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    const std::optional<Dictionary> session = f.source.getSessionInformation();
    ASSERT_TRUE(session);
    const Dictionary subject = session->dictionaryValue("Subject");
    // The subject was created as "Ann"; the name comes back in capitals, and folder and file names
    // use that form too.
    EXPECT_EQ(subject.stringValue("Name"), "ANN");
    EXPECT_EQ(column(subject.arrayValue("Parameters"), "valueName"), QStringList{"left"});
    // The optional is empty for a subject without stored parameters, so its presence here shows
    // that the session wrote the rows back.
    const std::optional<Array> stored = f.controller.subject(ann.id)->parameters;
    ASSERT_TRUE(stored);
    EXPECT_EQ(column(*stored, "valueName"), QStringList{"left"});
}

TEST(SessionInformationDataSource, TheSessionDictionaryNamesTheFoldersItMakesAndTheEntryAgrees)
{
    SheetFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    f.fill("0000A", "Contrast");
    f.source.selectSubject(ann.id);
    f.source.selectGroup(controls.id);
    f.source.setNotes("first try");
    ASSERT_EQ(f.source.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    const std::optional<Dictionary> session = f.source.getSessionInformation();
    ASSERT_TRUE(session);
    const QString folder = paths::desktop() + "/MyExperiments/Exp_0000A/Subject_ANN";
    EXPECT_EQ(session->stringValue("Path"), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(session->stringValue("Group"), "Controls");
    EXPECT_EQ(session->stringValue("Session"), "1");
    EXPECT_EQ(session->stringValue("Notes"), "first try");
    EXPECT_EQ(session->stringValue("NewExpID"), "0000A");
    EXPECT_TRUE(session->value("Date").isDate());
    // Path in the dictionary is the folder, while the entry's path adds the subject's name and the
    // session number: Subject_ANN plus ANN_1. The next check ties the two together, since a file
    // path built from the dictionary must equal the entry's path plus the extension.
    EXPECT_EQ(f.source.getCurrentSession()->path, folder + "/ANN_1");
    EXPECT_EQ(sessionFilePath(*session, "dtspx"), f.source.getCurrentSession()->path + ".dtspx");
    EXPECT_EQ(f.source.getCurrentSession()->notes, "first try");

    // A plain file where the experiment folder goes: the data folder takes the session, and the
    // entry follows.
    f.source.cleanSessionInformation();
    // The cleanup above removed the first entry, so the second session is number 1 again. With the
    // switch off, no Subject_ folder belongs in the path.
    f.source.setSubjectFolderOn(false);
    f.fill("0000B", "Motion");
    f.source.selectSubject(ann.id);
    f.source.selectGroup(controls.id);
    f.home.writeFile("Desktop/MyExperiments/Exp_0000B", "in the way");
    ASSERT_EQ(f.source.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    // Capturing starts after registration, so the message must come from getSessionInformation,
    // where the folder is made and the blocking file is met.
    LogCapture log;
    const std::optional<Dictionary> fallback = f.source.getSessionInformation();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(log.contains("Error in creating Data folder: filename already exists but is not a folder!!!"));
    EXPECT_EQ(fallback->stringValue("Path"), paths::desktop() + "/MyExperiments");
    EXPECT_EQ(f.source.getCurrentSession()->path, paths::desktop() + "/MyExperiments/ANN_1");
    // Reads the entry back from the store: the changed path must be saved there as well as held in
    // memory.
    EXPECT_EQ(f.store().session(f.source.getCurrentSession()->id)->path, f.source.getCurrentSession()->path);
}

TEST(SessionInformationDataSource, CleaningDeletesTheCurrentEntryOnce)
{
    SheetFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    f.fill("00001", "Contrast");
    f.source.cleanSessionInformation();  // nothing yet: nothing happens
    f.source.selectSubject(ann.id);
    f.source.selectGroup(controls.id);
    ASSERT_EQ(f.source.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    ASSERT_EQ(f.sessionsOf(ann).size(), 1u);
    LogCapture log;
    // The cleanup is called through the base interface and must delete the same entry.
    SessionInformationSource& runnerSide = f.source;
    runnerSide.cleanSessionInformation();
    EXPECT_TRUE(log.contains("cleanSessionInformation..."));
    EXPECT_TRUE(f.sessionsOf(ann).empty());
    EXPECT_FALSE(f.source.getCurrentSession());
    // Empties the capture, so that the second cleanup is judged by its own output.
    log.clear();
    f.source.cleanSessionInformation();
    EXPECT_FALSE(log.contains("cleanSessionInformation..."));
}

TEST(SessionInformationDataSource, AnUnwritableDatabaseRefusesTheSessionAtOnce)
{
    struct Case {
        const char* table;
        const char* reason;
    };
    const Case cases[] = {{"Experiment", "cannot register the experiment"}, {"Session", "cannot register the session"}};
    for (const Case& c : cases) {
        // A fresh fixture for each case, because a dropped table spoils the database for the next
        // one.
        SheetFixture f;
        const SubjectEntry ann = f.subject("Ann");
        const GroupEntry controls = f.group("Controls");
        f.fill("00001", "Contrast");
        f.source.selectSubject(ann.id);
        f.source.selectGroup(controls.id);
        // The store is checkpointed before another connection changes the database file.
        f.store().checkpoint();
        dropTable(f.storePath(), QString::fromLatin1(c.table));
        LogCapture log;
        EXPECT_EQ(f.source.validateSessionInformation(), SessionInformationDataSource::databaseUnwritable) << c.table;
        // A failed write must not be taken for an identifier already in use, which would generate
        // a new one and try again. The identifier therefore stays 00001 and one alert is shown.
        EXPECT_FALSE(log.contains("Warning: a new Exp ID has been generated!!!")) << c.table;
        EXPECT_EQ(f.source.getExperimentID(), "00001");
        ASSERT_EQ(f.dialogs.alerts.size(), 1u);
        EXPECT_EQ(f.dialogs.alerts[0].title, "The Session Information is Incomplete!");
        EXPECT_TRUE(f.dialogs.alerts[0].message.contains(QLatin1String(c.reason))) << qPrintable(f.dialogs.alerts[0].message);
        EXPECT_EQ(f.dialogs.alerts[0].buttons, QStringList{"Check again"});
        EXPECT_FALSE(f.source.getCurrentSession());
    }
}

TEST(SessionInformationDataSource, TheProbableIndexCountsWholeSessionNumbersOnDisk)
{
    SheetFixture f;
    const SubjectEntry ann = f.subject("Ann");
    f.fill("00001", "Contrast");
    f.source.selectSubject(ann.id);
    const QString folder = "Desktop/MyExperiments/Exp_00001/Subject_ANN/";
    EXPECT_EQ(f.source.getProbableSessionIndex(), 1u);
    // ANN_1 is a prefix of ANN_10, so a plain prefix match would wrongly count session 1 as taken.
    f.home.writeFile(folder + "ANN_10.dtspx", "");
    EXPECT_EQ(f.source.getProbableSessionIndex(), 1u);  // session 10 is no file of session 1
    f.home.writeFile(folder + "ANN_1.dtspx", "");
    f.home.writeFile(folder + "ANN_2.ltspx", "");
    // Numbers 1 and 2 are taken, by files with different extensions, and 3 is the first free one;
    // the file of session 10 does not push the index to 11.
    EXPECT_EQ(f.source.getProbableSessionIndex(), 3u);
    EXPECT_FALSE(f.source.isWarningShown());

    // A plain file in place of the subject's folder leaves nowhere to count, which is reported as
    // index 0 together with the warning.
    QDir(f.home.file(folder)).removeRecursively();
    f.home.writeFile("Desktop/MyExperiments/Exp_00001/Subject_ANN", "a file");
    EXPECT_EQ(f.source.getProbableSessionIndex(), 0u);
    EXPECT_TRUE(f.source.isWarningShown());
}

// A session that kept no database entry (declined, or never started) keeps its files: the next
// session neither proposes nor accepts its number, whatever the database says.
TEST(SessionInformationDataSource, NoSessionReplacesTheFilesOfAnother)
{
    SheetFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const QString folder = "Desktop/MyExperiments/Exp_00001/Subject_ANN/";
    f.home.writeFile(folder + "ANN_1.ltspx", "the log of a session whose start was never given");
    f.home.writeFile(folder + "ANN_2.dtspx", "a discarded session's data");
    f.home.writeFile(folder + "ANN_2.rtspx", "");
    f.home.writeFile(folder + "ANN_30.dtspx", "");
    f.fill("00001", "Contrast");
    f.source.selectSubject(ann.id);
    f.source.selectGroup(controls.id);
    f.source.updateSessionIndex();
    // Session 1 is held by a log alone and session 2 by two files. Session 30 lies beyond the gap,
    // so the proposal is 3 and not 31.
    EXPECT_EQ(f.source.getSessionIndex(), "3");

    // A number typed over the proposal is refused while files of it are there.
    f.source.setSessionIndex("2");
    // The refusal comes before registration: neither a current session nor a database entry is
    // left behind.
    EXPECT_EQ(f.source.validateSessionInformation(), SessionInformationDataSource::filesInUse);
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    EXPECT_TRUE(f.dialogs.alerts[0].message.contains("session 2 of 'ANN'")) << qPrintable(f.dialogs.alerts[0].message);
    EXPECT_FALSE(f.source.getCurrentSession());
    EXPECT_TRUE(f.sessionsOf(ann).empty());

    f.source.setSessionIndex("3");
    ASSERT_EQ(f.source.checkSessionInformation(), SessionInformationDataSource::sessionRegistered);
    ASSERT_TRUE(f.source.getSessionInformation());
    // The database's next number is 4; files of 4 push it on to 5.
    f.home.writeFile(folder + "ANN_4.journal", "");
    // Session 3 is now registered, so the database alone would propose 4. A lone journal file is
    // enough to hold that number.
    f.source.updateSessionIndex();
    EXPECT_EQ(f.source.getSessionIndex(), "5");
    // A declined session's files, moved aside, keep its number too.
    f.home.writeFile(folder + "Declined sessions/ANN_5.dtspx", "");
    f.source.updateSessionIndex();
    EXPECT_EQ(f.source.getSessionIndex(), "6");
}

// The sheet's form shows the fields, the chosen entries by their identifiers and the states of the
// switch, the button and the warning; what the user types in the identifier, index and notes is
// taken back at each change, and nothing else is.
// The viewing distance as the experiment's settings store it (six decimals) reads as the
// experimenter typed it; a text that is no number is shown as it is.
TEST(SessionInformationDataSource, TheViewingDistanceReadsAsTyped)
{
    SheetFixture f;
    // Trailing zeros go, and the point with them when nothing follows it: 600.000000 becomes 600,
    // while 572.500000 keeps its half.
    for (const auto& [stored, shown] :
         {std::pair{"600.000000", "600"}, std::pair{"572.500000", "572.5"}, std::pair{"far", "far"}}) {
        f.source.setSessionInformation(Dictionary{{"ExpID", "0000C"}, {"DisplayViewingDistance", stored}});
        SheetForm form;
        f.source.showIn(form);
        EXPECT_EQ(form.text("viewingDistance"), shown) << stored;
    }
}

TEST(SessionInformationDataSource, TheFormShowsTheSheetsFieldsAndTakesTheTypedOnesBack)
{
    SheetFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    f.fill("0000C", "Contrast");
    f.source.selectSubject(ann.id);
    f.source.selectGroup(controls.id);
    SheetForm form;
    f.source.showIn(form);
    EXPECT_EQ(form.text("experimentID"), "0000C");
    EXPECT_EQ(form.text("experimentTitle"), "Contrast");
    EXPECT_EQ(form.text("viewingDistance"), "600");
    // The pickers hold database identifiers as decimal text, not names.
    EXPECT_EQ(form.text("subject"), QString::number(ann.id));
    EXPECT_EQ(form.text("group"), QString::number(controls.id));
    EXPECT_EQ(form.text("sessionIndex"), "1");
    EXPECT_EQ(form.text("dataFolder"), "~/Desktop/MyExperiments/");
    EXPECT_EQ(form.text("notesTab"), "Group");
    EXPECT_FALSE(form.isEnabled("nextID"));
    EXPECT_FALSE(form.isVisible("sessionError"));
    EXPECT_EQ(form.isChecked("subjectFolder"), f.source.isSubjectFolderOn());
    EXPECT_FALSE(form.isEnabled("subjectFolder"));

    const struct {
        const char* control;
        const char* typed;
    } typing[] = {{"experimentID", "0000D"}, {"sessionIndex", "7"}, {"notes", "tired"}, {"experimentTitle", "Other"}};
    for (const auto& edit : typing) {
        // The control's text is set first, because textFieldDidChange is given the form and the
        // control's name and not the new text. The last of the four edits is the counterexample:
        // the title is display only, so the source keeps "Contrast".
        form.control(edit.control).text = edit.typed;
        f.source.textFieldDidChange(form, edit.control);
    }
    EXPECT_EQ(f.source.getExperimentID(), "0000D");
    EXPECT_EQ(f.source.getSessionIndex(), "7");
    EXPECT_EQ(f.source.getNotes(), "tired");
    EXPECT_EQ(f.source.getExperimentTitle(), "Contrast") << "a shown field is not the user's";
    // A typed identifier wakes the next-identifier button.
    f.source.showIn(form);
    // The button was disabled while the identifier was the experiment's own, 0000C. Its state is
    // read after another showIn, which carries the source's state to the form.
    EXPECT_TRUE(form.isEnabled("nextID"));
    EXPECT_EQ(form.text("notes"), "tired");
}
