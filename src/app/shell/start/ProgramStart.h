#pragma once
// The program's start, one piece of code for the program and for a test that runs the application in
// its own process: the QApplication (unless one exists), the application's names and style, the
// experiments' store taken (a second copy, or a copy that cannot write its support folder, alerts
// and ends), and the main window shown and painted.
// Then `run` fills the window with the application and runs it until it quits.

#include <functional>
#include <memory>

class QMainWindow;

namespace tp {

// Takes the shown main window and returns the exit status.
using ApplicationRun = std::function<int(std::unique_ptr<QMainWindow> shownWindow)>;

// Returns the exit status: 1 when the store cannot be taken, else run's.
int startProgram(int& argc, char** argv, const ApplicationRun& run);

}  // namespace tp
