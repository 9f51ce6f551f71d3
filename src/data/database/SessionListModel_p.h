#pragma once
// The sessions of the subjects selected in the subjects panel: the import flag, experiment
// identifier and title, group, session number, date and notes, and "not found" for a session whose
// data file is not at its path (the entry is kept: the files may have been moved), and the notes of
// the estimates its run marked, did not reach or did not make, from its data file. The flag and the
// notes are edited through the database controller, which commits them; the notes stay as they are
// while the panel is locked.

#include "data/database/DatabaseEntries_p.h"
#include "data/database/EntryListModel_p.h"

namespace tp {

using SessionRows = EntryRows<SessionRow, SessionEntry, &SessionRow::session>;

class SessionListModel : public SessionRows {
    Q_OBJECT

public:
    enum Column { Selected, ExpID, Experiment, Group, Index, Date, Notes, Files, Estimates, ColumnCount };

    explicit SessionListModel(DataController& controller, QObject* parent = nullptr);

    const SessionEntry& sessionAt(int row) const { return entryAt(row); }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace tp
