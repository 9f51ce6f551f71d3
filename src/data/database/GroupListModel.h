#pragma once
// The groups of the database as the subjects panel's table and the session sheet's pop-up show
// them: name and number of sessions. A new name goes to the database controller, which checks and
// commits it; while the panel is locked nothing is edited.

#include "data/database/DatabaseEntries.h"

#include <QAbstractTableModel>

#include <vector>

namespace tp {

class DataController;

class GroupListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Sessions, ColumnCount };

    explicit GroupListModel(DataController& controller, QObject* parent = nullptr);

    void setRows(std::vector<GroupRow> rows);
    const std::vector<GroupRow>& rows() const { return groups; }
    const GroupEntry& groupAt(int row) const { return groups.at(std::size_t(row)).group; }
    int rowOf(qint64 id) const;
    // Shows a changed entry in its row, where it stays (an edit does not move rows under the
    // user's hands).
    void updateRow(const GroupEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DataController& controller;
    std::vector<GroupRow> groups;
};

}  // namespace tp
