#pragma once
// The experiment's parameter table on the experiment sheet, over the session sheet's controller:
// a row per parameter with its variable name, its default value and its lock (a fixed value, not
// asked per subject). Rows are reordered by dragging them under the type
// "MyParametersTableViewDataType".

#include <QAbstractTableModel>

namespace tp {

class SessionInformationDataSource;

class ExperimentParametersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ExperimentParametersModel(SessionInformationDataSource& source, QObject* parent = nullptr);

    // The rows were replaced or changed in the source.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    SessionInformationDataSource& source;
};

}  // namespace tp
