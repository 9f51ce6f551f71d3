#pragma once
// One of the trial design pane's three tables as a Qt model over BlockDesignDataSource: its rows,
// its columns (named by the keys they show), editing while the lock is off, and for the condition
// table the dragging of rows under "MyBlockDesignTableViewDataType". It keeps nothing of its own.

#include "methods/editors/BlockDesignDataSource.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tp {

class BlockDesignTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    BlockDesignTableModel(BlockDesignDataSource& dataSource, BlockDesignView::Table table, QObject* parent = nullptr);

    BlockDesignView::Table table() const { return which; }
    // The rows changed in the data source: the views read them again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    QString columnKey(int column) const;

    BlockDesignDataSource& dataSource;
    BlockDesignView::Table which;
    QStringList columns;
};

}  // namespace tp
