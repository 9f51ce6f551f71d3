#pragma once
// The one-column table of the constant-stimuli levels pane as a Qt model over ConstantStimuliLevels:
// a level text per row, editable only where the levels editor allows it. It keeps nothing of its own.

#include <QAbstractTableModel>

namespace tp {

class ConstantStimuliLevels;

class LevelsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LevelsTableModel(ConstantStimuliLevels& levels, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // An edited level re-sorts the list: the whole table is read again, and levelEdited tells the
    // pane, which shows the new bounds.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void levelEdited(int row);

private:
    ConstantStimuliLevels& levels;
};

}  // namespace tp
