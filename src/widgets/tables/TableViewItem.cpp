/*
 * Builds a tab page whose zero-margin layout stretches a new table over the whole page.
 */
#include "widgets/tables/TableViewItem.h"

#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

TableViewItem::TableViewItem(QTabWidget* tabView) : QWidget(tabView), tableView(new QTableView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView);
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The tab view may be null: the page then has no parent and keeps its default size.
    if (tabView)
        resize(tabView->size());
}

}  // namespace tp
