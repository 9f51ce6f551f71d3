/*
 * Converts between values and libplist node trees, and reads and replaces property-list files.
 * Reading scans the raw bytes first, parses them only when the scan passes, and then copies the
 * tree into values. Writing goes the other way, from a value to a node tree to a byte array, and
 * then into a file that takes the old one's place on commit. Errors are reported by the return
 * value, with a message stored when the caller passes a string for it.
 */
#include "model/values/PropertyListIO.h"

#include "model/values/PropertyListNodes_p.h"
#include "model/values/PropertyListScan_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tp::plist {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

}  // namespace

// Copies a node and all below it, calling itself once for each nesting level; the tree still
// belongs to the caller. A node type without a case becomes a null value.
Value valueOfNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(qint64(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(QString::fromUtf8(text, text ? qsizetype(length) : 0));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Values keep milliseconds, so the microseconds are cut down: 1999 becomes 1.
        return Value(referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray data(bytes, qsizetype(length));
        // libplist allocates this buffer for the caller; QByteArray has made its own copy by now.
        std::free(bytes);
        return Value(data);
    }
    case PLIST_ARRAY: {
        Array array;
        const uint32_t n = plist_array_get_size(node);
        array.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            array.append(valueOfNode(plist_array_get_item(node, i)));
        return Value(array);
    }
    case PLIST_DICT: {
        Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null item marks the end of the dictionary. The key is a fresh allocation on each
            // step and has to be freed on both ways out.
            if (!item) {
                std::free(key);
                break;
            }
            dict.setValue(QString::fromUtf8(key ? key : ""), valueOfNode(item));
            std::free(key);
        }
        std::free(it);
        return Value(dict);
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // Value has no UID type, so the number goes into a dictionary of one entry; toNode() later
        // writes that as an ordinary dictionary.
        return Value(Dictionary{{QStringLiteral("CF$UID"), Value(qint64(uid))}});
    }
    default: return Value();
    }
}

namespace {

// Builds a new tree that the caller must free. Appending or setting a child hands it to its
// parent, so freeing the root is enough. A null value is written as a string node and therefore
// reads back as a string.
plist_t toNode(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null: return plist_new_string("");
    case Value::Type::Boolean: return plist_new_bool(value.toBool() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(uint64_t(value.toLongLong()));
    case Value::Type::Real: return plist_new_real(value.toDouble());
    case Value::Type::String: return plist_new_string(value.toString().toUtf8().constData());
    case Value::Type::Date: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        qint64 sec = ms / 1000;
        qint64 rest = ms % 1000;
        // Division rounds towards zero, so dates before 2001 need a borrow to keep the fraction
        // positive. For 1.5 seconds before, ms is -1500, giving -1 and -500, which become -2
        // seconds and 500000 microseconds.
        if (rest < 0) {
            rest += 1000;
            --sec;
        }
        return plist_new_date(int32_t(sec), int32_t(rest * 1000));
    }
    case Value::Type::Data: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case Value::Type::Array: {
        plist_t node = plist_new_array();
        for (const Value& item : value.toArray())
            plist_array_append_item(node, toNode(item));
        return node;
    }
    case Value::Type::Dictionary: {
        plist_t node = plist_new_dict();
        value.toDictionary().forEach([&](const QString& key, const Value& item) {
            plist_dict_set_item(node, key.toUtf8().constData(), toNode(item));
        });
        return node;
    }
    }
    return plist_new_string("");
}

}  // namespace

std::optional<Value> fromData(const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty property list");
        return std::nullopt;
    }
    // Runs ahead of the parser because valueOfNode() recurses with the depth of the input. NUL
    // characters are refused since toNode() passes strings on as C strings, which end at the first
    // NUL.
    const PropertyListScan scan = scanPropertyList(bytes, maximumNesting);
    if (scan.nesting > maximumNesting) {
        if (error)
            *error = QStringLiteral("the property list nests deeper than %1 levels").arg(maximumNesting);
        return std::nullopt;
    }
    if (scan.holdsNul) {
        if (error)
            *error = QStringLiteral("the property list holds a NUL character in a string");
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    // The root stays null when parsing fails, so it is tested instead of the call's result.
    if (!root) {
        if (error)
            *error = QStringLiteral("not a property list");
        return std::nullopt;
    }
    NodePtr owner(root);
    return valueOfNode(root);
}

std::optional<Value> readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromData(file.readAll(), error);
}

QByteArray toData(const Value& value, Format format)
{
    // Holds the tree until the function returns; out is a separate buffer from libplist, copied
    // and then freed here.
    NodePtr root(toNode(value));
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    QByteArray bytes(out, qsizetype(length));
    std::free(out);
    return bytes;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, Access access)
{
    // The result is not needed: when the folder cannot be made, opening the file in
    // replaceFileWhole() fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return replaceFileWhole(path, bytes, error, access);
}

// QSaveFile writes to a temporary file and renames it over path in commit(), so until then the old
// content stays. The folder must already exist.
bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* error, Access access)
{
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk, a file-size limit) shows in write()'s count: with
    // a buffer, the flush inside commit() can lose the tail and still put the cut file in place.
    // An owner-only file is closed to others before its first byte is written.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        (access == Access::Default || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
        file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError;
    // commit() syncs the file too but does not look at the result: a file system that finds out only
    // then that it has no room (one that allocates late, or over a network) must not see the file put
    // in place.
    const bool synced = written && ::fsync(file.handle()) == 0;
    // errno is read straight after fsync(), before another call can change it. The text stays
    // empty when the write itself failed, and the file's own message is used then.
    const QString syncFailure = written && !synced ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
    if (!synced || !file.commit()) {
        if (error)
            *error = syncFailure.isEmpty() ? file.errorString() : syncFailure;
        // Drops the temporary file and leaves the old one in place. It comes after the message is
        // taken because cancelling sets an error of its own.
        file.cancelWriting();
        return false;
    }
    return true;
}

bool writeFile(const QString& path, const Value& value, Format format, QString* error, Access access)
{
    // The value is turned into bytes completely before the file is touched.
    return writeFileAtomically(path, toData(value, format), error, access);
}

}  // namespace tp::plist
