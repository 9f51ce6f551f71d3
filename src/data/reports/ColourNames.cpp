/*
 * Turns a colour text into words for a report. The text is split and its first three parts parsed,
 * the components are rounded and packed into one 24-bit number, and that number is looked up by
 * exact equality in a constant table. A miss falls back to a sentence that quotes the three
 * numbers. No nearest colour is sought, so a component one step of 255 away from a named value
 * already misses. Nothing is stored between calls, so they may come in any order.
 */
#include "data/reports/ColourNames_p.h"

#include "model/values/PropertyList.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace tp {

namespace {

// The web colour keywords with the particular forms reports have always shown: "LightGrey",
// "Darkorange", "IndianRed " and "Indigo " with their blanks, MediumPurple at 9370D8 and
// PaleVioletRed at D87093.
constexpr std::array<ColourName, 140> colourNames{{
    {0xF0F8FF, "AliceBlue"}, {0xFAEBD7, "AntiqueWhite"}, {0x00FFFF, "Aqua"},
    {0x7FFFD4, "Aquamarine"}, {0xF0FFFF, "Azure"}, {0xF5F5DC, "Beige"},
    {0xFFE4C4, "Bisque"}, {0x000000, "Black"}, {0xFFEBCD, "BlanchedAlmond"},
    {0x0000FF, "Blue"}, {0x8A2BE2, "BlueViolet"}, {0xA52A2A, "Brown"},
    {0xDEB887, "BurlyWood"}, {0x5F9EA0, "CadetBlue"}, {0x7FFF00, "Chartreuse"},
    {0xD2691E, "Chocolate"}, {0xFF7F50, "Coral"}, {0x6495ED, "CornflowerBlue"},
    {0xFFF8DC, "Cornsilk"}, {0xDC143C, "Crimson"}, {0x00FFFF, "Cyan"},
    {0x00008B, "DarkBlue"}, {0x008B8B, "DarkCyan"}, {0xB8860B, "DarkGoldenRod"},
    {0xA9A9A9, "DarkGray"}, {0x006400, "DarkGreen"}, {0xBDB76B, "DarkKhaki"},
    {0x8B008B, "DarkMagenta"}, {0x556B2F, "DarkOliveGreen"}, {0xFF8C00, "Darkorange"},
    {0x9932CC, "DarkOrchid"}, {0x8B0000, "DarkRed"}, {0xE9967A, "DarkSalmon"},
    {0x8FBC8F, "DarkSeaGreen"}, {0x483D8B, "DarkSlateBlue"}, {0x2F4F4F, "DarkSlateGray"},
    {0x00CED1, "DarkTurquoise"}, {0x9400D3, "DarkViolet"}, {0xFF1493, "DeepPink"},
    {0x00BFFF, "DeepSkyBlue"}, {0x696969, "DimGray"}, {0x1E90FF, "DodgerBlue"},
    {0xB22222, "FireBrick"}, {0xFFFAF0, "FloralWhite"}, {0x228B22, "ForestGreen"},
    {0xFF00FF, "Fuchsia"}, {0xDCDCDC, "Gainsboro"}, {0xF8F8FF, "GhostWhite"},
    {0xFFD700, "Gold"}, {0xDAA520, "GoldenRod"}, {0x808080, "Gray"},
    {0x008000, "Green"}, {0xADFF2F, "GreenYellow"}, {0xF0FFF0, "HoneyDew"},
    {0xFF69B4, "HotPink"}, {0xCD5C5C, "IndianRed "}, {0x4B0082, "Indigo "},
    {0xFFFFF0, "Ivory"}, {0xF0E68C, "Khaki"}, {0xE6E6FA, "Lavender"},
    {0xFFF0F5, "LavenderBlush"}, {0x7CFC00, "LawnGreen"}, {0xFFFACD, "LemonChiffon"},
    {0xADD8E6, "LightBlue"}, {0xF08080, "LightCoral"}, {0xE0FFFF, "LightCyan"},
    {0xFAFAD2, "LightGoldenRodYellow"}, {0xD3D3D3, "LightGrey"}, {0x90EE90, "LightGreen"},
    {0xFFB6C1, "LightPink"}, {0xFFA07A, "LightSalmon"}, {0x20B2AA, "LightSeaGreen"},
    {0x87CEFA, "LightSkyBlue"}, {0x778899, "LightSlateGray"}, {0xB0C4DE, "LightSteelBlue"},
    {0xFFFFE0, "LightYellow"}, {0x00FF00, "Lime"}, {0x32CD32, "LimeGreen"},
    {0xFAF0E6, "Linen"}, {0xFF00FF, "Magenta"}, {0x800000, "Maroon"},
    {0x66CDAA, "MediumAquaMarine"}, {0x0000CD, "MediumBlue"}, {0xBA55D3, "MediumOrchid"},
    {0x9370D8, "MediumPurple"}, {0x3CB371, "MediumSeaGreen"}, {0x7B68EE, "MediumSlateBlue"},
    {0x00FA9A, "MediumSpringGreen"}, {0x48D1CC, "MediumTurquoise"}, {0xC71585, "MediumVioletRed"},
    {0x191970, "MidnightBlue"}, {0xF5FFFA, "MintCream"}, {0xFFE4E1, "MistyRose"},
    {0xFFE4B5, "Moccasin"}, {0xFFDEAD, "NavajoWhite"}, {0x000080, "Navy"},
    {0xFDF5E6, "OldLace"}, {0x808000, "Olive"}, {0x6B8E23, "OliveDrab"},
    {0xFFA500, "Orange"}, {0xFF4500, "OrangeRed"}, {0xDA70D6, "Orchid"},
    {0xEEE8AA, "PaleGoldenRod"}, {0x98FB98, "PaleGreen"}, {0xAFEEEE, "PaleTurquoise"},
    {0xD87093, "PaleVioletRed"}, {0xFFEFD5, "PapayaWhip"}, {0xFFDAB9, "PeachPuff"},
    {0xCD853F, "Peru"}, {0xFFC0CB, "Pink"}, {0xDDA0DD, "Plum"},
    {0xB0E0E6, "PowderBlue"}, {0x800080, "Purple"}, {0xFF0000, "Red"},
    {0xBC8F8F, "RosyBrown"}, {0x4169E1, "RoyalBlue"}, {0x8B4513, "SaddleBrown"},
    {0xFA8072, "Salmon"}, {0xF4A460, "SandyBrown"}, {0x2E8B57, "SeaGreen"},
    {0xFFF5EE, "SeaShell"}, {0xA0522D, "Sienna"}, {0xC0C0C0, "Silver"},
    {0x87CEEB, "SkyBlue"}, {0x6A5ACD, "SlateBlue"}, {0x708090, "SlateGray"},
    {0xFFFAFA, "Snow"}, {0x00FF7F, "SpringGreen"}, {0x4682B4, "SteelBlue"},
    {0xD2B48C, "Tan"}, {0x008080, "Teal"}, {0xD8BFD8, "Thistle"},
    {0xFF6347, "Tomato"}, {0x40E0D0, "Turquoise"}, {0xEE82EE, "Violet"},
    {0xF5DEB3, "Wheat"}, {0xFFFFFF, "White"}, {0xF5F5F5, "WhiteSmoke"},
    {0xFFFF00, "Yellow"}, {0x9ACD32, "YellowGreen"},
}};

// One component on the 8-bit scale: halves away from zero, the low 8 bits kept.
unsigned eightBits(float component)
{
    // The mask keeps a component outside 0 to 1 from spilling into its neighbour's byte when the
    // three are packed. It wraps and does not clamp: 0.5 gives 127.5 and so 128, while 1.01 gives
    // 258 and comes out as 2.
    return unsigned(std::lround(component * 255.0f)) & 0xFFu;
}

}  // namespace

std::span<const ColourName> colourNameTable()
{
    // The span looks into the constant table, which lives as long as the program, so a caller may
    // keep it and frees nothing.
    return colourNames;
}

// Lower-casing leaves blanks alone, so an entry that ends in a blank still ends in one in the
// result.
std::optional<QString> colorNaming(float red, float green, float blue)
{
    // Red lands in the top byte, as in the table's values: (1, 0.647, 0) rounds to 255, 165 and 0,
    // packs to 0xFFA500 and is found as "orange".
    const unsigned rgb = eightBits(red) << 16 | eightBits(green) << 8 | eightBits(blue);
    // The first of two names of one value answers: Aqua and Fuchsia.
    for (const ColourName& entry : colourNames)
        if (entry.rgb == rgb)
            return QString::fromLatin1(entry.name).toLower();
    return std::nullopt;
}

// "1;0;0;1" becomes "red", while "1;0;0" has three parts and is returned as it came.
QString colorString(const QString& text)
{
    const QStringList parts = text.split(u';');
    // This test must come before the parts are indexed. The fourth part counts here but is not
    // read afterwards, so alpha has no effect on the words.
    if (parts.size() != 4)
        return text;
    const double red = doubleValueOf(parts[0]);
    const double green = doubleValueOf(parts[1]);
    const double blue = doubleValueOf(parts[2]);
    // Only the lookup narrows to float; the doubles are kept for the sentence below.
    if (const std::optional<QString> name = colorNaming(float(red), float(green), float(blue)))
        return *name;
    // One decimal is coarser than the 8-bit steps of the lookup, so different unnamed colours can
    // read alike: "0.2;0.4;0.61;1" gives [0.2,0.4,0.6].
    return QString::asprintf("the color defined by the RGB triplet [%0.1f,%0.1f,%0.1f]", red, green, blue);
}

}  // namespace tp
