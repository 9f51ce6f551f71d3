#pragma once
// Tables of keys with their default values, from which an event, a sheet or a list gets the keys
// it lacks.

#include "model/values/PropertyList.h"

#include <QString>

#include <span>

namespace tp {

struct KeyDefault {
    const char* key;
    const char* value;
};
using KeyDefaults = std::span<const KeyDefault>;

// Sets each key the properties lack to its default, as text; a key they hold keeps its value.
void addMissingKeys(Dictionary properties, KeyDefaults defaults);
// The default of the key; empty when the table has none.
QString defaultOf(KeyDefaults defaults, const char* key);

}  // namespace tp
