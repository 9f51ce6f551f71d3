#pragma once
// The results outline's model: the result tree (experiment, group and data-set items, each a
// dictionary whose "DataSets" are its children) in the columns "TitleName", "SubjectName",
// "SessionName" and "doPlot", a column showing the item's value under its identifier. Only a
// data set's "doPlot" is edited, as a check box; the edit is reported so that the window can plot
// again. The model reads the tree afresh at each reload; the items themselves are shared with the
// tree, so what the analyses write into them shows at once. Main thread only.

#include "model/values/PropertyList.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

namespace tp {

class ResultTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static const QStringList columnIdentifiers;
    static constexpr int doPlotColumn = 3;

    explicit ResultTreeModel(QObject* parent = nullptr);
    ~ResultTreeModel() override;

    // The root items (theExperimentsList), read again at each reload.
    void setRoot(const Array& experiments);
    void reloadData();
    // The image of the "doPlot" column's header.
    void setPlotHeaderImage(const QIcon& image) { plotHeaderImage = image; }
    // A data set's value was stored under a column's identifier.
    void setEditObserver(std::function<void(const Dictionary& item, const QString& identifier)> observer)
    {
        edited = std::move(observer);
    }

    Dictionary itemAt(const QModelIndex& index) const;
    QModelIndex indexOfItem(const Dictionary& item) const;

    // The data-source operations of the outline.
    static qsizetype numberOfChildrenOfItem(const Value& item);
    static Value childOfItem(qsizetype index, const Value& item);
    static bool isItemExpandable(const Value& item);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        Dictionary item;
        Node* parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };
    void build(Node& node, const Value& item, int depth);
    const Node* nodeOf(const QModelIndex& index) const;

    Array root;
    Node top;
    QIcon plotHeaderImage;
    std::function<void(const Dictionary&, const QString&)> edited;
};

}  // namespace tp
