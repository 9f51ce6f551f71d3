#pragma once
// What the subjects panel's three tables share: rows of database entries, each found again by its
// entry's identifier, headed by fixed column titles, and edited only through the database
// controller. An edit shows in its row, where it stays (it does not move rows under the user's
// hands); a new listing replaces every row.

#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <vector>

namespace tp {

class DataController;

class EntryListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Each row's entry identifier, in every column: the key a pop-up of the entries shows by.
    static constexpr int IdentifierRole = Qt::UserRole;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    EntryListModel(DataController& controller, std::span<const char* const> titles, QObject* parent);

    // The row's cells from the first column to the last have changed.
    void rowChanged(int row);

    DataController& controller;

private:
    QStringList titles;
};

// Rows of type Row, each holding its Entry in the member `entry`.
template <class Row, class Entry, Entry Row::*entry>
class EntryRows : public EntryListModel {
public:
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        list = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return list; }
    const Entry& entryAt(int row) const { return list.at(std::size_t(row)).*entry; }
    // The row of the entry with that identifier, or -1.
    int rowOf(qint64 id) const
    {
        for (std::size_t row = 0; row < list.size(); ++row)
            if ((list[row].*entry).id == id)
                return int(row);
        return -1;
    }
    void updateRow(const Entry& changed)
    {
        const int row = rowOf(changed.id);
        if (row < 0)
            return;
        list[std::size_t(row)].*entry = changed;
        rowChanged(row);
    }
    // The row at that place, changed where it is.
    void replaceRow(int row, Row changed)
    {
        list.at(std::size_t(row)) = std::move(changed);
        rowChanged(row);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(list.size()); }

protected:
    using EntryListModel::EntryListModel;

    // The row of a valid index of this table, or null.
    const Row* rowAt(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < rowCount() ? &list[std::size_t(index.row())] : nullptr;
    }

private:
    std::vector<Row> list;
};

}  // namespace tp
