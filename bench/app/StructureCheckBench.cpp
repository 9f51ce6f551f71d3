// With automatic checking on, the designer checks the clicked experiment at every click in the
// outline: an experiment of about 2 000 nodes must check well inside 10 ms.
#include "app/common/DesignerLog.h"
#include "app/common/OutlineExpansion.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/StructureCheck.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/app/DesignerTrees.h"

#include <benchmark/benchmark.h>

#include <unordered_set>

namespace {

using namespace tp;
using namespace tp::test;

// Keeps the expanded nodes as a set of addresses. It starts empty, so every node counts as
// collapsed until expanded; expanding twice or collapsing an absent node changes nothing. The
// addresses do not keep the nodes alive.
class SetOutline : public OutlineExpansion {
public:
    bool isItemExpanded(const TreeNode::Ptr& node) const override { return open.count(node.get()); }
    void expandItem(const TreeNode::Ptr& node) override { open.insert(node.get()); }
    void collapseItem(const TreeNode::Ptr& node) override { open.erase(node.get()); }
    void redraw() override {}

    std::unordered_set<const TreeNode*> open;
};

// 1 + 20 × (1 + 4 × (1 + 1 + 22)) = 1 941 nodes: trial designs of four staircases, each with a
// procedure holding twenty stimuli and a timeline of two.
TreeNode::Ptr largeExperiment()
{
    // Each staircase brings 25 nodes: itself, its procedure, twenty stimuli, the timeline and its
    // two leaves. A design is then 1 + 4 × 25 = 101 nodes and the whole tree 1 + 20 × 101 = 2 021.
    const TreeNode::Ptr experiment = groupNode("E", "Experiment", {{"NameLevel", "x"}});
    for (int d = 0; d < 20; ++d) {
        const TreeNode::Ptr design =
            groupNode(QStringLiteral("Design %1").arg(d), "Method", {{"MethodName", "Trial Design"}});
        for (int m = 0; m < 4; ++m) {
            // All 80 staircases carry the same level name, "contrast", beside the experiment's own
            // "x".
            const TreeNode::Ptr staircase = groupNode(QStringLiteral("Stair %1").arg(m), "Method",
                                                      {{"MethodName", "Staircase"}, {"NameLevel", "contrast"}});
            const TreeNode::Ptr procedure = groupNode("2AFC", "Procedure", {{"ProcedureName", "nAFC"}});
            for (int s = 0; s < 20; ++s)
                procedure->insertChild(leafNode(QStringLiteral("S%1").arg(s), "Visual Stimulus",
                                                {{"VisualName", "Advanced"}}),
                                       s);
            const TreeNode::Ptr timeline =
                groupNode("T", "Composed Stimuli", {{"ComposeName", "Timeline"}},
                          {leafNode("a", "Multimedia", {{"MultimediaName", "Text"}}),
                           leafNode("b", "Misc Stimulus", {{"MiscName", "Blank"}})});
            // The stimuli take the indexes 0 to 19, so 20 appends the timeline; the index has to
            // follow the loop's limit if that changes.
            procedure->insertChild(timeline, 20);
            staircase->insertChild(procedure, 0);
            design->insertChild(staircase, m);
        }
        // Each subtree is complete before it is hung into its parent, and d equals the number of
        // designs already there, so they keep their order.
        experiment->insertChild(design, d);
    }
    return experiment;
}

// The log and the outline are declared before the check that refers to them and so outlive it. The
// tree is built once, outside the timing, and nothing is reset between iterations: a later check
// meets the outline as the one before left it.
void BM_CheckGroupEvent2000Nodes(benchmark::State& state)
{
    DesignerLog log;
    SetOutline outline;
    StructureCheck check(log);
    check.setOutline(&outline);
    const TreeNode::Ptr experiment = largeExperiment();
    for (auto _ : state)
        benchmark::DoNotOptimize(check.checkGroupEvent(experiment));
}
BENCHMARK(BM_CheckGroupEvent2000Nodes)->Unit(benchmark::kMicrosecond);

// Every sheet opening collects the experiment's variables again.
void BM_VariablesFrom2000Nodes(benchmark::State& state)
{
    // One collector serves all iterations, so it is cleared before each pass and the clearing is
    // timed with the collecting. Reading the list's size hands the benchmark a result to keep.
    DesignerLog log;
    ExperimentVariables variables(log);
    const TreeNode::Ptr experiment = largeExperiment();
    for (auto _ : state) {
        variables.clear();
        variables.getVariablesFromSingleNode(experiment);
        benchmark::DoNotOptimize(variables.getTheVariablesList().size());
    }
}
BENCHMARK(BM_VariablesFrom2000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
