#pragma once
// The subjects of the database as the subjects panel's table and the session sheet's pop-up show
// them: name, date of birth, age, gender, handedness and number of sessions. An edit goes to the
// database controller, which checks and commits it; while the panel is locked nothing is edited.

#include "data/database/DatabaseEntries.h"

#include <QAbstractTableModel>

#include <vector>

namespace tp {

class DataController;

class SubjectListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Birth, Age, Gender, Handedness, Sessions, ColumnCount };
    // The column identifiers; the two pop-up columns are "genderName" and "handName".
    static QString identifier(int column);

    explicit SubjectListModel(DataController& controller, QObject* parent = nullptr);

    // Replaces every row (the table is reset).
    void setRows(std::vector<SubjectRow> rows);
    const std::vector<SubjectRow>& rows() const { return subjects; }
    const SubjectEntry& subjectAt(int row) const { return subjects.at(std::size_t(row)).subject; }
    // The row of a subject, or -1.
    int rowOf(qint64 id) const;
    // Shows a changed entry in its row, where it stays (an edit does not move rows under the
    // user's hands).
    void updateRow(const SubjectEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DataController& controller;
    std::vector<SubjectRow> subjects;
};

}  // namespace tp
