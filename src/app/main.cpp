// Entry point: reopen standard error on the application log, then run the application's event loop.
#include "app/EventRegistration.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerLog.h"
#include "app/designer/WidgetDesignerDialogs.h"
#include "app/help/ApplicationHelp.h"
#include "app/preferences/Preferences.h"
#include "app/preferences/PreferencesWindow.h"
#include "app/shell/AppVersion.h"
#include "app/shell/ApplicationServices.h"
#include "devices/tables/DeviceTables.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/files/UserDefaults.h"
#include "presentation/window/GlutInit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tp::paths::applicationName));
    QApplication::setApplicationVersion(tp::getAppVersion());
    QApplication::setOrganizationDomain(QStringLiteral("morrowfield.com"));

    tp::redirectStandardErrorTo(tp::paths::applicationLog());
    tp::appLog(QStringLiteral("Running %1 Version %2...")
                   .arg(QApplication::applicationName(), tp::getAppFullVersion()));

    tp::UserDefaults prefs;
    tp::applyIshiharaFeatureRule(prefs, tp::getAppBuildVersion());
    tp::Preferences preferences(prefs);
    tp::ApplicationServices services(preferences);
    tp::DeviceTables deviceTables;
    preferences.setDeviceTables(&deviceTables);
    preferences.setDefaultPrefs();
    tp::ApplicationHelp help(prefs);

    tp::initGlut();
    tp::registerRunTimeEvents();

    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.setCentralWidget(new QLabel(QApplication::applicationName(), &window));
    window.resize(640, 400);
    tp::PreferencesWindow preferencesWindow(preferences, &window);
    help.setPreferencesWindow(&preferencesWindow);
    QObject::connect(&preferencesWindow, &tp::PreferencesWindow::helpRequested,
                     [&help](int tag) { help.localhelp(tag); });
    QMenu* applicationMenu = window.menuBar()->addMenu(QApplication::applicationName());
    QAction* preferencesItem = applicationMenu->addAction(QStringLiteral("Preferences…"));
    preferencesItem->setMenuRole(QAction::PreferencesRole);
    QObject::connect(preferencesItem, &QAction::triggered, &preferencesWindow,
                     &tp::PreferencesWindow::setupPreferences);
    QMenu* helpMenu = window.menuBar()->addMenu(QStringLiteral("Help"));
    help.bindOnlineItems(helpMenu->addAction(QStringLiteral("Online Documentation")),
                         helpMenu->addAction(QStringLiteral("Forum")));

    tp::WidgetDesignerDialogs dialogs(&window);
    tp::AppController designer(dialogs);
    dialogs.attach(&designer);
    services.setDesignerLog(&designer.designerLog());
    designer.LogClean();
    if (!designer.loadExperimentsAtSetUp())
        return 1;
    window.show();

    const int status = app.exec();
    tp::appLog(QStringLiteral("Application Shutdown..."));
    // Only a completed first start ("version" stored) saves what the process holds.
    if (prefs.contains(QStringLiteral("version"))) {
        preferences.savePrefs();
        prefs.synchronize();
        designer.SaveExperiments();
    }
    services.setDesignerLog(nullptr);
    return status;
}
