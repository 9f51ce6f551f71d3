/*
 * Answers Qt's model calls by asking the frame each time; only the column descriptions are held
 * here. Since no entry is copied, a change made in the frame is seen by the views only once reload
 * or titleChanged announces it. Edits and drops go the other way, to the frame, which decides
 * whether a cell may be edited and where a drop may land.
 */
#include "editors/media/MediaListTableModel_p.h"

#include "editors/media/MediaListFrame_p.h"
#include "widgets/tables/RowDrops.h"

#include <QMimeData>
#include <QUrl>

namespace tp {

MediaListTableModel::MediaListTableModel(MediaListFrame& frame, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), frame(frame), columns(std::move(columns))
{
}

void MediaListTableModel::reload()
{
    // Nothing stands between the two calls because the frame has already changed its entries; the
    // pair only makes the views discard their indexes and read again.
    beginResetModel();
    endResetModel();
}

void MediaListTableModel::titleChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

QString MediaListTableModel::columnIdentifier(int column) const
{
    // A column out of range gives an empty identifier instead of reading past the list.
    return column >= 0 && column < columns.size() ? columns[column].identifier : QString();
}

int MediaListTableModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so a valid parent has no rows; the same holds for columnCount.
    return parent.isValid() ? 0 : frame.numberOfRows();
}

int MediaListTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant MediaListTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A null value gives an invalid variant, which leaves the cell blank; others are shown and
    // edited as text.
    const Value value = frame.objectValue(columnIdentifier(index.column()), index.row());
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

bool MediaListTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString column = columnIdentifier(index.column());
    // Asked again although flags already asks it, since setData can be called without going
    // through an editor.
    if (!frame.shouldEditCell(column, index.row()))
        return false;
    frame.setObjectValue(value.toString(), column, index.row());
    // Sent after the frame has taken the text, so the views read back what the frame now holds.
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags MediaListTableModel::flags(const QModelIndex& index) const
{
    const bool drags = frame.traits().dragType != nullptr;
    const bool drops = drags || frame.traits().takesFileDrops;
    // The invalid index stands for the space outside the rows. Only it accepts drops, so a row is
    // dropped between others and not onto one.
    if (!index.isValid())
        return drops ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (drags)
        flags |= Qt::ItemIsDragEnabled;
    if (frame.shouldEditCell(columnIdentifier(index.column()), index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant MediaListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // The frame's title wins over the title given with the first column.
    if (section == 0)
        return frame.title();
    return section < columns.size() ? QVariant(columns[section].title) : QVariant();
}

QStringList MediaListTableModel::mimeTypes() const
{
    QStringList types;
    if (frame.traits().dragType)
        types << QString::fromLatin1(frame.traits().dragType);
    if (frame.traits().takesFileDrops)
        types << QStringLiteral("text/uri-list");
    return types;
}

QMimeData* MediaListTableModel::mimeData(const QModelIndexList& indexes) const
{
    // The caller takes ownership of the returned data, as Qt expects of mimeData.
    auto* data = new QMimeData;
    frame.writeRowsWithIndexes(draggedRows(indexes), data);
    return data;
}

bool MediaListTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                          const QModelIndex& parent) const
{
    if (!data)
        return false;
    const bool rows = frame.traits().dragType && data->hasFormat(QString::fromLatin1(frame.traits().dragType));
    const bool files = frame.traits().takesFileDrops && data->hasUrls();
    // The row is worked out as in dropMimeData, so the position the frame validates is the one it
    // later receives.
    return (rows || files) && frame.validateDrop(dropRow(row, parent, rowCount()));
}

bool MediaListTableModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                       const QModelIndex& parent)
{
    if (!data)
        return false;
    const int at = dropRow(row, parent, rowCount());
    // The member's own type is tested first, so data carrying both it and file URLs is treated as
    // a reordering.
    if (frame.traits().dragType && data->hasFormat(QString::fromLatin1(frame.traits().dragType)))
        // The frame reorders in place and asks for a reload; no row is removed after the drop (the
        // model removes none).
        return frame.acceptDrop(data, at);
    if (frame.traits().takesFileDrops && data->hasUrls()) {
        // URLs that are not local files are left out; when none is local the frame receives an
        // empty list and decides the result.
        QStringList paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        return frame.acceptFileDrop(paths, at);
    }
    return false;
}

}  // namespace tp
