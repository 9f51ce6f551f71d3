#include "app/shell/start/ProgramStart.h"

#include "app/shell/start/ApplicationStyle_p.h"
#include "app/shell/start/FirstWindow_p.h"
#include "app/shell/start/StoreLock_p.h"
#include "app/shell/start/WritablePlaces_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The application opens its log only once it holds the store, and the log may be another copy's:
// the line goes to the terminal and is added to the end of the log, which keeps what it held.
void tellUnwritableSupportFolder(const UnwritablePlace& place)
{
    logUnwritablePlace(place);
    const QString logPath = paths::applicationLog();
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    QFile log(logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(unwritablePlaceLine(place).toUtf8() + '\n');
    alertUnwritablePlace(place);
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
    switch (storeLock.acquire()) {
    case StoreLock::Outcome::Taken:
        break;
    case StoreLock::Outcome::HeldElsewhere:
        StoreLock::alertHeldElsewhere();
        return 1;
    case StoreLock::Outcome::FolderNotWritable:
        tellUnwritableSupportFolder(storeLock.unwritablePlace());
        return 1;
    }
    std::unique_ptr<QMainWindow> window = makeMainWindow();
    showPainted(*window);
    return run(std::move(window));
}

}  // namespace tp
