// Ctrl+D in the designer's outline, pressed on the X server's keyboard after a mouse click on a demo
// that was already selected, as a user duplicates a demo: the click's wait for a second click may
// have run out (the name is then being edited) or not. Either way the demo is duplicated, its name
// is neither emptied nor edited afterwards, and the copy is where duplicates go: the top of the tree.

#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/input/X11Input.h"
#include "support/app/ApplicationRun.h"
#include "support/XTestKeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace tp;

namespace {

const QString kDemo = QStringLiteral("Demo - Colour plates");

QStringList childNames(const TreeNode::Ptr& node)
{
    QStringList names;
    for (const TreeNode::Ptr& child : node->children())
        names.append(simpleNodeData(child)->name());
    return names;
}

TreeNode::Ptr childNamed(const TreeNode::Ptr& node, const QString& name)
{
    for (const TreeNode::Ptr& child : node->children())
        if (simpleNodeData(child)->name() == name)
            return child;
    return nullptr;
}

// Whether a name editor is open in the outline.
bool nameEditorShown(const OutlineView& view)
{
    const auto editors = view.viewport()->findChildren<QLineEdit*>();
    return std::any_of(editors.begin(), editors.end(), [](const QLineEdit* editor) { return editor->isVisible(); });
}

// The user's hand: clicks on a row's name and Ctrl+D, through XTest.
class Hand {
public:
    explicit Hand(OutlineView& view) : view(view) {}

    void clickName(const TreeNode::Ptr& node)
    {
        const QModelIndex cell = view.treeModel().indexForNode(node);
        view.scrollTo(cell);
        const QPoint at = view.viewport()->mapToGlobal(view.visualRect(cell).center());
        injector.moveTo(at.x(), at.y());
        injector.button(1, true);
        injector.button(1, false);
    }
    void pressControlD()
    {
        injector.key(XK_Control_L, true);
        injector.key(XK_d, true);
        injector.key(XK_d, false);
        injector.key(XK_Control_L, false);
    }
    explicit operator bool() const { return bool(injector); }

private:
    OutlineView& view;
    test::XTestInjector injector;
};

}  // namespace

TEST(DesignerDuplicateKey, ControlDAfterAClickOnTheSelectedDemoDuplicatesIt)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    test::StartedHome started;
    QStringList topBefore;
    QStringList topAfterFirst;
    QStringList topAfterSecond;
    bool editedAfterClick = false;
    bool editingAfterFirst = true;
    bool editedAfterSecond = true;
    QString demoName;
    const int status = test::runApplication(
        [&](App& app) {
            app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
            OutlineView& view = *app.designerPage()->outlineView();
            const std::shared_ptr<SimpleTreeNode> root = app.getAppController()->treeData();
            const TreeNode::Ptr storage = app.getAppController()->experimentsStore().storageNode();
            ASSERT_TRUE(root && storage);
            view.expand(view.treeModel().indexForNode(storage));
            const TreeNode::Ptr demo = childNamed(storage, kDemo);
            ASSERT_TRUE(demo) << childNames(storage).join(", ").toStdString();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    app.mainWindow().activateWindow();
                    return QTest::qWaitForWindowActive(&app.mainWindow(), 500);
                },
                10000));
            Hand hand(view);
            ASSERT_TRUE(hand);
            topBefore = childNames(root);
            const int settle = QApplication::doubleClickInterval() + 200;

            // The demo clicked once to select it, and again once the double-click time is over.
            hand.clickName(demo);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.selectionModel()->selectedRows().size() == 1; }, 5000));
            QTest::qWait(settle);
            hand.clickName(demo);
            // The user waits: the second click begins editing the name.
            editedAfterClick = QTest::qWaitFor([&] { return nameEditorShown(view); }, 5000);
            hand.pressControlD();
            (void)QTest::qWaitFor([&] { return childNames(root).size() > topBefore.size(); }, 5000);
            topAfterFirst = childNames(root);
            editingAfterFirst = nameEditorShown(view);

            // Clicked again and Ctrl+D at once, before the double-click time is over: duplicated,
            // and the name is not edited afterwards.
            hand.clickName(demo);
            QTest::qWait(50);
            hand.pressControlD();
            (void)QTest::qWaitFor([&] { return childNames(root).size() > topAfterFirst.size(); }, 5000);
            QTest::qWait(2 * settle);
            topAfterSecond = childNames(root);
            editedAfterSecond = nameEditorShown(view) || view.isRenamePending();
            demoName = simpleNodeData(demo)->name();
            app.terminate();
        },
        120000);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(editedAfterClick) << "the second click on the selected demo edits its name";
    const QString copy = kDemo + " copy";
    EXPECT_EQ(topAfterFirst, QStringList{copy} + topBefore) << "the copy at the top of the tree";
    EXPECT_FALSE(editingAfterFirst) << "the name's editor closed by the duplication";
    EXPECT_EQ(topAfterSecond, (QStringList{copy, copy} + topBefore));
    EXPECT_FALSE(editedAfterSecond) << "no name edited after a quick Ctrl+D";
    EXPECT_EQ(demoName, kDemo) << "the demo keeps its name";
}
