#pragma once
// The timeline editor's table as a Qt model over TimelineDataSource: each column shows and edits
// the rows' value under its identifier ("OrderName", "StimulusName", "OnsetName", "soaName",
// "ModeName", "DurationName").

#include <QAbstractTableModel>

#include <vector>

namespace tp {

class TimelineDataSource;

class TimelineTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        const char* identifier;
        const char* title;
    };
    static const std::vector<Column>& columns();
    static int columnOf(const char* identifier);

    explicit TimelineTableModel(TimelineDataSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reloaded();

    TimelineDataSource& source;
    int shownRows = 0;
};

}  // namespace tp
