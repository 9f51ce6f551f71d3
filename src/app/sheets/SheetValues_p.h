#pragma once
// What the property sheets share in reading and writing an event's values: the defaults they give
// the keys an event lacks (tables of keys and defaults), and a variable's name as stored.

#include "model/values/KeyDefaults.h"
#include "model/values/PropertyList.h"

#include <QLatin1String>
#include <QString>

namespace tp {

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
