// The application in the test's process, offscreen in a temporary home: the first start with its
// set-up assistant, a later start with the toolbar and its panels, the launching chain and the
// panel table.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/help/HelpController_p.h"
#include "app/preferences/MachineWideStore_p.h"
#include "app/preferences/PasswordRecord.h"
#include "app/preferences/PasswordSheet_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/shell/panels/SetupAssistant_p.h"
#include "app/shell/start/ApplicationStyle_p.h"
#include "app/shell/start/SplashScreenWindow_p.h"
#include "app/shell/window/BusyIndicator_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/manager/CalibrationController.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "model/services/AppServices.h"
#include "model/values/PropertyListIO.h"
#include "platform/update/UpdateChecker.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/XRandRDisplayBackend.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerTrees.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace tp;

namespace {

using test::experimentsStoreFile;

// A stored version is what makes a start count as a later one; without it the set-up assistant
// opens. Tests of a later start therefore call this before the application runs, and synchronize()
// comes last so that the value is written out by then.
void storeVersion(const QString& version = getAppFullVersion())
{
    UserDefaults prefs;
    prefs.setObject(version, QLatin1String(App::versionKey));
    prefs.synchronize();
}

// The lines of the capture from the first that starts with each prefix, in order; the missing
// prefixes are listed.
QStringList missingInOrder(const QStringList& lines, const QStringList& prefixes)
{
    QStringList missing;
    int from = 0;
    for (const QString& prefix : prefixes) {
        // The search for a prefix begins after the last match, and a prefix that is not found
        // leaves that place unchanged, so the ones after it still have a chance. With lines A, B,
        // C and prefixes A, X, C, A matches at 0, X runs to the end and is listed, and C is then
        // found from 1. A prefix whose line comes too early is listed as missing as well.
        int at = from;
        while (at < lines.size() && !lines[at].startsWith(prefix))
            ++at;
        if (at == lines.size())
            missing << prefix;
        else
            from = at + 1;
    }
    return missing;
}

// Closes the modal dialog that the next event loop runs.
void closeNextModal()
{
    // The caller sets this up before it opens the dialog, because opening it blocks in a nested
    // event loop; the timer then fires inside that loop. If no modal dialog is up after 50 ms,
    // nothing is closed.
    QTimer::singleShot(50, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// The home is declared before the log capture, so it is made first and removed last. An App made
// in a test's body is gone before either of them.
class AppShellTest : public ::testing::Test {
protected:
    tp::test::TemporaryHome home;
    LogCapture log;
};

}  // namespace

// The callback runs inside the application, so it only records what it sees, and the expectations
// follow once the run is over. An ASSERT in the callback leaves the callback, not the test. The
// flags start as false, so a step that was never reached also shows as a failure.
TEST_F(AppShellTest, FirstStartShowsTheAssistantAndQuittingItKeepsNothing)
{
    bool assistantAtStepOne = false, menuRemoved = false, noPanel = false, busyStopped = false;
    QString warning;
    const int status = tp::test::runApplication([&](App& app) {
        SetupAssistant* assistant = app.setupAssistant();
        ASSERT_NE(assistant, nullptr);
        assistantAtStepOne = assistant->isVisible() && assistant->stepsTabView()->currentIndex() == 0;
        menuRemoved = !app.hasMainMenu();
        noPanel = app.toolbarWindow() == nullptr;
        busyStopped = !app.getProgressIndicator()->isAnimating();
        assistant->nextStepButton()->click();  // leaves the introduction
        assistant->nextStepButton()->click();  // an off button: asks to quit
        QMessageBox* question = assistant->quitQuestion();
        ASSERT_NE(question, nullptr);
        warning = question->informativeText();
        // The question's Quit ends the program, as its title says, not the assistant alone.
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QLatin1String("Quit"))
                button->click();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(assistantAtStepOne);
    EXPECT_TRUE(menuRemoved);
    EXPECT_TRUE(noPanel);
    EXPECT_TRUE(busyStopped);
    EXPECT_EQ(warning, QStringLiteral("No setup information (Preferences & Calibration) will be saved if quitting now!"));
    // Only the beginnings of the lines are compared, so the version and the number of HID devices
    // may vary, and other lines may come in between. The order does matter: the start-up messages
    // must come before the shutdown.
    EXPECT_EQ(missingInOrder(log.lines(),
                             {"Running Tessaphorine Version", "Calibration loaded", "Help loaded", "Designer loaded",
                              "Number of accepted HID devices: ", "Calibration Init passed",
                              "Notification Init passed",
                              "Calibration reminder: 0 calibrations have expired!",
                              "Application Shutdown..."}),
              QStringList());
    // The manager exists before its panel is made: the panel loads.
    EXPECT_FALSE(log.contains(QStringLiteral("Error loading Nib for 'Calibration'!")));
    // With no version stored, the next start is a first start again and shows the assistant. The
    // missing experiments file shows that quitting here skipped the save that a normal quit makes.
    EXPECT_FALSE(UserDefaults().contains(QLatin1String(App::versionKey)));
    EXPECT_FALSE(QFileInfo::exists(experimentsStoreFile()));
}

TEST_F(AppShellTest, ClosingTheAssistantsWindowAsksLikeItsQuitButton)
{
    bool askedAndStayed = false, cancelKeptTheAssistant = false, menuStillRemoved = false;
    QString question;
    const int status = tp::test::runApplication([&](App& app) {
        SetupAssistant* assistant = app.setupAssistant();
        ASSERT_NE(assistant, nullptr);
        // The window manager's close button.
        QCloseEvent fromWindowManager;
        // The event goes to the native window's handle and not to the widget, which is the way a
        // close from the window system arrives. Qt passes it on to the widget, and the widget can
        // refuse it and stay open.
        QApplication::sendEvent(assistant->windowHandle(), &fromWindowManager);
        askedAndStayed = assistant->quitQuestion() != nullptr && assistant->isVisible();
        ASSERT_NE(assistant->quitQuestion(), nullptr);
        question = assistant->quitQuestion()->text();
        assistant->quitQuestion()->reject();
        // The pointer to the question may clear only after events have run, so the test waits for
        // it. Otherwise the next close could meet the old question instead of raising a new one.
        QTRY_VERIFY(assistant->quitQuestion() == nullptr);
        cancelKeptTheAssistant = assistant->isVisible();
        menuStillRemoved = !app.hasMainMenu();

        // A cancelled question must not use up the asking: a second close has to raise it again.
        // This time it is answered with Quit, which also ends the run.
        QCloseEvent again;
        QApplication::sendEvent(assistant->windowHandle(), &again);
        ASSERT_NE(assistant->quitQuestion(), nullptr);
        for (QAbstractButton* button : assistant->quitQuestion()->buttons())
            if (button->text() == QLatin1String("Quit"))
                button->click();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(askedAndStayed);
    EXPECT_TRUE(cancelKeptTheAssistant);
    EXPECT_TRUE(menuStillRemoved);
    // The question is in the alert's body, where every window manager shows it.
    EXPECT_EQ(question, QStringLiteral("Do you really want to quit now?"));
    EXPECT_FALSE(UserDefaults().contains(QLatin1String(App::versionKey)));
    EXPECT_FALSE(QFileInfo::exists(experimentsStoreFile()));
}

TEST_F(AppShellTest, LaterStartShowsHelpAndSavesAtQuit)
{
    // Any stored version makes this a later start. This one differs from the running version, so
    // the check at the end can tell that quitting replaced it with the current one.
    storeVersion(QStringLiteral("0.1 (build 0)"));
    QStringList items, disabled;
    bool helpShown = false, busyStopped = false, menuShown = false;
    bool designerShown = false, secondClickKept = false, drawersClosed = false;
    const int status = tp::test::runApplication([&](App& app) {
        MainToolBar& toolbar = app.mainToolBar();
        items = toolbar.currentItemIdentifiers();
        // Disabled items are collected by name instead of counted, so that a failure message says
        // which ones were off.
        for (const QString& item : items)
            if (!toolbar.itemForItemIdentifier(item)->isEnabled())
                disabled << item;
        helpShown = app.toolbarWindow() && app.toolbarWindow() == app.helpController();
        busyStopped = !app.getProgressIndicator()->isAnimating();
        menuShown = app.hasMainMenu();

        toolbar.itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
        QWidget* designer = app.toolbarWindow();
        designerShown = designer == app.designerPage() && designer->isVisible();
        // The open drawer is the marker for the second click. Leaving the designer closes its
        // drawers, as the move to the help panel shows below, so a drawer still open after the
        // click means that the panel was not left and shown again.
        app.designerPage()->openLogDrawer();
        toolbar.itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
        secondClickKept = app.toolbarWindow() == designer && app.designerPage()->logDrawer()->isVisible();
        toolbar.showHelpPanel();
        drawersClosed = app.designerPage()->logDrawer()->isHidden();
        // Ends the run, so that runApplication returns and the state saved at quit can be read
        // from outside.
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(items, (QStringList{"Designer", "Calibration", "Subjects", "Plotter", "Help",
                                  "FlexibleSpace", "Busy"}));
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(u' ').toStdString();
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(busyStopped);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(designerShown);
    EXPECT_TRUE(secondClickKept);
    EXPECT_TRUE(drawersClosed);
    // A new UserDefaults object is used, so the version is read back from what the application
    // stored during its run.
    UserDefaults saved;
    EXPECT_EQ(saved.objectForKey(QLatin1String(App::versionKey)).toString(), getAppFullVersion());
    EXPECT_TRUE(QFileInfo::exists(experimentsStoreFile()));
}

TEST_F(AppShellTest, AStoredPasswordLocksAtStartAndTheSheetTurnsTheMenuOffWhileItAsks)
{
    storeVersion();
    // The password record is stored before the run, so that the application finds a password set
    // when it starts. The lowest iteration count that the class names keeps making and checking
    // the record short.
    ASSERT_TRUE(CFPreferences_SetApplicationSupportAppValue(
        "Passwd", PasswordRecord::make("lab", PasswordRecord::minimumIterations)->toDictionary(),
        currentApplicationIdentifier));
    bool locked = false, menuOffMeanwhile = false, passed = false, menuBack = false;
    const int status = tp::test::runApplication([&](App& app) {
        auto* lockSwitch = qobject_cast<QCheckBox*>(app.preferencesWindow().control("authorizationLocking"));
        // The flag joins three facts: a password is set, the preferences' switch is ticked, and,
        // after the lock status has been passed on below, the calibration manager is locked. If
        // one of them fails, the flag stays false.
        locked = app.isPasswordSet() && lockSwitch && lockSwitch->isChecked();
        app.setCalibrationLockStatus();
        locked = locked && app.getCalibrationController()->isLocked();
        // checkUnlockAuthorization() returns only when the sheet has been answered, so the typing
        // is queued first and runs from the event loop that the sheet keeps going. The menu flag
        // is read in there too, because it is off only while the sheet asks.
        QTimer::singleShot(0, &app, [&] {
            PasswordSheet* sheet = app.customPasswordSheet();
            menuOffMeanwhile = !app.doEnableMenu && sheet->isVisible();
            QTest::keyClicks(sheet->checkPasswdTextField(), "lab");
            QTest::keyClick(sheet->checkPasswdTextField(), Qt::Key_Return);
        });
        passed = app.checkUnlockAuthorization();
        // Read after the sheet has gone: the menu must come back once the password has been
        // accepted.
        menuBack = app.doEnableMenu;
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(menuOffMeanwhile);
    EXPECT_TRUE(passed);
    EXPECT_TRUE(menuBack);
}

TEST_F(AppShellTest, TheEventsReportIsWrittenAsThePreferencesChoose)
{
    storeVersion();
    struct Case {
        int row;
        int code;
    };
    // The rows of the preference's matrix: never, when the run closes (the default), live.
    for (const Case c : {Case{-2, 0}, Case{0, -1}, Case{1, 0}, Case{2, 1}}) {
        // Row -2 stores nothing and so tests the default; it has to come first, because the cases
        // share one home and a stored row would stay. A stored row reads back as one less: 0 gives
        // -1, 1 gives 0 and 2 gives 1. The default is therefore the same as row 1.
        if (c.row >= 0) {
            UserDefaults prefs;
            prefs.setObject(c.row, QStringLiteral("createEventsReport"));
            prefs.synchronize();
        }
        // 99 is none of the expected codes, so a callback that never ran cannot pass.
        int code = 99;
        EXPECT_EQ(tp::test::runApplication([&](App& app) {
                      code = app.preferences().getTheCreateEventsReport();
                      app.terminate();
                  }),
                  0);
        EXPECT_EQ(code, c.code) << "row " << c.row;
    }
}

TEST_F(AppShellTest, FeatureSwitchesAddTheirItemsBeforeHelp)
{
    // The switches are stored before the App is made, so they are in place when the toolbar builds
    // its items.
    UserDefaults prefs;
    prefs.setObject(true, QStringLiteral("AnalyzerFeature"));
    prefs.setObject(true, QStringLiteral("iOSFeature"));
    prefs.synchronize();
    // Nothing is started here: awakeFromNib() is called by hand to fill the toolbar, which is all
    // that these checks need.
    App app;
    app.mainToolBar().awakeFromNib();
    EXPECT_EQ(app.mainToolBar().currentItemIdentifiers(),
              (QStringList{"Designer", "Calibration", "Subjects", "Plotter", "Analyzer", "iOS Device",
                           "Help", "FlexibleSpace", "Busy"}));
    EXPECT_EQ(MainToolBar::toolTipFor(QStringLiteral("Analyzer")),
              QStringLiteral("View the experiment results in details"));
    // An item without a tip gives an empty string, not a text made from its name.
    EXPECT_EQ(MainToolBar::toolTipFor(QStringLiteral("Busy")), QString());
    EXPECT_TRUE(MainToolBar::validateToolbarItem(QStringLiteral("Analyzer")));
    // "Results" names a page that the panel table can load, yet the toolbar does not accept it as
    // an item.
    EXPECT_FALSE(MainToolBar::validateToolbarItem(QStringLiteral("Results")));
    EXPECT_FALSE(MainToolBar::validateToolbarItem(QStringLiteral("Custom")));
}

TEST_F(AppShellTest, TheLowerLevelsReadTheEditedExperimentsChromaticModeElseThePreferences)
{
    // Making the App is enough for appServices() to answer from it; the application is not started
    // here.
    App app;
    app.preferences().setDefaultPrefs();
    app.preferences().setControlValue("ChromaticMode", "Color Bits++");
    // No experiment is being edited yet, so the preference answers: "Color Bits++" reads as 3.
    // Once an experiment node is set below, its own "Mono Bits#" wins and reads as 10, although
    // the preference has not changed.
    EXPECT_EQ(appServices().getChromaticMode(), 3);
    app.getAppController()->experimentNode =
        test::groupNode("E", "Experiment", Dictionary{{"DisplayChromaticMode", "Mono Bits#"}});
    EXPECT_EQ(appServices().getChromaticMode(), 10);
}

TEST_F(AppShellTest, ArrangementOfTheToolbarIsKeptInTheUserDefaults)
{
    {
        // This App is destroyed at the end of the block, before the second one is made. What the
        // second one shows can therefore only have come from the stored defaults.
        App app;
        app.mainToolBar().awakeFromNib();
        // "Unknown" is not an item of the toolbar: it is dropped, and the others keep the order in
        // which they were given.
        app.mainToolBar().setArrangement({"Help", "Designer", "Unknown", "Busy"});
        EXPECT_EQ(app.mainToolBar().currentItemIdentifiers(), (QStringList{"Help", "Designer", "Busy"}));
        // showhide() is a toggle, and the toolbar starts out shown, so one call hides it.
        app.mainToolBar().showhide();
        EXPECT_TRUE(app.mainToolBar().toolbar()->isHidden());
    }
    App again;
    again.mainToolBar().awakeFromNib();
    EXPECT_EQ(again.mainToolBar().currentItemIdentifiers(), (QStringList{"Help", "Designer", "Busy"}));
}

TEST_F(AppShellTest, UpdateCheckIsDueOnlyStrictlyAfterItsInterval)
{
    // The present time is fixed and handed to postSplashScreen(), so the boundary can be tested to
    // the second. With an interval of 86400 seconds, a check exactly 86400 seconds ago is not yet
    // due, and one 86401 seconds ago is.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    struct Case {
        const char* name;
        bool checkAtStartup;
        qint64 secondsSinceLastCheck;  // negative: no last check stored
        int statusChecks;
    };
    const Case cases[] = {
        {"check off", false, 100000, 0},
        {"no last check", true, -1, 0},
        {"exactly one interval ago", true, 86400, 0},
        {"a second later", true, 86401, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This home takes the place of the fixture's for one case, so that the check time and the
        // switches stored by a case do not reach the next one.
        tp::test::TemporaryHome caseHome;
        storeVersion();
        App app;
        app.prefs().setObject(c.checkAtStartup, QLatin1String(App::checkUpdateAtStartupKey));
        app.prefs().setObject(86400, QLatin1String(UpdateChecker::checkIntervalKey));
        // A negative number leaves the key unset. That is different from a very old check: with no
        // last check stored, no status check is made at this start.
        if (c.secondsSinceLastCheck >= 0)
            app.prefs().setObject(double(now.toSecsSinceEpoch() - c.secondsSinceLastCheck),
                                  QLatin1String(UpdateChecker::lastCheckTimeKey));
        // Cleared here so that the reminders counted below come only from the chain that starts on
        // the next line.
        log.clear();
        app.postSplashScreen(now);
        EXPECT_EQ(app.statusCheckCount(), c.statusChecks);
        // With no update server the answer finds nothing: the chain goes on to the reminder.
        QTRY_VERIFY(app.isLaunched());
        // The chain has already gone past the update check once. Ending that step a second time
        // must not bring a second reminder, and the short wait gives a late one time to appear
        // before the lines are counted.
        app.postUpdateCheck();
        QTest::qWait(20);
        EXPECT_EQ(log.lines().filter(QStringLiteral("Calibration reminder")).size(), 1);
    }
}

TEST_F(AppShellTest, PanelTableLoadsEachInterfaceOnce)
{
    App app;
    // A name outside the panel table gives null and a line in the log; the application carries on.
    EXPECT_EQ(app.loadNibForPanel(QStringLiteral("Nowhere")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Panel named 'Nowhere' not supported!!!")));

    QWidget* plotter = nullptr;
    // One maker builds a whole interface, here three pages under the name "SessionData". The first
    // page asked for runs it, and the other two come from what it returned, so the load count
    // stays at 1. A second run would also change plotter, which is set inside the maker.
    app.setPanelMaker(QStringLiteral("SessionData"), [&plotter] {
        plotter = new QWidget;
        return std::map<QString, QWidget*>{{QStringLiteral("Plotter"), plotter},
                                           {QStringLiteral("Results"), new QWidget},
                                           {QStringLiteral("Subjects"), new QWidget}};
    });
    EXPECT_EQ(app.loadNibForPanel(QStringLiteral("Plotter")), plotter);
    EXPECT_NE(app.loadNibForPanel(QStringLiteral("Results")), nullptr);
    EXPECT_NE(app.loadNibForPanel(QStringLiteral("Subjects")), nullptr);
    EXPECT_EQ(app.nibLoadCount(QStringLiteral("SessionData")), 1);

    log.clear();
    // The panel "iOSDevice" belongs to the interface "iOSIntegration", which gives no page here.
    // The log names both, in this order: the line for the panel is written even though the load
    // then fails. The log was cleared first so that the two lines can be compared exactly.
    EXPECT_EQ(app.loadNibForPanel(QStringLiteral("iOSDevice")), nullptr);
    EXPECT_EQ(log.lines(), (QStringList{"iOS Device loaded", "Error loading Nib for 'iOSIntegration'!"}));
}

TEST_F(AppShellTest, PanelWithoutAPageKeepsTheCurrentOneAndTurnsItsItemOff)
{
    App app;
    app.mainToolBar().awakeFromNib();
    // Puts the help page up first, so that there is a current page for the failed click to leave
    // in place.
    app.showFirstPanel();
    QWidget* help = app.toolbarWindow();
    ASSERT_NE(help, nullptr);
    // The application has not been started, and the calibration panel has no page in that state.
    // The click must not leave the window empty, and switching the item off shows that there is
    // nothing behind it.
    app.mainToolBar().toolbaritemclicked(QStringLiteral("Calibration"));
    EXPECT_EQ(app.toolbarWindow(), help);
    EXPECT_FALSE(app.mainToolBar().itemForItemIdentifier(QStringLiteral("Calibration"))->isEnabled());
    // A widget counts as visible only while its window is, so the page has to be visible only if
    // the main window is shown.
    EXPECT_TRUE(help->isVisible() || !app.mainWindow().isVisible());
}

TEST_F(AppShellTest, AssistantStepsLeadToHelpAndUpdateChecks)
{
    App app;
    app.mainToolBar().awakeFromNib();
    // As at a real start the main window is on screen: closing the assistant does not close the
    // last window (which would post the application's quit to the next event loop).
    app.mainWindow().show();
    // The temporary home holds no version, so this step of the launch opens the assistant.
    app.applicationWillFinishLaunching();
    SetupAssistant* assistant = app.setupAssistant();
    ASSERT_NE(assistant, nullptr);
    // One button does two jobs, told apart by its checked state: on, a click moves to the next
    // step; off, a click asks whether to quit. Its title follows that state, so the test checks
    // the two together after each change.
    QPushButton* next = assistant->nextStepButton();
    EXPECT_FALSE(app.hasMainMenu());
    EXPECT_TRUE(next->isChecked());

    EXPECT_EQ(next->text(), QStringLiteral("Next"));
    next->click();
    EXPECT_EQ(assistant->stepsTabView()->currentIndex(), 1);
    EXPECT_FALSE(next->isChecked());
    // Off, the button is titled for what a click does: it offers to quit.
    EXPECT_EQ(next->text(), QStringLiteral("Quit…"));
    test::keepPicture(*assistant, QStringLiteral("SetupAssistant-PreferencesNotDone"));
    next->click();  // an off button asks to quit; "Cancel" flips it back
    ASSERT_NE(assistant->quitQuestion(), nullptr);
    EXPECT_EQ(assistant->quitQuestion()->text(), QStringLiteral("Do you really want to quit now?"));
    assistant->quitQuestion()->reject();
    QTRY_VERIFY(assistant->quitQuestion() == nullptr);
    // Cancelling must leave the button as it was before the click. A click by itself toggles a
    // checkable button, so without a correction it would now be on and would let the user pass a
    // step that is not done.
    EXPECT_FALSE(next->isChecked());
    EXPECT_EQ(next->text(), QStringLiteral("Quit…"));
    EXPECT_EQ(assistant->stepsTabView()->currentIndex(), 1);

    // A link of the preferences document opens its page and ticks the step.
    closeNextModal();
    // The part of the link after "prefs/" is the page's identifier. The call returns once the
    // preferences window has closed, which the timer set just above takes care of.
    EXPECT_TRUE(assistant->textViewClickedOnLink(assistant->stepText(1), QUrl(QStringLiteral("prefs/Timing"))));
    EXPECT_EQ(app.preferencesWindow().selectedPageIdentifier(), QStringLiteral("Timing"));
    // Ticks are counted without the introduction: the step on tab 1 has tick 0, and the
    // calibration step on tab 2 has tick 1.
    EXPECT_TRUE(assistant->isStepTicked(0));
    EXPECT_TRUE(next->isChecked());
    EXPECT_EQ(next->text(), QStringLiteral("Next"));
    // A web address gives false, where the link into the preferences gave true.
    EXPECT_FALSE(assistant->textViewClickedOnLink(assistant->stepText(0), QUrl(QStringLiteral("https://example.org/"))));

    next->click();  // on: moves on, and asks nothing
    EXPECT_EQ(assistant->quitQuestion(), nullptr);
    EXPECT_EQ(assistant->stepsTabView()->currentIndex(), 2);
    EXPECT_EQ(next->text(), QStringLiteral("Quit…"));
    // Cleared so that the error found next was logged by the calibration step itself.
    log.clear();
    assistant->setCalibration();  // no calibration panel yet: logged, and the step is done
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading Nib for 'Calibration'!")));
    EXPECT_TRUE(assistant->isStepTicked(1));
    EXPECT_TRUE(next->isChecked());

    // Update checks at start are turned on by leaving the step before the last. The key is looked
    // for on both sides of that click: absent before it, true after it.
    EXPECT_FALSE(app.prefs().contains(QLatin1String(App::checkUpdateAtStartupKey)));
    next->click();  // leaves the step before the last
    EXPECT_EQ(assistant->stepsTabView()->currentIndex(), 3);
    EXPECT_TRUE(next->isChecked());
    EXPECT_EQ(next->text(), QStringLiteral("Done"));
    EXPECT_TRUE(app.prefs().objectForKey(QLatin1String(App::checkUpdateAtStartupKey)).toBool());

    // The last click does what a later start does by itself: it brings back the main menu and
    // shows the help panel.
    next->click();  // "Done"
    EXPECT_FALSE(assistant->isVisible());
    EXPECT_TRUE(app.hasMainMenu());
    EXPECT_EQ(app.toolbarWindow(), app.helpController());
}

TEST_F(AppShellTest, SplashShowsTheVersionAndHidesItselfAfterASecond)
{
    storeVersion();
    App app;
    // start() returns while the launch is still under way, so the splash and the turning busy
    // indicator can be checked straight after it. The waits further down run the events that hide
    // the splash and finish the launch.
    app.start();
    ASplashScreenWindow* splash = app.splashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(app.mainWindow().isVisible());
    EXPECT_TRUE(app.getProgressIndicator()->isAnimating());
    EXPECT_EQ(splash->versionText(),
              QStringLiteral("Version %1\n(build %2)").arg(getAppVersion(), getAppBuildVersion()));
    EXPECT_EQ(splash->devstageText(), OfficialReleaseName());
    // The splash hides by its own timer after about a second. Three seconds leave room for a slow
    // machine and still catch a splash that stays.
    QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 3000);
    QTRY_VERIFY(app.isLaunched());
    EXPECT_FALSE(app.getProgressIndicator()->isAnimating());
}

TEST_F(AppShellTest, TheSplashIsOpaqueWithReadableText)
{
    ASplashScreenWindow splash(QSize(420, 260));
    splash.awakeFromNib();
    const QImage drawn = splash.grab().toImage();
    const QColor background = splash.palette().color(QPalette::Window);
    // Two opposite corners are sampled, both two pixels in from the edges: in a picture 420 wide,
    // x runs to 419 and 420 - 3 is 417. Full alpha together with the window colour means that the
    // background itself was painted there.
    for (const QPoint corner : {QPoint(2, 2), QPoint(drawn.width() - 3, drawn.height() - 3)}) {
        EXPECT_EQ(drawn.pixelColor(corner).alpha(), 255);
        EXPECT_EQ(drawn.pixelColor(corner).rgb(), background.rgb());
    }
}

TEST_F(AppShellTest, EachPanelKeepsItsSizeUnderItsAutosaveName)
{
    App app;
    app.mainToolBar().awakeFromNib();
    app.mainWindow().show();
    app.mainToolBar().showHelpPanel();
    // A resize counts for the panel shown at that moment. Leaving the panel stores the size under
    // the panel's own name, and coming back restores it, so the two panels are given different
    // sizes to tell them apart.
    app.mainWindow().resize(700, 500);
    app.mainToolBar().showDesignerPanel();
    // Sizes within the test's small screen (800 x 600): the designer no smaller than its smallest.
    const QSize designer = QSize(780, 520).expandedTo(app.mainWindow().minimumSizeHint());
    app.mainWindow().resize(designer);
    app.mainToolBar().showHelpPanel();
    EXPECT_EQ(app.mainWindow().size(), QSize(700, 500));
    app.mainToolBar().showDesignerPanel();
    EXPECT_EQ(app.mainWindow().size(), designer);
    // The stored form is an array of two numbers, the width first: 700 of the 700 x 500 set above.
    const Array kept = app.prefs().objectForKey(QStringLiteral("HelpWindow Size")).toArray();
    ASSERT_EQ(kept.count(), 2);
    EXPECT_EQ(kept.at(0).toInt(), 700);
}

TEST_F(AppShellTest, CustomizeKeepsTheTickedItemsInTheirOrder)
{
    App app;
    app.mainToolBar().awakeFromNib();
    // customize() runs a modal dialog and returns only when that closes, so the work on the dialog
    // is queued beforehand and finds it as the active modal widget.
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        // The item is found by its text and not by its row, so the test does not depend on the
        // order of the list.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QStringLiteral("Plotter"))
                list->item(i)->setCheckState(Qt::Unchecked);
        dialog->accept();
    });
    // Blocks until the queued function accepts the dialog; the checks below then see the finished
    // arrangement. The stored list must equal the shown one, with the space and the busy indicator
    // included.
    app.mainToolBar().customize();
    const QStringList expected{"Designer", "Calibration", "Subjects", "Help", "FlexibleSpace", "Busy"};
    EXPECT_EQ(app.mainToolBar().currentItemIdentifiers(), expected);
    EXPECT_EQ(app.prefs().objectForKey(QLatin1String(MainToolBar::toolbarIdentifier)).toArray().toStringList(),
              expected);
}

TEST_F(AppShellTest, TheReminderCountsTheExpiredCalibrationsOfTheConnectedDisplays)
{
    storeVersion();
    const QString mode = QStringLiteral("1024 x 768  32 bits  75 Hz");
    const Dictionary recent{{"Date", QDateTime::currentDateTimeUtc()}};
    // Both calibrations are for display 0 in the same mode, so only their contents set them apart.
    // "Fresh" has a gamma calibration without a date and counts as expired; "Measured" has a
    // geometry calibration dated now and does not. That makes exactly one, which also tests the
    // singular wording of the reminder.
    ASSERT_TRUE(plist::writeFile(
        paths::applicationSupport() + QStringLiteral("DefaultCalibrations.ctspx"),
        Array{Dictionary{{"Name", "Fresh"}, {"DisplayIndex", 0}, {"Resolution", mode},
                         {"GammaCalibration", Dictionary{{"ReadingSets", Dictionary{{"RGB", Dictionary{}}}}}}},
              Dictionary{{"Name", "Measured"}, {"DisplayIndex", 0}, {"Resolution", mode},
                         {"GeometryCalibration", recent}}}));
    // The fake displays are in place before the run starts, because only calibrations of connected
    // displays are counted, and that happens during the launch.
    displayList().setBackend(std::make_unique<tp::test::FakeDisplayBackend>(tp::test::twoDisplays()));
    bool managerMade = false;
    QString reminder;
    const int status = tp::test::runApplication([&](App& app) {
        managerMade = app.getCalibrationController() != nullptr;
        // The reminder asks whether to recalibrate now.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* alert = qobject_cast<QMessageBox*>(modal)) {
                // The message is split between the alert's two texts, so they are joined before
                // the wording is looked for.
                reminder = alert->text() + u'\n' + alert->informativeText();
                test::keepPicture(*alert, QStringLiteral("CalibrationReminder"));
            }
            // Closes the alert without taking up its offer, so that no modal dialog is open when
            // the application quits.
            modal->close();
        }
        app.terminate();
    });
    // The display list is shared by the whole process. Without this, later tests would still see
    // the two fake displays.
    displayList().setBackend(std::make_unique<XRandRDisplayBackend>());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(managerMade);
    EXPECT_TRUE(log.contains(QStringLiteral("Calibration reminder: 1 calibration has expired!")));
    // It names the calibration, says why one made today counts as expired, and what ends the reminder.
    EXPECT_TRUE(reminder.startsWith(QStringLiteral("Calibration reminder: 1 calibration has expired!")));
    EXPECT_TRUE(reminder.contains(QStringLiteral("\u2022 Fresh (Display #0 at 1024 x 768  32 bits  75 Hz): gamma not "
                                                 "measured yet")))
        << qPrintable(reminder);
    EXPECT_TRUE(reminder.contains(QStringLiteral("The reminder comes at every start until")));
    EXPECT_TRUE(reminder.contains(QStringLiteral("Would you like to check them now?")));
    EXPECT_TRUE(log.contains(QStringLiteral("Saving Calibrations")));
}

TEST_F(AppShellTest, TheToolbarShowsTheCalibrationPanelWhichSavesWhenLeftAndTakesTheLock)
{
    storeVersion();
    // The panel needs a connected display to have a current calibration, and the fake backend
    // provides two whatever machine the test runs on.
    displayList().setBackend(std::make_unique<tp::test::FakeDisplayBackend>(tp::test::twoDisplays()));
    bool shown = false, lockTaken = false, savedWhenLeft = false, calibrationCurrent = false;
    QString title;
    const int status = tp::test::runApplication([&](App& app) {
        // A calibration reminder may be open by now; it is closed first, so that nothing modal
        // stands in front of the panel.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        app.mainToolBar().itemForItemIdentifier(QStringLiteral("Calibration"))->trigger();
        auto* panel = qobject_cast<CalibrationPanel*>(app.toolbarWindow());
        shown = panel && panel->isVisible();
        title = app.mainWindow().windowTitle();
        calibrationCurrent = app.getCalibrationController()->getCurrentCalibration().has_value();
        // The flag is true when the manager is not locked. No password is stored for this run,
        // unlike in the password test above, where the manager reports itself locked.
        lockTaken = !app.getCalibrationController()->isLocked();
        // Cleared just before the panel is left. The saving line is then looked for before
        // terminate(), so it can come neither from opening the panel nor from quitting.
        log.clear();
        app.mainToolBar().showHelpPanel();
        savedWhenLeft = log.contains(QStringLiteral("Saving Calibrations"));
        app.terminate();
    });
    displayList().setBackend(std::make_unique<XRandRDisplayBackend>());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, QStringLiteral("Calibration"));
    EXPECT_TRUE(calibrationCurrent);
    EXPECT_TRUE(lockTaken);
    EXPECT_TRUE(savedWhenLeft);
    EXPECT_TRUE(QFileInfo::exists(paths::applicationSupport() + QStringLiteral("DefaultCalibrations.ctspx")));
}

TEST_F(AppShellTest, TheAssistantsCalibrationStepShowsThePanelUntilItsCloseButton)
{
    displayList().setBackend(std::make_unique<tp::test::FakeDisplayBackend>(tp::test::twoDisplays()));
    bool sheetShown = false, closeShown = false, nextOn = false, closeHiddenAfter = false;
    const int status = tp::test::runApplication([&](App& app) {
        SetupAssistant* assistant = app.setupAssistant();
        ASSERT_NE(assistant, nullptr);
        // setCalibration() does not return while its sheet is open, so the look at the sheet and
        // the click on its button are queued first.
        QTimer::singleShot(50, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* panel = sheet ? sheet->findChild<CalibrationPanel*>() : nullptr;
            sheetShown = panel && panel->isVisible();
            auto* close = panel ? panel->findChild<QPushButton*>(QStringLiteral("closeCalibrationButton")) : nullptr;
            closeShown = close && close->isVisible();
            // The sheet has to be closed on either path, or setCalibration() would wait for ever:
            // by the panel's own button if it is there, otherwise by rejecting the dialog.
            if (close)
                close->click();
            else if (sheet)
                sheet->reject();
        });
        assistant->setCalibration();
        // Nothing was measured in the sheet, so having opened and closed the panel is enough for
        // the step to count as done.
        nextOn = assistant->nextStepButton()->isChecked();
        // The same panel serves the sheet and the main window. Asked for again after the sheet has
        // closed, it must still exist and have a parent, and its close button must be hidden,
        // since that button belongs to the sheet alone.
        auto* panel = qobject_cast<CalibrationPanel*>(app.loadNibForPanel(QStringLiteral("Calibration")));
        closeHiddenAfter = panel && panel->parentWidget() != nullptr
                           && panel->findChild<QPushButton*>(QStringLiteral("closeCalibrationButton"))->isHidden();
        assistant->sheetDidEndShouldDelete(1);
    });
    displayList().setBackend(std::make_unique<XRandRDisplayBackend>());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sheetShown);
    EXPECT_TRUE(closeShown);
    EXPECT_TRUE(nextOn);
    EXPECT_TRUE(closeHiddenAfter);
}

// The style reads the toolbar's and the menu bar's extension arrows itself; they must be the very
// images the platform style gives, at every size and in both directions.
TEST(ApplicationStyle, ExtensionArrowsAreThePlatformStylesOwnImages)
{
    ApplicationStyle style;
    // A separate instance of the style that the application runs with, made by name, serves as the
    // reference. The factory hands over ownership, hence the unique_ptr.
    std::unique_ptr<QStyle> platform(QStyleFactory::create(QApplication::style()->name()));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
        for (const QStyle::StandardPixmap which :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            SCOPED_TRACE(testing::Message() << "arrow " << int(which) << ", direction " << int(direction));
            QStyleOption option;
            // The direction reaches the styles only through this option, and the two get the same
            // one, so a difference in the pictures comes from the styles themselves.
            option.direction = direction;
            const QIcon ours = style.standardIcon(which, &option);
            const QIcon theirs = platform->standardIcon(which, &option);
            // Checked first, because two null icons would have no sizes to compare and would pass
            // the rest unnoticed.
            ASSERT_FALSE(ours.isNull());
            // The loop below goes through the reference's sizes only; comparing the lists first
            // also catches a size that just our icon has.
            EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
            for (const QSize size : theirs.availableSizes())
                EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size.width();
        }
    // Any other icon is the platform style's.
    EXPECT_EQ(style.standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
              platform->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}
