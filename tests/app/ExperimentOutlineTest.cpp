/*
 * Runs the experiment outline end to end on a real designer: menu commands, drags, mouse clicks
 * and keys go in, and the resulting tree comes out as one line of text to compare. A test calls
 * startWith, which writes a store file, lets a new AppController load it, and builds the tree
 * model, the view and the editor on top of it. Commands then act on the view's selection, so a
 * test selects nodes before it calls the editor. Alerts and password questions are answered from
 * scripted lists. The last parts cover the Experiments menu, the files written for dragged nodes
 * and the drawing of names.
 */
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/outline/DropRules_p.h"
#include "app/outline/ExperimentsMenu_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/KindPopUpDelegate_p.h"
#include "app/outline/NodeArchive_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/outline/PromisedFiles_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/StructureCheck.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "support/app/DesignerTrees.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/ClipboardLock.h"
#include "support/TestEnvironment.h"
#include "widgets/tables/ImageAndTextCell.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

using namespace tp;
using namespace tp::test;

namespace {

// A designer over a store of the given top-level entries (before "Storage" and "Trash"), with the
// outline's model under the model tester, its view and its editor.
class OutlineTest : public ::testing::Test {
protected:
    // The resource folder is moved into the temporary home, where nothing exists until a test
    // writes artwork there. Tests that need images write them before startWith.
    OutlineTest()
    {
        savedResources = qgetenv("TESSAPHORINE_RESOURCES");
        qputenv("TESSAPHORINE_RESOURCES", QFile::encodeName(home.file("resources")));
    }
    ~OutlineTest() override
    {
        // Users go before what they use: the editor refers to the view, the view and the tester to
        // the model, and the model to the designer's store. Resetting them here, rather than
        // leaving it to the members' own destruction, also means they are gone before the
        // environment variable is put back.
        editor.reset();
        view.reset();
        tester.reset();
        model.reset();
        designer.reset();
        // qgetenv gives an empty array for an unset variable, so empty is taken to mean that it
        // was not set.
        if (savedResources.isEmpty())
            qunsetenv("TESSAPHORINE_RESOURCES");
        else
            qputenv("TESSAPHORINE_RESOURCES", savedResources);
    }

    // May be called several times in one test; each call throws away the designer, model, view and
    // editor, so node pointers and indexes from before must not be used with the new ones. An
    // ASSERT that fails in here ends this helper but not the test that called it.
    void startWith(const Array& entries, const Array& storage = {})
    {
        Array all = entries;
        // "Storage" and "Trash" are appended after the test's own entries, so they are the last
        // two rows at the top level and count in rowCount.
        all.append(Dictionary{{"Group", "Storage"}, {"Entries", storage}, {"Kind", "Protected"},
                              {"Properties", Dictionary()}, {"Protected", true}, {"Valid", -2}});
        all.append(Dictionary{{"Group", "Trash"}, {"Entries", Array()}, {"Kind", "Protected"},
                              {"Properties", Dictionary()}, {"Protected", true}, {"Valid", -2}});
        ASSERT_TRUE(plist::writeFile(ExperimentsStore::storePath(), setOf(all)));
        editor.reset();
        view.reset();
        tester.reset();
        model.reset();
        designer.reset();
        designer = std::make_unique<AppController>(dialogs);
        ASSERT_TRUE(designer->loadExperimentsAtSetUp());
        model = std::make_unique<ExperimentTreeModel>(designer->experimentsStore(), dialogs);
        // In Fatal mode the tester ends the program at the first inconsistency, for example a row
        // inserted without its begin and end signals. Each edit in these tests is therefore also a
        // check of the model's notifications.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view = std::make_unique<OutlineView>(*model);
        // The editor is given a function and not a value, so a test can flip autoChecking after
        // the editor is built and the next click sees it.
        editor = std::make_unique<OutlineEditor>(*view, designer->designerLog(), dialogs,
                                                 designer->structureCheck(), [this] { return autoChecking; });
    }

    // Fetched from the designer each time, because startWith and a newly loaded store replace the
    // whole tree.
    std::shared_ptr<SimpleTreeNode> root() const { return designer->treeData(); }
    QString tree() const { return picture(root()->children()); }
    QString designerLog() const { return designer->designerLog().plainText(); }

    // The node at a path of names from the top level.
    TreeNode::Ptr node(const QStringList& path) const
    {
        // Walks down one name per level. The inner loop does not stop at a match, so the last of
        // several siblings with the same name is returned. A name that is not found makes the
        // result null and records a failure, but the test goes on.
        TreeNode::Ptr at = root();
        for (const QString& name : path) {
            TreeNode::Ptr next;
            for (int i = 0; at && i < at->numberOfChildren(); ++i)
                if (dataOf(at->childAtIndex(i)).name() == name)
                    next = at->childAtIndex(i);
            at = next;
        }
        EXPECT_TRUE(at) << path.join('/').toStdString();
        return at;
    }

    // Takes one or two paths. The parent of each node is opened first so that its row is shown;
    // only the direct parent is opened, so deeper nodes need their other ancestors open already.
    // Top-level nodes are skipped because their parent, the root, has no row.
    void select(const QStringList& first, const QStringList& second = {})
    {
        TreeNode::List nodes{node(first)};
        if (!second.isEmpty())
            nodes.push_back(node(second));
        for (const TreeNode::Ptr& each : nodes)
            if (each->nodeParent() != root())
                view->expandItem(each->nodeParent());
        view->selectNodes(nodes);
    }

    // A drag of the nodes dropped at row of the target (row -1: onto it).
    bool dragAndDrop(const TreeNode::List& nodes, const TreeNode::Ptr& target, int row,
                     Qt::DropAction action = Qt::MoveAction)
    {
        // The drag goes straight to the model, without the view's handling of pointer position and
        // modifier keys. mimeData hands its result to the caller, hence the unique_ptr, and it
        // returns null when the nodes may not be dragged, which counts here as a refused drop.
        QModelIndexList indexes;
        for (const TreeNode::Ptr& each : nodes)
            indexes.append(model->indexForNode(each));
        std::unique_ptr<QMimeData> mime(model->mimeData(indexes));
        if (!mime)
            return false;
        return model->dropMimeData(mime.get(), action, row, 0, model->indexForNode(target));
    }

    // home comes first because the constructor body already asks it for a path, and being first it
    // is also destroyed last, after everything that works on files inside it.
    TemporaryHome home;
    QByteArray savedResources;
    ScriptedDesignerDialogs dialogs;
    std::unique_ptr<AppController> designer;
    std::unique_ptr<ExperimentTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<OutlineView> view;
    std::unique_ptr<OutlineEditor> editor;
    bool autoChecking = false;
};

// Locked through the stored "Protected" value, so the lock is there from loading on and no
// password question is involved.
Dictionary lockedLeaf(const QString& name)
{
    Dictionary leaf = leafEntry(name, "Visual Stimulus");
    leaf.setValue("Protected", true);
    return leaf;
}

}  // namespace

// ---- The model through a whole editing session ----

TEST_F(OutlineTest, AnEditingSessionKeepsTheModelConsistentAndTheTreeWhole)
{
    // Two entries plus the "Storage" and "Trash" that startWith adds make four rows.
    startWith({experimentEntry("Alpha", "00001"), groupEntry("Folder", "Undefined", {})});
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->data(model->index(0, ExperimentTreeModel::NameColumn)).toString(), "Alpha");

    // Add a folder at the top, retype it, rename it through the name column, lock and unlock it.
    editor->addGroup();
    EXPECT_EQ(tree(), "New Events[],Alpha,Folder[],Storage[],Trash[]");
    editor->selectCategorySubtype("Method", "Conditions");
    // Choosing the kind has renamed the untouched "New Events" to "New Conditions", so it is
    // looked up under the new name.
    const QModelIndex method = model->indexForNode(node({"New Conditions"}));
    ASSERT_TRUE(model->setData(method, "Blocks"));
    ASSERT_TRUE(model->setData(method.siblingAtColumn(ExperimentTreeModel::IsProtectedColumn), Qt::Checked,
                               Qt::CheckStateRole));
    // A locked node refuses a new name and setData says so by returning false; the lock has to
    // come off before later steps change the branch.
    EXPECT_FALSE(model->setData(method, "Renamed while locked"));
    ASSERT_TRUE(model->setData(method.siblingAtColumn(ExperimentTreeModel::IsProtectedColumn), Qt::Unchecked,
                               Qt::CheckStateRole));
    // "Blocks" is still selected and is a group, so the leaf goes inside it.
    editor->addLeaf();
    EXPECT_EQ(tree(), "Blocks[New Event],Alpha,Folder[],Storage[],Trash[]");

    // Copy and paste, duplicate, delete, empty the Trash.
    select({"Alpha"});
    editor->copy();
    // The paste lands at the top of "Storage" and not beside the selected original.
    editor->paste();
    EXPECT_EQ(tree(), "Blocks[New Event],Alpha,Folder[],Storage[Alpha],Trash[]");
    select({"Blocks"});
    editor->duplicateSelections();
    EXPECT_EQ(tree(), "Blocks copy[New Event],Blocks[New Event],Alpha,Folder[],Storage[Alpha],Trash[]");
    select({"Blocks copy"});
    // "Blocks copy" holds an event, so the deletion asks first. No answer is scripted, and the
    // dialogs then answer yes.
    editor->deleteSelections();
    EXPECT_EQ(tree(), "Blocks[New Event],Alpha,Folder[],Storage[Alpha],Trash[Blocks copy[New Event]]");
    editor->emptyTrash();
    EXPECT_EQ(tree(), "Blocks[New Event],Alpha,Folder[],Storage[Alpha],Trash[]");

    // Move by drop, sort, import a set.
    ASSERT_TRUE(dragAndDrop({node({"Alpha"})}, node({"Folder"}), -1));
    EXPECT_EQ(tree(), "Blocks[New Event],Folder[Alpha],Storage[Alpha],Trash[]");
    select({"Folder", "Alpha"});
    editor->sortData();
    EXPECT_EQ(tree(), "Blocks[New Event],Folder[Alpha],Storage[Alpha],Trash[]");
    // Compares node pointers: after sorting, the selection must still be on the same node and not
    // merely on the same row.
    EXPECT_EQ(editor->getSelectedEvent(), node({"Folder", "Alpha"}));
    // Imported experiments go in above those already in "Storage".
    designer->experimentsStore().importExperimentsData(setOf({experimentEntry("Imported", "00009")}), false);
    EXPECT_EQ(tree(), "Blocks[New Event],Folder[Alpha],Storage[Imported,Alpha],Trash[]");
    // A whole new tree resets the model.
    ASSERT_TRUE(designer->experimentsStore().initWithExperimentsFileatPath(QString()));
    EXPECT_EQ(model->rowCount(), root()->numberOfChildren());
}

TEST_F(OutlineTest, ColumnsShowNameLockAndKindAndFreezeTheKindOnceASheetFilledIt)
{
    // A "MethodName" property is what marks this method group as filled by its sheet. The next
    // test sets it against a group with just "selectCategorySubtype", whose kind stays open to
    // change.
    Dictionary filled = groupEntry("Staircase", "Method", {});
    filled.setValue("Properties", Dictionary{{"MethodName", "Staircase"}});
    startWith({filled, groupEntry("Odd", "Nonsense", {})});
    LogCapture log;
    const QModelIndex staircase = model->indexForNode(node({"Staircase"}));
    // In the edit role the kind column gives the position of the kind in the list of group kinds.
    // "Nonsense" is not in that list, so it gives -1 and a log message.
    EXPECT_EQ(model->data(staircase.siblingAtColumn(ExperimentTreeModel::NodeKindColumn), Qt::EditRole).toInt(),
              int(kinds::groupKinds().indexOf("Method")));
    EXPECT_FALSE(model->canChangeKind(node({"Staircase"})));
    EXPECT_EQ(model->data(model->indexForNode(node({"Odd"}), ExperimentTreeModel::NodeKindColumn), Qt::EditRole), -1);
    EXPECT_TRUE(log.contains("Probably a bug... The Group Kind was not found in the Kind List!"));
    // The protected groups show no lock and kind 0, and are never selected.
    const QModelIndex storage = model->indexForNode(designer->experimentsStore().storageNode());
    // An invalid value for the check state means that the cell has no check box at all, which
    // differs from an unchecked one.
    EXPECT_FALSE(model->data(storage.siblingAtColumn(ExperimentTreeModel::IsProtectedColumn), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model->flags(storage) & Qt::ItemIsSelectable);
    EXPECT_EQ(model->kindIndex(designer->experimentsStore().storageNode()), 0);
    EXPECT_EQ(ExperimentTreeModel::columnOfIdentifier("NodeKindColumn"), ExperimentTreeModel::NodeKindColumn);

    // The refusal also has to hold for the editor's command and not just for the cell: the kind
    // stays "Method".
    select({"Staircase"});
    editor->selectCategorySubtype("Procedure", QString());
    EXPECT_EQ(dataOf(node({"Staircase"})).kind(), "Method");

    // -1 in the kind column makes an unknown kind "Undefined"; other numbers change nothing.
    const QModelIndex odd = model->indexForNode(node({"Odd"}), ExperimentTreeModel::NodeKindColumn);
    // Both results matter: 2 is a valid position in a list but is refused here, while -1 is
    // accepted as the way out of an unknown kind.
    EXPECT_FALSE(model->setData(odd, 2));
    EXPECT_TRUE(model->setData(odd, -1));
    EXPECT_EQ(dataOf(node({"Odd"})).kind(), "Undefined");
    EXPECT_TRUE(log.contains("Probably a bug... Selection set to Undefined by default!"));
}

TEST_F(OutlineTest, TheKindPopUpStaysOpenUntilASheetFillsTheNodeThenIsFixedAndDrawnInBlack)
{
    // Three states of a node: filled by its sheet, with a sub-kind chosen but not yet filled, and
    // without a kind. Only the first has its pop-up fixed.
    Dictionary filled = groupEntry("Staircase", "Method", {});
    filled.setValue("Properties", Dictionary{{"MethodName", "Staircase"}});
    Dictionary chosen = groupEntry("Chosen", "Method", {});
    chosen.setValue("Properties", Dictionary{{"selectCategorySubtype", "Staircase"}});
    startWith({filled, chosen, leafEntry("Untyped", "Undefined")});
    view->resize(600, 400);
    view->show();
    auto* delegate = qobject_cast<KindPopUpDelegate*>(view->itemDelegateForColumn(ExperimentTreeModel::NodeKindColumn));
    ASSERT_TRUE(delegate);

    // What one kind cell shows, and its darkest pixel as drawn.
    struct Look {
        bool popUp = false;
        bool enabled = false;
        QString title;
        int darkest = 255;
    };
    // Asks the delegate for the pop-up's state and separately lets it paint the cell on a white
    // image. Both are needed, because the fixed pop-up reports itself disabled and yet has to be
    // drawn in black. The option is built by hand as enabled, so a disabled state in the result
    // comes from the delegate.
    const auto lookOf = [&](const TreeNode::Ptr& of) {
        Look look;
        const QModelIndex cell = model->indexForNode(of, ExperimentTreeModel::NodeKindColumn);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view.get();
        option.rect = QRect(0, 0, 160, 22);
        option.state |= QStyle::State_Enabled;
        // Starts with no state flags and an empty title, so a cell without a pop-up reads as not
        // enabled.
        QStyleOptionComboBox popUp;
        look.popUp = delegate->popUpOption(option, cell, popUp);
        look.enabled = popUp.state & QStyle::State_Enabled;
        look.title = popUp.currentText;
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, cell);
        }
        // The painter's block has ended, so the drawing is complete. Smoothed letters have many
        // lighter edge pixels, so the darkest one in the cell is what tells black text from grey;
        // 0 is black and 255 is white.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                look.darkest = std::min(look.darkest, qGray(image.pixel(x, y)));
        return look;
    };

    const Look fixed = lookOf(node({"Staircase"}));
    EXPECT_TRUE(fixed.popUp);
    EXPECT_FALSE(fixed.enabled);
    EXPECT_EQ(fixed.title, "Method");
    EXPECT_LT(fixed.darkest, 40);  // black, not the disabled grey
    // A click on it opens nothing.
    editor->showKindMenu(model->indexForNode(node({"Staircase"}), ExperimentTreeModel::NodeKindColumn));
    // The menu would be a child of the view, so finding none shows that it was not even created.
    EXPECT_FALSE(view->findChild<QMenu*>());

    for (const QStringList& open : {QStringList{"Chosen"}, QStringList{"Untyped"}}) {
        const Look look = lookOf(node(open));
        EXPECT_TRUE(look.popUp && look.enabled) << open.first().toStdString();
    }
    EXPECT_FALSE(lookOf(designer->experimentsStore().storageNode()).popUp);
}

TEST_F(OutlineTest, AClickChecksTheSelectedExperimentOnlyWhileAutomaticCheckingIsOn)
{
    // An event of kind "Experiment" inside another experiment is a structural mistake that a check
    // has to mark.
    startWith({experimentEntry("Exp", "00001", {leafEntry("Stray", "Experiment")})});
    select({"Exp", "Stray"});
    editor->outlineViewAction();
    // The same click is made twice with just autoChecking changed in between. The first leaves the
    // validity at 1, and the second must alter it.
    EXPECT_EQ(validityOf(node({"Exp", "Stray"})), 1);
    autoChecking = true;
    editor->outlineViewAction();
    EXPECT_NE(validityOf(node({"Exp", "Stray"})), 1);
}

// ---- New nodes and kinds ----

TEST_F(OutlineTest, ANewGroupGoesAfterASelectedLeafIntoASelectedGroupOrAtTheTop)
{
    // Each case starts again from the same tree, so the positions can be compared: after the leaf,
    // before the group's first child, or above "Top".
    struct Case {
        const char* name;
        QStringList selected;
        const char* expected;
    };
    const Case cases[] = {
        {"leaf selected", {"Folder", "Leaf"}, "Top,Folder[Leaf,New Events[]],Storage[],Trash[]"},
        {"group selected", {"Folder"}, "Top,Folder[New Events[],Leaf],Storage[],Trash[]"},
        {"nothing selected", {}, "New Events[],Top,Folder[Leaf],Storage[],Trash[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({experimentEntry("Top"), groupEntry("Folder", "Undefined", {leafEntry("Leaf", "Undefined")})});
        if (!c.selected.isEmpty())
            select(c.selected);
        editor->addGroup();
        EXPECT_EQ(tree(), c.expected);
        // The new group has to be selected afterwards, because the commands that follow a creation
        // act on the selection.
        EXPECT_EQ(dataOf(editor->getSelectedEvent()).name(), "New Events");
    }
}

TEST_F(OutlineTest, ChoosingAKindRenamesNewNodesAndKeepsOnlyTheChosenSubKind)
{
    // The "Stale" property is there to be lost: choosing a kind replaces the properties with the
    // chosen sub-kind instead of adding to them.
    Dictionary named = groupEntry("My Design", "Undefined", {});
    named.setValue("Properties", Dictionary{{"Stale", 1}});
    startWith({groupEntry("New Events", "Undefined", {}), named});
    LogCapture log;

    // Through the kind pop-up's own submenu item.
    QMenu popUp;
    select({"New Events"});
    // The menu is filled for one node, and its items carry the choice. Triggering an item's action
    // runs the same path as a click without opening the menu on screen.
    editor->fillKindMenu(popUp, node({"New Events"}));
    QAction* methodItem = nullptr;
    for (QAction* item : popUp.actions())
        if (item->text() == "Method")
            methodItem = item;
    ASSERT_TRUE(methodItem && methodItem->menu());
    QAction* conditions = nullptr;
    for (QAction* item : methodItem->menu()->actions())
        if (item->text() == "Conditions")
            conditions = item;
    ASSERT_TRUE(conditions);
    conditions->trigger();
    EXPECT_TRUE(log.contains("selectCategorySubtype with: Conditions"));
    // The name followed the choice because it was still the default one. The sub-kind shown as
    // "Conditions" is stored as "Trial Design", so the menu text cannot be used to read the
    // property.
    const SimpleNodeData& design = dataOf(node({"New Conditions"}));
    EXPECT_EQ(design.kind(), "Method");
    EXPECT_EQ(design.properties(), (Dictionary{{"selectCategorySubtype", "Trial Design"}}));

    // "New Conditions" was itself made by a choice and still counts as a new name, so it changes
    // again. Without a sub-kind the name is built from the kind, giving "New Experiment".
    select({"New Conditions"});
    editor->selectCategorySubtype("Experiment", QString());
    EXPECT_EQ(dataOf(node({"New Experiment"})).kind(), "Experiment");

    // A name that the user gave is kept, while kind and properties change as before.
    select({"My Design"});
    editor->selectCategorySubtype("Method", "Conditions");
    EXPECT_EQ(dataOf(node({"My Design"})).kind(), "Method");
    EXPECT_EQ(dataOf(node({"My Design"})).properties(), (Dictionary{{"selectCategorySubtype", "Trial Design"}}));
}

TEST_F(OutlineTest, TheKindPopUpOfARowClickedWithAModifierRetypesThatRow)
{
    startWith({groupEntry("New Events", "Undefined", {}), leafEntry("New Event", "Undefined")});
    view->resize(600, 400);
    view->show();
    select({"New Events"});
    // Adding the leaf's row by its kind cell, then choosing from the pop-up that cell opened.
    const QModelIndex cell = model->indexForNode(node({"New Event"}), ExperimentTreeModel::NodeKindColumn);
    // Control adds the leaf's row to the selection, so two nodes are selected when the pop-up
    // opens. A kind applied to the first selected node would hit "New Events" instead of the row
    // that was clicked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(cell).center());
    auto* popUp = view->findChild<QMenu*>();
    ASSERT_TRUE(popUp);
    QAction* chosen = nullptr;
    for (QAction* item : popUp->actions())
        if (item->text() == "Visual Stimulus")
            chosen = item;
    ASSERT_TRUE(chosen && chosen->menu());
    // The first sub-kind is taken from the menu itself and the expected name is built from its
    // text, so the test does not depend on the order of the kind list.
    chosen->menu()->actions().first()->trigger();
    // Triggering an action from code does not close an open menu, so it is closed by hand.
    popUp->close();
    EXPECT_EQ(tree(), "New Events[],New " + chosen->menu()->actions().first()->text() + ",Storage[],Trash[]");
    EXPECT_EQ(dataOf(node({"New Events"})).kind(), "Undefined");
}

// ---- Clipboard and duplicates ----

TEST_F(OutlineTest, CopyTakesABranchOnceLeavesLockedBranchesOutAndPastesAtTheTopOfStorage)
{
    test::ClipboardLock clipboard;
    startWith({experimentEntry("Exp", "00001", {groupEntry("Block", "Method", {leafEntry("Stim", "Visual Stimulus")})}),
               groupEntry("Guarded", "Undefined", {lockedLeaf("Locked")})},
              {experimentEntry("Stored", "00002")});
    // "Block" is selected along with its own parent. It must travel once, inside "Exp", and not a
    // second time as a separate branch.
    select({"Exp"}, {"Exp", "Block"});
    // select takes at most two paths, so the third row is added to the selection directly.
    view->selectionModel()->select(model->indexForNode(node({"Guarded"})),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    editor->copy();
    // One locked event anywhere below keeps the whole branch out of the copy. The other branches
    // are still copied, as the offered text "{Exp}" shows.
    EXPECT_TRUE(designerLog().contains(
        "Event entitled 'Guarded' cannot be deleted or duplicated because it contains some locked events."));
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->text(), "{Exp}");

    select({"Guarded"});  // wherever the selection is, the paste lands at the top of Storage
    editor->paste();
    EXPECT_EQ(picture(designer->experimentsStore().storageNode()->children()), "Exp,Stored");
    const TreeNode::Ptr pasted = designer->experimentsStore().storageNode()->childAtIndex(0);
    // picture() gives an experiment by its name alone, so its contents are checked here: "Block"
    // still holds its one event.
    EXPECT_EQ(pasted->childAtIndex(0)->numberOfChildren(), 1);
    // The pasted experiment needs an identifier of its own, present and different from "00001",
    // while the original keeps the old one.
    EXPECT_NE(expID(pasted), "00001");
    EXPECT_FALSE(expID(pasted).isEmpty());
    EXPECT_EQ(expID(node({"Exp"})), "00001");
}

TEST_F(OutlineTest, DuplicatesAppearAtTheTopAsCopiesWithDistinctNewIdentifiers)
{
    startWith({experimentEntry("One", "00001"), experimentEntry("Two", "00002")});
    select({"One"}, {"Two"});
    editor->duplicateSelections();
    EXPECT_EQ(tree(), "One copy,Two copy,One,Two,Storage[],Trash[]");
    // Equal identifiers fall together in a set, so a size of 4 shows that the two copies differ
    // from each other as well as from both originals.
    const std::set<QString> identifiers{expID(node({"One copy"})), expID(node({"Two copy"})), "00001", "00002"};
    EXPECT_EQ(identifiers.size(), 4u);
}

TEST_F(OutlineTest, ClipboardDataThatDoesNotReadBackPastesNothing)
{
    test::ClipboardLock clipboard;
    startWith({experimentEntry("Exp", "00001")});
    // A good archive serves as the base for two of the damaged ones: cut in half, and with one
    // byte too many at the end.
    const QByteArray valid = outline::archiveNodes({node({"Exp"})});

    // Written by hand in the archive's own layout: one top-level node, then 100 000 levels that
    // each announce one child. A reader that simply called itself for every level could run out of
    // stack, so the depth must be refused and not followed.
    QByteArray deep;
    {
        QDataStream out(&deep, QIODevice::WriteOnly);
        // The stream version decides how values are encoded, so it is set explicitly instead of
        // following the Qt in use.
        out.setVersion(QDataStream::Qt_6_4);
        out << qint32(1);
        for (int level = 0; level < 100000; ++level)
            out << QStringLiteral("SimpleTreeNode") << false << true << qint32(1);
    }
    // The same layout names a plain "TreeNode", which carries no experiment data. The outline
    // cannot show such a node, so reading it has to fail.
    QByteArray foreignData;
    {
        QDataStream out(&foreignData, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << qint32(1) << QStringLiteral("TreeNode") << false << false << false << qint8(1);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The last case is one byte over the bound, the smallest size that has to be refused.
    const Case cases[] = {
        {"garbage", QByteArray("not an archive at all")},
        {"truncated", valid.left(valid.size() / 2)},
        {"trailing bytes", valid + "x"},
        {"100 000 levels deep", deep},
        {"node without experiment data", foreignData},
        {"over the size bound", QByteArray(outline::maximumArchiveBytes + 1, '\0')},
    };
    const QString before = tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard takes ownership in setMimeData, so the object is not deleted here.
        auto* mime = new QMimeData;
        mime->setData(outline::nodeListType, c.bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        editor->paste();
        EXPECT_EQ(tree(), before);
        // Asks the reader directly as well, since an unchanged tree could also mean that paste
        // never looked at the data.
        EXPECT_FALSE(outline::unarchiveNodes(c.bytes));
    }
}

// ---- Deletion and the Trash ----

TEST_F(OutlineTest, DeletingMovesCopiesToTheTrashAndAsksOnlyForBranches)
{
    startWith({experimentEntry("Exp", "00001", {groupEntry("Block", "Method", {leafEntry("Stim", "Visual Stimulus")})}),
               leafEntry("Loose", "Undefined")});
    select({"Loose"});
    editor->deleteSelections();
    // A single leaf goes without a question; the alert is for branches, whose inner events would
    // go too.
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(tree(), "Exp,Storage[],Trash[Loose]");

    select({"Exp"});
    // One answer is scripted, 1 for the Cancel button. The first deletion uses it up, and the
    // second gets the default, which is Yes.
    dialogs.alertAnswers = {1};  // Cancel
    editor->deleteSelections();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "This will delete embedded events as well!");
    EXPECT_EQ(tree(), "Exp,Storage[],Trash[Loose]");
    editor->deleteSelections();  // Yes
    EXPECT_EQ(tree(), "Storage[],Trash[Exp,Loose]");
    // The text of the tree shows "Exp" alone, so the test reaches into the copy: "Block", then
    // "Stim" without children. The whole branch must have arrived, not just its top node.
    EXPECT_EQ(node({"Trash", "Exp"})->childAtIndex(0)->childAtIndex(0)->numberOfChildren(), 0);
    EXPECT_EQ(dataOf(node({"Trash", "Exp"})->childAtIndex(0)->childAtIndex(0)).name(), "Stim");

    // Deleting inside the Trash moves the copy to its top.
    select({"Trash", "Loose"});
    editor->deleteSelections();
    EXPECT_EQ(tree(), "Storage[],Trash[Loose,Exp]");

    // Emptying the Trash asks in the same way: the first call is cancelled and changes nothing,
    // the second goes through.
    dialogs.alertAnswers = {1};
    editor->emptyTrash();
    EXPECT_EQ(tree(), "Storage[],Trash[Loose,Exp]");
    editor->emptyTrash();
    EXPECT_EQ(dialogs.alerts.back().title, "Are you sure you want to erase the items in the Trash permanently?");
    EXPECT_EQ(tree(), "Storage[],Trash[]");
}

TEST_F(OutlineTest, ABranchThatCannotBeCopiedToTheTrashStaysWhereItIs)
{
    startWith({groupEntry("Folder", "Undefined", {leafEntry("Leaf", "Undefined")})});
    // A node without experiment data does not read back from the archive.
    designer->experimentsStore().insertNodes(node({"Folder"}), {TreeNode::treeNodeWithData(std::make_shared<TreeNodeData>())}, 1);
    select({"Folder"});
    editor->deleteSelections();
    EXPECT_EQ(tree(), "Folder[Leaf,?],Storage[],Trash[]");
    EXPECT_TRUE(designerLog().contains("could not be copied to the Trash: nothing was deleted"));
}

TEST_F(OutlineTest, ClosingAGroupTakesItsRowsOutOfTheSelectionSoThatNoCommandReachesThem)
{
    startWith({groupEntry("Folder", "Undefined", {leafEntry("Inside", "Undefined")}), leafEntry("Free", "Undefined")});
    view->resize(600, 400);
    view->show();
    select({"Folder", "Inside"}, {"Free"});
    // Closing the folder hides the selected "Inside". Were it to stay selected, the deletion below
    // would remove a row that the user cannot see.
    view->collapseItem(node({"Folder"}));
    EXPECT_EQ(editor->selectedNodes(), TreeNode::List{node({"Free"})});
    editor->deleteSelections();
    EXPECT_EQ(tree(), "Folder[Inside],Storage[],Trash[Free]");
}

TEST_F(OutlineTest, LockedNodesAreNeitherDeletedNorDragged)
{
    startWith({groupEntry("Guarded", "Undefined", {lockedLeaf("Locked")}), leafEntry("Free", "Undefined")});
    select({"Guarded"}, {"Free"});
    editor->deleteSelections();
    // Selected nodes are judged one by one: the branch with a locked event stays, and "Free"
    // beside it goes.
    EXPECT_EQ(tree(), "Guarded[Locked],Storage[],Trash[Free]");
    // A null result is how the model refuses a drag. The unique_ptr frees the data should the
    // model hand some out after all.
    EXPECT_EQ(std::unique_ptr<QMimeData>(model->mimeData({model->indexForNode(node({"Guarded", "Locked"}))})), nullptr);

    // A selection holding a locked node is not dragged at all, the unlocked rows with it included.
    startWith({lockedLeaf("Locked"), leafEntry("Free", "Undefined")});
    select({"Free"});
    EXPECT_TRUE(view->selectionCanBeDragged());
    // This differs from deletion, where unlocked nodes go on without the locked ones: one locked
    // row stops the whole drag.
    select({"Free"}, {"Locked"});
    EXPECT_FALSE(view->selectionCanBeDragged());
}

// ---- Drops ----

TEST_F(OutlineTest, DropRulesKeepExperimentsOutOfMethodsAndTheTrash)
{
    startWith({experimentEntry("Exp", "00001", {groupEntry("Block", "Method", {})}), groupEntry("Folder", "Undefined", {}),
               leafEntry("Leaf", "Visual Stimulus")});
    const TreeNode::Ptr exp = node({"Exp"});
    // An index of -1 means onto the target, and 0 or more means between its rows. A null target is
    // the root, which takes drops between its rows but not onto itself.
    struct Case {
        const char* name;
        TreeNode::Ptr target;
        int index;
        TreeNode::List dragged;
        bool fromThisOutline;
        bool allowed;
    };
    // The first case puts the harmless "Folder" before the experiment, so a rule that looked at
    // the first dragged node alone would wrongly allow it. The last case is allowed although
    // nothing can be inserted: it has no nodes to judge, and the model just logs such a drop.
    const Case cases[] = {
        {"experiment onto a method group", node({"Exp", "Block"}), -1, {node({"Folder"}), exp}, true, false},
        {"experiment onto a folder", node({"Folder"}), -1, {exp}, true, true},
        {"experiment into the Trash", designer->experimentsStore().trashNode(), 0, {exp}, true, false},
        {"experiment into Storage", designer->experimentsStore().storageNode(), 0, {exp}, true, true},
        {"experiment between top-level rows", nullptr, 1, {exp}, true, true},
        {"group into its own child", node({"Exp", "Block"}), 0, {exp}, true, false},
        {"onto a leaf", node({"Leaf"}), -1, {node({"Folder"})}, true, false},
        {"onto the root", nullptr, -1, {node({"Leaf"})}, true, false},
        {"text from elsewhere onto a method", node({"Exp", "Block"}), -1, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outline::DropProposal drop{c.target, c.index, c.fromThisOutline, c.dragged};
        EXPECT_EQ(outline::validateDrop(drop, root(), designer->experimentsStore().storageNode()), c.allowed);
    }
}

TEST_F(OutlineTest, MovedNodesStayAdjacentAndInOrderAndACopyingDropRenewsIdentifiers)
{
    startWith({leafEntry("A", "Undefined"), leafEntry("B", "Undefined"), leafEntry("C", "Undefined"),
               leafEntry("D", "Undefined"), experimentEntry("Exp", "00001"), groupEntry("Folder", "Undefined", {})});
    select({"A"}, {"B"});
    // Row 4 is counted before anything moves, which is the gap above "Exp". Taking "A" and "B" out
    // from above it shifts that gap up to row 2, so the pair ends after "C" and "D". Using 4
    // unchanged would put them too low.
    ASSERT_TRUE(dragAndDrop({node({"A"}), node({"B"})}, root(), 4));
    EXPECT_EQ(tree(), "C,D,A,B,Exp,Folder[],Storage[],Trash[]");
    // The selection follows the moved nodes in their order, so a second command would act on the
    // same pair.
    EXPECT_EQ(editor->selectedNodes(), (TreeNode::List{node({"A"}), node({"B"})}));

    // With the copy action the original stays, so the two experiments may not share an identifier.
    ASSERT_TRUE(dragAndDrop({node({"Exp"})}, node({"Folder"}), -1, Qt::CopyAction));
    EXPECT_EQ(tree(), "C,D,A,B,Exp,Folder[Exp],Storage[],Trash[]");
    EXPECT_NE(expID(node({"Folder", "Exp"})), "00001");

    // At an index below a leaf: into it, which becomes a group.
    ASSERT_TRUE(dragAndDrop({node({"D"})}, node({"C"}), 0));
    EXPECT_EQ(tree(), "C[D],A,B,Exp,Folder[Exp],Storage[],Trash[]");

    // Text from another program only logs.
    LogCapture log;
    QMimeData text;
    text.setText("{Exp}");
    // The model reports the drop as handled even though it only writes to the log; the unchanged
    // tree is the real check.
    EXPECT_TRUE(model->dropMimeData(&text, Qt::MoveAction, 0, 0, model->indexForNode(node({"Folder"}))));
    EXPECT_TRUE(log.contains("Potential error in _performDropOperation: availableTypeFromArray not valid!"));
    EXPECT_EQ(tree(), "C[D],A,B,Exp,Folder[Exp],Storage[],Trash[]");
}

TEST_F(OutlineTest, ADragCarriesTheNodesInRowOrderWhateverOrderTheyWereSelectedIn)
{
    struct Case {
        const char* name;
        QList<QStringList> selectedInTurn;
        QStringList target;
        int row;
        const char* expected;
    };
    // In the first case the gap above "G" is row 3 and shrinks to row 1 once both rows are out,
    // giving "C,A,B" and not "C,B,A". In the second, "X" is picked before "G", which contains it;
    // it must travel inside "G" and not be pulled out as a node of its own.
    const Case cases[] = {
        {"two rows picked bottom first", {{"B"}, {"A"}}, {}, 3, "C,A,B,G[P[X]],Folder[],Storage[],Trash[]"},
        {"a node picked before its grandparent", {{"G", "P", "X"}, {"G"}}, {"Folder"}, -1,
         "A,B,C,Folder[G[P[X]]],Storage[],Trash[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({leafEntry("A", "Undefined"), leafEntry("B", "Undefined"), leafEntry("C", "Undefined"),
                   groupEntry("G", "Undefined", {groupEntry("P", "Undefined", {leafEntry("X", "Undefined")})}),
                   groupEntry("Folder", "Undefined", {})});
        view->expandAll();
        // One click each with the modifier that adds a row: the view hands the drag its selected
        // indexes in the order they were picked.
        for (const QStringList& path : c.selectedInTurn)
            view->selectionModel()->select(model->indexForNode(node(path)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Selecting by rows can yield several indexes for one node, one per column, so the model
        // must also reduce them to each node once.
        std::unique_ptr<QMimeData> drag(model->mimeData(view->selectionModel()->selectedIndexes()));
        ASSERT_TRUE(drag);
        const QModelIndex target = c.target.isEmpty() ? QModelIndex() : model->indexForNode(node(c.target));
        ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, c.row, 0, target));
        EXPECT_EQ(tree(), c.expected);
    }
}

TEST_F(OutlineTest, AnExperimentDraggedOutOfStorageOrTheTrashGetsAFreeIdentifier)
{
    struct Case {
        const char* from;
        const char* intoFolder;  // empty: the top level
    };
    // "Kept" has the same identifier as "Live". That is tolerated while it lies in "Storage" or
    // the "Trash", and becomes a clash once it joins the experiments outside them.
    const Case cases[] = {{"Storage", ""}, {"Storage", "Folder"}, {"Trash", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + (*c.intoFolder ? c.intoFolder : "the top level"));
        startWith({experimentEntry("Live", "00001"), groupEntry("Folder", "Undefined", {})},
                  {experimentEntry("Kept", "00001"), experimentEntry("Other", "00002")});
        if (QLatin1String(c.from) == QLatin1String("Trash")) {
            ExperimentsStore& store = designer->experimentsStore();
            // startWith leaves the "Trash" empty, so the experiment is first moved there through
            // the store, without the editor's alerts.
            ASSERT_TRUE(store.moveNode(node({"Storage", "Kept"}), store.trashNode(), 0));
        }
        std::unique_ptr<QMimeData> drag(model->mimeData({model->indexForNode(node({c.from, "Kept"}))}));
        ASSERT_TRUE(drag);
        // An invalid index stands for the top level, as usual in Qt item models; row 0 puts the
        // node first in either place.
        const QModelIndex target = *c.intoFolder ? model->indexForNode(node({c.intoFolder})) : QModelIndex();
        ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, target));
        const TreeNode::Ptr moved = *c.intoFolder ? node({c.intoFolder, "Kept"}) : node({"Kept"});
        ASSERT_TRUE(moved);
        EXPECT_EQ(expID(node({"Live"})), "00001");
        EXPECT_FALSE(expID(moved).isEmpty());
        EXPECT_NE(expID(moved), "00001");
        // removeDuplicates returns how many entries it took out, so 0 means that the identifiers
        // were already distinct.
        EXPECT_EQ(designer->experimentsStore().getExperimentIDList().removeDuplicates(), 0);
    }
    // Moved among the experiments the designer runs, an experiment keeps its identifier.
    startWith({experimentEntry("Live", "00001"), groupEntry("Folder", "Undefined", {})});
    std::unique_ptr<QMimeData> drag(model->mimeData({model->indexForNode(node({"Live"}))}));
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, model->indexForNode(node({"Folder"}))));
    // There is no clash here, and a needless new identifier would cut the experiment off from
    // whatever refers to it by the old one.
    EXPECT_EQ(expID(node({"Folder", "Live"})), "00001");
}

// ---- The outline as a widget ----

TEST_F(OutlineTest, ADropAtTheLowerEdgeOfAnOpenGroupGoesAboveItsFirstRowWhereTheIndicatorShowsIt)
{
    struct Case {
        const char* name;
        QStringList dragged;
        QStringList group;
        const char* expected;
    };
    // The gap below an open group's row is also the gap above its first child, and it counts as
    // the second: "Loose" becomes the first child of "Folder". For the method group the same
    // reading makes the drop forbidden, as experiments may not enter methods, so the second tree
    // is expected unchanged.
    const Case cases[] = {
        {"leaf below an open folder", {"Loose"}, {"Folder"},
         "Exp,Folder[Loose,Inside],Block[Stim],Storage[],Trash[]"},
        {"experiment below an open method group", {"Exp"}, {"Block"},
         "Exp,Loose,Folder[Inside],Block[Stim],Storage[],Trash[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({experimentEntry("Exp", "00001"), leafEntry("Loose", "Undefined"),
                   groupEntry("Folder", "Undefined", {leafEntry("Inside", "Undefined")}),
                   groupEntry("Block", "Method", {leafEntry("Stim", "Visual Stimulus")})});
        view->resize(600, 400);
        view->show();
        view->expandAll();
        std::unique_ptr<QMimeData> drag(model->mimeData({model->indexForNode(node(c.dragged))}));
        ASSERT_TRUE(drag);
        // The pointer on the group row's lower edge, as a drag that moves.
        const QRect row = view->visualRect(model->indexForNode(node(c.group)));
        // bottom() is the last pixel row inside the rectangle. One pixel above it is still on the
        // group's row but close enough to the edge to count as below it and not onto it.
        const QPoint at(row.center().x(), row.bottom() - 1);
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        // The events are sent to the viewport, where an item view receives its drags, and in the
        // order of a real one. The move is needed, since there the view works out where the drop
        // indicator stands.
        QDragEnterEvent enter(at, actions, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, actions, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(at, actions, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        EXPECT_EQ(tree(), c.expected);
    }
}

TEST_F(OutlineTest, ReturnOrSpaceTogglesUnlockedGroupsAndLockingClosesAnOpenGroup)
{
    startWith({groupEntry("Open", "Undefined", {leafEntry("Inside", "Undefined")}),
               groupEntry("Shut", "Undefined", {leafEntry("Within", "Undefined")})});
    view->resize(600, 400);
    view->show();
    select({"Open"}, {"Shut"});
    view->expandItem(node({"Open"}));
    // Each selected group is turned over by itself: "Open" closes and "Shut" opens. They are not
    // both set to the same state.
    editor->tableDidReceiveEnterOrSpaceKey(view.get());
    EXPECT_FALSE(view->isItemExpanded(node({"Open"})));
    EXPECT_TRUE(view->isItemExpanded(node({"Shut"})));

    // Off, only a sideways motion begins a drag.
    EXPECT_TRUE(view->motionBeginsDrag({0, 12}));
    view->toggleVerticalBeginsDrag(false);
    EXPECT_FALSE(view->motionBeginsDrag({2, 12}));
    EXPECT_TRUE(view->motionBeginsDrag({12, 2}));

    // A click on the kind cell of a node not yet filled by its sheet pops up its kinds.
    editor->showKindMenu(model->indexForNode(node({"Shut"}), ExperimentTreeModel::NodeKindColumn));
    auto* popUp = view->findChild<QMenu*>();
    ASSERT_TRUE(popUp);
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(popUp->actions().first()->text(), kinds::groupKinds().first());
    popUp->close();

    const QModelIndex lock = model->indexForNode(node({"Shut"}), ExperimentTreeModel::IsProtectedColumn);
    // "Shut" was opened by the key above, so the lock has an open group to close. The lock also
    // reaches the event inside.
    ASSERT_TRUE(model->setData(lock, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(view->isItemExpanded(node({"Shut"})));
    EXPECT_TRUE(dataOf(node({"Shut", "Within"})).isProtected());

    // Unlocking asks for the password only while one is set; a refusal keeps the lock and closes
    // the node.
    view->expandItem(node({"Shut"}));
    // The group is opened again first, so that its closing after the refusal can be seen. The
    // count of 1 at the end shows that the unlocking just tried was the one that asked.
    dialogs.passwordSet = true;
    dialogs.unlockAnswers = {false};
    EXPECT_FALSE(model->setData(lock, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(dataOf(node({"Shut"})).isProtected());
    EXPECT_FALSE(view->isItemExpanded(node({"Shut"})));
    EXPECT_EQ(dialogs.unlockChecks, 1);
}

TEST_F(OutlineTest, ALockedGroupTakesNoNewNodeAndALockedNodeKeepsItsKind)
{
    startWith({groupEntry("Shut", "Undefined", {leafEntry("Within", "Undefined")}),
               leafEntry("Loose", "Undefined")});
    view->resize(600, 400);
    view->show();
    // The lock goes over the whole branch, so "Within" is locked as well.
    model->setNode({node({"Shut"})}, true);
    const QString before = tree();
    // The two selections reach the locked group in different ways: as the selected group that
    // would take the node inside, and as the parent of the selected leaf that would take it beside
    // the leaf.
    for (const QStringList& selected : {QStringList{"Shut"}, QStringList{"Shut", "Within"}}) {
        select(selected);
        editor->addLeaf();
        editor->addGroup();
        EXPECT_EQ(tree(), before) << selected.join('/').toStdString();
    }
    EXPECT_TRUE(designerLog().contains("'Shut' is locked")) << designerLog().toStdString();

    // A click on a locked node's kind cell opens no pop-up, and no kind reaches it.
    const QModelIndex cell = model->indexForNode(node({"Shut", "Within"}), ExperimentTreeModel::NodeKindColumn);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    EXPECT_EQ(view->findChild<QMenu*>(), nullptr);
    select({"Shut", "Within"});
    // Calls the command directly too, since it can be reached without the pop-up; the locked
    // node's kind must stay as it was.
    editor->selectCategorySubtype("Visual Stimulus", QString());
    EXPECT_EQ(dataOf(node({"Shut", "Within"})).kind(), "Undefined");

    // Unlocked nodes take both, next to a node in "Storage" too.
    select({"Loose"});
    editor->addLeaf();
    EXPECT_EQ(tree(), "Shut[Within],Loose,New Event,Storage[],Trash[]");
}

TEST_F(OutlineTest, TheLockCellIsACheckBoxWhoseFaceIsTheLockImage)
{
    // Plain red and green artwork for the two faces.
    ASSERT_TRUE(QDir().mkpath(home.file("resources/images/designer")));
    for (const auto& [name, colour] : {std::pair{"locked", Qt::red}, std::pair{"unlocked", Qt::green}}) {
        QImage face(12, 12, QImage::Format_RGB32);
        face.fill(colour);
        // Qt writes TIFF through an image format plugin, so the result is checked: without that
        // plugin the test stops here and not at a puzzling colour.
        ASSERT_TRUE(face.save(home.file(QStringLiteral("resources/images/designer/%1.tiff").arg(name)), "TIFF"));
    }
    startWith({groupEntry("Folder", "Undefined", {leafEntry("Leaf", "Undefined")})});
    view->resize(600, 400);
    view->show();
    const QModelIndex lock = model->indexForNode(node({"Folder"}), ExperimentTreeModel::IsProtectedColumn);

    // The cell as drawn: the face's colour and nothing of a separate check box.
    const auto drawn = [&] {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view.get();
        option.rect = QRect(0, 0, 40, 22);
        option.state |= QStyle::State_Enabled;
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            view->itemDelegateForColumn(ExperimentTreeModel::IsProtectedColumn)->paint(&painter, option, lock);
        }
        // The set holds every colour in the cell, so a single pixel of a check box frame or a
        // smoothed edge would add a member and fail the comparison. Plain artwork on white leaves
        // exactly two.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        return colours;
    };
    EXPECT_EQ(drawn(), (std::set<QRgb>{qRgb(255, 255, 255), qRgb(0, 255, 0)}));

    // A click anywhere in the cell turns the lock over, the branch with it.
    const QPoint centre = view->visualRect(lock).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(dataOf(node({"Folder", "Leaf"})).isProtected());
    EXPECT_EQ(drawn(), (std::set<QRgb>{qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    dialogs.passwordSet = true;
    // The first unlocking is refused and the second granted; both ask, which makes two checks.
    // Locking did not ask, as no password was set then.
    dialogs.unlockAnswers = {false, true};
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(dataOf(node({"Folder"})).isProtected());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(dataOf(node({"Folder", "Leaf"})).isProtected());
    EXPECT_EQ(dialogs.unlockChecks, 2);
}

TEST_F(OutlineTest, GroupsShowTheirMarkEvenEmptyAndOpenAsTheirFlagSaysTheProtectedGroupsAlways)
{
    startWith({groupEntry("Empty", "Undefined", {}),
               groupEntry("Turned", "Undefined", {leafEntry("Dropped", "Undefined")}),
               groupEntry("Open", "Undefined", {leafEntry("Inside", "Undefined")}), leafEntry("Leaf", "Undefined")},
              {experimentEntry("Stored", "00001")});
    // A leaf that became a group keeps its flag: not expandable.
    simpleNodeData(node({"Turned"}))->setIsExpandable(false);
    simpleNodeData(designer->experimentsStore().storageNode())->setIsExpandable(false);
    view->resize(600, 400);
    view->show();

    struct Case {
        const char* name;
        TreeNode::Ptr node;
        bool marked;
        bool opens;
    };
    // marked is whether the row shows an opening mark, and opens is whether it may be opened.
    // "Turned" is the case where the two differ: it has a mark but stays shut.
    const Case cases[] = {
        {"empty group", node({"Empty"}), true, true},
        {"group without the flag", node({"Turned"}), true, false},
        {"group", node({"Open"}), true, true},
        {"leaf", node({"Leaf"}), false, false},
        {"protected group without the flag", designer->experimentsStore().storageNode(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex row = model->indexForNode(c.node);
        EXPECT_EQ(model->hasChildren(row), c.marked);
        EXPECT_EQ(model->shouldExpandItem(c.node), c.opens);
        // By the program, and by the key that opens the current row.
        view->expandItem(c.node);
        EXPECT_EQ(view->isItemExpanded(c.node), c.opens && c.marked);
        view->collapseItem(c.node);
        view->setCurrentIndex(row);
        // The right arrow key opens a closed current row by the view's own code and not through
        // expandItem, so the rule has to hold on that path too.
        QTest::keyClick(view.get(), Qt::Key_Right);
        EXPECT_EQ(view->isItemExpanded(c.node), c.opens && c.marked);
        view->collapseItem(c.node);
    }
    // Expand All, and the * key under a row, open everything in one layout of the view: the rows
    // that do not open are shut once that layout is done, not inside it.
    for (const auto& openAll : std::initializer_list<std::function<void()>>{
             [&] { view->expandAll(); },
             [&] {
                 // Clearing the current index first makes the loop start from no current row,
                 // whatever the keys above left behind.
                 view->setCurrentIndex(QModelIndex());
                 for (const Case& c : cases) {
                     view->setCurrentIndex(model->indexForNode(c.node));
                     QTest::keyClick(view.get(), Qt::Key_Asterisk);
                 }
             }}) {
        openAll();
        // The closing of those rows waits in the event queue. Without this call the checks would
        // still find "Turned" open.
        QCoreApplication::processEvents();
        for (const Case& c : cases)
            EXPECT_EQ(view->isItemExpanded(c.node), c.opens && c.marked) << c.name;
        // The second way of opening has to start from a closed tree, or it would pass on what the
        // first one left open.
        view->collapseAll();
    }
}

// ---- The Experiments menu ----

TEST_F(OutlineTest, TheExperimentsMenuNumbersTopLevelExperimentsAndListsFoldersAndStorage)
{
    Array entries;
    // The last digit is written in base 36, so 10, 11 and 12 become a, b and c and every
    // identifier keeps five characters.
    for (int i = 1; i <= 12; ++i)
        entries.append(experimentEntry(QStringLiteral("E%1").arg(i), QStringLiteral("0000%1").arg(i, 0, 36)));
    entries.append(groupEntry("Folder", "Undefined", {experimentEntry("Filed", "000F1")}));
    // An experiment inside a method group is left out of the menu, and so is the group: the
    // expected list goes from "Folder" straight to "Storage".
    entries.append(groupEntry("Block", "Method", {experimentEntry("Hidden", "000H1")}));
    startWith(entries, {experimentEntry("Stored", "000S1")});
    QMenu menu;
    menu.addAction("Import Experiments…");
    ExperimentsMenu experiments(menu);
    // Joins the editor's signal to the menu, so the rename further down updates the menu without a
    // call from the test.
    QObject::connect(editor.get(), &OutlineEditor::experimentMenuChanged, &experiments,
                     [&] { experiments.updateExperimentMenu(root()); });
    experiments.updateExperimentMenu(root());

    QStringList texts;
    QStringList keys;
    for (QAction* item : menu.actions()) {
        texts.append(item->text());
        keys.append(item->shortcut().toString());
    }
    EXPECT_EQ(texts.first(), "Import Experiments…");
    // The experiments begin at position 2 and fill twelve places, so the submenus start at 14.
    // From the tenth on, the number stands in the text after a tab and there is no shortcut, which
    // is why the list of keys ends in an empty entry after "Ctrl+9".
    EXPECT_EQ(texts.mid(2, 12).join(','), "E1,E2,E3,E4,E5,E6,E7,E8,E9,E10\t10,E11\t11,E12\t12");
    EXPECT_EQ(keys.mid(2, 10).join(','), "Ctrl+1,Ctrl+2,Ctrl+3,Ctrl+4,Ctrl+5,Ctrl+6,Ctrl+7,Ctrl+8,Ctrl+9,");
    EXPECT_EQ(texts.mid(14).join(','), "Folder,Storage");
    EXPECT_EQ(menu.actions()[14]->menu()->actions()[0]->text(), "Filed");
    // Position 11 is the tenth experiment, shown as "E10" with a tab and "10"; the title has to
    // come back without that ending.
    EXPECT_EQ(ExperimentsMenu::experimentTitle(menu.actions()[11]), "E10");
    EXPECT_FALSE(menu.actions()[2]->isEnabled());  // until a run can start from the menu
    EXPECT_FALSE(menu.actions()[14]->menu()->actions()[0]->isEnabled());

    ASSERT_TRUE(model->setData(model->indexForNode(node({"E1"})), "First"));
    // The item is fetched from the menu again, since an update may replace the actions that were
    // there before.
    EXPECT_EQ(menu.actions()[2]->text(), "First");

    // Once a run can start, every experiment item is on, inside the submenus too, and a chosen
    // item is handed on.
    experiments.setRunAvailable(true);
    EXPECT_TRUE(menu.actions()[2]->isEnabled());
    QAction* filed = menu.actions()[14]->menu()->actions()[0];
    EXPECT_TRUE(filed->isEnabled());
    QAction* chosen = nullptr;
    QObject::connect(&experiments, &ExperimentsMenu::selectExperimentFromMenu, [&](QAction* item) { chosen = item; });
    filed->trigger();
    EXPECT_EQ(chosen, filed);
    // The import item was in the menu before the experiments were added, and switching runs on
    // must not disturb it.
    EXPECT_TRUE(menu.actions().first()->isEnabled());
}

// ---- Files for dragged nodes ----

TEST(PromisedFilesTest, EachNodeGetsANewNumberedFileAndAnUnwritableFolderNone)
{
    TemporaryHome home;
    const QString folder = home.file("Desktop");
    ASSERT_TRUE(QDir().mkpath(folder));
    const TreeNode::List nodes{leafNode("First", "Visual Stimulus"), groupNode("Second", "Method")};
    // The first file takes the plain name and the next free number goes on the second. With both
    // names taken, the later call for one node goes on to "-2".
    EXPECT_EQ(namesOfPromisedFilesDroppedAtDestination(folder, nodes),
              (QStringList{"PromiseTestFile.txt", "PromiseTestFile-1.txt"}));
    EXPECT_EQ(readFile(folder + "/PromiseTestFile.txt"), "{First}");
    EXPECT_EQ(readFile(folder + "/PromiseTestFile-1.txt"), "{Second}");
    // Existing files are never written over.
    EXPECT_EQ(namesOfPromisedFilesDroppedAtDestination(folder, {nodes[1]}), QStringList{"PromiseTestFile-2.txt"});
    EXPECT_EQ(readFile(folder + "/PromiseTestFile.txt"), "{First}");

    // A folder that does not exist is not created: the result is an empty list, and the parent
    // folder is still absent afterwards.
    EXPECT_TRUE(namesOfPromisedFilesDroppedAtDestination(home.file("missing/folder"), nodes).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.file("missing")));
}

TEST_F(OutlineTest, NamesAreDrawnWithTheNodesIconBeforeThem)
{
    // Plain red artwork for every icon.
    ASSERT_TRUE(QDir().mkpath(home.file("resources/images/designer")));
    QImage face(12, 12, QImage::Format_RGB32);
    face.fill(Qt::red);
    // The icon file is named after the kind, and both nodes of this tree are "Undefined", so one
    // image serves them.
    ASSERT_TRUE(face.save(home.file(QStringLiteral("resources/images/designer/Undefined.tiff")), "TIFF"));
    startWith({groupEntry("Folder", "Undefined", {leafEntry("Leaf", "Undefined")})});
    view->resize(600, 400);
    view->show();
    auto* cell = qobject_cast<ImageAndTextCell*>(view->itemDelegateForColumn(ExperimentTreeModel::NameColumn));
    ASSERT_NE(cell, nullptr);
    const QModelIndex name = model->indexForNode(node({"Folder"}));
    const QImage icon = model->data(name, Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(icon.isNull());
    // The cell has to draw the same image that the model gives as decoration, since the strip kept
    // free for the editor below is measured from it.
    EXPECT_EQ(cell->imageFor(name), icon);

    // Renaming edits the text right of the icon's strip.
    view->edit(name);
    // This local name hides the fixture's OutlineEditor; here it is the line edit that the view
    // opened inside its viewport.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text field has to start at least 3 pixels beyond the icon's width, or it would cover the
    // icon during a rename.
    EXPECT_GE(editor->geometry().left(), view->visualRect(name).left() + icon.width() + 3);
}
