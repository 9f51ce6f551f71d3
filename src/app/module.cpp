// The application as the module the program loads once its main window shows (see main.cpp): every
// subsystem and the libraries they need, kept out of the program so that none of them is loaded,
// relocated or initialised before the window is on the screen.
#include "app/shell/App.h"

#include <QMainWindow>

#include <memory>

// The module's one entry: runs the application in the shown main window, whose ownership it takes,
// and returns the exit status.
extern "C" __attribute__((visibility("default"))) int tpRunApplication(QMainWindow* shownWindow)
{
    return tp::runLoadedApplication(std::unique_ptr<QMainWindow>(shownWindow));
}
