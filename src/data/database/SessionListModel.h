#pragma once
// The sessions of the subjects selected in the subjects panel: the import flag, experiment
// identifier and title, group, session number, date and notes. The flag and the notes are edited
// through the database controller, which commits them; the notes stay as they are while the panel
// is locked.

#include "data/database/DatabaseEntries.h"

#include <QAbstractTableModel>

#include <vector>

namespace tp {

class DataController;

class SessionListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Selected, ExpID, Experiment, Group, Index, Date, Notes, ColumnCount };

    explicit SessionListModel(DataController& controller, QObject* parent = nullptr);

    void setRows(std::vector<SessionRow> rows);
    const std::vector<SessionRow>& rows() const { return sessions; }
    const SessionEntry& sessionAt(int row) const { return sessions.at(std::size_t(row)).session; }
    int rowOf(qint64 id) const;
    // Shows a changed entry in its row, where it stays (an edit does not move rows under the
    // user's hands).
    void updateRow(const SessionEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DataController& controller;
    std::vector<SessionRow> sessions;
};

}  // namespace tp
