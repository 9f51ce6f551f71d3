#pragma once
// The analysis window's one table model: turns a dictionary of named data columns (a session's
// raw data, a data set's table, a result table) into the read-only columns of a table view, one
// row per value. A column is a dictionary whose "Data" holds its values; a group is a dictionary
// of such columns, shown as one column each. Every cell's tool tip is its column's title, and a
// double click copies the cell's value as plain text. The window rebinds it to whichever table it
// shows. Main thread only.

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

class QTableView;

namespace tp {

class Spreadsheet : public QAbstractTableModel {
    Q_OBJECT

public:
    // A column as bound: its title and its column dictionary.
    struct Column {
        QString title;
        Dictionary column;
    };

    explicit Spreadsheet(QObject* parent = nullptr);

    // The columns of the data in the order they are shown, titled; no data gives none.
    static std::vector<Column> columnsOf(const Dictionary& data);
    // The number pattern of a formatter code: "#;#;#" for 0-2, "#0.000;0.000;#0.000" for 3 and 4,
    // none otherwise (positive, zero and negative patterns separated by ";").
    static QString defaultFormatter(int code);
    // Moves the key to the front; nothing when it is absent.
    static void moveToFirstColumn(const QString& key, QStringList& inColumns);

    // Rebuilds the view's columns from the data (none: no columns), becomes its model and has its
    // double clicks copy. The display attributes' "Font" (a font text) sets the cells' font.
    void bindToTableView(QTableView* tableView, const std::optional<Dictionary>& withData,
                         const std::optional<Dictionary>& withDisplayAttributes = std::nullopt);

    int nbColumns() const { return int(columns.size()); }
    int nbRows() const { return rows; }
    // Column title -> the column dictionary shown under it.
    const Dictionary& content() const { return bound; }
    // The value at a row of a column, null past the column's end.
    Value objectValue(int column, int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The table is read-only: edits change nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

public Q_SLOTS:
    // Puts the value of the clicked cell on the clipboard as plain text; a cell past the end of its
    // column copies nothing.
    void cellDoubleClicked(const QModelIndex& index);

private:
    std::vector<Column> columns;
    std::vector<Array> columnData;  // each column's "Data", read per cell
    Dictionary bound;
    int rows = 0;
    QVariant cellFont;
};

}  // namespace tp
