// The demo experiments the application ships: the resource is the generated set, every demo passes
// the structure check, and a first start puts each of them into "Storage" once.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/store/ExperimentsFile_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/StructureCheck.h"
#include "model/files/Paths.h"
#include "support/app/DemoExperimentSet.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tp;

namespace {

// Keeps the order of the generated set, so the comparisons with "Storage" below check the order of
// the demos as well as their names.
QStringList demoNames()
{
    QStringList names;
    for (const Value& demo : demos::demoExperiments())
        names.append(demo.toDictionary().stringValue("Group"));
    return names;
}

}  // namespace

TEST(DemoExperiments, TheShippedResourceIsTheGeneratedSet)
{
    QString reason;
    // A failed read gives an empty optional and puts its cause into reason. The assertion after it
    // must stay fatal, since the comparison dereferences the result.
    const std::optional<Dictionary> shipped = experimentsfile::read(paths::resource("DemoExperiments.etspx"), &reason);
    ASSERT_TRUE(shipped.has_value()) << reason.toStdString();
    EXPECT_EQ(*shipped, demos::demoExperimentSet())
        << "run scripts/make-demo-experiments after changing the demo set";
}

TEST(DemoExperiments, EveryDemoPassesTheStructureCheckWithItsInstructionsFirst)
{
    DesignerLog log;
    StructureCheck check{log};
    const auto root = SimpleTreeNode::treeFromDictionary(demos::demoExperimentSet());
    // The exact count keeps the loop from passing over an empty tree, and it has to change
    // whenever a demo is added to the set or taken out.
    ASSERT_EQ(root->numberOfChildren(), 7u);
    for (const TreeNode::Ptr& demo : root->children()) {
        const QString name = simpleNodeData(demo)->name();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(check.checkGroupEvent(demo), validity::valid) << log.plainText().toStdString();
        // Fatal, because the next line takes child 0. Two is the least: the instructions and
        // something to run after them.
        ASSERT_GE(demo->numberOfChildren(), 2u);
        EXPECT_EQ(simpleNodeData(demo->childAtIndex(0))->name(), "Instructions");
        EXPECT_FALSE(simpleNodeData(demo)->properties().stringValue("ExpID").isEmpty());
    }
}

TEST(DemoExperiments, AFirstStartPutsEveryDemoIntoStorageOnce)
{
    // Both controllers below work in this one home, so the second finds what the first saved. The
    // inner block destroys the first controller before the second one loads.
    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    const auto storageNames = [](AppController& designer) {
        QStringList names;
        for (const TreeNode::Ptr& child : designer.experimentsStore().storageNode()->children())
            names.append(simpleNodeData(child)->name());
        return names;
    };
    {
        AppController designer(dialogs);
        ASSERT_TRUE(designer.loadExperimentsAtSetUp());
        EXPECT_EQ(storageNames(designer), demoNames());
        // Without this save the second controller would start from an untouched home and the last
        // check would say nothing about repeats. Demos put in a second time would make the list
        // longer than demoNames().
        ASSERT_TRUE(designer.SaveExperiments());
    }
    AppController restarted(dialogs);
    ASSERT_TRUE(restarted.loadExperimentsAtSetUp());
    EXPECT_EQ(storageNames(restarted), demoNames());
}
