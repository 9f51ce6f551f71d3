/*
 * Checks the experiment tree in its three forms: the stored dictionary, the linked nodes and the
 * binary archive. Nodes are read from a fixture or built with leaf and group, then edited, sorted,
 * written or archived, and compared by name, parent link and flags. Log lines are part of the
 * expected behaviour, so a LogCapture is set up before the call that logs. Several tests turn on
 * the difference between sharing a container and copying it.
 */
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

std::shared_ptr<SimpleTreeNode> leaf(const QString& name, bool isProtected = false)
{
    // Protection is passed twice, as a flag in the data and, inverted, as whether the node may be
    // deleted; a locked leaf needs both to agree.
    return SimpleTreeNode::create(
        SimpleNodeData::leafDataWithName(name, "Visual Stimulus", isProtected, -1), !isProtected);
}

std::shared_ptr<SimpleTreeNode> group(const QString& name)
{
    return SimpleTreeNode::create(SimpleNodeData::groupDataWithName(name, "Experiment", false, -1));
}

QStringList names(const TreeNode::List& nodes)
{
    QStringList out;
    for (const auto& node : nodes)
        out << simpleNodeData(node)->name();
    return out;
}

}  // namespace

TEST(ExperimentTree, StoreFixtureReadsWithDefaultsAndWritesBackUnchanged)
{
    // Checked before use, because the result is dereferenced on the lines below.
    const auto stored = plist::readFile(test::testDataPath("model/store.etspx"));
    ASSERT_TRUE(stored);
    LogCapture log;
    const auto root = SimpleTreeNode::treeFromDictionary(stored->toDictionary());

    EXPECT_EQ(root->simpleData()->name(), "OVRoot");
    EXPECT_TRUE(root->simpleData()->isProtected());
    EXPECT_EQ(root->simpleData()->isValid(), -2);
    ASSERT_EQ(root->numberOfChildren(), 2);

    // The skipped string takes up no index, so the children after it move up.
    const auto experiment = root->childAtIndex(0);
    EXPECT_EQ(simpleNodeData(experiment)->isValid(), 3);
    ASSERT_EQ(experiment->numberOfChildren(), 2) << "the stray string is skipped";
    EXPECT_EQ(log.lines(),
              QStringList{"This may be a bug... a NSDictionary was expected!!!"});

    const auto gabor = experiment->childAtIndex(0);
    EXPECT_TRUE(simpleNodeData(gabor)->isLeaf());
    EXPECT_TRUE(simpleNodeData(gabor)->isProtected());
    EXPECT_FALSE(gabor->isDeletable());
    EXPECT_EQ(simpleNodeData(gabor)->isValid(), -1) << "no Valid key";
    EXPECT_EQ(gabor->nodeParent(), experiment);

    const auto beep = experiment->childAtIndex(1);
    EXPECT_TRUE(simpleNodeData(beep)->properties().isEmpty()) << "no Properties key";
    EXPECT_FALSE(simpleNodeData(beep)->isProtected());
    EXPECT_TRUE(beep->isDeletable());

    const auto storage = root->childAtIndex(1);
    EXPECT_TRUE(simpleNodeData(storage)->isGroup());
    EXPECT_TRUE(simpleNodeData(storage)->isExpandable());
    EXPECT_TRUE(simpleNodeData(storage)->isProtected()) << "kind 'protected' in lower case";
    EXPECT_EQ(simpleNodeData(storage)->isValid(), -2);

    // Written back and read again: the same form, with number types kept apart.
    test::TemporaryHome home;
    const QString path = home.file("DefaultExperiments.etspx");
    // The children are passed, not the root: the root form is wrapped around them again with the
    // name OVRoot.
    ASSERT_TRUE(plist::writeFile(path, rootFormFromItems(root->children())));
    const Dictionary reread = plist::readFile(path)->toDictionary();
    // The root form stores neither its kind nor its protection or validity; reading it sets those
    // again from the form itself.
    EXPECT_EQ(reread.keys(), (QStringList{"Entries", "Group"}));
    EXPECT_EQ(reread.stringValue("Group"), "OVRoot");
    const Dictionary gaborForm =
        reread.arrayValue("Entries").at(0).toDictionary().arrayValue("Entries").at(0).toDictionary();
    EXPECT_EQ(gaborForm.keys(), (QStringList{"Kind", "Name", "Properties", "Protected", "Valid"}));
    const Dictionary properties = gaborForm.dictionaryValue("Properties");
    // Each property must come back as the type it was stored with. An integer that returned as a
    // real would still compare well as a number but would change the file.
    EXPECT_TRUE(properties.value("Frames").isInteger());
    EXPECT_TRUE(properties.value("Gain").isReal());
    EXPECT_TRUE(properties.value("Enabled").isBool());
    EXPECT_TRUE(properties.value("Contrast").isString());
    const Dictionary storageForm = reread.arrayValue("Entries").at(1).toDictionary();
    // An empty group keeps its empty Entries array, whereas the leaf above has no such key.
    EXPECT_TRUE(storageForm.value("Entries").isArray());
    EXPECT_TRUE(storageForm.arrayValue("Entries").isEmpty());
    EXPECT_EQ(SimpleTreeNode::treeFromDictionary(reread)->childAtIndex(1)->numberOfChildren(), 0);
}

TEST(ExperimentTree, PropertiesAreSharedWithTheGivenDictionary)
{
    // Both leaves are given this one dictionary. setProperties keeps a reference to it, so a later
    // change made here shows in both.
    Dictionary properties{{"Contrast", "0.5"}};
    auto a = leaf("A");
    auto b = leaf("B");
    a->simpleData()->setProperties(properties);
    b->simpleData()->setProperties(properties);
    properties.setValue("Contrast", "0.9");
    EXPECT_EQ(a->simpleData()->properties().stringValue("Contrast"), "0.9");
    EXPECT_EQ(b->simpleData()->properties().stringValue("Contrast"), "0.9");

    a->simpleData()->setProperties(Value());  // null is ignored
    EXPECT_TRUE(a->simpleData()->properties().isIdenticalTo(properties));

    // The deep copy ends the sharing for b alone, which therefore still holds 0.9 after the value
    // here becomes 0.1.
    b->simpleData()->setProperties(properties.deepMutableCopy());
    properties.setValue("Contrast", "0.1");
    EXPECT_EQ(b->simpleData()->properties().stringValue("Contrast"), "0.9");
}

TEST(ExperimentTree, RemovingChildrenRespectsProtection)
{
    auto parent = group("P");
    auto locked = leaf("Locked", true);
    auto free = leaf("Free");
    auto stranger = leaf("Stranger");
    parent->insertChildren({locked, free}, 0);

    LogCapture log;
    // Refused with a log line and no other effect: the node stays in the list and keeps its parent
    // link.
    parent->removeChild(locked);
    EXPECT_EQ(parent->numberOfChildren(), 2);
    EXPECT_EQ(locked->nodeParent(), parent);
    parent->removeChild(stranger);
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith("Found undeletable node at index 0: {Locked}"));
    // A node that is not a child has no index, and the largest 32-bit int is logged in its place.
    EXPECT_TRUE(log.lines()[1].startsWith("Found undeletable node at index 2147483647: {Stranger}"));

    free->removeFromParent();
    EXPECT_EQ(parent->numberOfChildren(), 1);
    // Removal must clear the link to the parent as well as the entry in the list.
    EXPECT_EQ(free->nodeParent(), nullptr);

    parent->removeChildren();  // protection is not consulted
    EXPECT_EQ(parent->numberOfChildren(), 0);
}

TEST(ExperimentTree, MinimumCoverKeepsTopMostSelectedNodes)
{
    auto root = group("root");
    auto a = group("A");
    auto child = group("child");
    auto grandchild = leaf("grandchild");
    auto b = leaf("B");
    root->insertChildren({a, b}, 0);
    a->insertChild(child, 0);
    child->insertChild(grandchild, 0);

    struct Case {
        TreeNode::List selection;
        QStringList cover;
    };
    // A node is dropped when any of its ancestors is selected too. The order of selection does not
    // matter, as {child, a} shows, and {grandchild, a} needs the check to climb past the
    // unselected child between them.
    const Case cases[] = {
        {{a, child, grandchild, b}, {"A", "B"}},
        {{child, a}, {"A"}},
        {{grandchild, a}, {"A"}},
        {{grandchild, b}, {"grandchild", "B"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(TreeNode::minimumNodeCoverFromNodesInArray(c.selection)), c.cover);

    // A node counts as its own descendant.
    EXPECT_TRUE(grandchild->isDescendantOfNode(grandchild));
    EXPECT_TRUE(grandchild->isDescendantOfNode(a));
    EXPECT_FALSE(a->isDescendantOfNode(grandchild));
    EXPECT_TRUE(b->isDescendantOfNodeInArray({a, root}));
}

TEST(ExperimentTree, SortingIsByCaseSensitiveNameAtEveryLevel)
{
    auto root = group("root");
    auto inner = group("m");
    // Inserted out of order. Capitals have lower codes than small letters, so A comes before a,
    // and the group m has to be sorted inside as well as moved to its place.
    root->insertChildren({leaf("b"), leaf("A"), inner, leaf("a")}, 0);
    inner->insertChildren({leaf("z"), leaf("Z")}, 0);
    root->recursiveSortChildren();
    EXPECT_EQ(names(root->children()), (QStringList{"A", "a", "b", "m"}));
    EXPECT_EQ(names(inner->children()), (QStringList{"Z", "z"}));
    EXPECT_EQ(leaf("Gabor")->description(), "{Gabor}");
    EXPECT_EQ(TreeNodeData().compare(TreeNodeData()), -1);
}

TEST(ExperimentTree, ChildrenArrayIsACopyAndInitDoesNotRelinkChildren)
{
    auto parent = group("P");
    auto first = leaf("first");
    parent->insertChild(first, 0);
    // The list is copied here, so the child added next does not appear in it.
    const TreeNode::List snapshot = parent->children();
    parent->insertChild(leaf("second"), 1);
    EXPECT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(parent->lastChild(), parent->childAtIndex(1));
    EXPECT_EQ(group("empty")->lastChild(), nullptr);

    auto other = TreeNode::initWithData(std::make_shared<TreeNodeData>(), nullptr, {first}, true);
    EXPECT_EQ(other->numberOfChildren(), 1);
    // Unlike insertChild, initWithData lists the given children without changing their parent
    // links, so first is now in two lists but still points to P.
    EXPECT_EQ(first->nodeParent(), parent);
}

TEST(ExperimentTree, ArchivedCopyCarriesTheSubtreeButNotTheParent)
{
    auto root = group("root");
    auto experiment = group("Exp");
    auto stimulus = leaf("Gabor", true);
    // The nested array lets the checks below cover containers inside the properties, not just flat
    // values.
    stimulus->simpleData()->setProperties(Dictionary{{"Size", 2.5}, {"List", Value(Array{1, "x"})}});
    stimulus->simpleData()->setIsValid(-3);
    root->insertChild(experiment, 0);
    experiment->insertChild(stimulus, 0);

    // Archived from the middle of the tree, so that there is a parent which must not be carried
    // along.
    const auto copy = TreeNode::fromArchivedData(experiment->archivedData());
    ASSERT_TRUE(copy);
    EXPECT_NE(std::dynamic_pointer_cast<SimpleTreeNode>(copy), nullptr);
    EXPECT_EQ(copy->nodeParent(), nullptr);
    ASSERT_EQ(copy->numberOfChildren(), 1);
    const SimpleNodeData* data = simpleNodeData(copy->childAtIndex(0));
    EXPECT_EQ(data->name(), "Gabor");
    EXPECT_TRUE(data->isProtected());
    EXPECT_EQ(data->isValid(), -3);
    EXPECT_FALSE(copy->childAtIndex(0)->isDeletable());
    EXPECT_EQ(data->properties(), stimulus->simpleData()->properties());
    // Equal in content but a separate container, so editing the copy cannot change the original.
    EXPECT_FALSE(data->properties().isIdenticalTo(stimulus->simpleData()->properties()));

    auto pasteTarget = group("Target");
    pasteTarget->insertChildren({copy}, 0);
    // Inserting is what gives the detached copy its new parent.
    EXPECT_EQ(copy->nodeParent(), pasteTarget);

    // Bytes that are not an archive give null.
    EXPECT_EQ(TreeNode::fromArchivedData("garbage"), nullptr);
}

// Only the kind "Protected" and the root form lock a group; a folder of an imported set without a
// kind keeps what its entry says.
TEST(ExperimentTree, GroupsAreLockedByTheirKindOrAsTheRootOnly)
{
    // Validity shows where a lock came from. A lock by kind or as the root form sets it to -2,
    // even over a stored Protected of false, while a lock stored in the entry leaves it as read,
    // or at -1 when there is no Valid key. OVRoot marks the root only when no kind is given.
    const struct {
        const char* name;
        Dictionary form;
        bool isProtected;
        int valid;
    } cases[] = {
        {"folder without a kind", {{"Group", "Imported"}, {"Valid", 1}}, false, 1},
        {"folder without a kind, stored locked", {{"Group", "Imported"}, {"Protected", true}}, true, -1},
        {"kind Protected", {{"Group", "Trash"}, {"Kind", "Protected"}, {"Protected", false}}, true, -2},
        {"root form", {{"Group", "OVRoot"}, {"Entries", Value(Array{})}}, true, -2},
        {"a group with a kind named OVRoot", {{"Group", "OVRoot"}, {"Kind", "Experiment"}}, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto node = SimpleTreeNode::treeFromDictionary(c.form);
        EXPECT_EQ(node->simpleData()->isProtected(), c.isProtected);
        EXPECT_EQ(node->isDeletable(), !c.isProtected);
        EXPECT_EQ(node->simpleData()->isValid(), c.valid);
    }

    // The outer form is locked as the root, and that lock must not pass down to the folder inside
    // it.
    const Dictionary imported{{"Entries", Value(Array{Value(Dictionary{{"Group", "Folder"}})})},
                              {"Group", "OVRoot"}};
    const auto folder = SimpleTreeNode::treeFromDictionary(imported)->childAtIndex(0);
    EXPECT_FALSE(simpleNodeData(folder)->isProtected()) << "a nested folder without a kind";
}

namespace {

// A chain of groups depth levels deep, archived.
QByteArray archivedChain(int depth)
{
    auto top = group("0");
    auto bottom = top;
    // Starts at 1 because top is already the first level: a depth of 1 archives a single node, and
    // a depth of 3 the groups 0, 1 and 2.
    for (int level = 1; level < depth; ++level) {
        auto next = group(QString::number(level));
        bottom->insertChild(next, 0);
        bottom = next;
    }
    return top->archivedData();
}

}  // namespace

TEST(ExperimentTree, ArchivesNestingPastTheLimitAreRefused)
{
    // Exactly at the limit must still be read; one level more is refused as a whole, with no
    // shortened tree returned.
    const auto atLimit = TreeNode::fromArchivedData(archivedChain(TreeNode::maximumDepth));
    ASSERT_TRUE(atLimit);
    // The parent links are set again on reading.
    EXPECT_EQ(atLimit->childAtIndex(0)->nodeParent(), atLimit);

    LogCapture log;
    EXPECT_EQ(TreeNode::fromArchivedData(archivedChain(TreeNode::maximumDepth + 1)), nullptr);
    EXPECT_EQ(log.lines(), QStringList{"Error in TreeNode::initWithCoder: the archived tree nests deeper than "
                                       "1000 levels; nothing is read"});
}
