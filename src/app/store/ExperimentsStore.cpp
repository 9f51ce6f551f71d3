/*
 * Holds the user's experiments as one tree in memory and moves that tree, or parts of it, to and
 * from property list files. Files that are loaded or imported are read through experimentsfile and
 * turned into nodes; a load then replaces the whole tree and merges the demos, while an import
 * adds its nodes to "Storage". Saving goes the other way, from nodes to a root form that
 * experimentsfile writes. The current file path decides where a plain save goes, and an empty path
 * turns saving off. Changes to the tree's shape are announced to the observer before and after
 * they happen, so notices and changes must stay paired. A load has to come first: until then there
 * is no root, "Storage" or "Trash" to work on.
 */
#include "app/store/ExperimentsStore.h"

#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/store/ExperimentsFile_p.h"
#include "data/database/SessionInformationDataSource.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/Backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace tp {

namespace {

const QString kindExperiment = QStringLiteral("Experiment");
// Marks a group as an ordinary folder, the only kind of group whose experiments count when
// identifiers are collected.
const QString kindUndefined = QStringLiteral("Undefined");
// Together with the name, this kind identifies the "Storage" and "Trash" groups at the top level.
const QString kindProtected = QStringLiteral("Protected");
const QString storageName = QStringLiteral("Storage");
const QString trashName = QStringLiteral("Trash");
const QString keyExpID = QStringLiteral("ExpID");
const QString continueButton = QStringLiteral("Continue");

// The alerts of writing a set and of writing a package, which differ only in their words.
struct WriteAlerts {
    // Text of the alert shown when a folder already stands at the target path; its title is the
    // same for sets and packages.
    const char* existsAsFolder;
    // Title of the question asked before an existing file is replaced.
    const char* existsAsFileTitle;
    const char* failedTitle;
    const char* failedMessage;
};
constexpr WriteAlerts kSetAlerts{"Please, change the set name.", "Export File already Exists!",
                                 "Set Export failed!", "Check set name and folder."};
constexpr WriteAlerts kPackageAlerts{"Please, change the package name.", "Package already Exists!",
                                     "Package creation failed!", "Check package name and folder."};

// The tree of a first start, or of a store that could not be read. Its root carries rootGroupName,
// so it passes the same hasRootName check as a tree read from a file; the protected groups are
// added later by installTree.
std::shared_ptr<SimpleTreeNode> emptyTree()
{
    return SimpleTreeNode::treeFromDictionary(
        Dictionary{{QStringLiteral("Group"), QString::fromLatin1(rootGroupName)}});
}

// A null tree and a root without data both count as a wrong name, so callers can pass the result
// of treeFromDictionary without testing it first.
bool hasRootName(const std::shared_ptr<SimpleTreeNode>& tree)
{
    const SimpleNodeData* data = tree ? tree->simpleData() : nullptr;
    return data && data->name() == QLatin1String(rootGroupName);
}

}  // namespace

// The three collaborators are kept by reference and must outlive the store. No tree exists yet:
// root, "Storage" and "Trash" stay null until a load installs them.
ExperimentsStore::ExperimentsStore(DesignerLog& log, DesignerDialogs& dialogs,
                                   const SessionInformationDataSource& identifiers)
    : log(log), dialogs(dialogs), identifiers(identifiers)
{
}

// Nothing is written here: changes made since the last save need a SaveExperiments call before the
// store goes away.
ExperimentsStore::~ExperimentsStore() = default;

bool ExperimentsStore::isExperiment(const SimpleNodeData* data)
{
    return data && data->kind() == kindExperiment;
}

// Being a group is not enough. "Storage" and "Trash" are groups of kind "Protected" and fail this
// test, which is what keeps their contents out of getExperimentIDList.
bool ExperimentsStore::isFolder(const SimpleNodeData* data)
{
    return data && data->isGroup() && data->kind() == kindUndefined;
}

QString ExperimentsStore::storePath()
{
    return pathForCustomDataFile(QStringLiteral("DefaultExperiments.etspx"));
}

// ---- The tree ----

void ExperimentsStore::insertNodes(const TreeNode::Ptr& parent, const TreeNode::List& nodes,
                                   int index)
{
    if (!parent || nodes.empty())
        return;
    // Clamped before the observer is told, so that the announced row and the real one agree. With
    // three children, index 9 becomes 3 (append) and -2 becomes 0.
    index = std::clamp(index, 0, parent->numberOfChildren());
    if (observer)
        observer->treeWillInsert(parent, index, int(nodes.size()));
    parent->insertChildren(nodes, index);
    if (observer)
        observer->treeDidInsert();
}

void ExperimentsStore::removeNode(const TreeNode::Ptr& node)
{
    const TreeNode::Ptr parent = node ? node->nodeParent() : nullptr;
    if (!parent)
        return;
    const int index = parent->indexOfChild(node);
    // Works out beforehand whether the removal will be refused. The observer must not be told of a
    // removal that then does not happen, or its rows would no longer match the tree.
    const bool removable = index != TreeNode::notFound && !(node->nodeData() && node->nodeData()->isProtectedData());
    if (removable && observer)
        observer->treeWillRemove(parent, index, 1);
    // Called even when the removal is known to be refused, because this call is what puts the
    // refusal in the log.
    node->removeFromParent();  // a refused removal is logged there
    if (removable && observer)
        observer->treeDidRemove();
}

bool ExperimentsStore::moveNode(const TreeNode::Ptr& node, const TreeNode::Ptr& parent, int index)
{
    const TreeNode::Ptr from = node ? node->nodeParent() : nullptr;
    if (!from || !parent || parent->isDescendantOfNode(node) ||
        (node->nodeData() && node->nodeData()->isProtectedData()))
        return false;
    const int row = from->indexOfChild(node);
    if (row == TreeNode::notFound)
        return false;
    index = std::clamp(index, 0, parent->numberOfChildren());
    // Index counts positions before the node leaves, so both its own row and the one just after it
    // mean "stay here". For a node at row 1, index 1 and index 2 change nothing, and the observer
    // hears nothing.
    if (from == parent && (index == row || index == row + 1))
        return true;
    // An experiment leaving "Storage" or the Trash joins those the designer runs: an identifier
    // one of them already has is renewed, or two experiments would mix their sessions.
    if (isSetAside(from) && !isSetAside(parent))
        updateExperimentID({node});
    // The identifiers had to be checked before this point, while the node still sat in "Storage"
    // or the Trash, where getExperimentIDList does not look. Once moved, the node would find its
    // own identifier in the list and seem to clash with itself.
    if (observer)
        observer->treeWillMove(from, row, parent, index);
    from->removeChild(node);
    // Taking the node out shifts later siblings up by one, so a move further down the same parent
    // needs index - 1. In A B C D, moving A to index 3 leaves B C D and inserts at 2, giving B C A
    // D. The observer was given the uncorrected index, as its interface asks.
    parent->insertChild(node, from == parent && index > row ? index - 1 : index);
    if (observer)
        observer->treeDidMove();
    return true;
}

// The groups themselves count as well as what lies below them, because moveNode passes parents,
// and a direct child of "Storage" has "Storage" itself as parent. A group that is still null is
// skipped.
bool ExperimentsStore::isSetAside(const TreeNode::Ptr& node) const
{
    for (const TreeNode::Ptr& kept : {storage, trash})
        if (kept && (node == kept || node->isDescendantOfNode(kept)))
            return true;
    return false;
}

void ExperimentsStore::removeAllChildren(const TreeNode::Ptr& group)
{
    // An empty group returns before the observer is called, so it is never given a removal of zero
    // rows.
    if (!group || group->numberOfChildren() == 0)
        return;
    if (observer)
        observer->treeWillRemove(group, 0, group->numberOfChildren());
    group->removeChildren();
    if (observer)
        observer->treeDidRemove();
}

void ExperimentsStore::installTree(std::shared_ptr<SimpleTreeNode> tree)
{
    // The protected groups a new tree lacks are added before the view sees it.
    ExperimentTreeObserver* watcher = std::exchange(observer, nullptr);
    // The view is warned while the old root is still in place. From here to treeWasReplaced the
    // observer member is null, so the insertions lookForProtectedItem may make send no notices of
    // their own inside the replacement.
    if (watcher)
        watcher->treeWillBeReplaced();
    root = std::move(tree);
    storage = lookForProtectedItem(storageName);
    trash = lookForProtectedItem(trashName);
    observer = watcher;
    if (watcher)
        watcher->treeWasReplaced();
}

// ---- Loading and saving ----

bool ExperimentsStore::loadAtSetUp()
{
    const QString path = storePath();
    // Remembered now because setting the store aside frees the path. The later test of the same
    // path asks something else: whether an unreadable store is still there.
    const bool exists = QFileInfo::exists(path);
    QString kept;
    // A first start has no store yet: nothing is wrong, and the designer's log says nothing of it.
    if (!exists)
        appLog(QStringLiteral("No experiments file yet at %1: starting with the demo experiments").arg(path));
    else if (initWithExperimentsFileatPath(path))
        return true;
    else
        kept = setAsideUnreadableStore(path);
    // Taken out of the members before the second load, which clears both at its start; the alert
    // below would otherwise have no reason to give.
    const QString unread = std::exchange(readFailure, QString());
    const experimentsfile::ReadFailure unreadKind = std::exchange(readFailureKind, experimentsfile::ReadFailure::None);
    if (!initWithExperimentsFileatPath(QString()))
        return false;
    // A store that could be neither read nor set aside is never written over: saves then go
    // nowhere until the experimenter sees to it.
    if (!QFileInfo::exists(path))
        currentFile = path;
    // Told last, once the demo tree is in place and it is settled whether saves have a file to go
    // to, since the alert describes both.
    if (exists)
        tellUnreadableStore(path, unread, unreadKind, kept);
    return true;
}

// Renames rather than copies, which also frees the path for a new store. The time in the name runs
// to the millisecond, and QFile::rename refuses a name already in use, so an earlier kept store is
// not replaced. An empty result tells loadAtSetUp's alert that the file is still in its place.
QString ExperimentsStore::setAsideUnreadableStore(const QString& path)
{
    const QString aside =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path, aside)) {
        log.LogError(QStringLiteral("The unreadable experiments file was kept as: %1").arg(aside));
        return aside;
    }
    log.LogError(QStringLiteral("The unreadable experiments file at %1 could not be set aside: it "
                                "will not be written over, and the experiments are not saved")
                     .arg(path));
    return QString();
}

// The designer now shows the demos only: every experiment of the user's seems gone. The user is
// told what was wrong with the file, where it is kept and how to have the experiments back, from
// the newest backup archive on the Desktop (where Backup Experiments… writes them) when there is
// one. Mending a copy by hand is offered only where there is XML to mend.
void ExperimentsStore::tellUnreadableStore(const QString& path, const QString& reason,
                                           experimentsfile::ReadFailure failure, const QString& kept)
{
    using experimentsfile::ReadFailure;
    QStringList told;
    QString what;
    // Completes the sentence "Your experiments file '…' …", so each text starts with a verb. Kinds
    // without a case of their own, such as TooLarge or DamagedXml, take the default and show the
    // reader's reason in brackets when there is one.
    switch (failure) {
    case ReadFailure::Folder: what = QStringLiteral("is a folder, not a file"); break;
    case ReadFailure::Empty: what = QStringLiteral("is empty: it holds no experiments"); break;
    case ReadFailure::NotExperiments:
        what = QStringLiteral("is a property list but holds no experiments tree (%1)").arg(reason);
        break;
    default:
        what = reason.isEmpty() ? QStringLiteral("could not be read")
                                : QStringLiteral("could not be read (%1)").arg(reason);
        break;
    }
    // An empty kept path means the rename failed. The promise not to write over the file holds
    // because loadAtSetUp then leaves currentFile empty, and SaveExperiments does nothing with an
    // empty path.
    if (kept.isEmpty()) {
        told.append(QStringLiteral("Your experiments file '%1' %2, and it could not be set aside either: it stays "
                                   "as it is, it will not be written over, and nothing you change in the designer "
                                   "is saved until it is moved away.")
                        .arg(path, what));
    } else {
        const QString keptAs = failure == ReadFailure::Folder
                                   ? QStringLiteral("The folder is kept, whole, as '%1'.").arg(kept)
                               : failure == ReadFailure::Empty
                                   ? QStringLiteral("The empty file is kept as '%1'.").arg(kept)
                                   : QStringLiteral("It is kept, byte for byte, as '%1'.").arg(kept);
        // One arg call with all three texts replaces the markers in a single pass, so a path that
        // happens to contain "%2" is shown as it is. Chained calls would fill it with the next
        // text.
        told.append(QStringLiteral("Your experiments file '%1' %2. %3 The designer starts with the demo "
                                   "experiments only: your own experiments are not shown.")
                        .arg(path, what, keptAs));
    }
    const QString desktop = paths::desktop();
    const QString restored = desktop + QStringLiteral("/Library/Application Support/Tessaphorine");
    // The first entry is presented to the user as the newest backup, so the text relies on the
    // order of this list.
    const QStringList backups = backupsHoldingExperiments(desktop);
    if (!backups.isEmpty()) {
        told.append(QStringLiteral("To get them back from your newest backup, '%1' (written %2): choose "
                                   "Experiments > Restore Experiments… and open it, then choose Experiments > "
                                   "Import Experiments… and open DefaultExperiments.etspx in '%3'. The "
                                   "experiments go to \"Storage\".")
                        .arg(backups.front(),
                             QLocale().toString(QFileInfo(backups.front()).lastModified(), QLocale::ShortFormat),
                             restored));
    } else {
        told.append(QStringLiteral("No backup archive (.ztspx) holding them was found in '%1'. If you have one "
                                   "elsewhere, choose Experiments > Restore Experiments… and open it, then "
                                   "choose Experiments > Import Experiments… and open DefaultExperiments.etspx "
                                   "in '%2'.")
                        .arg(desktop, restored));
    }
    // Needs both a kept copy to work on and damaged XML. An empty file, a folder or a file of
    // another format gives an editor nothing to mend.
    if (!kept.isEmpty() && experimentsfile::isMendableInTextEditor(failure))
        told.append(QStringLiteral("The kept file is an XML property list: a copy of it mended in a text editor, "
                                   "its name ending in .etspx, can be opened with Experiments > Import "
                                   "Experiments… as well."));
    dialogs.runAlert(QStringLiteral("Your experiments file could not be read"), told.join(QStringLiteral("\n\n")),
                     {continueButton});
}

// Works in an order that protects the installed tree: read and check the new file, save the old
// tree to its own file, install the new one, merge the demos, and only then adopt the new path. A
// file that fails the first checks leaves tree and currentFile as they were, with the cause in
// readFailure and readFailureKind for loadAtSetUp.
bool ExperimentsStore::initWithExperimentsFileatPath(const QString& path)
{
    std::shared_ptr<SimpleTreeNode> tree;
    const bool fromFile = !path.isEmpty();
    readFailure.clear();
    readFailureKind = experimentsfile::ReadFailure::None;
    if (fromFile) {
        QString reason;
        const std::optional<Dictionary> contents = experimentsfile::read(path, &reason, &readFailureKind);
        if (!contents) {
            log.LogError(QStringLiteral("Cannot open experiment file at path: %1").arg(path));
            appLog(QStringLiteral("Error in initWithExperimentsFileatPath: %1").arg(reason));
            readFailure = reason;
            return false;
        }
        tree = SimpleTreeNode::treeFromDictionary(*contents);
    } else {
        tree = emptyTree();
    }
    // The read succeeded, so the reader reported no failure; the reason and kind are set here for
    // a property list that is something other than an experiments tree.
    if (!hasRootName(tree)) {
        readFailure = QStringLiteral("its root is not the group \"%1\"").arg(QLatin1String(rootGroupName));
        readFailureKind = experimentsfile::ReadFailure::NotExperiments;
        log.LogError(
            QStringLiteral("Cannot create a valid representation of the experiment file at path: %1")
                .arg(path));
        return false;
    }
    // Must come before installTree, while root still belongs to currentFile; afterwards the new
    // tree would be written into the old file. On the first load currentFile is empty and nothing
    // is saved.
    if (!currentFile.isEmpty())
        SaveExperiments(currentFile);

    auto previousRoot = root;
    auto previousStorage = storage;
    auto previousTrash = trash;
    installTree(std::move(tree));
    if (!storage || !trash) {
        log.LogError(
            QStringLiteral("Cannot create a valid representation of the experiment file at path: %1")
                .arg(path));
        if (observer)
            observer->treeWillBeReplaced();
        root = previousRoot;
        storage = previousStorage;
        trash = previousTrash;
        if (observer)
            observer->treeWasReplaced();
        return false;
    }
    // The argument says whether "Storage" may already hold the demos: a file saved earlier can, an
    // empty tree cannot.
    mergeDemoExperiments(fromFile);
    currentFile = path;
    return true;
}

// Demos arrive by the ordinary import, so they land in "Storage". After a load from a file, names
// already directly in "Storage" are left alone: with X there and X and Y in the demo set, only Y
// is added. A demo the user has moved elsewhere or erased is therefore added again at the next
// load.
void ExperimentsStore::mergeDemoExperiments(bool readFromFile)
{
    const QString demo = paths::resource(QStringLiteral("DemoExperiments.etspx"));
    if (QFileInfo::exists(demo))
        importExperimentsFile(demo, readFromFile);
    appLog(readFromFile ? QStringLiteral("DEFAULT_EXPERIMENTS may have been updated")
                        : QStringLiteral("DEFAULT_EXPERIMENTS added"));
}

// Writing to another path does not change currentFile, so a later plain save still goes to the
// installed tree's own file. A missing root or an empty path returns false without a log entry.
bool ExperimentsStore::SaveExperiments(const QString& path)
{
    if (!root || path.isEmpty())
        return false;
    QString reason;
    if (!experimentsfile::write(path, rootFormFromItems(root->children()), &reason)) {
        log.LogError(QStringLiteral("Could not save the experiments to %1: %2").arg(path, reason));
        return false;
    }
    return true;
}

bool ExperimentsStore::SaveExperiments()
{
    appLog(QStringLiteral("Saving Experiments..."));
    return SaveExperiments(currentFile);
}

TreeNode::Ptr ExperimentsStore::lookForProtectedItem(const QString& name)
{
    if (!root)
        return nullptr;
    // Name and kind must both match: a folder the user happened to call "Trash" has another kind
    // and is not taken for the protected group.
    for (const TreeNode::Ptr& child : root->children()) {
        const SimpleNodeData* data = simpleNodeData(child);
        if (data && data->name() == name && data->kind() == kindProtected)
            return child;
    }
    auto group = SimpleTreeNode::create(SimpleNodeData::groupDataWithName(name, kindProtected, true, -2),
                                        false);
    // Appended at the end so that the existing top-level nodes keep their rows.
    insertNodes(root, {group}, root->numberOfChildren());
    return group;
}

// ---- Sets ----

void ExperimentsStore::importExperimentsData(const Dictionary& set, bool doNotDuplicate)
{
    const auto tree = SimpleTreeNode::treeFromDictionary(set);
    if (!hasRootName(tree) || !storage)
        return;
    if (tree->numberOfChildren() == 0) {
        log.LogWarning(QStringLiteral("The imported data is empty!"));
        return;
    }
    // Names are gathered once, before anything is added. Two nodes of the same name within the set
    // are therefore both taken when "Storage" had neither.
    QStringList namesInStorage;
    if (doNotDuplicate)
        for (const TreeNode::Ptr& child : storage->children())
            if (const SimpleNodeData* data = simpleNodeData(child))
                namesInStorage.append(data->name());

    TreeNode::List taken;
    for (const TreeNode::Ptr& child : tree->children()) {
        const SimpleNodeData* data = simpleNodeData(child);
        // Compared by name alone, so any top-level node of the set with one of these names is left
        // out together with all it contains.
        if (!data || data->name() == storageName || data->name() == trashName)
            continue;
        if (doNotDuplicate && namesInStorage.contains(data->name()))
            continue;
        log.LogMessage(
            QStringLiteral("Experiment entitled '%1' imported in Storage area.").arg(data->name()));
        taken.push_back(child);
    }
    // Detaches the nodes from the temporary tree before they get a new parent; taken keeps the
    // chosen ones alive in between.
    tree->removeChildren();
    addItemToStorage(taken);
}

// True means that the file was read, not that nodes were added: a set with another root name, or
// one holding only known names, gives true as well.
bool ExperimentsStore::importExperimentsFile(const QString& path, bool doNotDuplicate)
{
    QString reason;
    const std::optional<Dictionary> set = experimentsfile::read(path, &reason);
    if (!set) {
        appLog(QStringLiteral("Could not import data from %1").arg(path));
        appLog(QStringLiteral("Error in importExperimentsFile: %1").arg(reason));
        return false;
    }
    importExperimentsData(*set, doNotDuplicate);
    return true;
}

bool ExperimentsStore::writeRootForm(const QString& target, const TreeNode::List& nodes,
                                     const char* whatKind)
{
    // Only the exact word "package" selects the package texts; any other value gets those of a
    // set.
    const WriteAlerts& alerts = qstrcmp(whatKind, "package") == 0 ? kPackageAlerts : kSetAlerts;
    const QFileInfo info(target);
    if (info.isDir()) {
        dialogs.runAlert(QStringLiteral("Export Name already Exists as a Folder!"),
                         QString::fromLatin1(alerts.existsAsFolder), {continueButton});
        return false;
    }
    // QFileInfo::exists follows links and is false for a link whose target is gone. The isSymLink
    // test makes such a link lead to the question too.
    if (info.exists() || info.isSymLink()) {
        const int answer = dialogs.runAlert(QString::fromLatin1(alerts.existsAsFileTitle),
                                            QStringLiteral("Do you want to overwrite it?"),
                                            {QStringLiteral("No"), QStringLiteral("Yes")});
        // The answer is the button's position: 0 for No, 1 for Yes. Anything but Yes leaves the
        // existing file alone.
        if (answer != 1)
            return false;
    }
    QString reason;
    // Agreeing to overwrite does not cover a link that leads elsewhere: the target, with links
    // resolved, must still lie in the folder it was named in.
    const bool inside = experimentsfile::isInsideFolder(target, info.absolutePath());
    if (!inside)
        reason = QStringLiteral("the file links out of its folder");
    // When the target lies outside, the write is skipped by the short circuit, and the reason set
    // above is the one that gets logged.
    if (!inside || !experimentsfile::write(target, rootFormFromItems(nodes), &reason)) {
        appLog(QStringLiteral("Error in writing %1: %2").arg(target, reason));
        dialogs.runAlert(QString::fromLatin1(alerts.failedTitle),
                         QString::fromLatin1(alerts.failedMessage), {continueButton});
        return false;
    }
    return true;
}

// Must be asked before the name is joined to a folder, since the name becomes part of the path
// that is written.
bool ExperimentsStore::acceptsName(const QString& name)
{
    if (experimentsfile::isValidSetName(name))
        return true;
    dialogs.runAlert(QStringLiteral("Set Name is Invalid!"), QStringLiteral("Check set name."),
                     {continueButton});
    return false;
}

bool ExperimentsStore::saveExperimentsSet(const TreeNode::List& nodes, const QString& name,
                                          const QString& folder)
{
    if (!acceptsName(name))
        return false;
    const QString dir = experimentsfile::expandTilde(folder);
    // No folder would mean the program's working folder: never where the experimenter looks.
    if (dir.isEmpty()) {
        dialogs.runAlert(QString::fromLatin1(kSetAlerts.failedTitle),
                         QString::fromLatin1(kSetAlerts.failedMessage), {continueButton});
        return false;
    }
    QDir().mkpath(dir);
    return writeRootForm(QDir(dir).absoluteFilePath(name + QStringLiteral(".etspx")), nodes, "set");
}

// ---- Packages ----

bool ExperimentsStore::saveExperimentsPackage(const TreeNode::List& nodes, const QString& name,
                                              const QString& folder)
{
    if (!acceptsName(name))
        return false;
    // A package is a folder, not a file: the name "Day1" gives Day1.ptspx with experiments.etspx
    // inside. An existing package folder is accepted, and the overwrite question is then about the
    // file within it.
    const QString package = QDir(experimentsfile::expandTilde(folder))
                                .absoluteFilePath(name + QStringLiteral(".ptspx"));
    if (!QDir().mkpath(package))
        appLog(QStringLiteral("Failed to create package named '%1'").arg(name));
    return writeRootForm(package + QStringLiteral("/experiments.etspx"), nodes, "package");
}

// Replaces the whole tree, unlike importing a set. The previous tree is saved to its own file
// first, and on success the package's file becomes currentFile, so plain saves go into the package
// from then on.
bool ExperimentsStore::loadPackagedExperimentsFromFile(const QString& packagePath)
{
    const QString file = QDir(packagePath).absoluteFilePath(QStringLiteral("experiments.etspx"));
    // A package comes from elsewhere: its file must be its own, not a link out of it.
    const bool loaded =
        experimentsfile::isInsideFolder(file, packagePath) && initWithExperimentsFileatPath(file);
    appLog((loaded ? QStringLiteral("Succeeded to open file '%1'")
                   : QStringLiteral("Failed to open file '%1'"))
               .arg(packagePath));
    return loaded;
}

// ---- Storage and Trash ----

void ExperimentsStore::addItemToStorage(const TreeNode::List& nodes)
{
    if (nodes.empty() || !storage)
        return;
    // Clashes are sought only among experiments outside "Storage" and the Trash. Nodes in
    // "Storage" may therefore share an identifier with each other; moveNode checks again when one
    // leaves.
    updateExperimentID(nodes);
    insertNodes(storage, nodes, 0);
}

// Identifiers are left as they are, since nothing in the Trash counts as in use; the check comes
// when a node is moved out.
void ExperimentsStore::addItemToTrash(const TreeNode::List& nodes)
{
    if (trash)
        insertNodes(trash, nodes, 0);
}

// ---- Experiment identifiers ----

QStringList ExperimentsStore::getExperimentIDList() const
{
    QStringList list;
    if (root)
        getExperimentIDList(list, root->children());
    return list;
}

// Goes down into folders only, in tree order, and leaves out empty identifiers. An identifier that
// occurs twice is listed twice, which does no harm to the contains tests made on the list.
void ExperimentsStore::getExperimentIDList(QStringList& list, const TreeNode::List& nodes)
{
    for (const TreeNode::Ptr& node : nodes) {
        const SimpleNodeData* data = simpleNodeData(node);
        if (isExperiment(data)) {
            const QString expID = data->properties().stringValue(keyExpID);
            if (!expID.isEmpty())
                list.append(expID);
        } else if (isFolder(data)) {
            getExperimentIDList(list, node->children());
        }
    }
}

// For nodes that are not yet among the experiments the designer runs. Nodes already there would
// find their own identifiers in the freshly built list and be treated as clashes.
void ExperimentsStore::updateExperimentID(const TreeNode::List& nodes)
{
    QStringList list = getExperimentIDList();
    updateExperimentID(nodes, list);
}

void ExperimentsStore::updateExperimentID(const TreeNode::List& nodes, QStringList& list) const
{
    for (const TreeNode::Ptr& node : nodes) {
        const SimpleNodeData* data = simpleNodeData(node);
        if (isExperiment(data)) {
            Dictionary properties = data->properties();
            const QString previous = properties.stringValue(keyExpID);
            // With A1 in the list, an experiment carrying A1 goes on to a new identifier, while
            // one carrying B2, or none, is passed over.
            if (previous.isEmpty() || !list.contains(previous))
                continue;
            const QString renewed = identifiers.getNewExpID(list, previous);
            appLog(QStringLiteral("previousID: %1 newExpID: %2").arg(previous, renewed));
            properties.setValue(keyExpID, renewed);
            // The list is shared through the recursion, so the experiments that follow, in this
            // folder or others, are checked against this new identifier as well.
            list.append(renewed);
        } else if (isFolder(data)) {
            updateExperimentID(node->children(), list);
        }
    }
}

// Drops the tree without saving it. With root gone, SaveExperiments returns false, so a late save
// cannot replace the store file with an empty tree, even though currentFile keeps its path.
void ExperimentsStore::cleanup()
{
    if (observer)
        observer->treeWillBeReplaced();
    storage.reset();
    trash.reset();
    if (root)
        root->removeChildren();
    root.reset();
    if (observer)
        observer->treeWasReplaced();
}

}  // namespace tp
