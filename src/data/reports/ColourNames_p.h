#pragma once
// The names of colours written into a report: a colour text "r;g;b;a" becomes the web colour
// keyword of its exact 8-bit value, or the RGB triplet when the value has no name.

#include <QString>

#include <optional>
#include <span>

namespace tp {

struct ColourName {
    unsigned rgb;  // 0xRRGGBB
    const char* name;
};

// The 140 names, in the order of their names; two values carry two names each.
std::span<const ColourName> colourNameTable();

// The lower-case name of the colour whose components (0 to 1) round to an entry of the table.
std::optional<QString> colorNaming(float red, float green, float blue);

// A colour text of four parts becomes its name, or "the color defined by the RGB triplet
// [r,g,b]"; any other text comes back unchanged.
QString colorString(const QString& text);

}  // namespace tp
