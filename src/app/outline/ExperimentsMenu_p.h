#pragma once
// The experiments of the tree in the application's "Experiments" menu: each top-level experiment
// with its number (Ctrl+1 to Ctrl+9 reach the first nine), the folders and "Storage" as submenus of
// their experiments. The titles are the path by which a chosen item finds its experiment again.
// The menu's own commands above the experiments stay as they are.

#include "model/services/ConnectionScope.h"
#include "model/tree/TreeNode.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QAction;
class QMenu;

namespace tp {

class ExperimentsMenu : public QObject {
    Q_OBJECT

public:
    // The experiments go after the menu's present items, below a separator.
    explicit ExperimentsMenu(QMenu& menu, QObject* parent = nullptr);

    // Rebuilds the experiment items from the root's children.
    void updateExperimentMenu(const TreeNode::Ptr& root);
    // Fills a submenu from the nodes: experiments as items, folders as submenus; nothing else.
    void recursiveUpdateExperimentSubMenu(QMenu& submenu, const TreeNode::List& children);

    // Whether the experiment items are enabled: only while a chosen experiment can be run.
    void setRunAvailable(bool available);

    // The experiment's name an item stands for (its text may carry the number).
    static QString experimentTitle(const QAction* item);
    // The item's title, then the title of each menu above it, the Experiments menu's own last.
    static QStringList titlePath(const QAction* item);

Q_SIGNALS:
    void selectExperimentFromMenu(QAction* item);

private:
    QAction* addExperimentItem(QMenu& menu, const QString& name, int number);

    QMenu& menu;
    std::vector<QAction*> items;
    bool runAvailable = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
