#pragma once
// A media list pane's table as a Qt model over MediaListFrame: one row per entry, one column per
// entry key (its identifier), the frame's title over the first column, editing where the frame
// allows it, rows dragged under the member's private type and, for members that take them, files
// dropped from outside. It keeps nothing of its own.

#include <QAbstractTableModel>
#include <QStringList>

namespace tp {

class MediaListFrame;

class MediaListTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // A column: the entry key it shows and its header title (the first column's header is the
    // frame's title).
    struct Column {
        QString identifier;
        QString title;
    };

    MediaListTableModel(MediaListFrame& frame, QList<Column> columns, QObject* parent = nullptr);

    // The entries changed in the frame: the views read them again.
    void reload();
    void titleChanged();
    QString columnIdentifier(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    MediaListFrame& frame;
    QList<Column> columns;
};

}  // namespace tp
