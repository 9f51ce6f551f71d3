/*
 * Finds a multimedia sub-kind's row by exact name and moves a new node's chosen sub-kind to the
 * key its sheet reads.
 */
#include "app/sheets/stimulus/SubKindTables_p.h"

namespace tp {

const MediaSubKind* mediaSubKind(const QString& subKind)
{
    for (const MediaSubKind& row : kMediaSubKinds)
        if (subKind == QLatin1String(row.subKind))
            return &row;
    return nullptr;
}

bool takeChosenSubKind(Dictionary& properties, const QString& key)
{
    const QString chosen = QLatin1String(kChosenSubKindKey);
    // A value already under key wins.
    if (properties.contains(key) || !properties.contains(chosen))
        return false;
    properties.setValue(key, properties.value(chosen));
    properties.remove(chosen);
    return true;
}

}  // namespace tp
