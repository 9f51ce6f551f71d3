/*
 * Walks the table from front to back, filling a dictionary's missing keys or looking up one
 * default.
 */
#include "model/values/KeyDefaults.h"

namespace tp {

void addMissingKeys(Dictionary properties, KeyDefaults defaults)
{
    for (const KeyDefault& entry : defaults)
        if (!properties.contains(QLatin1String(entry.key)))
            properties.setValue(QLatin1String(entry.key), QString::fromUtf8(entry.value));
}

QString defaultOf(KeyDefaults defaults, const char* key)
{
    // Of two entries with the same key the first one counts.
    for (const KeyDefault& entry : defaults)
        if (qstrcmp(entry.key, key) == 0)
            return QString::fromUtf8(entry.value);
    return QString();
}

}  // namespace tp
