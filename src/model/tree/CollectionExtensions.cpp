#include "model/tree/CollectionExtensions.h"

namespace tp {

namespace {

// The first element that no later element beats by wantedOrder.
Value extremeValue(const Array& array, std::partial_ordering wantedOrder)
{
    Value best;
    for (const Value& element : array) {
        if (best.isNull()) {
            best = element;
            continue;
        }
        const auto order = compareValues(element, best);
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
    for (const Value& object : inserted)
        array.insert(index++, object);
    return true;
}

}  // namespace tp
