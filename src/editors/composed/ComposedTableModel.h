#pragma once
// One table of the composed-stimuli sheet as a Qt model over EventsDataSource: each column shows
// and edits the rows' value under its identifier; what may be edited is the data source's rule.

#include "editors/composed/EventsDataSource.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tp {

class ComposedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        const char* identifier;
        const char* title;
    };
    ComposedTableModel(EventsDataSource& source, ComposedTable table, std::vector<Column> columns,
                       QObject* parent = nullptr);

    int columnOf(const QString& identifier) const;
    QString identifierOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reloaded(ComposedTable reloadedTable);

    EventsDataSource& source;
    ComposedTable table;
    std::vector<Column> columns;
    int shownRows = 0;
};

}  // namespace tp
