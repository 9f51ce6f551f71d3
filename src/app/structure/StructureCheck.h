#pragma once
// Checks experiment trees against the containment rules of the kind catalogue and writes the
// outcome into each node's validity code, which the outline shows as a mark: a child its parent
// cannot present is marked and explained in the designer log before any run tries it. Groups whose
// subtree is valid are closed again afterwards, so only the branches with problems stay open.
// Main thread only.

#include "model/tree/TreeNode.h"

namespace tp {

class DesignerLog;
class OutlineExpansion;

class StructureCheck {
public:
    explicit StructureCheck(DesignerLog& log) : log(log) {}

    // The outline whose open and closed state the check reads and sets; none leaves it alone.
    void setOutline(OutlineExpansion* view) { outline = view; }
    OutlineExpansion* outlineView() const { return outline; }

    // Checks a node and everything below it, records the codes and returns the node's code.
    int checkGroupEvent(const TreeNode::Ptr& node);
    // Marks a child its parent does not accept and says so in the designer log; the parent's code
    // (0, or -2 for a folder).
    int checkErrorforNode(const TreeNode::Ptr& parent, const TreeNode::Ptr& child);

    // After a click: the top-level node above each selected node, in selection order, then a
    // redraw. The protected groups themselves are never checked.
    void checkEventStructure(const TreeNode::List& selection);
    // The check action: each selected node itself, the protected groups skipped, then a redraw.
    void doCheckEventStructure(const TreeNode::List& selection);

private:
    void checkEach(const TreeNode::List& nodes);

    DesignerLog& log;
    OutlineExpansion* outline = nullptr;
};

}  // namespace tp
