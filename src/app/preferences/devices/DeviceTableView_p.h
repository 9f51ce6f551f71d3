#pragma once
// The table of a device pane, over one of the device tables: its columns are named by entry keys,
// the status column "DeviceEnabled" shows the mark of the entry's status under the header image
// "HeaderMark", rows the table refuses to select are drawn disabled, and a selection goes to the
// table, whose reloads the view follows.

#include "widgets/tables/DataSourceTableModel.h"

#include <QTableView>

namespace tp {

class DeviceTable;

class DeviceTableView : public QTableView {
    Q_OBJECT

public:
    // The columns after the status column: each an entry key with its title; "DeviceDefault" is a
    // check box, the others text, editable where said.
    DeviceTableView(DeviceTable& table, std::vector<DataSourceColumn> columns, QWidget* parent = nullptr);
    ~DeviceTableView() override;

    // Shows the table's rows and selection again.
    void reloadData();
    DataSourceTableModel* dataModel() const { return rowsModel; }

    QSize sizeHint() const override { return {420, 150}; }

Q_SIGNALS:
    // After every reload (the pane updates its controls).
    void reloaded();

private:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

    DeviceTable& table;
    DataSourceTableModel* rowsModel;
    bool reloading = false;
};

}  // namespace tp
