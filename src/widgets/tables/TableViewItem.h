#pragma once
// A tab page that shows one table: the page fills the tab view's page area, and its table, which
// scrolls in both directions, fills the page and resizes with it. The owner (the analysis window)
// makes one per data tab: it adds the page to its tab view with a label, selects it, then sets up
// the table (selection, grid, context menu) and gives it its model. Main thread only.

#include <QWidget>

class QTabWidget;
class QTableView;

namespace tp {

class TableViewItem : public QWidget {
    Q_OBJECT

public:
    // A page for the tab view (which takes it over once the owner adds it), with a new table.
    explicit TableViewItem(QTabWidget* tabView);

    // The page's table, owned by the page.
    QTableView* table() const { return tableView; }

private:
    QTableView* tableView;
};

}  // namespace tp
