/*
 * Builds one small tree and checks that the search for an experiment begins at the given node,
 * climbs towards the root and answers null when no ancestor matches.
 */
#include "model/tree/ParentExperimentNode.h"
#include "model/tree/SimpleTreeNode.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Appends after the existing children, and makes a root when parent is null. Every node is built
// as a group, so only the kind text sets an experiment apart.
TreeNode::Ptr addNode(const TreeNode::Ptr& parent, const QString& name, const QString& kind)
{
    auto node = SimpleTreeNode::create(SimpleNodeData::groupDataWithName(name, kind, false, 1));
    if (parent)
        parent->insertChild(node, parent->numberOfChildren());
    return node;
}

}  // namespace

TEST(ParentExperimentNode, FindsTheNearestExperimentAtOrAboveTheNode)
{
    const TreeNode::Ptr storage = addNode(nullptr, "Storage", "Protected");
    const TreeNode::Ptr experiment = addNode(storage, "Contrast threshold", "Experiment");
    const TreeNode::Ptr method = addNode(experiment, "Staircase", "Method");
    const TreeNode::Ptr procedure = addNode(method, "2AFC", "Procedure");
    const TreeNode::Ptr grating = addNode(procedure, "Grating", "Visual Stimulus");
    const TreeNode::Ptr plainGroup = addNode(storage, "Spare stimuli", "Group");
    const TreeNode::Ptr spare = addNode(plainGroup, "Noise", "Visual Stimulus");

    // A node whose data is not experiment-tree data is passed over, not taken for an experiment.
    const TreeNode::Ptr foreign = TreeNode::treeNodeWithData(std::make_shared<TreeNodeData>());
    experiment->insertChild(foreign, experiment->numberOfChildren());
    // From here the climb has to pass through the foreign node to reach the experiment.
    const TreeNode::Ptr belowForeign = addNode(foreign, "Text", "Multimedia");

    EXPECT_EQ(findParentExperimentNode(grating), experiment);
    EXPECT_EQ(findParentExperimentNode(experiment), experiment);
    EXPECT_EQ(findParentExperimentNode(belowForeign), experiment);
    // Its ancestors are a plain group and the storage root. The experiment beside them is a
    // sibling branch and must not be found.
    EXPECT_EQ(findParentExperimentNode(spare), nullptr);
    EXPECT_EQ(findParentExperimentNode(storage), nullptr);
    EXPECT_EQ(findParentExperimentNode(nullptr), nullptr);
}
