#pragma once
// The two tables of the session comparison: the imported sessions (one row per entry, its include
// box editable) and the differing properties (one column per signature, one row per compared
// session). Both show the comparison's lists as they are; reset() after the lists change.

#include <QAbstractTableModel>

namespace tp {

class ResultsDataSource;

class SessionsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit SessionsTableModel(ResultsDataSource& source, QObject* parent = nullptr);
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ResultsDataSource& source;
};

class ComparisonResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ComparisonResultsModel(ResultsDataSource& source, QObject* parent = nullptr);
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ResultsDataSource& source;
};

}  // namespace tp
