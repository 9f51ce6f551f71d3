/*
 * Carries out the outline's commands: each reads the view's selection as tree nodes and then
 * changes the nodes' data or asks the model or its store to change the tree. Copying, duplicating
 * and deleting start from a filtered selection, so that locked events stay out and no event is
 * taken twice through its group. Deletion runs in a fixed order: question, deep copy, Trash,
 * removal. The kind pop-up leads back here through its menu actions, whose texts and parent menus
 * tell which category and sub-kind were chosen. Where a command may alter the groups,
 * experimentMenuChanged is emitted after the change.
 */
#include "app/outline/OutlineEditor_p.h"

#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/NodeArchive_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/KindImages_p.h"
#include "app/structure/StructureCheck.h"
#include "model/files/Log.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>

namespace tp {

namespace {

// The key under which a node's properties hold its sub-kind, in the stored form rather than the
// natural one the menu shows.
const QString outlineSubKindKey = QStringLiteral("selectCategorySubtype");
// The closing space is part of the test for a placeholder name: "New Event" begins with it,
// "Newton" does not.
const QString newPrefix = QStringLiteral("New ");

// The categories whose kind menu item holds a submenu of sub-kinds.
constexpr const char* categoriesWithSubKinds[] = {"Method",         "Procedure",       "Composed Stimuli",
                                                  "Multi-Elements", "Visual Stimulus", "Multimedia"};

// The comparison is exact, case and spaces included, so an entry of the table that is spelled
// differently from the catalogue's category gets no submenu.
bool hasSubKindMenu(const QString& category)
{
    return std::any_of(std::begin(categoriesWithSubKinds), std::end(categoriesWithSubKinds),
                       [&category](const char* name) { return category == QLatin1String(name); });
}

}  // namespace

// In the body the plain names mean the parameters, and autoChecking has been moved out of there.
// The four objects are held by reference and must outlive the editor.
OutlineEditor::OutlineEditor(OutlineView& view, DesignerLog& log, DesignerDialogs& dialogs,
                             StructureCheck& checker, std::function<bool()> autoChecking, QObject* parent)
    : QObject(parent), view(view), log(log), dialogs(dialogs), checker(checker),
      autoChecking(std::move(autoChecking))
{
    connect(&model(), &ExperimentTreeModel::experimentMenuChanged, this, &OutlineEditor::experimentMenuChanged);
    connect(&view, &OutlineView::outlineAction, this, &OutlineEditor::outlineViewAction);
    // The view's own constructor connected the same signal earlier, and slots run in the order of
    // connection. One click therefore runs the structure check first and opens the kind menu after
    // it.
    connect(&view, &QAbstractItemView::clicked, this, &OutlineEditor::showKindMenu);
}

ExperimentTreeModel& OutlineEditor::model() const
{
    return view.treeModel();
}

// ---- Selection ----

TreeNode::List OutlineEditor::selectedNodes() const
{
    TreeNode::List nodes;
    for (const QModelIndex& item : allSelectedItems(view))
        if (TreeNode::Ptr node = model().nodeForIndex(item))
            nodes.push_back(std::move(node));
    return nodes;
}

TreeNode::Ptr OutlineEditor::getSelectedEvent() const
{
    const TreeNode::List nodes = selectedNodes();
    return nodes.size() == 1 ? nodes.front() : nullptr;
}

bool OutlineEditor::isPartiallyProtected(const TreeNode::Ptr& node)
{
    // Searches depth first and stops at the first locked node. A node without data counts as
    // unlocked itself, but its children are still searched. The node must not be null.
    if (const SimpleNodeData* data = simpleNodeData(node); data && data->isProtected())
        return true;
    for (int i = 0; i < node->numberOfChildren(); ++i)
        if (isPartiallyProtected(node->childAtIndex(i)))
            return true;
    return false;
}

TreeNode::List OutlineEditor::selectedUnprotectedNodes() const
{
    // Works because the selection comes in row order, a group before its content: with a group and
    // its child both selected, the group is already taken when the child is tested. A group
    // refused for a locked event is not in the result, so its other selected children are judged
    // on their own and may still be taken.
    TreeNode::List result;
    for (const TreeNode::Ptr& node : selectedNodes()) {
        const bool coveredByAncestor = std::any_of(result.begin(), result.end(), [&node](const TreeNode::Ptr& taken) {
            return node != taken && node->isDescendantOfNode(taken);
        });
        if (coveredByAncestor)
            continue;
        if (isPartiallyProtected(node)) {
            log.LogMessage(QStringLiteral("Event entitled '%1' cannot be deleted or duplicated because it "
                                          "contains some locked events.")
                               .arg(simpleNodeData(node) ? simpleNodeData(node)->name() : QString()));
            continue;
        }
        result.push_back(node);
    }
    return result;
}

void OutlineEditor::setNode(const TreeNode::List& nodes, bool withProtection)
{
    model().setNode(nodes, withProtection);
}

// ---- New nodes and kinds ----

void OutlineEditor::addGroup()
{
    auto data = SimpleNodeData::groupDataWithName(QStringLiteral("New Events"), QStringLiteral("Undefined"), false, -1);
    _addNewDataToSelection(SimpleTreeNode::create(data));
    Q_EMIT experimentMenuChanged();
}

void OutlineEditor::addLeaf()
{
    auto data = SimpleNodeData::leafDataWithName(QStringLiteral("New Event"), QStringLiteral("Undefined"), false, -1);
    _addNewDataToSelection(SimpleTreeNode::create(data));
}

void OutlineEditor::_addNewDataToSelection(const TreeNode::Ptr& node)
{
    ExperimentsStore& store = model().store();
    const TreeNode::List selection = selectedNodes();
    // Only the first selected node decides the place. Without a selection the root stands in for
    // it, and without a root there is nowhere to insert.
    TreeNode::Ptr target = selection.empty() ? TreeNode::Ptr(store.treeData()) : selection.front();
    if (!target)
        return;
    const SimpleNodeData* targetData = simpleNodeData(target);
    const bool intoTarget = target == store.treeData() || (targetData && targetData->isGroup());
    TreeNode::Ptr parent = intoTarget ? target : target->nodeParent();
    // A locked group takes no new node; the top level, "Storage" and "Trash", locked against
    // renaming and removal, do.
    const SimpleNodeData* parentData = simpleNodeData(parent);
    if (parentData && parentData->isProtected() && parent != store.treeData() && !model().isProtectedGroup(parent)) {
        log.LogMessage(QStringLiteral("'%1' is locked: no event can be added into it.").arg(parentData->name()));
        return;
    }
    // Beside a leaf at index 2 the new node gets index 3, directly below it; in a group or at the
    // top level it gets index 0.
    const int index = intoTarget ? 0 : parent->indexOfChild(target) + 1;
    store.insertNodes(parent, {node}, index);
    if (parent != store.treeData() && !view.isItemExpanded(parent))
        view.expandItem(parent);
    // The row can be looked up only after the insertion. A node the model does not show stays in
    // the tree, but is neither selected nor edited.
    const QModelIndex row = model().indexForNode(node);
    if (!row.isValid())
        return;
    // Selecting does not move the current index, so that is set separately before the name's
    // editor opens on the row.
    view.selectNodes({node});
    view.setCurrentIndex(row);
    view.edit(row);
}

void OutlineEditor::fillKindMenu(QMenu& menu, const TreeNode::Ptr& node)
{
    menu.clear();
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data || model().isProtectedGroup(node))
        return;
    // Groups and leaves have separate lists of kinds, so a choice from this menu cannot turn one
    // into the other.
    const QStringList categories = data->isGroup() ? kinds::groupKinds() : kinds::leafKinds();
    for (const QString& category : categories) {
        QAction* item = menu.addAction(category);
        item->setCheckable(true);
        item->setChecked(category == data->kind());
        connect(item, &QAction::triggered, &lambdaScope, [this, item] { selectCategorySubtype(item); });
        if (!hasSubKindMenu(category))
            continue;
        // The pop-up has to be the submenu's parent: selectCategorySubtype climbs from the item to
        // the submenu and on to the pop-up to find the category.
        QMenu* submenu = new QMenu(category, &menu);
        for (const QString& subKind : kinds::subKindsOfCategory(category)) {
            QAction* subItem = submenu->addAction(kinds::convertKindNameToNatural(subKind));
            connect(subItem, &QAction::triggered, &lambdaScope, [this, subItem] { selectCategorySubtype(subItem); });
        }
        item->setMenu(submenu);
    }
}

void OutlineEditor::showKindMenu(const QModelIndex& index)
{
    const TreeNode::Ptr node = model().nodeForIndex(index);
    if (index.column() != ExperimentTreeModel::NodeKindColumn || !model().canChangeKind(node))
        return;
    // The kind chosen goes to the first selected node: the pop-up's row becomes the selection,
    // whatever a modifier of the click did to it.
    view.selectNodes({node});
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself when it closes.
    auto* popUp = new QMenu(&view);
    popUp->setAttribute(Qt::WA_DeleteOnClose);
    fillKindMenu(*popUp, node);
    popUp->popup(view.viewport()->mapToGlobal(view.visualRect(index).bottomLeft()));
}

void OutlineEditor::selectCategorySubtype(const QAction* item)
{
    if (!item)
        return;
    appLog(QStringLiteral("selectCategorySubtype with: %1").arg(item->text()));
    // An item of a submenu names a sub-kind; its category is the item that holds that submenu.
    const auto* holder = qobject_cast<const QMenu*>(item->parent());
    // An item at the top level has the pop-up as its parent, and the pop-up belongs to the view,
    // so this second cast gives null and no sub-kind is assumed. A menu filled by fillKindMenu
    // must therefore not have another QMenu as its parent, or its own items would be read as
    // sub-kinds.
    const auto* popUp = holder ? qobject_cast<const QMenu*>(holder->parent()) : nullptr;
    if (popUp) {
        const QAction* categoryItem = nullptr;
        for (const QAction* candidate : popUp->actions())
            if (candidate->menu() == holder)
                categoryItem = candidate;
        if (!categoryItem) {
            appLog(QStringLiteral("Error in selectCategorySubtype: Event Category not found for %1:%2 selection")
                       .arg(holder->title(), item->text()));
            return;
        }
        // The item texts serve as the data here: the category goes on as it stands and the
        // sub-kind as its natural name. Decorating the menu texts would change what is stored.
        selectCategorySubtype(categoryItem->text(), item->text());
        return;
    }
    selectCategorySubtype(item->text(), QString());
}

void OutlineEditor::selectCategorySubtype(const QString& category, const QString& naturalSubKind)
{
    const TreeNode::List selection = selectedNodes();
    if (selection.empty())
        return;
    const TreeNode::Ptr node = selection.front();
    SimpleNodeData* data = simpleNodeData(node);
    if (!data || !model().canChangeKind(node))
        return;
    data->setKind(category);
    // The icon is asked for after the kind is set, so that it can follow the new one.
    data->setIconRep(iconforSelection(node));
    // A name that begins with the prefix counts as a placeholder and follows the choice: "New
    // Event" becomes "New Method" for the category Method alone, or "New " and the sub-kind's
    // natural name when one was picked. A name such as "Trial 3" is kept.
    if (data->name().startsWith(newPrefix))
        data->setName(newPrefix + (naturalSubKind.isEmpty() ? category : naturalSubKind));
    // The dictionary starts empty and receives at most the sub-kind, so no setting made for the
    // former kind is carried over into it.
    Dictionary properties;
    if (!naturalSubKind.isEmpty())
        properties.setValue(outlineSubKindKey, kinds::convertNaturalToKindName(naturalSubKind));
    data->setProperties(properties);
    // The data was changed directly, behind the model's back, so the model is told once all the
    // changes are in place.
    model().nodeChanged(node);
    if (data->isGroup())
        Q_EMIT experimentMenuChanged();
}

// ---- Clipboard, duplicates and deletion ----

void OutlineEditor::copy()
{
    // With nothing to copy the function returns early and the clipboard keeps its former content.
    const TreeNode::List nodes = selectedUnprotectedNodes();
    if (nodes.empty())
        return;
    // The clipboard takes ownership of the mime object, which is why it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(outline::mimeDataForNodes(nodes));
}

void OutlineEditor::paste()
{
    std::optional<TreeNode::List> nodes = outline::nodesFromMimeData(QGuiApplication::clipboard()->mimeData());
    if (!nodes || nodes->empty())
        return;
    // Pasted events go to the store's storage, wherever the selection is.
    model().store().addItemToStorage(*nodes);
    Q_EMIT experimentMenuChanged();
}

void OutlineEditor::cut()
{
    cutSelections();
}

void OutlineEditor::cutSelections()
{
    // The clipboard is filled before deleteSelections asks its question, so answering Cancel
    // leaves the events both copied and in place.
    copy();
    deleteSelections();
}

void OutlineEditor::duplicateSelections()
{
    // A name being typed is part of what is copied.
    view.finishEditing();
    ExperimentsStore& store = model().store();
    std::optional<TreeNode::List> copies = outline::deepCopy(selectedUnprotectedNodes());
    if (!copies || copies->empty() || !store.treeData())
        return;
    store.updateExperimentID(*copies);
    // Only the top-most copies are renamed: "Block" becomes "Block copy", while the events inside
    // it keep their names.
    for (const TreeNode::Ptr& copy : *copies)
        if (SimpleNodeData* data = simpleNodeData(copy))
            data->setName(QStringLiteral("%1 copy").arg(data->name()));
    store.insertNodes(store.treeData(), *copies, 0);
    // The copies go to the top of the tree, which may be scrolled away from the originals.
    view.scrollTo(model().indexForNode(copies->front()));
    Q_EMIT experimentMenuChanged();
}

void OutlineEditor::deleteSelections()
{
    const TreeNode::List nodes = selectedUnprotectedNodes();
    if (nodes.empty())
        return;
    const bool holdsChildren = std::any_of(nodes.begin(), nodes.end(),
                                           [](const TreeNode::Ptr& node) { return node->numberOfChildren() > 0; });
    // The result is the chosen button's position, so 0 is Yes and anything else leaves the events
    // alone. Events without children are deleted without a question, since they can be fetched
    // back from the Trash.
    if (holdsChildren &&
        dialogs.runAlert(QStringLiteral("This will delete embedded events as well!"),
                         QStringLiteral("Do you really want to delete the selected and embedded events?"),
                         {QStringLiteral("Yes"), QStringLiteral("Cancel")}) != 0)
        return;
    forceDeleteSelections(nodes);
}

// Neither locks nor nesting are checked here: the caller passes top-most, unlocked nodes, as
// selectedUnprotectedNodes gives them. An event that already lies in the Trash takes the same path
// and is replaced there by its copy.
void OutlineEditor::forceDeleteSelections(const TreeNode::List& nodes)
{
    ExperimentsStore& store = model().store();
    // The copies are in the Trash before any original leaves its place; without a copy nothing
    // is removed.
    std::optional<TreeNode::List> copies = outline::deepCopy(nodes);
    if (!copies || copies->size() != nodes.size() || !store.trashNode()) {
        log.LogError(QStringLiteral("The selected events could not be copied to the Trash: nothing was deleted"));
        return;
    }
    store.addItemToTrash(*copies);
    // The list holds its own references to the nodes, so clearing the selection loses none of
    // them, and no selected row is among those removed next.
    view.clearSelection();
    for (const TreeNode::Ptr& node : nodes)
        store.removeNode(node);
    Q_EMIT experimentMenuChanged();
}

void OutlineEditor::emptyTrash()
{
    if (dialogs.runAlert(QStringLiteral("Are you sure you want to erase the items in the Trash permanently?"),
                         QStringLiteral("If you choose Yes, you cannot recover its content!"),
                         {QStringLiteral("Yes"), QStringLiteral("Cancel")}) != 0)
        return;
    ExperimentsStore& store = model().store();
    const std::shared_ptr<SimpleTreeNode> root = store.treeData();
    if (!root)
        return;
    // Looks at top-level nodes only and needs both name and kind to match, so a user's own group
    // called "Trash" is passed over. The Trash itself stays; its children go.
    for (int i = 0; i < root->numberOfChildren(); ++i) {
        const TreeNode::Ptr node = root->childAtIndex(i);
        const SimpleNodeData* data = simpleNodeData(node);
        if (data && data->name() == QLatin1String("Trash") && data->kind() == QLatin1String("Protected")) {
            view.clearSelection();
            store.removeAllChildren(node);
            return;
        }
    }
}

void OutlineEditor::sortData()
{
    // The selection lives on persistent indexes, which the sort carries along.
    model().sortTree();
}

// ---- Keys and clicks ----

void OutlineEditor::tableDidReceiveEnterOrSpaceKey(QAbstractItemView*)
{
    // The nodes are collected once, before the loop. Closing a group takes the rows inside it out
    // of the selection, but those nodes are still toggled in their turn. Each node follows its own
    // state, so a mixed selection does not end up uniform.
    for (const TreeNode::Ptr& node : selectedNodes()) {
        const SimpleNodeData* data = simpleNodeData(node);
        if (!data || data->isProtected())
            continue;
        if (view.isItemExpanded(node))
            view.collapseItem(node);
        else
            view.expandItem(node);
    }
}

void OutlineEditor::outlineViewAction()
{
    // An empty function means no automatic check. It is called at each click, so a changed setting
    // counts from the next click on.
    if (autoChecking && autoChecking())
        checker.checkEventStructure(selectedNodes());
}

}  // namespace tp
