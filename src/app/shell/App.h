#pragma once
// The application object: one per process, from the entry function's start to its end. It owns the
// user defaults and the preferences (registered as the lower levels' AppServices before anything
// else), the main window with its toolbar and panels, the splash window and the set-up assistant,
// runs the awakening steps and the launching chain from the event loop, and the ordered shutdown
// that saves what the process holds. Main thread only.

#include "app/help/ApplicationHelp_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "app/shell/panels/DesignerPanels_p.h"
#include "app/shell/panels/PreferencePanes_p.h"
#include "app/shell/StepQueue_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/shell/window/PanelFiles_p.h"
#include "calibration/remote/BonjourPublisher.h"
#include "model/services/ConnectionScope.h"
#include "model/settings/PreferenceNames.h"
#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMainWindow;
class QWidget;

namespace tp {

class AppController;
class CalibrationController;
class CalibrationPanels;
class DataController;
class PlotterDataSource;
struct RecoveredSession;
class AudioSystem;
class DeviceLists;
class DeviceSheet;
class DisplayPreferences;
class MainMenus;
class FeedbackController;
class SoundPreferences;
class ApplicationServices;
class ASplashScreenWindow;
class BusyIndicator;
class DeviceTables;
class HelpController;
class PasswordSheet;
class Preferences;
class PreferencesWindow;
class SetupAssistant;
class UpdateChecker;
class UserDefaults;
class WidgetDesignerDialogs;

// Runs the application once the program has shown the main window and taken the experiments' store
// (startProgram): reopens standard error on the application log, fills that window, which it owns
// from now on, and returns the exit status.
int runLoadedApplication(std::unique_ptr<QMainWindow> shownWindow);

class App : public QObject, public PanelSource, public HelpViewer, public PasswordPrompt {
    Q_OBJECT

public:
    // The user default that holds the version of the last completed start; absent on a first start
    // and after quitting the set-up assistant.
    static constexpr const char* versionKey = preference::version;
    static constexpr const char* checkUpdateAtStartupKey = preference::checkUpdateAtStartup;

    // Fills the window shown before the application was loaded, or a main window of its own.
    explicit App(std::unique_ptr<QMainWindow> shownWindow = nullptr);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The one instance while it lives, else null.
    static App* instance();

    // Shows the main window and the splash, then queues the awakening and launching steps.
    void start();

    // ---- Panels ----
    // A panel interface: makes every panel of one file by name.
    using PanelMaker = PanelFiles::Maker;
    // Replaces the maker of an interface file (the panels of later subsystems join here). The
    // names of the panels it makes, when given, are the only ones of the file offered before it
    // is loaded; without them every panel of the file is.
    void setPanelMaker(const QString& file, PanelMaker maker, QStringList panels = {});
    QWidget* loadNibForPanel(const QString& name) override;
    bool hasPanel(const QString& name) const override;
    // Hands the lock's state to the calibration manager each time its panel is shown.
    void setCalibrationLockStatus() override;
    // Saves the calibration list each time the calibration panel is left.
    void saveCalibration() override;
    int nibLoadCount(const QString& file) const;
    // The publications of the companion link's service, taken when the iOS panel is made (through
    // the system's daemon unless set).
    void setRemoteLinkPublishers(BonjourPublisherFactory publishers) { remoteLinkPublishers = std::move(publishers); }

    // ---- Awakening and launching ----
    void awakeFromNib();
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void postSplashScreen() { postSplashScreen(QDateTime::currentDateTimeUtc()); }
    // The update check's due rule at a given time.
    void postSplashScreen(const QDateTime& now);
    void statusChecker(const QString& foundVersion, bool isNewVersion);
    void postUpdateCheck();
    void calibrationWarning();
    // The Display preferences take the screen's size that a geometry calibration of their display
    // and mode measured, as every run on them does, and give it up as soon as that calibration is
    // removed or replaced.
    void showMeasuredGeometry();
    // The sessions whose run ended without its close are recovered from their journals: one alert
    // and one designer-log line per session name what was recovered, and the analysis window lists
    // each as it lists a session that closed.
    void recoverInterruptedSessions();
    void tellRecoveredSessions(const std::vector<RecoveredSession>& recovered);
    void tellKeptJournals(const std::vector<RecoveredSession>& kept);
    bool isLaunched() const { return launched; }
    int statusCheckCount() const { return statusChecks; }
    // Three reconfiguration lines, from the screens' signals.
    void displayReconfigured(const QString& line);

    // ---- Shutdown ----
    // Runs once; later calls do nothing.
    void applicationWillTerminate();
    // Ends the session through the ordered shutdown (Quit, closing the window, SIGTERM, SIGHUP).
    void terminate();
    // Whether the session is ending: windows then close without asking.
    bool isTerminating() const { return terminating; }

    // ---- Getters ----
    UserDefaults& prefs() const { return *defaults; }
    Preferences& preferences() const { return *prefsModel; }
    AppController* getAppController() const { return appController.get(); }
    DataController* getDataController() const { return dataController.get(); }
    // The calibration manager, made at the first awakening step; null before.
    CalibrationController* getCalibrationController() const;
    // The calibration manager with its panel, which the set-up assistant runs in a window of its own.
    CalibrationPanels& calibrationPanels() const { return *calibration; }
    BusyIndicator* getProgressIndicator() const;
    QWidget* toolbarWindow() const { return toolBar->currentWindow(); }
    MainToolBar& mainToolBar() const { return *toolBar; }
    QMainWindow& mainWindow() const { return *window; }
    ASplashScreenWindow* splashScreen() const { return splash; }
    SetupAssistant* setupAssistant() const { return assistantController; }
    // The preferences window with its pages and the device sheet: made by the first step after the
    // main window is shown, or here when asked for before.
    PreferencesWindow& preferencesWindow() { return preferencePanes->window(); }
    HelpController* helpController() const { return help; }
    DesignerPage* designerPage() const { return designerPanels->page(); }
    DisplayPreferences& displayPreferences() const { return *displayPrefs; }
    SoundPreferences& soundPreferences() const { return *sound; }
    DeviceLists& deviceLists() const { return *devices; }
    // The device sheet over the preferences window; the device panes are given to it.
    DeviceSheet& devicesSheet() { return preferencePanes->deviceSheet(); }

    bool hasMainMenu() const;
    // Off while the password sheet runs: no experiment starts from the menu meanwhile.
    bool doEnableMenu = true;

    void showFirstPanel() { toolBar->showHelpPanel(); }
    void showCalibrationPanel() { toolBar->showCalibrationPanel(); }
    void showPlotterPanel() { toolBar->showPlotterPanel(); }
    void restoreMenu();
    // An item of the Experiments menu was chosen: the designer's run hand-off finds its experiment
    // again by the titles of the item and its submenus, and runs it.
    void selectExperimentFromMenu(QAction* item);
    // The wizard's sheet on the main window (made on first use, with the designer).
    void openWizardSheet();
    void localhelp(int tag) const { helpActions->localhelp(tag); }

    // ---- The preference lock ----
    PreferenceLock& preferenceLock() const { return *lock; }
    bool isPasswordSet() const { return lock->isPasswordSet(); }
    bool checkUnlockAuthorization() { return lock->checkUnlockAuthorization(); }
    // The end of the editing of the password sheet's field: stops the sheet's modal run.
    void closePasswordCheck();
    // The password sheet on the active window, with the "Experiments" menu off meanwhile; the sheet
    // is made the first time it is asked for.
    QString runPasswordSheet() override;
    PasswordSheet* customPasswordSheet() const { return passwordSheet; }

    // ---- HelpViewer ----
    void showCustomHelpAnchor(const QString& anchor, const QString& page) override;
    void openHelpBookAnchor(const QString& anchor, const QString& book) override;

private:
    // The designer's controller with the subject database, as the lower levels reach them.
    void makeDesigner();
    void makePanels();
    void makeMenus();
    std::map<QString, QWidget*> makeHelpPanels();
    std::map<QString, QWidget*> makeSessionDataPanels();
    std::map<QString, QWidget*> makeiOSIntegrationPanels();
    // The analysis window's controller, the window made when it is not made yet.
    PlotterDataSource* analysisResults();
    // Writes the experiments store when the first start was completed; at quit the write is
    // logged. True when the first start was completed.
    bool saveHeldState(bool atQuit);
    // The data folder and the subject database, when they cannot be written: logged and named to the
    // user, who can still change the data folder or quit to mend them.
    void tellUnwritablePlaces();

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Preferences> prefsModel;
    std::unique_ptr<ApplicationServices> services;
    std::unique_ptr<DeviceTables> deviceTables;
    std::unique_ptr<DeviceLists> devices;
    std::unique_ptr<DisplayPreferences> displayPrefs;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<SoundPreferences> sound;
    std::unique_ptr<ApplicationHelp> helpActions;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<WidgetDesignerDialogs> dialogs;
    std::unique_ptr<DataController> dataController;
    std::unique_ptr<PreferenceLock> lock;
    std::unique_ptr<AppController> appController;
    std::unique_ptr<CalibrationPanels> calibration;
    std::unique_ptr<UpdateChecker> suupdater;
    MainToolBar* toolBar = nullptr;
    std::unique_ptr<PreferencePanes> preferencePanes;
    PasswordSheet* passwordSheet = nullptr;
    ASplashScreenWindow* splash = nullptr;
    SetupAssistant* assistantController = nullptr;
    HelpController* help = nullptr;
    std::unique_ptr<DesignerPanels> designerPanels;
    MainMenus* menus = nullptr;
    std::unique_ptr<FeedbackController> feedback;
    BonjourPublisherFactory remoteLinkPublishers;
    std::unique_ptr<PanelFiles> panelFiles;
    QString version;
    bool awakened = false;
    bool firstStart = false;
    bool updateCheckDone = false;
    bool launched = false;
    bool terminated = false;
    bool terminating = false;
    int statusChecks = 0;
    std::vector<QMetaObject::Connection> screenConnections;
    // The start's steps touch the members above: the queue goes before them.
    StepQueue startSteps;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
