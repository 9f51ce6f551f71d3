/*
 * Searches, compares and rearranges the values of an Array. The extremes rest on compareValues(),
 * which orders only numbers, strings or dates among themselves. Both editing functions check the
 * position first and leave the array untouched when they return false.
 */
#include "model/tree/CollectionExtensions.h"

#include <algorithm>
#include <vector>

namespace tp {

namespace {

// The first element that no later element beats by wantedOrder.
Value extremeValue(const Array& array, std::partial_ordering wantedOrder)
{
    Value best;
    for (const Value& element : array) {
        // Leading nulls are passed over, and an empty array gives null.
        if (best.isNull()) {
            best = element;
            continue;
        }
        const auto order = compareValues(element, best);
        // Elements that cannot be compared with the best so far are skipped: the maximum of [3,
        // "a", 5] is 5.
        if (order && *order == wantedOrder)
            best = element;
    }
    return best;
}

}  // namespace

bool containsObjectIdenticalTo(const Array& array, const Value& object)
{
    return array.indexOfIdentical(object) >= 0;
}

std::optional<std::partial_ordering> compareValues(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return a.toDouble() <=> b.toDouble();
    if (a.isString() && b.isString())
        return a.toString().compare(b.toString()) <=> 0;
    if (a.isDate() && b.isDate())
        return a.toDateTime().toMSecsSinceEpoch() <=> b.toDateTime().toMSecsSinceEpoch();
    return std::nullopt;
}

Value maximumValue(const Array& array)
{
    return extremeValue(array, std::partial_ordering::greater);
}

Value minimumValue(const Array& array)
{
    return extremeValue(array, std::partial_ordering::less);
}

bool insertObjectsFromArray(Array& array, const Array& objects, qsizetype index)
{
    if (index < 0 || index > array.count())
        return false;
    // Copy first: objects may be the array itself.
    const std::vector<Value> inserted = objects.values();
    // Advancing the index keeps the order: [x, y] inserted at 1 into [a, b] gives [a, x, y, b].
    for (const Value& object : inserted)
        array.insert(index++, object);
    return true;
}

bool moveObjectsToRow(Array& array, const QList<int>& indexes, int row)
{
    if (row < 0)
        return false;
    const qsizetype count = array.count();
    std::vector<bool> moving(std::size_t(count), false);
    // Marking rows drops duplicates and out-of-range indexes; moved elements keep their array
    // order, whatever the order of the indexes.
    for (int index : indexes)
        if (index >= 0 && index < count)
            moving[std::size_t(index)] = true;
    const qsizetype dropRow = std::min(qsizetype(row), count);
    std::vector<Value> moved;
    std::vector<Value> staying;
    qsizetype insertAt = dropRow;
    for (qsizetype i = 0; i < count; ++i) {
        if (moving[std::size_t(i)]) {
            moved.push_back(array.at(i));
            // Each moved element before the drop row shifts the target down by one. With [a, b, c,
            // d], indexes 0 and 2 and row 3, insertAt becomes 1 and the result is [b, a, c, d].
            if (i < dropRow)
                --insertAt;
        } else {
            staying.push_back(array.at(i));
        }
    }
    staying.insert(staying.begin() + insertAt, moved.begin(), moved.end());
    array.clear();
    for (const Value& value : staying)
        array.append(value);
    return true;
}

}  // namespace tp
