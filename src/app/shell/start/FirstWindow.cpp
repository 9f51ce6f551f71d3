/*
 * Names the application and builds its main window, whose opening size is worked out from the room
 * its screen leaves.
 */
#include "app/shell/start/FirstWindow_p.h"

#include "model/files/Paths.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

namespace tp {

void nameApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(paths::applicationName));
    QApplication::setOrganizationDomain(QStringLiteral("morrowfield.com"));
}

std::unique_ptr<QMainWindow> makeMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QString::fromLatin1(paths::applicationName));
    window->resize(openingSize(*window));
    return window;
}

QSize availableScreenSize(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a fixed size stands in.
    return screen ? screen->availableGeometry().size() : QSize(1366, 768);
}

QSize openingSize(const QWidget& window)
{
    // Width and height are bounded separately: 1366 by 768 available gives 1280 by 768.
    return QSize(1280, 800).boundedTo(availableScreenSize(window));
}

}  // namespace tp
