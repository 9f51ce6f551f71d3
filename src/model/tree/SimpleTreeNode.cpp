/*
 * Gives the generic tree its experiment data and converts nodes between live objects, nested
 * dictionaries and a binary stream. Reading a dictionary starts in treeFromDictionary, which
 * builds the group and lets initFromDictionary add the entries; the two call each other for nested
 * groups. Writing recurses in the same way between arrayFromItems and dictionaryOfNode. The
 * dictionary form carries neither the icon nor the expandable and deletable flags; on reading,
 * deletable is derived from the protection.
 */
#include "model/tree/SimpleTreeNode.h"

#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"

#include <QDataStream>

namespace tp {

namespace {
const QString keyGroup = QStringLiteral("Group");
const QString keyName = QStringLiteral("Name");
const QString keyEntries = QStringLiteral("Entries");
const QString keyKind = QStringLiteral("Kind");
const QString keyProperties = QStringLiteral("Properties");
const QString keyProtected = QStringLiteral("Protected");
const QString keyValid = QStringLiteral("Valid");
const QString kindProtected = QStringLiteral("Protected");

// The archive keeps properties as a binary property list, so every value type survives.
void writeProperties(QDataStream& out, const Dictionary& properties)
{
    out << plist::toData(properties, plist::Format::Binary);
}

// Bytes that do not parse as a property list give an empty dictionary instead of a failure, so the
// node is still read, only without properties.
Dictionary readProperties(QDataStream& in)
{
    QByteArray bytes;
    in >> bytes;
    const auto value = plist::fromData(bytes);
    return value ? value->toDictionary() : Dictionary();
}
}  // namespace

// ---- SimpleNodeData ----

SimpleNodeData::SimpleNodeData(const QString& name, bool isLeaf, const QString& kind,
                               bool isProtected, int isValid)
    : nodeName(name),
      leaf(isLeaf),
      expandable(!isLeaf),
      nodeKind(kind),
      protectedFlag(isProtected),
      validity(isValid)
{
}

std::shared_ptr<SimpleNodeData> SimpleNodeData::leafDataWithName(const QString& name,
                                                                 const QString& kind,
                                                                 bool isProtected, int isValid)
{
    return std::make_shared<SimpleNodeData>(name, true, kind, isProtected, isValid);
}

std::shared_ptr<SimpleNodeData> SimpleNodeData::groupDataWithName(const QString& name,
                                                                  const QString& kind,
                                                                  bool isProtected, int isValid)
{
    return std::make_shared<SimpleNodeData>(name, false, kind, isProtected, isValid);
}

void SimpleNodeData::setName(const QString& name)
{
    if (name != nodeName)
        nodeName = name;
}

void SimpleNodeData::setKind(const QString& kind)
{
    if (kind != nodeKind)
        nodeKind = kind;
}

void SimpleNodeData::setIconRep(const QImage& newIcon)
{
    if (newIcon != icon)
        icon = newIcon;
}

// A value of any kind other than dictionary leaves the present properties in place, so the
// dictionary readers can pass on whatever stands under "Properties" unchecked.
void SimpleNodeData::setProperties(const Value& properties)
{
    if (properties.isDictionary())
        nodeProperties = properties.toDictionary();
}

// Names are ordered by character code, so "Zeta" comes before "alpha". Data of another class takes
// part through its description.
int SimpleNodeData::compare(const TreeNodeData& other) const
{
    const auto* simple = dynamic_cast<const SimpleNodeData*>(&other);
    const QString otherName = simple ? simple->nodeName : other.description();
    const int order = QString::compare(nodeName, otherName, Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString SimpleNodeData::propertiesDescription() const
{
    return describe(nodeProperties);
}

// The field order is a contract with initWithCoder. The class tag written first is consumed by
// TreeNodeData::initWithCoder, which uses it to choose the reader, so the reader below starts at
// the kind.
void SimpleNodeData::encodeWithCoder(QDataStream& out) const
{
    out << archiveClassName();
    out << nodeKind << nodeName;
    out << bool(!icon.isNull());
    if (!icon.isNull())
        out << icon;
    writeProperties(out, nodeProperties);
    out << qint8(leaf) << qint8(expandable) << qint8(protectedFlag) << qint32(validity);
}

std::shared_ptr<SimpleNodeData> SimpleNodeData::initWithCoder(QDataStream& in)
{
    QString kind, name;
    in >> kind >> name;
    bool hasIcon = false;
    in >> hasIcon;
    QImage icon;
    if (hasIcon)
        in >> icon;
    const Dictionary properties = readProperties(in);
    qint8 leaf = 1, expandable = 0, isProtected = 0;
    qint32 valid = -1;
    in >> leaf >> expandable >> isProtected >> valid;
    // QDataStream keeps its first error, so this one check after the last field covers the reads
    // above it.
    if (in.status() != QDataStream::Ok)
        return nullptr;

    auto data = std::make_shared<SimpleNodeData>(QString(), leaf != 0, QString(), false, -1);
    data->setKind(kind);
    data->setName(name);
    data->setIconRep(icon);
    data->setProperties(properties);
    data->setIsLeaf(leaf != 0);
    // The constructor derives expandable as the opposite of leaf, so the stored flag has to be set
    // afterwards to survive the round trip.
    data->setIsExpandable(expandable != 0);
    data->setIsProtected(isProtected != 0);
    data->setIsValid(valid);
    return data;
}

// ---- SimpleTreeNode ----

std::shared_ptr<SimpleTreeNode> SimpleTreeNode::create(std::shared_ptr<SimpleNodeData> data,
                                                       bool deletable)
{
    return std::make_shared<SimpleTreeNode>(Token{}, std::move(data), deletable);
}

SimpleNodeData* SimpleTreeNode::simpleData() const
{
    return dynamic_cast<SimpleNodeData*>(nodeData().get());
}

// The pointer is borrowed: it is good only as long as the node or another owner holds the data
// object. Callers have to test for null, since a node may hold no data or data of another class.
SimpleNodeData* simpleNodeData(const TreeNode::Ptr& node)
{
    return node ? dynamic_cast<SimpleNodeData*>(node->nodeData().get()) : nullptr;
}

Dictionary propertiesOf(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data ? data->properties() : Dictionary();
}

std::shared_ptr<SimpleTreeNode> SimpleTreeNode::treeFromDictionary(const Dictionary& dictionary)
{
    const QString name = dictionary.stringValue(keyGroup);
    const QString kind = dictionary.stringValue(keyKind);
    bool isProtected = dictionary.boolValue(keyProtected, false);
    int valid = dictionary.intValue(keyValid, -1);
    // The container groups are locked whatever their entries say. The root form has no kind and is
    // one of them; any other group without a kind (a folder of an imported set) keeps its flags.
    const bool isRootForm = !dictionary.contains(keyKind) && name == QLatin1String(rootGroupName);
    // A dictionary with only "Group": "OVRoot" and "Entries" ends up protected, with validity -2
    // and not deletable. One with "Group": "Folder" and no kind or flags stays unprotected, with
    // validity -1 and deletable. The kind matches in any letter case, the root name only exactly.
    if (isRootForm || kind.compare(kindProtected, Qt::CaseInsensitive) == 0) {
        isProtected = true;
        valid = -2;
    }
    auto data = SimpleNodeData::groupDataWithName(name, kind, isProtected, valid);
    data->setProperties(dictionary.value(keyProperties));
    auto node = create(data, !isProtected);
    // The entries are added only once a shared pointer owns the node: insertChild links children
    // back through weak_from_this, which is still empty during construction.
    node->initFromDictionary(dictionary);
    return node;
}

void SimpleTreeNode::initFromDictionary(const Dictionary& dictionary)
{
    for (const Value& entry : dictionary.arrayValue(keyEntries)) {
        if (!entry.isDictionary()) {
            appLog(QStringLiteral("This may be a bug... a NSDictionary was expected!!!"));
            // A malformed entry is dropped by itself; the entries after it are still read.
            continue;
        }
        const Dictionary item = entry.toDictionary();
        TreeNode::Ptr child;
        // The presence of "Group" alone makes an entry a group, whatever its kind. An entry
        // without it becomes a leaf, and any "Entries" it holds are not read.
        if (item.contains(keyGroup)) {
            child = treeFromDictionary(item);
        } else {
            // Unlike for a group, the kind "Protected" does not lock a leaf; only its own flag
            // does.
            const bool isProtected = item.boolValue(keyProtected, false);
            auto data = SimpleNodeData::leafDataWithName(item.stringValue(keyName),
                                                         item.stringValue(keyKind), isProtected,
                                                         item.intValue(keyValid, -1));
            data->setProperties(item.value(keyProperties));
            child = create(data, !isProtected);
        }
        insertChild(child, numberOfChildren());
    }
}

// ---- writing ----

namespace {
Dictionary dictionaryOfNode(const TreeNode::Ptr& node)
{
    Dictionary out;
    const SimpleNodeData* data = simpleNodeData(node);
    // A node without experiment-tree data yields an empty dictionary, so arrayFromItems still
    // returns one item per node.
    if (!data)
        return out;
    // The leaf flag decides the form, not the number of children: a group without children is
    // written with an empty "Entries" and so stays a group when read back.
    if (data->isGroup()) {
        out.setValue(keyGroup, data->name());
        out.setValue(keyEntries, arrayFromItems(node->children()));
    } else {
        out.setValue(keyName, data->name());
    }
    out.setValue(keyKind, data->kind());
    out.setValue(keyProperties, data->properties());
    out.setValue(keyProtected, data->isProtected());
    out.setValue(keyValid, data->isValid());
    return out;
}
}  // namespace

Array arrayFromItems(const TreeNode::List& nodes)
{
    Array items;
    items.reserve(qsizetype(nodes.size()));
    for (const TreeNode::Ptr& node : nodes)
        items.append(dictionaryOfNode(node));
    return items;
}

// The missing "Kind" together with this group name is how treeFromDictionary recognises the root
// form. With a kind other than "Protected" added here, the group would come back unlocked.
Dictionary rootFormFromItems(const TreeNode::List& nodes)
{
    return Dictionary{{keyEntries, arrayFromItems(nodes)},
                      {keyGroup, QString::fromLatin1(rootGroupName)}};
}

}  // namespace tp
