#include "app/shell/start/ProgramStart.h"

#include "app/shell/start/ApplicationStyle_p.h"
#include "app/shell/start/FirstWindow_p.h"
#include "app/shell/start/StoreLock_p.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace tp {

namespace {

// The window goes to the screen now and is painted, not left blank until the application has loaded.
// A window that is never exposed (on another workspace, say) waits no longer than the bound.
void showPainted(QMainWindow& window)
{
    window.show();
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(200);
    while (!window.windowHandle()->isExposed() && bound.isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

}  // namespace

int startProgram(int& argc, char** argv, const ApplicationRun& run)
{
    std::unique_ptr<QApplication> owned;
    if (!QCoreApplication::instance())
        owned = std::make_unique<QApplication>(argc, argv);
    nameApplication();
    ApplicationStyle::install();
    // A second copy leaves everything of the first alone and shows no window of its own.
    StoreLock storeLock;
    if (!storeLock.acquire()) {
        StoreLock::alertHeldElsewhere();
        return 1;
    }
    std::unique_ptr<QMainWindow> window = makeMainWindow();
    showPainted(*window);
    return run(std::move(window));
}

}  // namespace tp
