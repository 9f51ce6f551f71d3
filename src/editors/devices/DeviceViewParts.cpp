/*
 * Builds the row table and the narrow button that the device views with a table put on their
 * pages, each owned by the parent given.
 */
#include "editors/devices/DeviceViewParts_p.h"

#include "widgets/tables/DataSourceCellDelegate.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace tp::deviceview {

QTableView* rowsTable(const char* name, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QLatin1String(name));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // The table does not take ownership of its delegate, so the delegate is made its child to go
    // with it.
    table->setItemDelegate(new DataSourceCellDelegate(table));
    return table;
}

QPushButton* rowButton(const char* title, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QLatin1String(title), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedWidth(32);
    return button;
}

}  // namespace tp::deviceview
