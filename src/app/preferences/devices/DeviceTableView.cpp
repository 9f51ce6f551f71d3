/*
 * Shows a device table in a Qt table view, with a status mark ahead of the caller's columns. The
 * model keeps no link to the view's own state: its callbacks ask the device table for row counts,
 * values, marks and selectable rows, and pass edits back to it. Selection runs both ways, from the
 * device table on a reload and back to it when the user picks a row. The device table must outlive
 * the view, whose destructor still writes to it.
 */
#include "app/preferences/devices/DeviceTableView_p.h"

#include "app/preferences/devices/DeviceImages_p.h"
#include "devices/tables/DeviceTable.h"
#include "widgets/tables/DataSourceCellDelegate.h"

#include <QHeaderView>

#include <algorithm>

namespace tp {

namespace {

const QString kStatusColumn = QStringLiteral("DeviceEnabled");
// The status marks are drawn larger than a row: each is shown at this side, whole in its cell.
constexpr int kStatusMarkSide = 20;

std::vector<DataSourceColumn> withStatusColumn(std::vector<DataSourceColumn> columns)
{
    // Status goes first because the header setup and the reload address it as column 0.
    columns.insert(columns.begin(), DataSourceColumn{kStatusColumn, QString(), DataSourceColumn::Kind::Image});
    return columns;
}

}  // namespace

DeviceTableView::DeviceTableView(DeviceTable& table, std::vector<DataSourceColumn> columns, QWidget* parent)
    : QTableView(parent), table(table)
{
    setObjectName(QStringLiteral("devicesTableView"));
    DataSourceTableModel::Source source;
    source.numberOfRows = [&table] { return table.numberOfRows(); };
    source.objectValue = [&table](const QString& column, int row) { return table.objectValue(column, row); };
    source.setObjectValue = [&table](const Value& value, const QString& column, int row) {
        table.setObjectValue(value, column, row);
    };
    source.image = [&table](const QString&, int row) {
        const char* mark = table.statusMark(row);
        // An image 64 pixels high gets ratio 3.2 and is drawn 20 high; one of 16 keeps ratio 1 and
        // its own size.
        QImage image = mark ? deviceImage(QLatin1String(mark)) : QImage();
        // Drawn at the side of a status mark from all its pixels.
        if (!image.isNull())
            image.setDevicePixelRatio(std::max(1.0, double(image.height()) / kStatusMarkSide));
        return image;
    };
    source.rowEnabled = [&table](int row) { return table.shouldSelectRow(row); };
    rowsModel = new DataSourceTableModel(withStatusColumn(std::move(columns)), std::move(source), this);
    rowsModel->setHeaderImage(kStatusColumn, deviceImage(QStringLiteral("HeaderMark")));
    setModel(rowsModel);
    setItemDelegate(new DataSourceCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(0, kStatusMarkSide + 12);
    horizontalHeader()->setStretchLastSection(true);
    // Narrower, the device names would not show.
    setMinimumSize(280, 90);
    table.onReload = [this] { reloadData(); };
    reloadData();
}

DeviceTableView::~DeviceTableView()
{
    // The callback captures this view, so a later reload of the table would otherwise call into a
    // destroyed object.
    table.onReload = nullptr;
}

void DeviceTableView::reloadData()
{
    // While set, restoring the selection neither writes back to the table nor emits an extra
    // signal.
    reloading = true;
    rowsModel->reloadData();
    if (table.selectedRow() >= 0)
        selectRow(table.selectedRow());
    // Skips the fixed status column and the stretched last one: of four columns, 1 and 2 are
    // fitted.
    for (int column = 1; column + 1 < rowsModel->columnCount(); ++column)
        resizeColumnToContents(column);
    reloading = false;
    Q_EMIT reloaded();
}

void DeviceTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (reloading)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // An empty selection is stored as -1, which a reload leaves unselected.
    table.selectRow(rows.isEmpty() ? -1 : rows.first().row());
    Q_EMIT reloaded();
}

}  // namespace tp
