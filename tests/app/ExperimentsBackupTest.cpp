/*
 * Runs backup and restore through the controller with scripted dialogs, then checks the designer
 * log. A backup test sets up a temporary home, loads the experiments, and supplies the path that
 * the next file panel is to return. The recorded alerts tell the outcome: a finished backup raises
 * none, while a finished restore and either kind of failure have their own titles. The log tests
 * look at the styling of lines, at what is held back during a preview, and at how errors raised
 * elsewhere arrive in the log.
 */
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/preferences/Preferences_p.h"
#include "app/shell/ApplicationServices_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WithoutDemoExperiments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

#include <zip.h>

using namespace tp;
using namespace tp::test;

TEST(BackupArchiveName, UsesTheTwentyFourHourClock)
{
    const QDate day(2026, 12, 14);
    struct Case {
        QTime time;
        const char* name;
    };
    // Names are day, month, year, then the time: 9:05:07 on 14 December 2026 gives
    // 14122026_090507. Half past midnight must give 00 and noon 12, the two hours where a
    // twelve-hour clock would differ or become ambiguous.
    const Case cases[] = {
        {QTime(9, 5, 7), "14122026_090507.ztspx"},
        {QTime(21, 5, 7), "14122026_210507.ztspx"},  // evening and morning never share a name
        {QTime(0, 30, 0), "14122026_003000.ztspx"},
        {QTime(12, 0, 59), "14122026_120059.ztspx"},
        {QTime(17, 35, 47), "14122026_173547.ztspx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppController::backupArchiveName(QDateTime(day, c.time)), c.name)
            << c.time.toString().toStdString();
}

TEST(ExperimentsBackup, ABackupRestoredBringsStorePreferencesAndDataUnderTheDesktop)
{
    // The home comes first so that the controller finds its store, preferences and desktop inside
    // it; being declared first, it is also destroyed last.
    TemporaryHome home;
    WithoutDemoExperiments noDemos{home.file("resources")};
    ScriptedDesignerDialogs dialogs;
    AppController designer(dialogs);
    ASSERT_TRUE(designer.loadExperimentsAtSetUp());
    // The entry's number 00001 matches the folder Exp_00001 written below, so the experiment and
    // its session data belong together.
    designer.experimentsStore().addItemToStorage(
        SimpleTreeNode::treeFromDictionary(setOf({experimentEntry("Contrast", "00001")}))->children());
    home.writeFile("Desktop/MyExperiments/Exp_00001/Subject_ANNA/ANNA_1.dtspx", "session data");
    home.writeFile(".config/com.morrowfield.Tessaphorine.plist", "preferences");

    // The store is saved before the archive is made, so the archive holds the latest tree.
    const QString archive = paths::desktop() + "/backup.ztspx";
    // Backup and restore each ask for a path, so the answer is set anew before either call.
    dialogs.panelAnswers = {archive};
    designer.backupArchive();
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.progressShown, 1);
    ASSERT_EQ(dialogs.proposedNames.size(), 1);
    EXPECT_TRUE(dialogs.proposedNames.first().endsWith(".ztspx"));

    dialogs.panelAnswers = {archive};
    designer.restoreArchive();
    // The user is told where the restored files are and how to take them in.
    ASSERT_EQ(dialogs.alertTitles(), QStringList{"Backup restored"});
    EXPECT_TRUE(dialogs.alerts[0].message.contains(paths::desktop() + "/Library/Application Support/Tessaphorine"))
        << dialogs.alerts[0].message.toStdString();
    EXPECT_TRUE(dialogs.alerts[0].message.contains("Import Experiments"));
    // Restoring unpacks below the desktop and leaves the live files alone. Paths inside the
    // archive are relative to the home, so session data from Desktop/MyExperiments comes back
    // under Desktop/Desktop/MyExperiments.
    const QString restored = paths::desktop() + "/";
    const auto store = plist::readFile(
        restored + "Library/Application Support/Tessaphorine/DefaultExperiments.etspx");
    // An assertion, not an expectation, because the next statement dereferences the result.
    ASSERT_TRUE(store);
    EXPECT_EQ(picture(SimpleTreeNode::treeFromDictionary(store->toDictionary())->children()),
              "Storage[Contrast],Trash[]");
    EXPECT_EQ(readFile(restored + "Library/Preferences/com.morrowfield.Tessaphorine.plist"),
              "preferences");
    EXPECT_EQ(readFile(restored + "Desktop/MyExperiments/Exp_00001/Subject_ANNA/ANNA_1.dtspx"),
              "session data");
}

TEST(ExperimentsBackup, AnEarlierBackupIsNeverWrittenOver)
{
    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    AppController designer(dialogs);
    ASSERT_TRUE(designer.loadExperimentsAtSetUp());
    // Serves only as a realistic file name. The panel answer below fixes the path, so it does not
    // matter if the controller's own proposal falls in a later second.
    const QString proposed = AppController::backupArchiveName(QDateTime::currentDateTime());
    // writeFile takes a path relative to the home, hence the conversion of the absolute desktop
    // path; what it returns is used as the full path from here on.
    const QString earlier = home.writeFile(QDir(home.path()).relativeFilePath(paths::desktop() + "/" + proposed),
                                           "an earlier backup");

    dialogs.panelAnswers = {earlier};
    designer.backupArchive();
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(readFile(earlier), "an earlier backup");
    // The number goes before the extension: x.ztspx is taken, so the backup lands in x_2.ztspx.
    // With both present, the next free name is x_3.ztspx.
    const QString second = earlier.chopped(int(qstrlen(".ztspx"))) + "_2.ztspx";
    // The size of a missing file is 0, so this one check covers both existence and content.
    EXPECT_TRUE(QFileInfo(second).size() > 0);
    // The proposal of the next backup is a free name as well.
    EXPECT_EQ(AppController::freeBackupPath(earlier), earlier.chopped(int(qstrlen(".ztspx"))) + "_3.ztspx");
}

TEST(ExperimentsBackup, AHostileArchiveGivesTheFailureAlert)
{
    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    AppController designer(dialogs);
    ASSERT_TRUE(designer.loadExperimentsAtSetUp());

    const QString archive = home.file("hostile.ztspx");
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(zip, nullptr);
    // With a last argument of 0, zip_source_buffer does not take ownership of the data, which must
    // stay valid until zip_close writes the archive. Subtracting 1 leaves out the terminating
    // null, so 7 bytes are stored.
    static const char escape[] = "escaped";
    zip_file_add(zip, "../escape.txt", zip_source_buffer(zip, escape, sizeof escape - 1, 0), 0);
    ASSERT_EQ(zip_close(zip), 0);

    dialogs.panelAnswers = {archive};
    designer.restoreArchive();
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Restore failed!"});
    // The entry name climbs one step up from the desktop, so the home is where the file would have
    // appeared.
    EXPECT_FALSE(QFileInfo::exists(home.file("escape.txt")));

    // A backup that cannot be written says so as well.
    dialogs.alerts.clear();
    dialogs.panelAnswers = {home.file("no/such/folder/backup.ztspx")};
    // A plain file called "no" blocks the path, so even creating the missing folders cannot make
    // the backup succeed.
    home.writeFile("no", "a file where a folder should be");
    designer.backupArchive();
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Backup failed!"});
}

// ---- The designer log ----

namespace {

struct LineLook {
    QString text;
    QColor colour;
    bool bold;
};

// Reads the format of the first fragment of a line, so a line is expected to have one look
// throughout. Empty blocks are skipped because they have no fragment to read; the newline after
// the last entry leaves such a block.
std::vector<LineLook> lineLooks(const QTextDocument& document)
{
    std::vector<LineLook> looks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        looks.push_back({block.text(), format.foreground().color(),
                         format.fontWeight() == QFont::Bold});
    }
    return looks;
}

}  // namespace

TEST(DesignerLog, LinesTakeTheirColourAndReachTheApplicationLogUnchanged)
{
    DesignerLog log;
    LogCapture capture;
    // Writes the bold blue heading into the document only. The capture is already running here,
    // yet the heading is missing from the captured lines at the end.
    log.LogClean();
    // The format markers must come through literally, which shows that the text is not treated as
    // a format string.
    log.LogError("Error with %@ and %d");
    // Passing false drops the bold weight and keeps the red; without the argument an error is
    // bold.
    log.LogError("Plain error", false);
    log.LogWarning("Careful");
    log.LogMessage("Saved");

    const auto looks = lineLooks(*log.document());
    ASSERT_EQ(looks.size(), 5u);
    EXPECT_EQ(looks[0].text, "Designer Log...");
    EXPECT_EQ(looks[0].colour, QColor(Qt::blue));
    EXPECT_TRUE(looks[0].bold);
    const std::vector<std::tuple<QString, QColor, bool>> expected{
        {"Error with %@ and %d", Qt::red, true},
        {"Plain error", Qt::red, false},
        {"Careful", Qt::blue, false},
        {"Saved", Qt::black, false}};
    // looks[0] is the heading, so expected line i is found at i + 1.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(looks[i + 1].text, std::get<0>(expected[i]));
        EXPECT_EQ(looks[i + 1].colour, std::get<1>(expected[i]));
        EXPECT_EQ(looks[i + 1].bold, std::get<2>(expected[i]));
    }
    EXPECT_EQ(capture.lines(), (QStringList{"Error with %@ and %d", "Plain error", "Careful", "Saved"}));
}

TEST(DesignerLog, DuringAPreviewNothingIsShownAndOnlyWarningsLeaveTheLogClosed)
{
    DesignerLog log;
    QSignalSpy scrolls(&log, &DesignerLog::scrolledToEnd);
    log.setAllowLogMessages(false);
    LogCapture capture;
    log.LogWarning("hidden warning");
    // Checked before the other two calls, so that the later total of 2 can be put down to the
    // error and the message.
    EXPECT_EQ(scrolls.count(), 0);
    log.LogError("hidden error");
    log.LogMessage("hidden message");
    EXPECT_EQ(scrolls.count(), 2);
    EXPECT_TRUE(log.plainText().isEmpty());
    // Blocking affects the document alone: all three lines still reach the application log.
    EXPECT_EQ(capture.lines().size(), 3);
}

TEST(DesignerLog, ErrorsOfTheLowerLevelsReachItThroughTheApplicationServices)
{
    TemporaryHome home;
    UserDefaults prefs;
    Preferences preferences(prefs);
    // Constructing the services is enough for appServices() to reach them; the designer's log is
    // attached separately and may be absent.
    ApplicationServices services(preferences);
    DesignerLog log;
    services.setDesignerLog(&log);
    appServices().LogError("Error in run set-up: no display");
    EXPECT_EQ(log.plainText(), "Error in run set-up: no display\n");
    // Detaching leaves the earlier line in the document and sends later errors to the application
    // log only. The capture starts after this, so it holds just the second error.
    services.setDesignerLog(nullptr);
    LogCapture capture;
    appServices().LogError("Error without a designer");
    EXPECT_EQ(log.plainText(), "Error in run set-up: no display\n");
    EXPECT_EQ(capture.lines(), QStringList{"Error without a designer"});
}
