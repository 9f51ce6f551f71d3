/*
 * Finds a mode's row by exact title; the returned reference is to constant data, so callers may
 * keep it, even for an unknown title.
 */
#include "editors/composed/DynamicModes_p.h"

namespace tp::dynamicmodes {

const DynamicMode& modeOf(const QString& title)
{
    for (const DynamicMode& mode : kModes)
        if (title == QLatin1String(mode.title))
            return mode;
    return kUnknownMode;
}

QStringList titles()
{
    QStringList all;
    for (const DynamicMode& mode : kModes)
        all << QString::fromLatin1(mode.title);
    return all;
}

}  // namespace tp::dynamicmodes
