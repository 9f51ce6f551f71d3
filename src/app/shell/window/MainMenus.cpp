/*
 * Builds the main window's menu bar in the constructor, then only shows, enables or extends what
 * it built. The application's items and some others call the functions handed over in Commands,
 * while the experiments' commands call the designer directly. The Edit menu starts empty and
 * hidden until addEditActions fills it. The list of experiments below the experiments' commands is
 * updated whenever the designer signals a change, and a choice from it leaves as experimentChosen.
 */
#include "app/shell/window/MainMenus_p.h"

#include "app/designer/AppController.h"
#include "app/help/ApplicationHelp_p.h"
#include "app/outline/ExperimentsMenu_p.h"
#include "app/run/EventPreview_p.h"
#include "model/files/Paths.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tp {

MainMenus::MainMenus(QMainWindow& window, AppController& designer, const ApplicationHelp& help, Commands commands)
    : QObject(window.menuBar()), bar(*window.menuBar())
{
    // Each menu opens with Alt and the underlined letter of its title.
    makeApplicationMenu(commands);
    // The designer's edit commands join when the designer is made.
    editMenu = bar.addMenu(QStringLiteral("&Edit"));
    // The hidden menu keeps its place in the bar, so Edit later appears between the application's
    // menu and Experiments, not at the end.
    editMenu->menuAction()->setVisible(false);
    makeExperimentsMenu(designer, commands);
    makeHelpMenu(help, commands);
}

// Each connection keeps its own copy of its function, so the Commands need not outlive the
// constructor. An empty function would throw std::bad_function_call when its item is chosen, so
// all of them have to be set.
void MainMenus::makeApplicationMenu(const Commands& commands)
{
    QMenu* menu = bar.addMenu(u'&' + QString::fromLatin1(paths::applicationName));
    QAction* preferencesItem = menu->addAction(QStringLiteral("Preferences…"));
    // The role lets macOS move the item to its application menu; without one Qt would judge by the
    // item's text.
    preferencesItem->setMenuRole(QAction::PreferencesRole);
    connect(preferencesItem, &QAction::triggered, this, commands.preferences);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Customize Toolbar…")), &QAction::triggered, this,
            commands.customizeToolbar);
    connect(menu->addAction(QStringLiteral("Show/Hide Toolbar")), &QAction::triggered, this, commands.showHideToolbar);
    menu->addSeparator();
    QAction* quitItem = menu->addAction(QStringLiteral("Quit"));
    quitItem->setShortcut(QKeySequence::Quit);
    quitItem->setMenuRole(QAction::QuitRole);
    connect(quitItem, &QAction::triggered, this, commands.quit);
}

void MainMenus::makeExperimentsMenu(AppController& designer, const Commands& commands)
{
    experimentsMenu = bar.addMenu(QStringLiteral("E&xperiments"));
    // Needs experimentsMenu to be set already. The designer is the receiver, so these connections
    // end with it.
    const auto addItem = [this, &designer](const char* title, void (AppController::*action)()) {
        connect(experimentsMenu->addAction(QString::fromUtf8(title)), &QAction::triggered, &designer, action);
    };
    addItem("Import Experiments…", &AppController::importExperiments);
    QAction* download = experimentsMenu->addAction(QStringLiteral("Download Experiments…"));
    // Asked once, here: nothing in this class updates the item afterwards.
    download->setEnabled(designer.canDownloadExperiments());
    connect(download, &QAction::triggered, &designer, &AppController::downloadExperiments);
    addItem("Export Experiments…", &AppController::exportExperiments);
    experimentsMenu->addSeparator();
    addItem("Backup Experiments…", &AppController::backupArchive);
    addItem("Restore Experiments…", &AppController::restoreArchive);
    experimentsMenu->addSeparator();
    addItem("Open Log File", &AppController::openLogFile);
    experimentsMenu->addSeparator();
    connect(experimentsMenu->addAction(QStringLiteral("New Experiment Wizard…")), &QAction::triggered, this,
            commands.newExperimentWizard);
    // The frames the last run captured while Escape was held; the item's title says how.
    QMenu* frames = experimentsMenu->addMenu(QStringLiteral("Save Last Run's Frames"));
    for (const char* title : {"Image", "Movie"}) {
        QAction* item = frames->addAction(QString::fromLatin1(title));
        // The preview is fetched at the click, not while the menu is built, and the item's text,
        // "Image" or "Movie", is what tells saveLastFrame the kind.
        connect(item, &QAction::triggered, &designer,
                [&designer, item] { designer.eventPreview().saveLastFrame(item->text()); });
    }
    // The experiments of the tree follow the commands.
    experimentItems = new ExperimentsMenu(*experimentsMenu, experimentsMenu);
    experimentItems->setRunAvailable(true);
    // The tree is read anew at each signal, so the list follows its present state.
    connect(&designer, &AppController::experimentMenuChanged, experimentItems,
            [items = experimentItems, &designer] { items->updateExperimentMenu(designer.treeData()); });
    // A signal joined to a signal: the chosen action is passed on unchanged.
    connect(experimentItems, &ExperimentsMenu::selectExperimentFromMenu, this, &MainMenus::experimentChosen);
}

void MainMenus::makeHelpMenu(const ApplicationHelp& help, const Commands& commands)
{
    QMenu* menu = bar.addMenu(QStringLiteral("&Help"));
    connect(menu->addAction(QStringLiteral("%1 Help").arg(QString::fromLatin1(paths::applicationName))),
            &QAction::triggered, this, commands.showHelp);
    help.bindOnlineItems(menu->addAction(QStringLiteral("Online Documentation")),
                         menu->addAction(QStringLiteral("Forum")));
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Send Feedback…")), &QAction::triggered, this, commands.sendFeedback);
}

// A further call appends to the commands already there. The menu does not own the actions, so the
// caller keeps them alive.
void MainMenus::addEditActions(const QList<QAction*>& actions)
{
    editMenu->addActions(actions);
    editMenu->menuAction()->setVisible(true);
}

// The whole text is compared, so the title must carry the same ellipsis and any "&" as the action.
// The first match wins.
QAction* MainMenus::editAction(const QString& title) const
{
    for (QAction* action : editMenu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Switches the menu's entry in the bar and not its items, so an item greyed for its own reason is
// still grey when the menu comes back.
void MainMenus::setExperimentsEnabled(bool enabled)
{
    experimentsMenu->menuAction()->setEnabled(enabled);
}

void MainMenus::setShown(bool shown)
{
    bar.setVisible(shown);
}

// Asks for the bar's own hidden flag; isVisible() would also be false while the window itself is
// not on screen.
bool MainMenus::isShown() const
{
    return !bar.isHidden();
}

}  // namespace tp
