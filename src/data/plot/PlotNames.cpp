/*
 * Translates position and style texts into their numeric codes and builds and reads the dictionary
 * values that carry legends and colours. Both translations run through codeOfName, which searches
 * a small table from front to back and compares case-sensitively, so "top left" is unknown.
 */
#include "data/plot/PlotNames.h"

#include "model/files/Log.h"

#include <array>
#include <utility>

namespace tp {

namespace {

constexpr std::array<std::pair<const char*, long>, 9> positionNames{{
    {"Top Left", TopLeft},
    {"Top Center", TopCenter},
    {"Top Right", TopRight},
    {"Middle Left", MiddleLeft},
    {"Middle Center", MiddleCenter},
    {"Middle Right", MiddleRight},
    {"Bottom Left", BottomLeft},
    {"Bottom Center", BottomCenter},
    {"Bottom Right", BottomRight},
}};

constexpr std::array<std::pair<const char*, long>, 7> styleNames{{
    {"Plain Line", PlainLine},
    {"Dashed Line", DashedLine},
    {"Dotted Line", DottedLine},
    {"Filled Square", FilledSquare},
    {"Filled Circle", FilledCircle},
    {"Empty Square", EmptySquare},
    {"Empty Circle", EmptyCircle},
}};

template <std::size_t N>
long codeOfName(const std::array<std::pair<const char*, long>, N>& names, const QString& name,
                const char* complaint)
{
    // Only a null name is silent; an empty but non-null name goes through the table and is logged
    // as invalid.
    if (name.isNull())
        return 0;
    for (const auto& [text, code] : names)
        if (name == QLatin1String(text))
            return code;
    appLog(QStringLiteral("%1: %2").arg(QLatin1String(complaint), name));
    return 0;
}

}  // namespace

long positionTag(const QString& name) { return codeOfName(positionNames, name, "Invalid Position"); }

long styleTag(const QString& name) { return codeOfName(styleNames, name, "Invalid Style"); }

Dictionary createDataGraphViewLegend(const QString& text, const QString& position,
                                     const std::optional<RGBAColor>& colour)
{
    Array lines;
    // The split keeps empty parts: "a\n\nb" gives three lines, and an empty text still gives one
    // empty line.
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.append(line);
    Dictionary legend{{"Text", lines}};
    // Without a position the key is left out, so showLegends keeps the position code its caller
    // passed.
    if (!position.isNull())
        legend.setValue(QStringLiteral("Position"), position);
    if (colour)
        legend.setValue(QStringLiteral("TextColor"), setStringfromColor(*colour));
    return legend;
}

std::optional<RGBAColor> plotColour(const Value& value)
{
    // Values of other types are turned away before the text is parsed.
    if (!value.isString())
        return std::nullopt;
    return getRGBAfromString(value.toString());
}

}  // namespace tp
