// Entry point. The program starts in two steps so that its window shows as soon as a plain Qt
// program's would: this small program names the application, takes the experiments' store, shows
// the main window and only then loads the application itself, the module beside it that holds
// every subsystem and the libraries they need, which fills the window and runs until it quits.
#include "app/shell/start/ApplicationStyle_p.h"
#include "app/shell/start/FirstWindow_p.h"
#include "app/shell/start/StoreLock_p.h"
#include "model/files/Paths.h"

#include <QApplication>
#include <QWindow>
#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    tp::nameApplication();
    tp::ApplicationStyle::install();
    // A second copy leaves everything of the first alone and shows no window of its own.
    tp::StoreLock storeLock;
    if (!storeLock.acquire()) {
        tp::StoreLock::alertHeldElsewhere();
        return 1;
    }
    std::unique_ptr<QMainWindow> window = tp::makeMainWindow();
    window->show();
    // The window goes to the screen now and is painted, not left blank until the module has loaded.
    // A window that is never exposed (on another workspace, say) waits no longer than the bound.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(200);
    while (!window->windowHandle()->isExposed() && bound.isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();

    // Loaded for the process's whole life: never unloaded.
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/" TP_APPLICATION_MODULE));
    using Run = int (*)(QMainWindow*);
    const auto run = reinterpret_cast<Run>(module.resolve("tpRunApplication"));
    if (!run) {
        const QString name = QString::fromLatin1(tp::paths::applicationName);
        QMessageBox alert(QMessageBox::Critical, name,
                          QStringLiteral("%1 cannot start: a part of it is missing.").arg(name), QMessageBox::Ok,
                          window.get());
        alert.setInformativeText(QStringLiteral("Build or install %1 again. (%2)").arg(name, module.errorString()));
        alert.exec();
        return 1;
    }
    return run(window.release());
}
