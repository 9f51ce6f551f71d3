#pragma once
// The list of remote-control configurations as a one-column table ("Name") over the iOS panel's
// controller: names edited in place, rows dragged to a new place as the rows' numbers under
// kConfigurationDragType.

#include "model/services/ConnectionScope.h"

#include <QAbstractTableModel>
#include <QList>

namespace tp {

class iOSIntegrationController;

class iOSConfigurationTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit iOSConfigurationTableModel(iOSIntegrationController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // A drop between rows lands at that row; on a row, at that row; below the last, at the end.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    // The rows a drag carries; none for data of another type or broken data.
    static QList<int> draggedRows(const QMimeData* data);

private:
    iOSIntegrationController& controller;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
