/*
 * Carries the application from its log and subsystems through a staged start to an orderly
 * shutdown, and owns the services, designer and panels in between. runLoadedApplication builds the
 * one App, calls start and runs the event loop; the constructor wires the parts in the order they
 * depend on each other, and the destructor unhooks them while both ends still exist. start shows
 * the window and defers the long steps, which lead to the first panel, the update check and
 * finally the alerts on recovered sessions and expired calibrations. Panels come from makers
 * registered under file names.
 */
#include "app/shell/App.h"

#include "app/common/AppVersion.h"
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/designer/WidgetDesignerDialogs_p.h"
#include "app/devices/DeviceLists_p.h"
#include "app/devices/ResponsePage_p.h"
#include "app/display/DisplayPreferences_p.h"
#include "app/feedback/FeedbackController_p.h"
#include "app/help/HelpController_p.h"
#include "app/outline/ExperimentsMenu_p.h"
#include "app/preferences/DataEncryption_p.h"
#include "app/preferences/PasswordSheet_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/run/EventPreview_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/shell/ApplicationServices_p.h"
#include "app/shell/panels/CalibrationPanels_p.h"
#include "app/shell/panels/SetupAssistant_p.h"
#include "app/shell/start/FirstWindow_p.h"
#include "app/shell/start/SplashScreenWindow_p.h"
#include "app/shell/start/WritablePlaces_p.h"
#include "app/shell/StartUp_p.h"
#include "app/shell/TerminationSignals_p.h"
#include "app/shell/window/BusyIndicator_p.h"
#include "app/shell/window/MainMenus_p.h"
#include "app/shell/window/PanelFiles_p.h"
#include "app/sound/SoundPreferences_p.h"
#include "app/store/ExperimentsStore.h"
#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/colorimeters/Spyder3ColorVision.h"
#include "calibration/colorimeters/Spyder4ColorVision.h"
#include "calibration/colorimeters/SpyderColorVision.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/remote/iOSIntegrationController.h"
#include "calibration/remote/iOSIntegrationPanel.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/results/PlotterDataSource.h"
#include "data/compare/ResultsPanel.h"
#include "data/database/DataController.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/database/SubjectsPanel.h"
#include "devices/tables/DeviceTables.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/PreferenceNames.h"
#include "model/settings/UserDefaults.h"
#include "model/services/DialogService.h"
#include "platform/audio/AudioDevices.h"
#include "platform/update/CrashReporter.h"
#include "platform/update/UpdateChecker.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/RampStateFile.h"
#include "presentation/gl/GlutInit.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "runner/experiment/SessionRecovery.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <optional>
#include <utility>

namespace tp {

namespace {

// Set by the constructor and cleared at the end of the destructor's body, so instance() gives null
// before and after the App's life.
App* theApp = nullptr;

}  // namespace

// The application's life once it holds the experiments' store: its log, the ramps a crashed run
// left, its subsystems, then the application in the main window until it quits.
int runLoadedApplication(std::unique_ptr<QMainWindow> shownWindow)
{
    QApplication::setApplicationVersion(getAppVersion());
    // From here on, what the program and its libraries write to standard error goes to the
    // application's log, so this comes before the steps that may fail.
    redirectStandardErrorTo(paths::applicationLog());
    // Before anything changes a ramp: what a crashed or killed run left changed comes back here only.
    restoreRampsLeftByAnEndedProcess(displayList());
    startUpSubsystems();

    int status = 0;
    {
        // signals is declared before app and therefore destroyed after it. The inner block ends
        // both, and with them the window and services, before the status goes back to the caller.
        TerminationSignals signals;
        App app(std::move(shownWindow));
        QObject::connect(&signals, &TerminationSignals::received, &app, &App::terminate);
        app.start();
        status = QApplication::exec();
        // The destructor makes the same call; the terminated flag turns the second one into a
        // no-op.
        app.applicationWillTerminate();
    }
    return status;
}

App* App::instance()
{
    return theApp;
}

App::App(std::unique_ptr<QMainWindow> shownWindow) : remoteLinkPublishers(dnsSdPublisherFactory())
{
    // One App at a time, since instance() can only name one. Q_ASSERT checks this in debug builds
    // only.
    Q_ASSERT(!theApp);
    // Code reached from the rest of the constructor can already call instance(), but finds members
    // further down still null.
    theApp = this;
    // Preferences keeps to these defaults and the services below take the preferences, so the
    // three are made in this order.
    defaults = std::make_unique<UserDefaults>();
    prefsModel = std::make_unique<Preferences>(*defaults);
    // The lower levels reach the preferences through AppServices: registered before anything else.
    services = std::make_unique<ApplicationServices>(*prefsModel);
    ApplicationServices::resumeLeftOverApplications();
    version = getAppVersion();
    appLog(QStringLiteral("Running %1 Version %2...")
               .arg(QString::fromLatin1(paths::applicationName), getAppFullVersion()));
    // initApp: the build-dependent feature rule.
    applyIshiharaFeatureRule(*defaults, getAppBuildVersion());

    // The pattern from here on: make a part, give it the preferences, then register it with the
    // services. The device tables come first because DeviceLists takes a pointer to them.
    deviceTables = std::make_unique<DeviceTables>();
    prefsModel->setDeviceTables(deviceTables.get());
    devices = std::make_unique<DeviceLists>(inputDeviceTable(), deviceTables.get());
    services->setDeviceLists(devices.get());
    displayPrefs = std::make_unique<DisplayPreferences>(displayList());
    displayPrefs->setPreferences(prefsModel.get());
    // calibration is made later, in makePanels. The closure looks it up when called, so no
    // synchronisation may be asked for before the constructor has got that far.
    displayPrefs->setCalibrationSync([this] { return calibration->synchronise(); });
    services->setDisplayPreferences(displayPrefs.get());
    audio = makeAlsaAudioSystem();
    sound = std::make_unique<SoundPreferences>(*audio);
    sound->setPreferences(prefsModel.get());
    // The display pane and the sound page take their keys whenever the defaults are applied.
    connect(prefsModel.get(), &Preferences::defaultsApplied, &lambdaScope, [this] {
        displayPrefs->applyPreferences();
        sound->applyPreferences();
    });
    helpActions = std::make_unique<ApplicationHelp>(*defaults);
    helpActions->setViewer(this);
    suupdater = std::make_unique<UpdateChecker>();
    connect(suupdater.get(), &UpdateChecker::checkDone, this, &App::postUpdateCheck);

    // A window the caller has already shown is taken over, so the user sees no second one. The
    // tool bar, panel files and dialogs below refer to it and have to wait for it.
    window = shownWindow ? std::move(shownWindow) : makeMainWindow();
    panelFiles = std::make_unique<PanelFiles>(*window);
    toolBar = new MainToolBar(*window, *defaults, *this, this);
    dialogs = std::make_unique<WidgetDesignerDialogs>(window.get());
    setDialogService(dialogs.get());
    // The lock reads the machine-wide store before any window can ask it.
    lock = std::make_unique<PreferenceLock>(*dialogs, *this, *defaults, encryptionPassPhrase());
    lock->readStoredPassword();
    // These three keep a bare pointer to the lock; the destructor takes it back from each before
    // the lock is destroyed.
    prefsModel->setPreferenceLock(lock.get());
    services->setPreferenceLock(lock.get());
    dialogs->setPreferenceLock(lock.get());
    // The designer comes first, because the menus and panels made by makePanels take references to
    // its controller.
    makeDesigner();
    makePanels();
}

void App::makeDesigner()
{
    // The two need each other: AppController takes the data controller when it is built, and the
    // data controller gets the designer's session information source once that exists. The
    // destructor breaks the second link again.
    dataController = std::make_unique<DataController>();
    appController = std::make_unique<AppController>(*dialogs, dataController.get());
    dataController->setSessionInformationDataSource(&appController->getSessionInformationDataSource());
    dialogs->attach(appController.get());
    appController->setPreferences(prefsModel.get());
    services->setDesignerLog(&appController->designerLog());
    services->setDesigner(appController.get());
    appController->eventPreview().setWindow(window.get());
    appController->designerLog().LogClean();
}

// The panels' files with the parts that make their panels, and the menu bar.
void App::makePanels()
{
    // The panes receive references to parts the constructor has already made, so makePanels cannot
    // move ahead of the display, sound and device set-up.
    preferencePanes = std::make_unique<PreferencePanes>(PreferencePanes::Parts{.preferences = *prefsModel,
                                                                              .lock = lock.get(),
                                                                              .display = *displayPrefs,
                                                                              .sound = *sound,
                                                                              .devices = *deviceTables,
                                                                              .help = *helpActions,
                                                                              .mainWindow = window.get()});
    // This maker must not run before makePanels has ended: designerPanels, menus and calibration,
    // which it uses, are made further down. The start loads the panel much later.
    setPanelMaker(QStringLiteral("Designer"), [this] {
        std::map<QString, QWidget*> made = designerPanels->make();
        // Edit > Duplicate duplicates what the page shown holds: the designer's selection, or the
        // calibration panel's current calibration.
        if (QAction* duplicate = menus->editAction(QStringLiteral("Duplicate")))
            connect(duplicate, &QAction::triggered, calibration.get(), &CalibrationPanels::duplicateWhenShown);
        return made;
    });
    setPanelMaker(QStringLiteral("Help"), [this] { return makeHelpPanels(); });
    calibration = std::make_unique<CalibrationPanels>(*this, *toolBar, *window, *this);
    // New or changed calibrations can alter the geometry of the selected display, so it is looked
    // up again after each such signal.
    connect(calibration.get(), &CalibrationPanels::calibrationsChanged, &lambdaScope,
            [this] { showMeasuredGeometry(); });
    setPanelMaker(QStringLiteral("Calibration"), [this] { return calibration->makePanels(); });
    // One file makes three panels with names of their own, so they are listed here:
    // analysisResults asks for Plotter and has to reach this maker.
    setPanelMaker(QStringLiteral("SessionData"), [this] { return makeSessionDataPanels(); },
                  {QStringLiteral("Plotter"), QStringLiteral("Subjects"), QStringLiteral("Results")});
    // Each session run from the designer arrives in the analysis window, which a run makes when the
    // user has not opened it yet.
    appController->runHandOff().setResultsViewSource([this]() -> ResultsView* { return analysisResults(); });
    // The companion device's panel holds the process's one link to it: it exists while its
    // feature is on.
    if (defaults->objectForKey(QLatin1String(preference::iOSFeature)).toBool())
        setPanelMaker(QStringLiteral("iOSIntegration"), [this] { return makeiOSIntegrationPanels(); });
    // Before designerPanels, whose parts dereference menus.
    makeMenus();
    designerPanels = std::make_unique<DesignerPanels>(DesignerPanels::Parts{
        .controller = *appController,
        .defaults = *defaults,
        .preferences = *prefsModel,
        .display = *displayPrefs,
        .devices = *devices,
        .menus = *menus,
        .toolBar = *toolBar,
        .preferencePanes = *preferencePanes,
        .mainWindow = *window,
        .calibrations = [this] { return getCalibrationController(); },
        .saveStore = [this] { return saveHeldState(false); },
        .enableMenus =
            [this](bool enabled) {
                doEnableMenu = enabled;
                menus->setExperimentsEnabled(enabled);
            },
    });
    // The closure holds a plain pointer to the panels, so the destructor clears it before
    // designerPanels is reset.
    services->setPropertiesSheetFrame([panels = designerPanels.get()] { return panels->openSheetFrame(); });
}

App::~App()
{
    // Covers an App destroyed without the call in runLoadedApplication; after that call it returns
    // at once.
    applicationWillTerminate();
    // The manager reads the preferences through the services: it goes first.
    if (appController) {
        designerPanels->releaseDisplayEnvironment();
        appController->setCalibrationController(nullptr);
    }
    // The designer has just been told to forget the manager, so nothing in it points there when
    // the manager goes with its panels.
    calibration.reset();
    // The pointers handed out while the App was built are taken back while giver and receiver both
    // still exist. Members are destroyed only after this body, and a pointer left behind could
    // then be read after its target is gone.
    services->setDesignerLog(nullptr);
    services->setDesigner(nullptr);
    services->setPropertiesSheetFrame(nullptr);
    services->setPreferenceLock(nullptr);
    dialogs->setPreferenceLock(nullptr);
    prefsModel->setPreferenceLock(nullptr);
    dataController->setSessionInformationDataSource(nullptr);
    setDialogService(nullptr);
    services->setDisplayPreferences(nullptr);
    services->setDeviceLists(nullptr);
    // The panels show the designer's log and tree: they go before the designer.
    delete assistantController;
    delete splash;
    window.reset();
    // The experiment sheet's device table reads the experiment's devices until its window is gone.
    designerPanels.reset();
    theApp = nullptr;
}

void App::makeMenus()
{
    // The menus receive their actions as closures and need not know the parts behind them. Each
    // closure looks its part up when the item is chosen, not now.
    menus = new MainMenus(*window, *appController, *helpActions,
                          {.preferences = [this] { preferencesWindow().setupPreferences(); },
                           .customizeToolbar = [this] { toolBar->customize(); },
                           .showHideToolbar = [this] { toolBar->showhide(); },
                           .quit = [this] { terminate(); },
                           .newExperimentWizard = [this] { openWizardSheet(); },
                           .showHelp = [this] { toolBar->showHelpPanel(); },
                           .sendFeedback =
                               [this] {
                                   // Made at the first use and kept, so choosing the item again
                                   // reuses the same controller.
                                   if (!feedback)
                                       feedback = std::make_unique<FeedbackController>(*dialogs);
                                   feedback->sendFeedback();
                               }});
    connect(menus, &MainMenus::experimentChosen, this, &App::selectExperimentFromMenu);
}

void App::openWizardSheet()
{
    // The wizard belongs to the designer's panels, whose maker has to have run before the sheet
    // can open.
    loadNibForPanel(QStringLiteral("Designer"));
    designerPanels->openWizardSheet(defaults->objectForKey(QLatin1String(preference::ishiharaFeature)).toBool());
}

void App::start()
{
    // What the user sees at once: the window with its toolbar, and the splash over it.
    toolBar->awakeFromNib();
    toolBar->progressIndicator()->startAnimation();
    window->show();
    splash = new ASplashScreenWindow(QSize(420, 260));
    splash->awakeFromNib();
    splash->show();
    // start is called before the event loop runs. The zero timer puts awakeFromNib off until it
    // does, which lets the window and splash appear before the long steps begin.
    QTimer::singleShot(0, this, &App::awakeFromNib);
}

void App::awakeFromNib()
{
    // A second call would queue all the steps again, with panels loaded and screens connected
    // twice.
    if (awakened)
        return;
    awakened = true;
    // The steps are listed in the order they need. The calibration manager exists before its panel
    // is loaded, the preferences window before the device step looks for its page, and the two
    // launching steps come last because they show the first panel and lead on to the alerts.
    startSteps.append({
        // Before the subject database is opened or a session begun.
        [this] { tellUnwritablePlaces(); },
        // The preferences window and its pages are not seen at start: made once the main window shows.
        [this] { preferencesWindow(); },
        [this] {
            // The calibration manager comes with its panel and lives as long as the application.
            appController->setCalibrationController(&calibration->makeManager());
            loadNibForPanel(QStringLiteral("Calibration"));
        },
        [this] { loadNibForPanel(QStringLiteral("Help")); },
        [this] { loadNibForPanel(QStringLiteral("Designer")); },
        [this] {
            // Makes a slot that logs its text and resets the display. The slots outlive this step,
            // so they capture by value; text points at a string literal, which stays valid.
            const auto line = [this](const char* text) {
                return [this, text] { displayReconfigured(QString::fromLatin1(text)); };
            };
            auto* application = qGuiApp;
            // Kept so that applicationWillTerminate can cut them: a screen that comes or goes
            // during the shutdown must not reset the display.
            screenConnections = {
                connect(application, &QGuiApplication::screenAdded, &lambdaScope,
                        line("A display has been attached")),
                connect(application, &QGuiApplication::screenRemoved, &lambdaScope,
                        line("A display has been disconnected")),
                connect(application, &QGuiApplication::primaryScreenChanged, &lambdaScope,
                        line("Main display has been changed")),
            };
        },
        [this] { prefsModel->setDefaultPrefs(); },
        [this] { showMeasuredGeometry(); },
        [this] {
            initGlut();
            // The devices are registered inside this line's argument, so removing the log line
            // would remove the registration as well. UnregisterHID is its counterpart at the
            // shutdown.
            appLog(QStringLiteral("Number of accepted HID devices: %1").arg(RegisterHID()));
            // The page was made in an earlier step, before the devices were registered, so its
            // table has to be read again.
            if (auto* page = preferencesWindow().findChild<ResponsePage*>())
                page->reloadData();
        },
        // The manager follows the display preferences once the user changes the display, its mode
        // or the viewing distance; until then the display's own size gives the geometry.
        [] { appLog(QStringLiteral("Calibration Init passed")); },
        // The matrix's selected row, not the code it gave.
        [this] {
            prefsModel->setTheCreateEventsReport(prefsModel->controlValue("createEventsReport").toInt());
        },
        [] { appLog(QStringLiteral("Notification Init passed")); },
        [this] { applicationWillFinishLaunching(); },
        [this] { applicationDidFinishLaunching(); },
    });
}

void App::tellUnwritablePlaces()
{
    // Both paths are worked out at the start from the preference and the support folder; a data
    // folder chosen later in the session is not looked at here.
    const std::pair<PlaceKind, QString> places[] = {
        {PlaceKind::DataFolder, paths::resolve(prefsModel->getSessionDataFolder())},
        {PlaceKind::Database, paths::applicationSupport() + QLatin1String(DataController::storeFileName)},
    };
    for (const auto& [kind, path] : places) {
        // A place without a problem gives no value and is passed over. Each other one gets its own
        // log line and alert, and the start goes on either way.
        if (const std::optional<UnwritablePlace> place = findUnwritablePlace(kind, path)) {
            logUnwritablePlace(*place);
            alertUnwritablePlace(*place, window.get());
        }
    }
}

void App::setPanelMaker(const QString& file, PanelMaker maker, QStringList panels)
{
    panelFiles->setMaker(file, std::move(maker), std::move(panels));
}

int App::nibLoadCount(const QString& file) const
{
    return panelFiles->loadCount(file);
}

bool App::hasPanel(const QString& name) const
{
    return panelFiles->has(name);
}

QWidget* App::loadNibForPanel(const QString& name)
{
    // The name is a panel's, not a file's. The panels of one file are made together, so asking for
    // Plotter makes Subjects and Results as well.
    return panelFiles->load(name);
}

// The subject database's panels; the analysis window and the session comparison join them here.
std::map<QString, QWidget*> App::makeSessionDataPanels()
{
    // The analysis window first: the subjects panel's plot button imports into its outline.
    auto* plotter = new AnalysisWindow;
    dataController->setPlottingOutlineView(&plotter->dataSource());
    // The data controller and the run hand-off keep bare pointers into this window, so its
    // destruction clears them. lambdaScope is the connection's context: once it is gone, Qt no
    // longer calls the closure.
    connect(plotter, &QObject::destroyed, &lambdaScope, [this] {
        dataController->setPlottingOutlineView(nullptr);
        if (appController)
            appController->runHandOff().setResultsViewSource(nullptr);
    });
    auto* comparison = new ResultsPanel;
    dataController->setAnalyzingTableView(comparison);
    connect(comparison, &QObject::destroyed, &lambdaScope, [this] { dataController->setAnalyzingTableView(nullptr); });
    return {{QStringLiteral("Plotter"), plotter},
            {QStringLiteral("Subjects"), new SubjectsPanel(*dataController)},
            {QStringLiteral("Results"), comparison}};
}

std::map<QString, QWidget*> App::makeiOSIntegrationPanels()
{
    // The controller is moved into the panel, so the link to the device lives no longer than the
    // panel needs it.
    auto controller = std::make_unique<iOSIntegrationController>(remoteLinkPublishers);
    return {{QStringLiteral("iOSDevice"), new iOSIntegrationPanel(std::move(controller))}};
}

CalibrationController* App::getCalibrationController() const
{
    // Null once the destructor has reset calibration, so callers have to check, as
    // calibrationWarning does.
    return calibration ? calibration->manager() : nullptr;
}

void App::showMeasuredGeometry()
{
    // Picks the calibration that belongs to the display and resolution selected at this moment.
    // The start calls this after the default preferences are set, so that the selection is the
    // user's.
    displayPrefs->followCalibration(
        calibration->calibrationOf(displayPrefs->selectedDisplayIndex(), displayPrefs->selectedResolution()));
}

void App::saveCalibration()
{
    if (calibration)
        calibration->save();
}

std::map<QString, QWidget*> App::makeHelpPanels()
{
    help = new HelpController(*defaults);
    help->awakeFromNib();
    return {{QStringLiteral("Help"), help}};
}

void App::applicationWillFinishLaunching()
{
    const QString fullVersion = getAppFullVersion();
    // No stored version means a first start. The menu bar is hidden until restoreMenu brings it
    // back, and the assistant is shown in place of the first panel.
    if (!defaults->contains(QLatin1String(versionKey))) {
        firstStart = true;
        menus->setShown(false);
        // Storing the version has a second effect: saveHeldState refuses to write until this key
        // exists.
        defaults->setObject(fullVersion, QLatin1String(versionKey));
        assistantController = new SetupAssistant(*this);
        assistantController->awakeFromNib();
        assistantController->showCentred();
        return;
    }
    showFirstPanel();
    // A start with another version than the last one, newer or older, replaces the stored text.
    if (defaults->objectForKey(QLatin1String(versionKey)).toString() != fullVersion)
        defaults->setObject(fullVersion, QLatin1String(versionKey));
}

void App::applicationDidFinishLaunching()
{
    if (CrashReporter::newCrashLogExists()) {
        // The splash lies over the window, so it is closed before the report is submitted. Both
        // branches then go on in postSplashScreen.
        splash->closeSplashScreen();
        CrashReporter::submitCrashReport();
        postSplashScreen();
    } else {
        postSplashScreen();
    }
}

void App::postSplashScreen(const QDateTime& now)
{
    if (defaults->objectForKey(QLatin1String(checkUpdateAtStartupKey)).toBool()) {
        const Value stored = defaults->objectForKey(QLatin1String(UpdateChecker::lastCheckTimeKey));
        const QDateTime lastCheck =
            stored.isNull() ? now : QDateTime::fromSecsSinceEpoch(qint64(stored.toDouble()), Qt::UTC);
        // Both times count in seconds. A clock set back since the last check gives a negative
        // value, which makes no check due.
        const qint64 elapsed = lastCheck.secsTo(now);
        const Value storedInterval = defaults->objectForKey(QLatin1String(UpdateChecker::checkIntervalKey));
        const qint64 interval =
            storedInterval.isNull() ? UpdateChecker::defaultCheckInterval : storedInterval.toInt();
        // Strictly greater: with an interval of 86400 seconds, a check made exactly 86400 seconds
        // ago is not yet due, while one made 86401 seconds ago is.
        if (elapsed > interval) {
            ++statusChecks;
            // Stored before the answer arrives, so a check that fails also waits a full interval
            // before the next start tries again.
            defaults->setObject(double(now.toSecsSinceEpoch()), QLatin1String(UpdateChecker::lastCheckTimeKey));
            suupdater->checkStatus(
                [this](const QString& found, bool isNew) { statusChecker(found, isNew); });
            // The start goes on from statusChecker once the answer is there, so the remaining
            // alerts wait for it.
            return;
        }
    }
    postUpdateCheck();
}

void App::statusChecker(const QString& foundVersion, bool isNewVersion)
{
    // With a new version the updater takes over, and its checkDone signal leads to postUpdateCheck
    // later. An empty version counts as nothing found and the start goes on at once.
    if (!foundVersion.isEmpty() && isNewVersion)
        suupdater->checkForUpdates();
    else
        postUpdateCheck();
}

void App::postUpdateCheck()
{
    // Several paths lead here: no check due, nothing new found, and each checkDone of the updater.
    // Only the first may carry the start on, or the first panel and the alerts would come again.
    if (updateCheckDone)
        return;
    updateCheckDone = true;
    if (!firstStart)
        showFirstPanel();
    // Put off to the event loop, so that the alerts, which run loops of their own, do not run
    // inside the updater's signal or callback.
    QTimer::singleShot(0, this, &App::calibrationWarning);
}

void App::calibrationWarning()
{
    CalibrationController* calibrations = getCalibrationController();
    // Without a manager the list stays empty, and the early return below then keeps calibrations
    // from being dereferenced.
    const QStringList expired = calibrations ? calibrations->getExpiredCalibrations() : QStringList();
    const QString line = expiredCalibrationsLine(int(expired.size()));
    appLog(line);
    toolBar->progressIndicator()->stopAnimation();
    // Set before the alerts, whose exec returns only when the user has answered.
    launched = true;
    // The start's alerts come one after another, never over each other: those of the subject
    // database and of the sessions recovered first, each alone, then the reminder.
    recoverInterruptedSessions();
    // A first start still recovers sessions, but skips the reminder while the assistant is up.
    if (expired.isEmpty() || firstStart)
        return;
    QMessageBox alert(QMessageBox::Warning, QString::fromLatin1(paths::applicationName), line,
                      QMessageBox::NoButton, window.get());
    alert.setInformativeText(expiredCalibrationsExplanation(calibrations->expiredCalibrationRecords(),
                                                            services->getNbDaysCalibrationWarning(),
                                                            QDateTime::currentDateTimeUtc())
                             + QStringLiteral("\n\nThose for the current display settings are highlighted in red "
                                              "in the popup menu of the Calibration panel. Would you like to "
                                              "check them now?"));
    QPushButton* recalibrate = alert.addButton(QStringLiteral("Re-Calibrate"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Skip"), QMessageBox::RejectRole);
    // Return chooses Re-Calibrate. Escape chooses Skip, as the only button with the reject role.
    alert.setDefaultButton(recalibrate);
    alert.exec();
    if (alert.clickedButton() == recalibrate)
        toolBar->showCalibrationPanel();
}

PlotterDataSource* App::analysisResults()
{
    // Loading makes the analysis window when it does not exist yet. The cast gives null when the
    // load yields nothing or another widget, and the caller then gets null as well.
    auto* plotter = qobject_cast<AnalysisWindow*>(loadNibForPanel(QStringLiteral("Plotter")));
    return plotter ? &plotter->dataSource() : nullptr;
}

void App::recoverInterruptedSessions()
{
    if (!dataController || !appController)
        return;
    std::vector<RecoveredSession> recovered;
    std::vector<RecoveredSession> kept;
    // Splits the outcomes in two: Recovered goes to one list and any other status to the other, so
    // no session goes untold. Each outcome is moved, as the returned list is not used again.
    for (RecoveredSession& outcome : dataController->recoverInterruptedSessions(
             appController->getSessionInformationDataSource().getDataFolder()))
        (outcome.status == RecoveredSession::Status::Recovered ? recovered : kept).push_back(std::move(outcome));
    if (!recovered.empty())
        tellRecoveredSessions(recovered);
    if (!kept.empty())
        tellKeptJournals(kept);
}

void App::tellRecoveredSessions(const std::vector<RecoveredSession>& recovered)
{
    // Without an analysis window the sessions are not listed there, but the log and the alert
    // below still tell of them.
    if (PlotterDataSource* results = analysisResults()) {
        for (const RecoveredSession& session : recovered) {
            const QString base = sessionBasePath(session.dataPath);
            // Zero means success. Another code is only logged, so one session that cannot be
            // listed does not stop the others.
            if (const int code = results->importDataFile(base); code != 0)
                appLog(QStringLiteral("The recovered session '%1' could not be listed in the analysis window "
                                      "(error #%2)")
                           .arg(base)
                           .arg(code));
        }
    }
    QStringList lines;
    for (const RecoveredSession& session : recovered) {
        QString told = QStringLiteral("subject '%1', experiment '%2', session %3: %4 trials")
                           .arg(session.subject, session.experiment, session.session)
                           .arg(session.trials);
        // With 38 trials in the files and 40 finished, the text reads "38 trials of the 40 it
        // finished", followed by the reason. With equal counts nothing is added.
        if (session.trials < session.trialsFinished)
            told += QStringLiteral(" of the %1 it finished (its events report holds the others' entries no more)")
                        .arg(session.trialsFinished);
        appController->designerLog().LogMessage(QStringLiteral("Session recovered: ") + told);
        // What was found at its files' names, each file since written anew from the journal.
        QStringList found;
        // The lines are built once because they are used twice: in the designer's log, and
        // indented under the session's bullet in the alert.
        for (const QString& line : session.found)
            found.append(line + QStringLiteral("; written anew from the journal."));
        for (const QString& line : found)
            appController->designerLog().LogMessage(line);
        // One bullet a session, so that a wrapped line is not read as another session.
        lines.append(QStringLiteral("\u2022 ") + told);
        for (const QString& line : found)
            lines.append(QStringLiteral("    ") + line);
    }
    // One alert covers all the recovered sessions, and exec holds the start here until it is
    // closed, so that the next alert cannot cover it.
    QMessageBox alert(QMessageBox::Information, QString::fromLatin1(paths::applicationName),
                      QStringLiteral("Sessions that ended without closing were recovered"), QMessageBox::Ok,
                      window.get());
    alert.setInformativeText(lines.join(u'\n')
                             + QStringLiteral("\n\nTheir data files hold the finished trials and say that they "
                                              "were recovered."));
    alert.exec();
}

void App::tellKeptJournals(const std::vector<RecoveredSession>& kept)
{
    QStringList lines;
    for (const RecoveredSession& session : kept) {
        // All five texts go in through one call, so a percent sign followed by a digit in a path
        // or an error is not taken for a place marker.
        const QString told = QStringLiteral("subject '%1', experiment '%2', session %3, in its journal '%4': %5.")
                                 .arg(session.subject, session.experiment, session.session, session.journalPath,
                                      session.error);
        appController->designerLog().LogWarning(QStringLiteral("Session not recovered: ") + told);
        lines.append(QStringLiteral("\u2022 ") + told);
        for (const QString& found : session.found)
            lines.append(QStringLiteral("    ") + found + u'.');
    }
    // A separate warning, since these sessions still need a later start; it follows the alert on
    // the recovered ones, if there was one.
    QMessageBox alert(QMessageBox::Warning, QString::fromLatin1(paths::applicationName),
                      QStringLiteral("Sessions that ended without closing could not be recovered yet"),
                      QMessageBox::Ok, window.get());
    alert.setInformativeText(lines.join(u'\n')
                             + QStringLiteral("\n\nTheir journals are kept with every finished trial; each start "
                                              "tries again."));
    alert.exec();
}

void App::displayReconfigured(const QString& line)
{
    appLog(line);
    displayPrefs->resetDisplay(true);
}

BusyIndicator* App::getProgressIndicator() const
{
    return toolBar->progressIndicator();
}

bool App::hasMainMenu() const
{
    return menus->isShown();
}

void App::restoreMenu()
{
    menus->setShown(true);
}

void App::selectExperimentFromMenu(QAction* item)
{
    // The run needs the designer's window, its buttons and log.
    loadNibForPanel(QStringLiteral("Designer"));
    appController->runHandOff().runExperimentFromMenu(ExperimentsMenu::titlePath(item));
}

void App::setCalibrationLockStatus()
{
    // The lock is made before calibration, so a call that comes while the stored password is being
    // read would find it null.
    if (calibration)
        calibration->setLockStatus(lock->isPasswordSet());
}

void App::closePasswordCheck()
{
    if (passwordSheet)
        passwordSheet->closePasswordCheck();
}

QString App::runPasswordSheet()
{
    // The sheet goes over the window in use. An open modal dialog comes first, because it blocks
    // input to the windows behind it; then the active window; then the main window, for when none
    // of the application's windows is active.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    if (!parent)
        parent = window.get();
    // The flag and the menu change together, so that no experiment can be chosen from the menu
    // while the password is being asked for.
    doEnableMenu = false;
    menus->setExperimentsEnabled(false);
    // Made once, with the main window as its owner even when it is shown over another, and kept so
    // that closePasswordCheck can reach it.
    if (!passwordSheet)
        passwordSheet = new PasswordSheet(window.get());
    const QString typed = passwordSheet->run(parent);
    menus->setExperimentsEnabled(true);
    doEnableMenu = true;
    return typed;
}

void App::showCustomHelpAnchor(const QString& anchor, const QString& page)
{
    // Custom help is shown by the designer's page, which exists only after its panel has been
    // loaded.
    loadNibForPanel(QStringLiteral("Designer"));
    if (DesignerPage* designer = designerPanels->page())
        designer->showCustomHelpAnchor(anchor, page);
}

void App::openHelpBookAnchor(const QString& anchor, const QString& /*book*/)
{
    toolBar->showHelpPanel();
    // help is set when the Help panel's maker runs, so the panel is shown first and the pointer
    // tested after it.
    if (help)
        help->showAnchor(anchor);
}

void App::terminate()
{
    terminating = true;
    // This only ends the event loop. The saving follows in applicationWillTerminate, which
    // runLoadedApplication calls after exec returns.
    QCoreApplication::quit();
}

bool App::saveHeldState(bool atQuit)
{
    // Only a completed first start ("version" stored) saves what the process holds.
    if (!defaults->contains(QLatin1String(versionKey)))
        return false;
    // The quit goes through the controller's own save, while the autosave writes the store
    // straight to its current file. The result true tells the shutdown that it may write the rest
    // as well.
    if (atQuit)
        appController->SaveExperiments();
    else
    {
        ExperimentsStore& store = appController->experimentsStore();
        store.SaveExperiments(store.currentexperimentsfile());
    }
    return true;
}

void App::applicationWillTerminate()
{
    if (terminated)
        return;
    // Set before the work begins, so that a call arriving in the middle of the shutdown returns
    // too.
    terminated = true;
    appLog(QStringLiteral("Application Shutdown..."));
    stopSpyderColorVision();
    stopSpyder3ColorVision();
    stopSpyder4ColorVision();
    stopColorCal2();
    for (const QMetaObject::Connection& connection : screenConnections)
        disconnect(connection);
    screenConnections.clear();
    // Cuts the updater's signals to this object, so that a late checkDone cannot open a panel or
    // start the alerts during the shutdown.
    disconnect(suupdater.get(), nullptr, this, nullptr);
    // The write at quit below takes every change still waiting.
    designerPanels->stopAutosave();
    // When no version was ever stored, the calibrations, the subject database and the preferences
    // are left unwritten along with the experiments.
    if (saveHeldState(true)) {
        saveCalibration();
        dataController->saveManagedObjectContext();
        prefsModel->savePrefs();
    }
    toolBar->keepPanelSize();
    // After savePrefs and keepPanelSize, so that what they leave in the defaults is written out
    // too.
    defaults->synchronize();
    UnregisterHID();
}

}  // namespace tp
