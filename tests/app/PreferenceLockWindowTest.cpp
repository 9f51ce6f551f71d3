// The preference lock as a user meets it on Qt's offscreen platform: the "Admin" page's switch and
// field, the password sheet, and the outline and export asking the real lock.
#include "app/designer/AppController.h"
#include "app/designer/WidgetDesignerDialogs_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/preferences/PasswordSheet_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/ApplicationServices_p.h"
#include "app/store/ExperimentsStore.h"
#include "data/database/DataController.h"
#include "data/SetExportDataSource.h"
#include "model/settings/UserDefaults.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/ScriptedPasswordPrompt.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <deque>

using namespace tp;
using namespace tp::test;

namespace {

// Puts the real page over the real lock, with scripted alerts and sheet. The window is a member
// and so exists before the constructor body reads the store; the controls have to follow the lock
// from there on.
class AdminPageTest : public ::testing::Test {
protected:
    AdminPageTest()
    {
        // The preferences get the lock before setDefaultPrefs() runs, the same order as for the
        // second lock further down.
        preferences.setPreferenceLock(&lock);
        lock.readStoredPassword();
        preferences.setDefaultPrefs();
    }

    // The cast gives null for a missing control and for one of another class, which is why the
    // first test asserts both.
    QCheckBox* lockSwitch() { return qobject_cast<QCheckBox*>(window.control("authorizationLocking")); }
    QLineEdit* field() { return qobject_cast<QLineEdit*>(window.control("customPasswdTextField")); }

    // The order counts: the lock is built from the members above it, and the window from the lock
    // and the preferences.
    TemporaryHome home;
    UserDefaults prefs;
    ScriptedDesignerDialogs dialogs;
    ScriptedPasswordPrompt prompt;
    PreferenceLock lock{dialogs, prompt, prefs, QStringLiteral("phrase")};
    Preferences preferences{prefs};
    PreferencesWindow window{preferences, nullptr, &lock};
};

}  // namespace

TEST_F(AdminPageTest, TheSwitchAndTheFieldShowEachStateOfTheLock)
{
    ASSERT_TRUE(lockSwitch());
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->echoMode(), QLineEdit::Password);
    window.show();

    // No password: nothing to lock yet.
    EXPECT_FALSE(lockSwitch()->isChecked());
    EXPECT_FALSE(lockSwitch()->isEnabled());
    EXPECT_TRUE(field()->isEnabled());

    // A password typed and entered: the switch can be turned on.
    QTest::keyClicks(field(), "lab");
    // Return ends the entry. The password is then stored, but the lock stays open until the switch
    // is clicked.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(lockSwitch()->isEnabled());
    EXPECT_FALSE(lockSwitch()->isChecked());
    EXPECT_TRUE(lock.hasStoredPassword());

    // Locked: the field is closed and shows nothing.
    lockSwitch()->click();
    EXPECT_TRUE(lockSwitch()->isChecked());
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(lock.isPasswordSet());

    // A wrong password leaves it locked.
    prompt.answers = {"lap"};
    // The answer has to be ready beforehand, as the sheet runs within the click. The click itself
    // flips the box, so after a refusal the mark has to be put back.
    lockSwitch()->click();
    EXPECT_TRUE(lockSwitch()->isChecked());
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Incorrect Password"});

    // The right one unlocks and removes the password.
    prompt.answers = {"lab"};
    lockSwitch()->click();
    // Unlocking removes the password, so the page is back where it began, with the switch closed
    // until a new one is entered.
    EXPECT_FALSE(lockSwitch()->isChecked());
    EXPECT_FALSE(lockSwitch()->isEnabled());
    EXPECT_TRUE(field()->isEnabled());
    EXPECT_FALSE(lock.hasStoredPassword());
}

TEST_F(AdminPageTest, TabGoesFromThePasswordFieldToTheSwitchUnderIt)
{
    QWidget* next = field()->nextInFocusChain();
    // The focus chain is a ring that also holds labels and containers, so those that take no Tab
    // are skipped. The focus policy does not depend on being enabled, so the switch is found
    // although it cannot be used yet; the walk ends at the field itself at the latest.
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, lockSwitch());
}

TEST_F(AdminPageTest, AStartWithAStoredPasswordShowsTheLockClosedAndTheFieldEmpty)
{
    // Stored but not switched on: this lock stays open, while the next one, reading the same
    // store, has to start locked.
    lock.setPassword("lab");
    PreferenceLock next(dialogs, prompt, prefs, QStringLiteral("phrase"));
    next.readStoredPassword();
    Preferences nextPreferences(prefs);
    nextPreferences.setPreferenceLock(&next);
    nextPreferences.setDefaultPrefs();
    PreferencesWindow nextWindow(nextPreferences, nullptr, &next);
    auto* nextSwitch = qobject_cast<QCheckBox*>(nextWindow.control("authorizationLocking"));
    auto* nextField = qobject_cast<QLineEdit*>(nextWindow.control("customPasswdTextField"));
    EXPECT_TRUE(nextSwitch->isChecked());
    // The switch stays usable while locked, since it is the way to unlock; only the field is
    // closed.
    EXPECT_TRUE(nextSwitch->isEnabled());
    EXPECT_FALSE(nextField->isEnabled());
    EXPECT_TRUE(nextField->text().isEmpty());
}

TEST(PasswordSheetTest, ReturnInTheFieldEndsTheModalRunWithWhatWasTyped)
{
    QWidget parent;
    parent.show();
    PasswordSheet sheet;
    QLineEdit* field = sheet.checkPasswdTextField();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // run() blocks until the sheet is closed, so the typing is queued first and happens inside its
    // event loop. Queued afterwards, it would never be reached.
    QTimer::singleShot(0, &sheet, [field] {
        QTest::keyClicks(field, "lab");
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(sheet.run(&parent), "lab");
    // The typed password must not linger in the field. The sheet also lets go of its parent, which
    // could otherwise delete it although it lives on the stack.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.parentWidget(), nullptr);

    // Closed without Return: nothing typed counts.
    QTimer::singleShot(0, &sheet, [&sheet, field] {
        // The same sheet runs a second time; text typed before a rejection must not come back as
        // an entry.
        QTest::keyClicks(field, "lab");
        sheet.reject();
    });
    EXPECT_EQ(sheet.run(&parent), QString());
}

// ---- The designer asking the real lock ----

namespace {

// Joins the designer's parts to a real lock, with the password sheet alone scripted. One protected
// experiment is loaded from a store written beforehand, and each test counts how often the sheet
// was asked for.
class DesignerLockTest : public ::testing::Test {
protected:
    DesignerLockTest()
    {
        // No demo experiments: the tree holds the one experiment below.
        savedResources = qgetenv("TESSAPHORINE_RESOURCES");
        // Set before the experiments are loaded. The variable belongs to the whole process, so the
        // destructor has to put it back for later tests.
        qputenv("TESSAPHORINE_RESOURCES", QFile::encodeName(home.file("resources")));
        // The lock is built with the dialogs and the dialogs need the lock, so this half of the
        // link can be made only after both exist.
        dialogs.setPreferenceLock(&lock);
        Dictionary shut = experimentEntry("Shut", "00001");
        shut.setValue("Protected", true);
        // The file has to be there before the designer loads it on the next line.
        EXPECT_TRUE(plist::writeFile(ExperimentsStore::storePath(), setOf({shut})));
        EXPECT_TRUE(designer.loadExperimentsAtSetUp());
    }
    ~DesignerLockTest() override
    {
        // An empty value is taken as a variable that was not set, and so it is removed.
        if (savedResources.isEmpty())
            qunsetenv("TESSAPHORINE_RESOURCES");
        else
            qputenv("TESSAPHORINE_RESOURCES", savedResources);
    }

    void setPassword(const QString& password)
    {
        lock.setPassword(password);
        // Setting a password leaves the lock open; only with the switch on does isPasswordSet()
        // hold and the designer have to ask.
        lock.changeLockingAuthorization(true);
        ASSERT_TRUE(lock.isPasswordSet());
    }
    TreeNode::Ptr shut() const { return designer.treeData()->children().front(); }
    // Exports the protected experiment as "Lab"; whether the set was written.
    bool exportShut()
    {
        // The steps follow the export sheet: open it, choose the folder, mark the row, confirm.
        // The result is judged by the file alone, so a refused export has to be tried before one
        // that succeeds, or the older file would answer for it.
        designer.setExportName = "Lab";
        designer.exportExperiments();
        designer.exportListDataSource().setDirName(home.file("Sets"));
        designer.exportListDataSource().getExpList().at(0).toDictionary().setValue("selectName", true);
        designer.exportSheetOK();
        return QFileInfo::exists(home.file("Sets/Lab.etspx"));
    }

    TemporaryHome home;
    UserDefaults prefs;
    WidgetDesignerDialogs dialogs;
    ScriptedPasswordPrompt prompt;
    PreferenceLock lock{dialogs, prompt, prefs, QStringLiteral("phrase")};
    AppController designer{dialogs};
    QByteArray savedResources;
};

}  // namespace

TEST_F(DesignerLockTest, UnlockingANodeAsksOnceWhileAPasswordIsSet)
{
    // The model is given the designer's own dialogs, and through them it reaches the lock of this
    // fixture.
    ExperimentTreeModel model(designer.experimentsStore(), dialogs);
    const QModelIndex cell = model.indexForNode(shut(), ExperimentTreeModel::IsProtectedColumn);
    setPassword("lab");

    prompt.answers = {"lap"};
    // A refusal has to show twice: setData() returns false, and the node itself is still
    // protected.
    EXPECT_FALSE(model.setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(simpleNodeData(shut())->isProtected());
    EXPECT_EQ(prompt.asked, 1);

    prompt.answers = {"lab"};
    EXPECT_TRUE(model.setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(simpleNodeData(shut())->isProtected());
    // One question for each attempt: the right password is not remembered from a check, nor is it
    // asked for twice.
    EXPECT_EQ(prompt.asked, 2);
}

TEST_F(DesignerLockTest, UnlockingANodeAsksNothingWithoutAPassword)
{
    ExperimentTreeModel model(designer.experimentsStore(), dialogs);
    const QModelIndex cell = model.indexForNode(shut(), ExperimentTreeModel::IsProtectedColumn);
    EXPECT_TRUE(model.setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(simpleNodeData(shut())->isProtected());
    // The check would show its sheet even with no password stored, so the count of 0 shows that it
    // is not reached at all.
    EXPECT_EQ(prompt.asked, 0);
}

TEST_F(DesignerLockTest, ExportingAProtectedRowAsksOnceWhileAPasswordIsSet)
{
    setPassword("lab");
    prompt.answers = {"lap"};
    // The wrong entry has to stop the export before anything is written; the second call then
    // starts from a folder without the set.
    EXPECT_FALSE(exportShut());
    EXPECT_EQ(prompt.asked, 1);
    prompt.answers = {"lab"};
    EXPECT_TRUE(exportShut());
    EXPECT_EQ(prompt.asked, 2);
}

TEST_F(DesignerLockTest, ExportingAProtectedRowAsksNothingWithoutAPassword)
{
    EXPECT_TRUE(exportShut());
    // The row is protected here too, but with no password there is nothing to ask for.
    EXPECT_EQ(prompt.asked, 0);
}

TEST_F(DesignerLockTest, TheSubjectDatabaseAsksTheLockThroughTheApplicationsServices)
{
    Preferences preferences(prefs);
    ApplicationServices services(preferences);
    // The database is never handed the lock; the application's services are its way there, so they
    // have to know the lock before it is asked.
    services.setPreferenceLock(&lock);
    DataController database;
    database.lockunlockCalibration(false);
    EXPECT_FALSE(database.isLocked());
    EXPECT_EQ(prompt.asked, 0);

    setPassword("lab");
    // Locking needs no password: no answer is ready here, and the final count of 2 is made up of
    // the two attempts to unlock.
    database.lockunlockCalibration(true);
    prompt.answers = {"lap"};
    database.lockunlockCalibration(false);
    EXPECT_TRUE(database.isLocked());
    prompt.answers = {"lab"};
    database.lockunlockCalibration(false);
    EXPECT_FALSE(database.isLocked());
    EXPECT_EQ(prompt.asked, 2);
}
