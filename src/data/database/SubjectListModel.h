#pragma once
// The subjects of the database as the subjects panel's table and the session sheet's pop-up show
// them: name, date of birth, age, gender, handedness and number of sessions. An edit goes to the
// database controller, which checks and commits it; while the panel is locked nothing is edited.

#include "data/database/DatabaseEntries_p.h"
#include "data/database/EntryListModel_p.h"

namespace tp {

using SubjectRows = EntryRows<SubjectRow, SubjectEntry, &SubjectRow::subject>;

class SubjectListModel : public SubjectRows {
    Q_OBJECT

public:
    enum Column { Name, Birth, Age, Gender, Handedness, Sessions, ColumnCount };
    // The column identifiers; the two pop-up columns are "genderName" and "handName".
    static QString identifier(int column);

    explicit SubjectListModel(DataController& controller, QObject* parent = nullptr);

    const SubjectEntry& subjectAt(int row) const { return entryAt(row); }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace tp
