#pragma once
// The main window's menu bar: the application's own menu, the designer's edit commands, the
// experiments' commands followed by the experiments of the tree, and help. What the application's
// items do belongs to the application; the experiments' commands are the designer's. Main thread
// only.

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace tp {

class AppController;
class ApplicationHelp;
class ExperimentsMenu;

class MainMenus : public QObject {
    Q_OBJECT

public:
    // What the items of the application's own menu and of help do.
    struct Commands {
        std::function<void()> preferences;
        std::function<void()> customizeToolbar;
        std::function<void()> showHideToolbar;
        std::function<void()> quit;
        std::function<void()> newExperimentWizard;
        std::function<void()> showHelp;
        std::function<void()> sendFeedback;
    };

    // Fills the window's menu bar; lives as long as the bar.
    MainMenus(QMainWindow& window, AppController& designer, const ApplicationHelp& help, Commands commands);

    // The designer's edit commands, shown from the moment the designer is made.
    void addEditActions(const QList<QAction*>& actions);
    // The edit command of that title; null before the designer gives its commands.
    QAction* editAction(const QString& title) const;
    // The experiments menu is off while a sheet or the password sheet runs: no experiment starts
    // from it meanwhile.
    void setExperimentsEnabled(bool enabled);
    // The bar is hidden while the set-up assistant leads the first start.
    void setShown(bool shown);
    bool isShown() const;

Q_SIGNALS:
    // An experiment of the tree was chosen from the experiments menu.
    void experimentChosen(QAction* item);

private:
    void makeApplicationMenu(const Commands& commands);
    void makeExperimentsMenu(AppController& designer, const Commands& commands);
    void makeHelpMenu(const ApplicationHelp& help, const Commands& commands);

    QMenuBar& bar;
    QMenu* editMenu = nullptr;
    QMenu* experimentsMenu = nullptr;
    ExperimentsMenu* experimentItems = nullptr;
};

}  // namespace tp
