#pragma once
// The rows of the variable tables of the yes/no and discrimination procedures: a variable name and a
// value per row ({"varName", "valueName"}), added, removed and edited in place. Both tables show this
// one model; the designer reads the rows through getVarList (the row array itself, shared with it)
// after each change. While the property sheet is locked no cell is edited; adding and removing still
// work.

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>

#include <optional>

class QTableView;

namespace tp {

class DesignerServices;

class VariableListDataSource : public QAbstractTableModel {
    Q_OBJECT

public:
    // The header role that answers a column's identifier ("varName", "valueName").
    static constexpr int ColumnIdentifierRole = Qt::UserRole;

    explicit VariableListDataSource(DesignerServices& designer, QObject* parent = nullptr);

    // Appends {"varName": "unnamed", "valueName": "undefined"} and selects it alone in the table,
    // after the table has ended any cell edit.
    void addVariable(QTableView* table);
    // Removes the table's selected row; nothing without one.
    void removeVariable(QTableView* table);
    // A new list of the given rows (none: empty), shown again by the table.
    void setVarList(const std::optional<Array>& rows, QTableView* table);
    Array getVarList() const { return variableList; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DesignerServices& designer;
    Array variableList;
};

}  // namespace tp
