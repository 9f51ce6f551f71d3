#pragma once
// Every experiment of the user in one tree, and how that tree lives on disk: the experiments store
// file, its two protected groups "Storage" and "Trash", the demo experiments, imported and exported
// sets, packages for client stations, and the experiment identifiers that must stay unique among
// the experiments the designer runs. The tree changes only through insertNodes, removeNode and the
// installation of a whole new tree, the points the outline view wraps with its notifications.
// Main thread only.

#include "model/tree/SimpleTreeNode.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tp {

namespace experimentsfile {
enum class ReadFailure;
}  // namespace experimentsfile

class DesignerDialogs;
class DesignerLog;
class SessionInformationDataSource;

// Told around every change of the tree's shape, so that a view keeps its rows, selection and
// expansion in step: before and after an insertion or a removal among one parent's children, and
// around the installation of a whole new tree.
class ExperimentTreeObserver {
public:
    virtual ~ExperimentTreeObserver() = default;
    virtual void treeWillInsert(const TreeNode::Ptr& parent, int first, int count) = 0;
    virtual void treeDidInsert() = 0;
    virtual void treeWillRemove(const TreeNode::Ptr& parent, int first, int count) = 0;
    virtual void treeDidRemove() = 0;
    // A node leaves row sourceRow of sourceParent for position index of parent, the index counted
    // before it leaves.
    virtual void treeWillMove(const TreeNode::Ptr& sourceParent, int sourceRow,
                              const TreeNode::Ptr& parent, int index) = 0;
    virtual void treeDidMove() = 0;
    virtual void treeWillBeReplaced() = 0;
    virtual void treeWasReplaced() = 0;
};

class ExperimentsStore {
public:
    ExperimentsStore(DesignerLog& log, DesignerDialogs& dialogs,
                     const SessionInformationDataSource& identifiers);
    ~ExperimentsStore();
    ExperimentsStore(const ExperimentsStore&) = delete;
    ExperimentsStore& operator=(const ExperimentsStore&) = delete;

    // An experiment node, and a folder of experiments (a group of kind "Undefined").
    static bool isExperiment(const SimpleNodeData* data);
    static bool isFolder(const SimpleNodeData* data);

    // The store file in the application-support folder, "DefaultExperiments.etspx".
    static QString storePath();

    // ---- The tree ----
    const std::shared_ptr<SimpleTreeNode>& treeData() const { return root; }
    const TreeNode::Ptr& storageNode() const { return storage; }
    const TreeNode::Ptr& trashNode() const { return trash; }
    const QString& currentexperimentsfile() const { return currentFile; }
    // Where the tree's editors report what they refused.
    DesignerLog& designerLog() const { return log; }

    // Inserts nodes, in order, among the children of parent at index (clamped).
    void insertNodes(const TreeNode::Ptr& parent, const TreeNode::List& nodes, int index);
    // Removes a node from its parent; a protected node stays (logged, see TreeNode::removeChild).
    void removeNode(const TreeNode::Ptr& node);
    // Moves a node to position index among parent's children, the index counted before the node
    // leaves its place. False, with nothing moved, for a protected node or a parent inside the
    // node's own subtree; a move onto its own place changes nothing and is true. Experiments
    // moved out of "Storage" or the Trash get new identifiers where theirs are taken.
    bool moveNode(const TreeNode::Ptr& node, const TreeNode::Ptr& parent, int index);
    // Erases every child of a group (emptying the Trash).
    void removeAllChildren(const TreeNode::Ptr& group);
    // The one observer of the tree's shape (the outline model); null for none.
    void setObserver(ExperimentTreeObserver* watcher) { observer = watcher; }

    // ---- Loading and saving ----
    // The load when the designer is set up: the store, or an empty tree with the demo
    // experiments. A store that cannot be read is kept beside itself and the user told, in one
    // alert, where and how to get the experiments back. False only when not even the empty tree
    // could be installed.
    bool loadAtSetUp();
    // Reads an experiments file and installs its tree (an empty path installs an empty tree); the
    // store installed before is saved first. False, with the tree unchanged, when the file could
    // not be read.
    bool initWithExperimentsFileatPath(const QString& path);
    // Writes the tree, atomically; a failure is a designer-log error naming the file, the
    // previous file staying whole.
    bool SaveExperiments(const QString& path);
    bool SaveExperiments();

    // The protected top-level group of that name, created at the end of the top level when
    // missing.
    TreeNode::Ptr lookForProtectedItem(const QString& name);

    // ---- Sets ----
    // Merges a set's top-level nodes at the top of "Storage" (its own "Storage" and "Trash"
    // groups excepted; with doNotDuplicate, namesakes of experiments directly in "Storage" too).
    void importExperimentsData(const Dictionary& root, bool doNotDuplicate);
    bool importExperimentsFile(const QString& path, bool doNotDuplicate);
    // Writes nodes as a set file "<name>.etspx" in a folder ("~" allowed), asking before
    // replacing a file; true when the file was written.
    bool saveExperimentsSet(const TreeNode::List& nodes, const QString& name, const QString& folder);

    // ---- Packages ----
    bool saveExperimentsPackage(const TreeNode::List& nodes, const QString& name,
                                const QString& folder);
    bool loadPackagedExperimentsFromFile(const QString& packagePath);

    // ---- Storage and Trash ----
    // Renews clashing identifiers, then puts the nodes, in order, at the top of "Storage".
    void addItemToStorage(const TreeNode::List& nodes);
    void addItemToTrash(const TreeNode::List& nodes);

    // ---- Experiment identifiers ----
    // The "ExpID" of every experiment at the top level or in folders ("Undefined" groups) at any
    // depth; "Storage", "Trash" and groups of other kinds do not count.
    QStringList getExperimentIDList() const;
    static void getExperimentIDList(QStringList& list, const TreeNode::List& nodes);
    // Gives every experiment among the nodes (and in their folders) whose identifier is in the
    // list a new one, adding each new identifier to the list.
    void updateExperimentID(const TreeNode::List& nodes);
    void updateExperimentID(const TreeNode::List& nodes, QStringList& list) const;

    void cleanup();

private:
    void installTree(std::shared_ptr<SimpleTreeNode> tree);
    // Inside "Storage" or the Trash, or one of them.
    bool isSetAside(const TreeNode::Ptr& node) const;
    void mergeDemoExperiments(bool readFromFile);
    // The path the unreadable store was kept as; empty when it could not be moved.
    QString setAsideUnreadableStore(const QString& path);
    // One alert at start: the store could not be read, where it is kept and how to get the
    // experiments back.
    void tellUnreadableStore(const QString& path, const QString& reason, experimentsfile::ReadFailure failure,
                             const QString& kept);
    // A set or package name that names one file; otherwise the invalid-name alert.
    bool acceptsName(const QString& name);
    bool writeRootForm(const QString& target, const TreeNode::List& nodes, const char* whatKind);

    DesignerLog& log;
    DesignerDialogs& dialogs;
    const SessionInformationDataSource& identifiers;
    std::shared_ptr<SimpleTreeNode> root;
    TreeNode::Ptr storage;
    TreeNode::Ptr trash;
    QString currentFile;
    QString readFailure;  // why the last experiments file could not be read
    experimentsfile::ReadFailure readFailureKind{};
    ExperimentTreeObserver* observer = nullptr;
};

}  // namespace tp
