#pragma once
// What the property sheets share in reading and writing an event's values: the defaults they give
// the keys an event lacks, as tables of {key, value}, and a variable's name as stored.

#include "model/values/PropertyList.h"

#include <QLatin1String>
#include <QString>

#include <cstddef>

namespace tp {

struct SheetKeyDefault {
    const char* key;
    const char* value;
};

// Sets each key the properties lack to its default; a key they hold keeps its value.
template <std::size_t N> void addMissingKeys(Dictionary properties, const SheetKeyDefault (&defaults)[N])
{
    for (const SheetKeyDefault& entry : defaults)
        if (!properties.contains(QLatin1String(entry.key)))
            properties.setValue(QLatin1String(entry.key), entry.value);
}

// The variable's name as stored: without the brackets around it.
inline QString withoutBrackets(QString text)
{
    while (text.startsWith(QLatin1Char('[')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    return text;
}

}  // namespace tp
