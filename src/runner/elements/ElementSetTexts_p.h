#pragma once
// The texts the rows of the multi-element intervals share: named codes read from a table, the
// words of an unlimited lifetime, and the console's account of a set's element textures.

#include "model/files/Log.h"
#include "presentation/payloads/ElementSets.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace tp {

struct NamedCode {
    const char* name;
    long code;
};

// The code of a text in a table, or none.
template <std::size_t N>
std::optional<long> codeOf(const NamedCode (&table)[N], const QString& text)
{
    for (const NamedCode& entry : table)
        if (text == QLatin1String(entry.name))
            return entry.code;
    return std::nullopt;
}

// "DynamicMode": whether the elements of a time-varying child start together at its first frame.
inline constexpr NamedCode kDynamicModes[] = {{"Sync Dyn", 1}, {"Async Dyn", 0}};

// An empty lifetime, "∞", "inf" or "infinity" (any letter case): elements live for ever.
inline bool isUnlimitedLifetime(const QString& text)
{
    const QString lower = text.trimmed().toLower();
    return lower.isEmpty() || lower == QStringLiteral("∞") || lower == QStringLiteral("inf")
           || lower == QStringLiteral("infinity");
}

// The console's account of a set's element textures: how many, their size and the first texture
// of each kind (0 where the set has none of that kind).
inline void logElementTextures(const ElementDefinition& element)
{
    auto first = [](const std::vector<std::uint32_t>& names) { return names.empty() ? 0u : names.front(); };
    appLog(QStringLiteral("\t\t\tTexture Info"));
    appLog(QString::asprintf("\t\t\t%d Textures of size %d x %d pixels", int(element.nbTextures), int(element.width),
                             int(element.height)));
    appLog(QString::asprintf("\t\t\tTextures 1: 0x%x", first(element.textureName1)));
    appLog(QString::asprintf("\t\t\tTextures 2: 0x%x", first(element.textureName2)));
    appLog(QString::asprintf("\t\t\tTextures Max: 0x%x", first(element.textureNameMax)));
    appLog(QString::asprintf("\t\t\tTextures Min: 0x%x", first(element.textureNameMin)));
    appLog(QString::asprintf("\t\t\tTextures Full: 0x%x", first(element.textureName)));
}

}  // namespace tp
