#pragma once
// The analysis window ("Plotter" panel): the results outline over the result tree, the plot view,
// the properties box with the fitting, staircase and adjustment panes, the graph style panel and
// the data-table area, which shows the chosen item's table (or a tab per result table of an
// experiment) in a drawer below the window or, with the user default "DetachDrawers", in a window
// of its own. The controller (PlotterDataSource) decides what is shown; this widget shows it and
// passes the user's actions on. Main thread only.

#include "data/results/PlotterDataSource.h"
#include "data/results/ResultsOutline_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/tables/OutlineViewExtensions.h"

#include <QMainWindow>

class QDockWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTreeView;

namespace tp {

class DataGraphView;
class FittingPropertiesView;
class GraphViewProperties;
class ResultTreeModel;
class ReversalPropertiesView;

class AnalysisWindow : public QMainWindow, public ResultsOutline, public EnterOrSpaceKeyDelegate {
    Q_OBJECT

public:
    static constexpr const char* plotHeaderImageName = "images/SmallGraphing.tiff";

    explicit AnalysisWindow(QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    PlotterDataSource& dataSource() { return controller; }

    // Shows or hides the data tables: toggles the drawer, or with "DetachDrawers" shows them in
    // their own window.
    void openDataTableDrawer();
    // Closes the drawer (attached mode only); sent when the user leaves the panel.
    Q_INVOKABLE void closeAllDrawer();
    bool isDrawerOpen() const;

    QTreeView* resultOutlineView() const { return outline; }
    ResultTreeModel* resultModel() const { return model; }
    DataGraphView* graphView() const { return graph; }
    GraphViewProperties* graphpropertiesPanel() const { return stylePanel; }
    QStackedWidget* propertiesBox() const { return box; }
    QWidget* fittingPropertiesView() const;
    QWidget* staircasePropertiesView() const;
    QWidget* adjustmentPropertiesView() const;
    FittingPropertiesView* fittingPane() const { return fitting; }
    QTableView* dataTableView() const { return table; }
    QTabWidget* dataTabView() const { return tabs; }
    QWidget* datatableView() const { return tableArea; }
    QWidget* datatableWindow() const { return tableWindow; }
    QDockWidget* plotterDrawer() const { return drawer; }
    QPushButton* drawerButton() const { return drawerToggle; }
    // The menu of the results outline's "Export" button and context menu: "Export as Text File",
    // "Excel" and "Numbers" export the session data of the selected experiment items.
    QMenu* sessionDataMenu() const { return exportMenu; }
    // The menu of the data tables' "Table" button and context menu: print, save as a text file, and
    // the Excel and Numbers exports of the table shown.
    QMenu* dataTableMenu() const { return tableMenu; }

    // ---- ResultsOutline ----
    void reloadData() override;
    void deselectAll() override;
    void selectRowAlone(int row) override;
    std::vector<Dictionary> selectedItems() const override;
    void refreshForSelection() override;
    void plotNeedsDisplay() override;
    void settingsChanged() override;
    std::optional<Dictionary> parentOfSelectedRow() const override;
    void showPropertiesPane(PropertiesPane pane) override;
    void enableFittingGroup(FittingGroup group, bool enabled) override;
    void resetCustomFittingProperties() override;
    void showFittingProgress(bool shown, int maximum) override;
    void setFittingProgress(int value) override;
    void setFittingButton(bool on) override;
    void showFittingMessage(const QString& message) override;
    void customFunctionItemsChanged() override;
    void showDataTable(const std::optional<Dictionary>& data, bool shown) override;
    void showTableTabs(const std::vector<ResultTable>& tables, std::optional<int> chosen) override;
    QTableView* dataTable() const override { return table; }
    QTableView* selectedTabTable() const override;
    // Selects the item's row alone, then reads its titles and each of its tables as the window shows
    // them: each tab of an experiment in turn, then each of its groups' rows (the item expanded for
    // the walk and collapsed again when it was). The selection stays on the last row walked.
    std::optional<QString> sessionDataTextShown(const Dictionary& item) override;

    // Return or space in the outline: each selected item is expanded when collapsed, else collapsed.
    void tableDidReceiveEnterOrSpaceKey(QAbstractItemView* view) override;
    // A tab chosen: the one table model serves its table.
    void tabViewDidSelectTabViewItem(int tab);

private:
    QWidget* makeOutlineArea();
    QWidget* makePropertiesArea();
    void makeDataTableArea();
    void awakeFromNib();
    void setUpTable(QTableView* view) const;
    void makeMenus();
    void selectAlone(const QModelIndex& index);
    QString shownItemPart(const Dictionary& item) const;

    PlotterDataSource controller;
    QTreeView* outline = nullptr;
    ResultTreeModel* model = nullptr;
    DataGraphView* graph = nullptr;
    GraphViewProperties* stylePanel = nullptr;
    QStackedWidget* box = nullptr;
    QWidget* emptyPane = nullptr;
    FittingPropertiesView* fitting = nullptr;
    ReversalPropertiesView* staircase = nullptr;
    ReversalPropertiesView* adjustment = nullptr;
    QTableView* table = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* tableArea = nullptr;
    QWidget* tableWindow = nullptr;
    QDockWidget* drawer = nullptr;
    QPushButton* drawerToggle = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* tableButton = nullptr;
    QMenu* exportMenu = nullptr;
    QMenu* tableMenu = nullptr;
    bool rebuildingTabs = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
