/*
 * Turns a dictionary into a keyed archive and back, going through a libplist node tree in both
 * directions. The writer puts objects into one flat array while it walks the value, and containers
 * name their members by index in that array. The reader first checks the outer layout, then
 * follows those indices from the root and rebuilds the nested values. Both sides recurse with a
 * depth count and stop at the first fault, whose text stays in the fault field until the public
 * function hands it to the caller's error string.
 */
#include "model/values/KeyedArchive.h"

#include "model/values/PropertyListNodes_p.h"
#include "model/values/PropertyListScan_p.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace tp::plist {

namespace {

constexpr char kArchiverName[] = "NSKeyedArchiver";
constexpr uint64_t kArchiverVersion = 100000;
// Fills index 0 of the object array, which leaves UID 0 free to mean no object; the first real
// object gets UID 1.
constexpr char kNullObject[] = "$null";

// A keyed archive's property list nests four levels at most (the top, "$objects", a record, its
// member list); what nests deeper is no archive, and is not handed to the parser.
constexpr int kArchiveListNesting = 8;

// A kind picks the branch in ArchiveReader::readRecord, so a plain class and its mutable form read
// as the same sort of value.
enum class ArchivedKind { Dictionary, Array, String };

struct ArchivedClass {
    const char* name;
    ArchivedKind kind;
};
// The classes read, and the first of each kind is the one written.
constexpr ArchivedClass archivedClasses[] = {
    {"NSDictionary", ArchivedKind::Dictionary},
    {"NSArray", ArchivedKind::Array},
    {"NSString", ArchivedKind::String},
    {"NSMutableDictionary", ArchivedKind::Dictionary},
    {"NSMutableArray", ArchivedKind::Array},
    {"NSMutableString", ArchivedKind::String},
};

const ArchivedClass* archivedClassNamed(const char* name)
{
    for (const ArchivedClass& entry : archivedClasses)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

void setError(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

// The pointer belongs to the node, so nothing is freed here. Without text the length is taken as 0
// and the result is an empty string.
QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return QString::fromUtf8(text, text ? qsizetype(length) : 0);
}

// Takes null, so a dictionary lookup can be passed in unchecked. The lengths are compared first,
// which keeps memcmp inside both buffers.
bool isStringNode(plist_t node, const char* expected)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return false;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text && length == std::strlen(expected) && std::memcmp(text, expected, length) == 0;
}

// ---- Writing ----

class ArchiveWriter {
public:
    ArchiveWriter() : objects(plist_new_array()) { plist_array_append_item(objects, plist_new_string(kNullObject)); }
    ~ArchiveWriter() { plist_free(objects); }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // The UID of the value's object, written with everything it holds; nullopt when it cannot be.
    std::optional<uint64_t> write(const Value& value, int depth)
    {
        // Scalars go through shared, which takes over the freshly made node; containers get a new
        // object each time, even when two are equal. The depth passed in is the level of the
        // enclosing container, so the root, written with 0, becomes level 1.
        switch (value.type()) {
        case Value::Type::Boolean:
            // The letter in front keeps the kinds apart: the integer 1 has the key i1, the real
            // 1.0 has r1 and the string "i1" has si1.
            return shared(value.toBool() ? QStringLiteral("b1") : QStringLiteral("b0"), plist_new_bool(value.toBool()));
        case Value::Type::Integer: {
            const qint64 n = value.toLongLong();
            return shared(QStringLiteral("i%1").arg(n), plist_new_uint(uint64_t(n)));
        }
        case Value::Type::Real: {
            const double d = value.toDouble();
            // Seventeen significant digits tell any two different finite doubles apart, so unequal
            // reals do not end up sharing an object.
            return shared(QStringLiteral("r%1").arg(d, 0, 'g', 17), plist_new_real(d));
        }
        case Value::Type::String: return sharedString(value.toString());
        case Value::Type::Array:
        case Value::Type::Dictionary: return writeContainer(value, depth + 1);
        case Value::Type::Null:
        case Value::Type::Date:
        case Value::Type::Data: break;
        }
        fault = QStringLiteral("a value of a kind that is not archived (%1)").arg(describe(value));
        return std::nullopt;
    }

    // The whole archive with the root object's UID; empty after a fault.
    QByteArray archive(uint64_t rootUID)
    {
        // Ends the writer's work: the object array moves into this tree, so nothing may be written
        // afterwards and this method can run only once.
        NodePtr root(plist_new_dict());
        plist_dict_set_item(root.get(), "$archiver", plist_new_string(kArchiverName));
        plist_dict_set_item(root.get(), "$version", plist_new_uint(kArchiverVersion));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(rootUID));
        plist_dict_set_item(root.get(), "$top", top);
        plist_dict_set_item(root.get(), "$objects", objects);
        // Otherwise the destructor would free nodes that belong to root.
        objects = nullptr;  // now owned by root
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_bin(root.get(), &out, &length);
        QByteArray bytes(out, qsizetype(length));
        std::free(out);
        return bytes;
    }

    QString fault;

private:
    // The array takes ownership of the node, and the node's index is its UID: the first append
    // after $null gives 2 - 1 = 1.
    uint64_t append(plist_t node)
    {
        plist_array_append_item(objects, node);
        return plist_array_get_size(objects) - 1;
    }

    // Owns the node from the call on: a new one goes into the array, a duplicate is freed and the
    // earlier UID returned. Callers can therefore build the node without looking first.
    uint64_t shared(const QString& key, plist_t node)
    {
        if (const auto found = scalars.find(key); found != scalars.end()) {
            plist_free(node);
            return found->second;
        }
        return scalars[key] = append(node);
    }

    uint64_t sharedString(const QString& text)
    {
        return shared(QLatin1Char('s') + text, plist_new_string(text.toUtf8().constData()));
    }

    // Made on first use and then shared by the containers of that class, so an archive without
    // arrays has no NSArray record.
    uint64_t classRecord(const char* name)
    {
        if (const auto found = classes.find(name); found != classes.end())
            return found->second;
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "$classname", plist_new_string(name));
        plist_t hierarchy = plist_new_array();
        plist_array_append_item(hierarchy, plist_new_string(name));
        plist_array_append_item(hierarchy, plist_new_string("NSObject"));
        plist_dict_set_item(record, "$classes", hierarchy);
        return classes[name] = append(record);
    }

    // The record is placed first, so a container comes before its members as the archiver writes.
    std::optional<uint64_t> writeContainer(const Value& value, int depth)
    {
        // The root is level 1, so level 32 is still written and level 33 sets the fault. This also
        // bounds the recursion between write and writeContainer.
        if (depth > maximumArchiveNesting) {
            fault = QStringLiteral("arrays and dictionaries nest deeper than %1 levels").arg(maximumArchiveNesting);
            return std::nullopt;
        }
        plist_t record = plist_new_dict();
        // The array owns the record from here, and the lists below are attached while still empty,
        // so an early return leaks nothing: the destructor frees the half-built objects. For a
        // dictionary with the one entry a = 5 the UIDs run: dictionary 1, key 2, number 3, class
        // record 4.
        const uint64_t uid = append(record);
        plist_t members = plist_new_array();
        plist_dict_set_item(record, "NS.objects", members);
        if (value.isArray()) {
            for (const Value& item : value.toArray()) {
                const std::optional<uint64_t> member = write(item, depth);
                if (!member)
                    return std::nullopt;
                plist_array_append_item(members, plist_new_uid(*member));
            }
            plist_dict_set_item(record, "$class", plist_new_uid(classRecord("NSArray")));
            return uid;
        }
        plist_t keys = plist_new_array();
        plist_dict_set_item(record, "NS.keys", keys);
        bool written = true;
        // The callback has no way to stop forEach, so after a fault the flag turns the remaining
        // calls into no-ops and keeps the first reason in place.
        value.toDictionary().forEach([&](const QString& key, const Value& item) {
            if (!written)
                return;
            // Keys and members are appended in step, since the reader pairs them by position.
            plist_array_append_item(keys, plist_new_uid(sharedString(key)));
            const std::optional<uint64_t> member = write(item, depth);
            written = member.has_value();
            if (written)
                plist_array_append_item(members, plist_new_uid(*member));
        });
        if (!written)
            return std::nullopt;
        plist_dict_set_item(record, "$class", plist_new_uid(classRecord("NSDictionary")));
        return uid;
    }

    plist_t objects;
    std::map<QString, uint64_t> scalars;
    std::map<QByteArray, uint64_t> classes;
};

// ---- Reading ----

class ArchiveReader {
public:
    // Borrows the array: the tree it belongs to must outlive the reader.
    explicit ArchiveReader(plist_t objects)
        : objects(objects), count(plist_array_get_size(objects)), decoded(count), visiting(count, false)
    {
    }

    // The object a UID node refers to, with everything it holds, at the given nesting of its
    // container; nullopt with the fault set when it cannot be read.
    std::optional<Value> read(plist_t reference, int depth)
    {
        const std::optional<uint32_t> uid = objectIndex(reference);
        if (!uid)
            return std::nullopt;
        // An object met again after it was finished is a shared member, not a cycle, and is
        // answered from the first result. Only records are kept this way; plain scalars are
        // converted anew each time.
        if (decoded[*uid])
            return decoded[*uid];
        plist_t node = plist_array_get_item(objects, *uid);
        switch (plist_get_node_type(node)) {
        case PLIST_STRING:
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL: return valueOfNode(node);
        case PLIST_DICT: break;
        default: return failed(QStringLiteral("object %1 is of a kind that is not read").arg(*uid));
        }
        // The mark is set while a record's members are being read, so meeting it again means a
        // cycle: an array with UID 1 that lists UID 1 as a member comes back here and is refused
        // instead of recursing.
        if (visiting[*uid])
            return failed(QStringLiteral("object %1 holds itself").arg(*uid));
        if (depth + 1 > maximumArchiveNesting)
            return failed(QStringLiteral("arrays and dictionaries nest deeper than %1 levels").arg(maximumArchiveNesting));
        visiting[*uid] = true;
        std::optional<Value> value = readRecord(node, *uid, depth + 1);
        visiting[*uid] = false;
        if (value)
            decoded[*uid] = value;
        return value;
    }

    QString fault;

private:
    std::optional<Value> failed(const QString& reason)
    {
        fault = reason;
        return std::nullopt;
    }

    // The gate for the root's, the members' and the classes' UIDs: what passes lies between 1 and
    // count - 1, so it can index objects, decoded and visiting without another check, and it fits
    // 32 bits because count does.
    std::optional<uint32_t> objectIndex(plist_t reference)
    {
        if (!reference || plist_get_node_type(reference) != PLIST_UID) {
            fault = QStringLiteral("a member is not a reference");
            return std::nullopt;
        }
        uint64_t uid = 0;
        plist_get_uid_val(reference, &uid);
        if (uid == 0) {
            fault = QStringLiteral("a member refers to $null");
            return std::nullopt;
        }
        if (uid >= count) {
            fault = QStringLiteral("reference %1 is outside the %2 objects").arg(uid).arg(count);
            return std::nullopt;
        }
        return uint32_t(uid);
    }

    // Only $classname decides; the $classes list that the writer adds is not looked at. A record
    // without $class fails in objectIndex, which takes null for a missing reference.
    const ArchivedClass* classOf(plist_t record, uint32_t uid)
    {
        const std::optional<uint32_t> index = objectIndex(plist_dict_get_item(record, "$class"));
        if (!index)
            return nullptr;
        plist_t classRecord = plist_array_get_item(objects, *index);
        plist_t name = plist_get_node_type(classRecord) == PLIST_DICT ? plist_dict_get_item(classRecord, "$classname") : nullptr;
        if (!name || plist_get_node_type(name) != PLIST_STRING) {
            fault = QStringLiteral("object %1 has no class record").arg(uid);
            return nullptr;
        }
        const QByteArray className = stringOf(name).toUtf8();
        const ArchivedClass* archived = archivedClassNamed(className.constData());
        if (!archived)
            fault = QStringLiteral("object %1 is of the class %2, which is not read").arg(uid).arg(QString::fromUtf8(className));
        return archived;
    }

    // The members of a record's list under the key, each read; nullopt after a fault.
    std::optional<std::vector<Value>> members(plist_t record, const char* key, uint32_t uid, int depth)
    {
        plist_t list = plist_dict_get_item(record, key);
        if (!list || plist_get_node_type(list) != PLIST_ARRAY) {
            fault = QStringLiteral("object %1 has no %2").arg(uid).arg(QLatin1String(key));
            return std::nullopt;
        }
        std::vector<Value> values;
        const uint32_t n = plist_array_get_size(list);
        values.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            std::optional<Value> member = read(plist_array_get_item(list, i), depth);
            if (!member)
                return std::nullopt;
            values.push_back(std::move(*member));
        }
        return values;
    }

    std::optional<Value> readRecord(plist_t record, uint32_t uid, int depth)
    {
        const ArchivedClass* archived = classOf(record, uid);
        if (!archived)
            return std::nullopt;
        switch (archived->kind) {
        case ArchivedKind::String: {
            plist_t text = plist_dict_get_item(record, "NS.string");
            if (!text || plist_get_node_type(text) != PLIST_STRING)
                return failed(QStringLiteral("string %1 has no text").arg(uid));
            return Value(stringOf(text));
        }
        case ArchivedKind::Array: {
            std::optional<std::vector<Value>> items = members(record, "NS.objects", uid, depth);
            if (!items)
                return std::nullopt;
            return Value(Array(std::move(*items)));
        }
        case ArchivedKind::Dictionary: break;
        }
        // Keys go through the same read as values, so a key may be a plain string or an NSString
        // record; both arrive as string values.
        std::optional<std::vector<Value>> keys = members(record, "NS.keys", uid, depth);
        if (!keys)
            return std::nullopt;
        std::optional<std::vector<Value>> items = members(record, "NS.objects", uid, depth);
        if (!items)
            return std::nullopt;
        // The loop below indexes both lists with one counter, so their lengths must agree.
        if (keys->size() != items->size())
            return failed(QStringLiteral("dictionary %1 has %2 keys for %3 values").arg(uid).arg(keys->size()).arg(items->size()));
        Dictionary dictionary;
        for (size_t i = 0; i < keys->size(); ++i) {
            if (!(*keys)[i].isString())
                return failed(QStringLiteral("dictionary %1 has a key that is not a string").arg(uid));
            dictionary.setValue((*keys)[i].toString(), (*items)[i]);
        }
        return Value(dictionary);
    }

    plist_t objects;
    // Must stay declared before decoded and visiting, which the constructor sizes with it; members
    // are initialised in declaration order.
    uint32_t count;
    std::vector<std::optional<Value>> decoded;
    std::vector<bool> visiting;
};

// "$objects" of a property list laid out as a keyed archive, with the root's reference; null with
// the reason otherwise.
plist_t archivedObjects(plist_t root, plist_t* rootReference, QString* error)
{
    // Both the result and the root reference are borrowed from root. The reference is handed out
    // unresolved: whether it is a UID inside the array is checked later by ArchiveReader.
    if (plist_get_node_type(root) != PLIST_DICT) {
        setError(error, QStringLiteral("not a keyed archive: the top level is not a dictionary"));
        return nullptr;
    }
    if (!isStringNode(plist_dict_get_item(root, "$archiver"), kArchiverName)) {
        setError(error, QStringLiteral("not a keyed archive: no $archiver %1").arg(QLatin1String(kArchiverName)));
        return nullptr;
    }
    plist_t version = plist_dict_get_item(root, "$version");
    // Stays 0 when $version is missing or no integer, which then fails the comparison like any
    // wrong number.
    uint64_t versionNumber = 0;
    if (version && plist_get_node_type(version) == PLIST_UINT)
        plist_get_uint_val(version, &versionNumber);
    if (versionNumber != kArchiverVersion) {
        setError(error, QStringLiteral("not a keyed archive: $version is not %1").arg(kArchiverVersion));
        return nullptr;
    }
    plist_t top = plist_dict_get_item(root, "$top");
    *rootReference = top && plist_get_node_type(top) == PLIST_DICT ? plist_dict_get_item(top, "root") : nullptr;
    if (!*rootReference) {
        setError(error, QStringLiteral("not a keyed archive: $top has no root"));
        return nullptr;
    }
    plist_t objects = plist_dict_get_item(root, "$objects");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || plist_array_get_size(objects) == 0
        || !isStringNode(plist_array_get_item(objects, 0), kNullObject)) {
        setError(error, QStringLiteral("not a keyed archive: $objects does not begin with $null"));
        return nullptr;
    }
    return objects;
}

}  // namespace

QByteArray keyedArchiveData(const Dictionary& root, QString* error)
{
    ArchiveWriter writer;
    const std::optional<uint64_t> rootUID = writer.write(Value(root), 0);
    if (!rootUID) {
        setError(error, writer.fault);
        return {};
    }
    return writer.archive(*rootUID);
}

std::optional<Dictionary> dictionaryFromKeyedArchive(const QByteArray& bytes, QString* error)
{
    // libplist takes 32-bit lengths, so the size is checked before it is cast down; a larger one
    // would lose its high bits.
    if (bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max())
        || !plist_is_binary(bytes.constData(), uint32_t(bytes.size()))) {
        setError(error, QStringLiteral("not a binary property list"));
        return std::nullopt;
    }
    // The scan has to come first, on the raw bytes: plist_from_bin builds the whole tree in one
    // call, which is too late for a limit on nesting.
    const PropertyListScan scan = scanPropertyList(bytes, kArchiveListNesting);
    if (scan.nesting > kArchiveListNesting || scan.holdsNul) {
        setError(error, scan.holdsNul ? QStringLiteral("a string holds a NUL character")
                                      : QStringLiteral("not a keyed archive: the property list nests too deep"));
        return std::nullopt;
    }
    plist_t parsed = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
    if (!parsed) {
        setError(error, QStringLiteral("not a binary property list"));
        return std::nullopt;
    }
    // Has to live until the reader is done, as objects, rootReference and the reader all point
    // into its tree.
    NodePtr root(parsed);
    plist_t rootReference = nullptr;
    plist_t objects = archivedObjects(root.get(), &rootReference, error);
    if (!objects)
        return std::nullopt;
    ArchiveReader reader(objects);
    const std::optional<Value> value = reader.read(rootReference, 0);
    if (!value) {
        setError(error, reader.fault);
        return std::nullopt;
    }
    // The reader accepts any supported kind as root, an array for instance, so the kind is checked
    // here.
    if (!value->isDictionary()) {
        setError(error, QStringLiteral("the root object is not a dictionary"));
        return std::nullopt;
    }
    return value->toDictionary();
}

}  // namespace tp::plist
