#pragma once
// What the program shows before the application itself is loaded: the application's names, which
// every path depends on, and its main window, titled and sized, which the application then fills.
// Made alike by the small program that starts first and by the application run in a test's process.

#include <QSize>

#include <memory>

class QMainWindow;
class QWidget;

namespace tp {

// The application's name and organisation: set before any path of the user's files is asked.
void nameApplication();

// The main window, titled and at its opening size, not yet shown.
std::unique_ptr<QMainWindow> makeMainWindow();

// The room the window's screen leaves for windows; the primary screen's when the window has none yet.
QSize availableScreenSize(const QWidget& window);
// Large enough for the designer's outline beside its log, never larger than the screen.
QSize openingSize(const QWidget& window);

}  // namespace tp
