/*
 * Checks that the nodes of an experiment hold only children their kind accepts, and records the
 * outcome as validity codes in the nodes. checkGroupEvent() recurses depth first and derives a
 * node's code from its children, while checkErrorforNode() marks a refused child and chooses the
 * code its parent gets. Both public entry points go through checkEach(), which skips protected
 * groups and redraws once at the end. The outline is optional; when there is one, branches with a
 * problem are left open in it.
 */
#include "app/structure/StructureCheck.h"

#include "app/common/DesignerLog.h"
#include "app/common/OutlineExpansion.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/TreeLookups_p.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/ValueStrings.h"

namespace tp {

namespace {

// Accepts null, so the result of simpleNodeData() can be passed without a test of its own.
bool isKind(const SimpleNodeData* data, const char* kind)
{
    return data && data->kind() == QLatin1String(kind);
}

// "Storage" and "Trash": they hold experiments set aside, which are not checked as one.
bool isProtectedGroup(const SimpleNodeData* data)
{
    return isKind(data, "Protected") &&
           (data->name() == QLatin1String("Storage") || data->name() == QLatin1String("Trash"));
}

// The sub-kind as the log line shows it, "none" for none.
QString shown(const QString& text)
{
    return text.isNull() ? QStringLiteral("none") : text;
}

// The application-log line of a refused child. A folder holding folders or experiments is how the
// store is organised, not a mistake, and an event without a category is one just added, whose
// category the experimenter is about to choose: neither says anything.
void logRefusedChild(const SimpleNodeData& parent, const SimpleNodeData& child,
                     const QString& childSubKind)
{
    const bool uncategorised = child.kind() == QLatin1String("Undefined") && childSubKind.isNull();
    const bool experimentInFolder = parent.kind() == QLatin1String("Undefined") &&
                                    child.kind() == QLatin1String("Experiment") && childSubKind.isNull();
    if (uncategorised || experimentInFolder)
        return;
    // Passing the four texts in one arg() call matters: they are replaced together, so a name that
    // contains "%1" is not itself expanded.
    appLog(QStringLiteral("Problem with '%1' having '%2' child with subkind '%3': {%4}")
               .arg(parent.kind(), child.kind(), shown(childSubKind), child.name()));
}

}  // namespace

int StructureCheck::checkGroupEvent(const TreeNode::Ptr& node)
{
    SimpleNodeData* data = simpleNodeData(node);
    // A node without experiment data counts as valid and so cannot spoil the result of its parent.
    if (!data)
        return validity::valid;
    if (isKind(data, "Multimedia") || isKind(data, "Visual Stimulus")) {
        // These two kinds are judged without looking at children. A recorded runtime failure is
        // kept, since this check knows nothing that would disprove it.
        if (data->isValid() == validity::runtimeFailure)
            return validity::runtimeFailure;
        data->setIsValid(validity::valid);
        return validity::valid;
    }

    // Must be read before expanding, as afterwards it would be true for any node that can expand.
    // It later decides whether a valid node is closed again.
    const bool wasExpanded = outline && outline->isItemExpanded(node);
    if (outline)
        outline->expandItem(node);
    const AcceptedKindList accepted = kinds::acceptedKindForNode(data);
    int result = validity::valid;
    for (const TreeNode::Ptr& child : node->children()) {
        const SimpleNodeData* childData = simpleNodeData(child);
        if (!childData)
            continue;
        const QString subKind = designNameForKind(childData->kind(), childData->properties());
        if (kinds::accepts(accepted, childData->kind(), subKind)) {
            // A refusal seen earlier among the children outranks an invalid descendant.
            if (checkGroupEvent(child) != validity::valid && result == validity::valid)
                result = validity::invalidBelow;
        } else {
            // A refusal overwrites what was found before: children giving invalidBelow (3) and
            // then a refusal end at unacceptedChild (0), and the reverse order ends there too. The
            // refused child is not descended into, so nodes below it keep their earlier codes.
            result = checkErrorforNode(node, child);
            logRefusedChild(*data, *childData, subKind);
        }
    }

    // A runtime failure outlasts the structure check and is also returned, so a parent with no
    // other problem becomes invalidBelow.
    if (data->isValid() == validity::runtimeFailure)
        result = validity::runtimeFailure;
    else
        data->setIsValid(result);
    if (result == validity::valid && outline && !wasExpanded)
        outline->collapseItem(node);
    return result;
}

int StructureCheck::checkErrorforNode(const TreeNode::Ptr& parent, const TreeNode::Ptr& child)
{
    SimpleNodeData* childData = simpleNodeData(child);
    // The child is marked before the parent's kind is looked at, so it gets notAccepted (2) inside
    // a plain folder too.
    if (childData)
        childData->setIsValid(validity::notAccepted);
    const SimpleNodeData* parentData = simpleNodeData(parent);
    // A folder accepts no child by rule, so its refusals yield checkedFolder (-2) and no
    // designer-log error.
    if (isKind(parentData, "Undefined"))
        return validity::checkedFolder;
    if (parentData && !parentData->kind().isEmpty() && !parentData->name().isEmpty()) {
        log.LogError(QStringLiteral("Event '%1' of category '%2' does not support event '%3' of "
                                    "category '%4'.")
                         .arg(parentData->name(), parentData->kind(),
                              childData ? childData->name() : QString(),
                              childData ? childData->kind() : QString()),
                     false);
    }
    return validity::unacceptedChild;
}

void StructureCheck::checkEventStructure(const TreeNode::List& selection)
{
    TreeNode::List tops;
    tops.reserve(selection.size());
    for (const TreeNode::Ptr& node : selection) {
        // When no top parent is found, the node itself is the starting point, so a selected node
        // is not lost.
        const TreeNode::Ptr top = findTopParentNode(node);
        tops.push_back(top ? top : node);
    }
    checkEach(tops);
}

void StructureCheck::doCheckEventStructure(const TreeNode::List& selection)
{
    // Starts at the selected nodes themselves, so their ancestors keep the codes they had.
    checkEach(selection);
}

void StructureCheck::checkEach(const TreeNode::List& nodes)
{
    // Protection is tested for the starting nodes only, not again during the recursion.
    for (const TreeNode::Ptr& node : nodes)
        if (node && !isProtectedGroup(simpleNodeData(node)))
            checkGroupEvent(node);
    if (outline)
        outline->redraw();
}

}  // namespace tp
