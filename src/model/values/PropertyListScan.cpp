#include "model/values/PropertyListScan_p.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>
#include <vector>

namespace tp::plist {

namespace {

// ---- XML ----

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '_' || c == ':' || c == '.';
}

// Index of the last character of the first `end` at or after from; the last index when absent.
qsizetype lastOf(const QByteArray& bytes, qsizetype from, QByteArrayView end)
{
    const qsizetype at = bytes.indexOf(end, from);
    return at < 0 ? bytes.size() - 1 : at + end.size() - 1;
}

// Counts the open <array> and <dict> elements; comments, processing instructions and character
// data are passed over, so a tag written inside them does not count.
PropertyListScan scanXml(const QByteArray& bytes, int limit)
{
    PropertyListScan scan;
    scan.holdsNul = bytes.contains('\0');
    const char* text = bytes.constData();
    const qsizetype n = bytes.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != '<')
            continue;
        const QByteArrayView rest(text + i, n - i);
        if (rest.startsWith("<!--")) {
            i = lastOf(bytes, i + 4, "-->");
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            i = lastOf(bytes, i + 9, "]]>");
            continue;
        }
        if (rest.startsWith("<?")) {
            i = lastOf(bytes, i + 2, "?>");
            continue;
        }
        const bool closing = rest.startsWith("</");
        const qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && isNameCharacter(text[nameEnd]))
            ++nameEnd;
        const QByteArrayView name(text + nameStart, nameEnd - nameStart);
        // The end of the tag, not looking past the next one, so every byte is read about once.
        qsizetype end = nameEnd;
        while (end < n && text[end] != '>' && text[end] != '<')
            ++end;
        i = end < n && text[end] == '<' ? end - 1 : end;
        if (name != "array" && name != "dict")
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        scan.nesting = std::max(scan.nesting, depth + 1);
        if (scan.nesting > limit) {
            scan.nesting = limit + 1;
            return scan;
        }
        const bool selfClosing = end < n && text[end] == '>' && text[end - 1] == '/';
        if (!selfClosing)
            ++depth;
    }
    return scan;
}

// ---- Binary ----

// The object table of a binary property list ("bplist00"), read through its trailer: every read
// is checked against the bytes, and anything out of place reads as a leaf.
class BinaryObjects {
public:
    static std::optional<BinaryObjects> open(const QByteArray& bytes);

    quint64 count() const { return objects; }
    quint64 top() const { return topObject; }

    enum class Kind { Leaf, Container, String };
    struct Object {
        Kind kind = Kind::Leaf;
        quint64 firstReference = 0;  // byte offset of a container's references
        quint64 references = 0;      // their number (keys and values of a dictionary)
        bool holdsNul = false;       // a string with a NUL character
    };
    Object object(quint64 index) const;
    quint64 reference(const Object& container, quint64 i) const
    {
        return number(container.firstReference + i * referenceSize, referenceSize);
    }

private:
    explicit BinaryObjects(const QByteArray& bytes) : data(reinterpret_cast<const uchar*>(bytes.constData())) {}

    quint64 number(quint64 at, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | data[at + quint64(i)];
        return value;
    }
    // The count of an object whose marker's low nibble is 15: an integer object follows.
    bool extendedCount(quint64& at, quint64& count) const;
    bool inObjects(quint64 at, quint64 length) const { return at <= objectsEnd && length <= objectsEnd - at; }

    const uchar* data;
    quint64 objectsEnd = 0;  // where the offset table begins
    int offsetSize = 0;
    int referenceSize = 0;
    quint64 objects = 0;
    quint64 topObject = 0;
};

std::optional<BinaryObjects> BinaryObjects::open(const QByteArray& bytes)
{
    constexpr qsizetype headerSize = 8, trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize || !bytes.startsWith("bplist00"))
        return std::nullopt;
    BinaryObjects table(bytes);
    const quint64 trailer = quint64(bytes.size() - trailerSize);
    table.offsetSize = table.data[trailer + 6];
    table.referenceSize = table.data[trailer + 7];
    table.objects = table.number(trailer + 8, 8);
    table.topObject = table.number(trailer + 16, 8);
    table.objectsEnd = table.number(trailer + 24, 8);
    const bool sizesValid = table.offsetSize >= 1 && table.offsetSize <= 8 && table.referenceSize >= 1
                            && table.referenceSize <= 8;
    if (!sizesValid || table.objects == 0 || table.topObject >= table.objects
        || table.objectsEnd < quint64(headerSize) || table.objectsEnd > trailer
        || table.objects > (trailer - table.objectsEnd) / quint64(table.offsetSize))
        return std::nullopt;
    return table;
}

bool BinaryObjects::extendedCount(quint64& at, quint64& count) const
{
    if (!inObjects(at, 1))
        return false;
    const uchar marker = data[at];
    const int size = 1 << (marker & 0x0F);
    if ((marker & 0xF0) != 0x10 || size > 8 || !inObjects(at + 1, quint64(size)))
        return false;
    count = number(at + 1, size);
    at += 1 + quint64(size);
    return true;
}

BinaryObjects::Object BinaryObjects::object(quint64 index) const
{
    Object found;
    const quint64 offset = number(objectsEnd + index * quint64(offsetSize), offsetSize);
    if (offset < 8 || !inObjects(offset, 1))
        return found;
    const uchar marker = data[offset];
    const int type = marker >> 4;
    quint64 count = marker & 0x0F;
    quint64 at = offset + 1;
    if (count == 0x0F && !extendedCount(at, count))
        return found;
    switch (type) {
    case 0x5:  // ASCII string, one byte a character
    case 0x6: {  // UTF-16 string, two bytes a character
        const quint64 width = type == 0x5 ? 1 : 2;
        if (count > objectsEnd / width || !inObjects(at, count * width))
            return found;
        found.kind = Kind::String;
        for (quint64 i = 0; i < count && !found.holdsNul; ++i)
            found.holdsNul = data[at + i * width] == 0 && (width == 1 || data[at + i * width + 1] == 0);
        return found;
    }
    case 0xA:  // array
    case 0xB:  // ordered set
    case 0xC:  // set
    case 0xD: {  // dictionary: keys, then values
        const quint64 references = type == 0xD ? 2 * count : count;
        if (count > objectsEnd || references > objectsEnd / quint64(referenceSize)
            || !inObjects(at, references * quint64(referenceSize)))
            return found;
        found.kind = Kind::Container;
        found.firstReference = at;
        found.references = references;
        return found;
    }
    default: return found;
    }
}

// Walks the objects reachable from the top one, depth first with an explicit stack. An object
// reached twice is measured once, and a cycle (which the parser refuses) adds nothing.
PropertyListScan scanBinary(const BinaryObjects& table, int limit)
{
    PropertyListScan scan;
    constexpr int unvisited = -1, onStack = -2;
    std::vector<int> height(size_t(table.count()), unvisited);
    struct Frame {
        quint64 index;
        BinaryObjects::Object object;
        quint64 next = 0;
        int tallest = 0;  // the tallest child measured so far
    };
    std::vector<Frame> stack;

    // Measures a leaf at once or pushes a container; false once the nesting is past the limit.
    auto enter = [&](quint64 index) {
        if (index >= table.count() || height[size_t(index)] != unvisited)
            return true;
        const BinaryObjects::Object object = table.object(index);
        scan.holdsNul = scan.holdsNul || object.holdsNul;
        if (object.kind != BinaryObjects::Kind::Container) {
            height[size_t(index)] = 0;
            return true;
        }
        height[size_t(index)] = onStack;
        stack.push_back(Frame{index, object});
        return int(stack.size()) <= limit;
    };
    auto tallestThrough = [&](Frame& frame, quint64 child) {
        if (child < table.count() && height[size_t(child)] > 0)
            frame.tallest = std::max(frame.tallest, height[size_t(child)]);
    };

    if (!enter(table.top())) {
        scan.nesting = limit + 1;
        return scan;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.object.references) {
            const quint64 index = frame.index;
            const int measured = frame.tallest + 1;
            height[size_t(index)] = measured;
            stack.pop_back();
            if (!stack.empty())
                tallestThrough(stack.back(), index);
            if (int(stack.size()) + measured > limit) {
                scan.nesting = limit + 1;
                return scan;
            }
            continue;
        }
        const quint64 child = table.reference(frame.object, frame.next++);
        const quint64 parentDepth = stack.size();
        if (!enter(child)) {
            scan.nesting = limit + 1;
            return scan;
        }
        if (stack.size() == parentDepth)  // a leaf or an object already measured
            tallestThrough(stack.back(), child);
    }
    scan.nesting = std::max(0, height[size_t(table.top())]);
    return scan;
}

}  // namespace

PropertyListScan scanPropertyList(const QByteArray& bytes, int limit)
{
    if (bytes.startsWith("bplist")) {
        const std::optional<BinaryObjects> table = BinaryObjects::open(bytes);
        return table ? scanBinary(*table, limit) : PropertyListScan{};
    }
    return scanXml(bytes, limit);
}

}  // namespace tp::plist
