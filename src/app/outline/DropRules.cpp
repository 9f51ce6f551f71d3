/*
 * Decides whether a proposed drop is allowed, without changing the tree. validateDrop() first
 * checks the place of the drop against the constants below, then, for nodes of this outline, what
 * is being dragged. refusesDropAsProtected() is a separate test that the caller combines with it.
 */
#include "app/outline/DropRules_p.h"

#include "app/store/ExperimentsStore.h"
#include "model/tree/SimpleTreeNode.h"

#include <algorithm>

namespace tp::outline {

namespace {

// The drop policy of the outline: onto groups and between rows, never onto leaves; onto the root
// only were it empty and leaves accepted, which they are not.
constexpr bool allowOnDropOnGroup = true;
constexpr bool allowOnDropOnLeaf = false;
constexpr bool allowBetweenDrop = true;
constexpr bool onlyAcceptDropOnRoot = false;

}  // namespace

bool validateDrop(const DropProposal& drop, const TreeNode::Ptr& root, const TreeNode::Ptr& storage)
{
    const TreeNode::Ptr target = drop.target ? drop.target : root;
    const bool ontoTarget = drop.index < 0;
    const SimpleNodeData* targetData = simpleNodeData(target);
    if (!target)
        return false;

    if (target == root && ontoTarget) {
        // With the constants above this is false even for an empty root; a drop between top-level
        // rows, at an index of 0 or more, passes.
        const bool rootTakesDrop = onlyAcceptDropOnRoot || (root->numberOfChildren() == 0 && allowOnDropOnLeaf);
        if (!rootTakesDrop)
            return false;
    } else if (ontoTarget) {
        const bool isGroup = targetData && targetData->isGroup();
        if (isGroup ? !allowOnDropOnGroup : !allowOnDropOnLeaf)
            return false;
    } else if (!allowBetweenDrop) {
        return false;
    }

    if (!drop.fromThisOutline)
        return true;
    // A node moved below itself would cut its subtree off from the root.
    if (target->isDescendantOfNodeInArray(drop.dragged))
        return false;
    if (target != root && target != storage) {
        const bool movesExperiment = std::any_of(drop.dragged.begin(), drop.dragged.end(), [](const TreeNode::Ptr& node) {
            return ExperimentsStore::isExperiment(simpleNodeData(node));
        });
        // Outside the top level and "Storage", an experiment goes only into a node of kind
        // "Undefined"; one experiment among the dragged nodes is enough to refuse the whole drop.
        if (movesExperiment && !(targetData && targetData->kind() == QLatin1String("Undefined")))
            return false;
    }
    return true;
}

bool refusesDropAsProtected(const TreeNode::Ptr& target, const TreeNode::Ptr& storage,
                            const TreeNode::Ptr& trash)
{
    const SimpleNodeData* data = simpleNodeData(target);
    return data && data->isProtected() && target != storage && target != trash;
}

}  // namespace tp::outline
