#pragma once
// A node's properties with some keys changed, for tables of cases that vary one setting: an
// independent copy, each key set to its value, or removed for a null value.

#include "model/values/PropertyList.h"

#include <initializer_list>
#include <utility>

namespace tp::test {

inline Dictionary with(const Dictionary& properties, std::initializer_list<std::pair<QString, Value>> changes)
{
    Dictionary changed = properties.deepMutableCopy();
    for (const auto& [key, value] : changes) {
        if (value.isNull())
            changed.remove(key);
        else
            changed.setValue(key, value);
    }
    return changed;
}

}  // namespace tp::test
