// Entry point: reopen standard error on the application log, then run the application's event loop.
#include "app/EventRegistration.h"
#include "app/preferences/Preferences.h"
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
    const tp::ApplicationServices services(preferences);
    tp::DeviceTables deviceTables;
    preferences.setDeviceTables(&deviceTables);
    preferences.setDefaultPrefs();

    tp::initGlut();
    tp::registerRunTimeEvents();

    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.setCentralWidget(new QLabel(QApplication::applicationName(), &window));
    window.resize(640, 400);
    window.show();

    const int status = app.exec();
    tp::appLog(QStringLiteral("Application Shutdown..."));
    // Only a completed first start ("version" stored) saves what the process holds.
    if (prefs.contains(QStringLiteral("version"))) {
        preferences.savePrefs();
        prefs.synchronize();
    }
    return status;
}
