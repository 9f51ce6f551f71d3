/*
 * Mirrors the experiment tree into the tail of a menu. updateExperimentMenu drops the items of the
 * previous build and makes new ones from the root's children, handing folders to a recursive fill.
 * Items carry their plain name as data, and titlePath climbs the parent menus to turn a chosen
 * item back into a path. New items take the stored run state, while setRunAvailable changes those
 * already there.
 */
#include "app/outline/ExperimentsMenu_p.h"

#include "app/store/ExperimentsStore.h"
#include "model/tree/SimpleTreeNode.h"

#include <QAction>
#include <QMenu>

#include <functional>

namespace tp {

namespace {

// A number at or below this has its own key; above it, the number is only shown.
constexpr int lastKeyedNumber = 9;

}  // namespace

ExperimentsMenu::ExperimentsMenu(QMenu& menu, QObject* parent) : QObject(parent), menu(menu) {}

// Number 0 means unnumbered, as in submenus. Number 9 gives Ctrl+9 and the plain name; number 10
// gives no shortcut but the text "name\t10", whose part after the tab Qt shows in the shortcut
// column.
QAction* ExperimentsMenu::addExperimentItem(QMenu& target, const QString& name, int number)
{
    QString text = name;
    if (number > lastKeyedNumber)
        text += QStringLiteral("\t%1").arg(number);
    QAction* item = target.addAction(text);
    item->setData(name);
    if (number > 0 && number <= lastKeyedNumber)
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(number)));
    item->setEnabled(runAvailable);
    connect(item, &QAction::triggered, &lambdaScope, [this, item] { Q_EMIT selectExperimentFromMenu(item); });
    return item;
}

void ExperimentsMenu::updateExperimentMenu(const TreeNode::Ptr& root)
{
    for (QAction* item : items) {
        // removeAction only detaches the item, so it must be deleted as well; deleteLater lets a
        // signal the item is still sending finish first.
        menu.removeAction(item);
        // A submenu owns its own item.
        if (QMenu* submenu = item->menu())
            submenu->deleteLater();
        else
            item->deleteLater();
    }
    items.clear();
    if (!root)
        return;
    items.push_back(menu.addSeparator());
    // Counts experiments only: in the order experiment, folder, experiment, the last one gets 2.
    int experiments = 0;
    for (int i = 0; i < root->numberOfChildren(); ++i) {
        const TreeNode::Ptr node = root->childAtIndex(i);
        const SimpleNodeData* data = simpleNodeData(node);
        if (ExperimentsStore::isExperiment(data)) {
            items.push_back(addExperimentItem(menu, data->name(), ++experiments));
        } else if (ExperimentsStore::isFolder(data) ||
                   (data && data->name() == QLatin1String("Storage") && data->kind() == QLatin1String("Protected"))) {
            // The parent matters twice: addMenu takes no ownership, and titlePath climbs by it.
            auto* submenu = new QMenu(data->name(), &menu);
            submenu->menuAction()->setData(data->name());
            recursiveUpdateExperimentSubMenu(*submenu, node->children());
            menu.addMenu(submenu);
            items.push_back(submenu->menuAction());
        }
    }
}

void ExperimentsMenu::recursiveUpdateExperimentSubMenu(QMenu& submenu, const TreeNode::List& children)
{
    for (const TreeNode::Ptr& node : children) {
        const SimpleNodeData* data = simpleNodeData(node);
        if (ExperimentsStore::isExperiment(data)) {
            addExperimentItem(submenu, data->name(), 0);
        } else if (ExperimentsStore::isFolder(data)) {
            auto* folder = new QMenu(data->name(), &submenu);
            folder->menuAction()->setData(data->name());
            recursiveUpdateExperimentSubMenu(*folder, node->children());
            submenu.addMenu(folder);
        }
    }
}

void ExperimentsMenu::setRunAvailable(bool available)
{
    runAvailable = available;
    // A std::function, so that the lambda can call itself for nested folders. The folders' own
    // items are left alone and can still be opened.
    const std::function<void(const QList<QAction*>&)> apply = [&](const QList<QAction*>& actions) {
        for (QAction* item : actions) {
            if (QMenu* submenu = item->menu())
                apply(submenu->actions());
            else if (!item->isSeparator())
                item->setEnabled(available);
        }
    };
    for (QAction* item : items)
        apply({item});
}

QString ExperimentsMenu::experimentTitle(const QAction* item)
{
    return item ? item->data().toString() : QString();
}

// Innermost first: item "B" in folder "A" gives "B", "A", then the menu above; a menu whose action
// holds no data gives its title instead.
QStringList ExperimentsMenu::titlePath(const QAction* item)
{
    if (!item)
        return {};
    QStringList path{experimentTitle(item)};
    for (auto* menu = qobject_cast<const QMenu*>(item->parent()); menu; menu = qobject_cast<const QMenu*>(menu->parent())) {
        const QVariant title = menu->menuAction()->data();
        path.append(title.isValid() ? title.toString() : menu->title());
    }
    return path;
}

}  // namespace tp
