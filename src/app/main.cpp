// Entry point. The program starts in two steps so that its window shows as soon as a plain Qt
// program's would: this small program names the application, takes the experiments' store, shows
// the main window (ProgramStart) and only then loads the application itself, the module beside it
// that holds every subsystem and the libraries they need, which fills the window and runs until it
// quits.
#include "app/shell/start/ProgramStart.h"
#include "model/files/Paths.h"

#include <QApplication>
#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>

#include <memory>

namespace {

int loadAndRunApplication(std::unique_ptr<QMainWindow> window)
{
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

}  // namespace

int main(int argc, char** argv)
{
    return tp::startProgram(argc, argv, &loadAndRunApplication);
}
