#pragma once
// The designer panel: its window with the log and report drawers (dock widgets, or separate windows
// with "DetachDrawers"), the log view over the designer log's document, the report pane, the
// display-mode, Run and report buttons, and the designer's help window. The experiment tree and the
// sheets join it as they come.

#include "app/run/RunHandOff_p.h"
#include "model/services/ConnectionScope.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QDockWidget;
class QHBoxLayout;
class QPushButton;
class QTextBrowser;
class QTextEdit;

namespace tp {

class AppController;
class ExperimentTreeModel;
class OutlineEditor;
class OutlineView;
class Preferences;
class ReportController;
class ReportPane;
class UserDefaults;

class DesignerPage : public QMainWindow, public RunControls {
    Q_OBJECT

public:
    DesignerPage(AppController& controller, const UserDefaults& prefs, Preferences& preferences,
                 QWidget* parent = nullptr);
    ~DesignerPage() override;

    // Shows the log without toggling it.
    void openLogDrawer();
    // The log button: toggles the log drawer (closing the report drawer when it opens).
    void openLogDrawerAction();
    void closeLogDrawer();
    // The report button: toggles the report drawer (closing the log drawer when it opens).
    void openReportDrawer();
    void closeReportDrawer();
    // Sent when the toolbar leaves the designer: detached windows stay as they are.
    Q_INVOKABLE void closeAllDrawer();

    void increaseSessionLogSize();
    void decreaseSessionLogSize();
    double logZoomFactor() const { return zoom; }

    // Chooses the node in the outline, its folders opened, and opens its property sheet (a run's
    // alert offers its experiment's settings).
    void openPropertiesSheetOf(const TreeNode::Ptr& node);

    // The designer's context help: a sheet's help button tag and its selected tab.
    void localhelp(int tag, const QString& selectedTab);
    // Opens a help page at an anchor in the designer's help window; a missing page is logged.
    bool showCustomHelpAnchor(const QString& anchor, const QString& page);

    // ---- RunControls ----
    TreeNode::List selectedNodes() const override;
    bool isWindowed() const override;
    void setWindowed(bool windowed) override;
    void setRunButtonOn(bool on) override;
    void reloadOutline() override;
    // The Run button is enabled while one node is selected that is, or lies in, an experiment.
    void updateRunButton();

    QDockWidget* logDrawer() const { return logDock; }
    QDockWidget* reportDrawer() const { return reportDock; }
    QTextEdit* logTextView() const { return logView; }
    QPushButton* logButton() const { return logToggle; }
    // Shown while the user default "ReportGenerationFeature" is on.
    QPushButton* reportToolsButton() const { return reportTools; }
    ReportController& reportController() const { return *report; }
    ReportPane* reportPane() const { return pane; }
    QPushButton* runButton() const { return run; }
    QPushButton* presentationModeButton() const { return presentationMode; }
    QWidget* customHelpWindow() const { return helpWindow; }
    OutlineView* outlineView() const { return outline; }
    OutlineEditor* outlineEditor() const { return editor; }
    QTextBrowser* customHelpWebView() const { return helpView; }
    // The outline's edit commands ("Cut", "Copy", "Paste", "Delete", "Duplicate"), for the menu
    // bar: their keys act while the outline has the focus, the menu items while the designer is shown.
    const QList<QAction*>& editActions() const { return editItems; }

private:
    // Construction steps, in the order the widgets are made.
    void setUpDrawers();
    QHBoxLayout* makeButtonRow(Preferences& preferences);
    QHBoxLayout* makeTreeButtons();
    void addEditCommands();
    void setUpHelpWindow();
    void keepHelpUsableOverModalDialog();

    bool detached() const;
    void showDrawer(QDockWidget* drawer);
    void applyZoom();

    AppController& controller;
    const UserDefaults& prefs;
    QDockWidget* logDock;
    QDockWidget* reportDock;
    QTextEdit* logView;
    std::unique_ptr<ReportController> report;
    ReportPane* pane;
    QPushButton* logToggle;
    QPushButton* reportTools;
    QPushButton* run;
    QPushButton* presentationMode;
    QWidget* helpWindow;
    QTextBrowser* helpView;
    ExperimentTreeModel* treeModel;
    OutlineView* outline;
    OutlineEditor* editor;
    double baseFontSize = 0;
    double zoom = 1;
    QList<QAction*> editItems;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
