/*
 * Mirrors the nested result dictionaries as a tree of nodes, so that Qt's indexes have fixed
 * addresses to point at. reloadData() walks the root array and builds the nodes; an index carries
 * its node's pointer, from which nodeOf() serves the other methods. Indexes therefore hold only
 * until the next reload, which frees the old nodes. An edit goes the other way: setData() writes
 * into the shared dictionary, signals the views and then calls the observer.
 */
#include "data/analysis/ResultTreeModel.h"

namespace tp {

namespace {

// The tree is experiments, groups and data sets; a deeper "DataSets" is not walked.
constexpr int kDeepestLevel = 4;

bool isDataSet(const Dictionary& item)
{
    return item.stringValue(QStringLiteral("ObjectType")) == QLatin1String("DataSet");
}

}  // namespace

// A position here is the column's number and the text is the key read from the item, so "doPlot"
// must stay at doPlotColumn, 3.
const QStringList ResultTreeModel::columnIdentifiers{"TitleName", "SubjectName", "SessionName", "doPlot"};

ResultTreeModel::ResultTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
ResultTreeModel::~ResultTreeModel() = default;

qsizetype ResultTreeModel::numberOfChildrenOfItem(const Value& item)
{
    if (item.isArray())
        return item.toArray().count();
    if (item.isDictionary() && item.toDictionary().value(QStringLiteral("DataSets")).isArray())
        return item.toDictionary().arrayValue(QStringLiteral("DataSets")).count();
    return 0;
}

// An index at or past the count, or an item without children, gives an empty Value.
Value ResultTreeModel::childOfItem(qsizetype index, const Value& item)
{
    if (item.isArray())
        return index < item.toArray().count() ? item.toArray().at(index) : Value();
    if (item.isDictionary()) {
        const Value children = item.toDictionary().value(QStringLiteral("DataSets"));
        if (children.isArray() && index < children.toArray().count())
            return children.toArray().at(index);
    }
    return {};
}

// Only the key's presence counts, so a group whose "DataSets" is empty is still expandable
// although it has no rows.
bool ResultTreeModel::isItemExpandable(const Value& item)
{
    return item.isDictionary() && item.toDictionary().contains(QStringLiteral("DataSets"));
}

void ResultTreeModel::setRoot(const Array& experiments)
{
    root = experiments;
    reloadData();
}

// Replaces the node's children with new ones for the item, going down recursively.
void ResultTreeModel::build(Node& node, const Value& item, int depth)
{
    node.children.clear();
    // The root is depth 0, and depths 0 to 4 make children, so there are at most five levels of
    // nodes; the call at depth 5 returns at once. The limit also ends the walk if an item contains
    // itself.
    if (depth > kDeepestLevel)
        return;
    const qsizetype count = numberOfChildrenOfItem(item);
    node.children.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Value child = childOfItem(i, item);
        // Nodes live on the heap because their children and the model's indexes keep their
        // addresses, which must not change as the vector is filled.
        auto made = std::make_unique<Node>();
        made->item = child.toDictionary();
        made->parent = &node;
        made->row = int(i);
        // A child that is no dictionary still gets a node, so that rows match the positions in the
        // array, but nothing is built below it.
        if (child.isDictionary())
            build(*made, child, depth + 1);
        node.children.push_back(std::move(made));
    }
}

void ResultTreeModel::reloadData()
{
    // The reset makes views drop their indexes, whose node pointers dangle once build() clears the
    // old children.
    beginResetModel();
    build(top, root, 0);
    endResetModel();
}

const ResultTreeModel::Node* ResultTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<const Node*>(index.internalPointer()) : &top;
}

Dictionary ResultTreeModel::itemAt(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->item : Dictionary();
}

// Looks for the item itself by isIdenticalTo(), checking a node's children before going deeper.
// The last child pushed is searched first: with A and B at the top, B's children come before A's.
QModelIndex ResultTreeModel::indexOfItem(const Dictionary& item) const
{
    std::vector<const Node*> pending{&top};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->children) {
            if (child->item.isIdenticalTo(item))
                return createIndex(child->row, 0, child.get());
            pending.push_back(child.get());
        }
    }
    return {};
}

// The columns of a row share one node; only the column number in the index differs.
QModelIndex ResultTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (row < 0 || row >= int(node->children.size()) || column < 0 || column >= columnIdentifiers.size())
        return {};
    return createIndex(row, column, node->children[std::size_t(row)].get());
}

QModelIndex ResultTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* parentNode = nodeOf(child)->parent;
    // Top-level items hang from the hidden top node, which Qt knows as the invalid index.
    if (!parentNode || parentNode == &top)
        return {};
    return createIndex(parentNode->row, 0, const_cast<Node*>(parentNode));
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const
{
    // Children belong to column 0 alone, which is why parent() gives column 0 too.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int ResultTreeModel::columnCount(const QModelIndex&) const { return int(columnIdentifiers.size()); }

bool ResultTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !top.children.empty();
    return parent.column() == 0 && isItemExpandable(nodeOf(parent)->item);
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Dictionary& item = nodeOf(index)->item;
    const QString& identifier = columnIdentifiers.at(index.column());
    if (index.column() == doPlotColumn) {
        // An item without "doPlot" returns no check state, so the view draws no box for it.
        if (role != Qt::CheckStateRole || !item.contains(identifier))
            return {};
        return item.boolValue(identifier) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return item.stringValue(identifier);
    return {};
}

bool ResultTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // This is a handle to the dictionary in the result tree, not a separate copy, so the
    // setValue() calls below change the tree itself.
    Dictionary item = nodeOf(index)->item;
    if (!isDataSet(item))
        return false;
    const QString& identifier = columnIdentifiers.at(index.column());
    if (index.column() == doPlotColumn) {
        if (role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked, 2, stores true; 0 and the partial state 1 store false.
        item.setValue(identifier, Qt::CheckState(value.toInt()) == Qt::Checked);
    } else {
        if (role != Qt::EditRole)
            return false;
        item.setValue(identifier, value.toString());
    }
    // The value is stored first, so both the views and the observer read the new state.
    Q_EMIT dataChanged(index, index);
    if (edited)
        edited(item, identifier);
    return true;
}

QVariant ResultTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnIdentifiers.size())
        return {};
    // Handled before the titles, which cover sections 0 to 2 only; section 3 must not reach that
    // array.
    if (section == doPlotColumn) {
        if (role == Qt::DecorationRole && !plotHeaderImage.isNull())
            return plotHeaderImage;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Plot");
        return {};
    }
    static const char* const titles[] = {"Result", "Subject", "Session"};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(titles[section]);
    return {};
}

Qt::ItemFlags ResultTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == doPlotColumn && isDataSet(nodeOf(index)->item))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

}  // namespace tp
