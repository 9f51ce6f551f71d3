// Entry point: reopen standard error on the application log, then run the application's event loop.
#include "app/EventRegistration.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "presentation/window/GlutInit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tp::paths::applicationName));
    QApplication::setApplicationVersion(QStringLiteral(TP_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("morrowfield.com"));

    tp::redirectStandardErrorTo(tp::paths::applicationLog());
    tp::appLog(QStringLiteral("Running %1 Version %2...")
                   .arg(QApplication::applicationName(), QApplication::applicationVersion()));

    tp::initGlut();
    tp::registerRunTimeEvents();

    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.setCentralWidget(new QLabel(QApplication::applicationName(), &window));
    window.resize(640, 400);
    window.show();

    const int status = app.exec();
    tp::appLog(QStringLiteral("Application Shutdown..."));
    return status;
}
