#pragma once
// The groups of the database as the subjects panel's table and the session sheet's pop-up show
// them: name and number of sessions. A new name goes to the database controller, which checks and
// commits it; while the panel is locked nothing is edited.

#include "data/database/DatabaseEntries_p.h"
#include "data/database/EntryListModel_p.h"

namespace tp {

using GroupRows = EntryRows<GroupRow, GroupEntry, &GroupRow::group>;

class GroupListModel : public GroupRows {
    Q_OBJECT

public:
    enum Column { Name, Sessions, ColumnCount };

    explicit GroupListModel(DataController& controller, QObject* parent = nullptr);

    const GroupEntry& groupAt(int row) const { return entryAt(row); }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace tp
