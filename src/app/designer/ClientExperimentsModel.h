#pragma once
// The client window's table: one row per top-level experiment of a loaded package, the dictionary
// {"expName", "indexName"} (its position among the tree's top-level nodes); each column shows and
// edits the row's value under the column's identifier.

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tp {

class ClientExperimentsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ClientExperimentsModel(QObject* parent = nullptr);

    void setRows(const Array& rows);
    Array rows() const { return clientRows; }

    Value tableViewObjectValue(const QString& identifier, int row) const;
    void tableViewSetObjectValue(const Value& value, const QString& identifier, int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Array clientRows;
    QStringList columns{QStringLiteral("expName")};
};

}  // namespace tp
