/*
 * Translates OpenGL constant names found in property texts into their numeric values, through one
 * linear search that both public functions call with their own table and fallback.
 */
#include "model/parameters/PresentationRecords.h"

#include <string_view>
#include <utility>

namespace tp {
namespace {

// The model does not link OpenGL: the constants are written out with their OpenGL values.
constexpr std::pair<std::string_view, std::uint32_t> blendingFactors[] = {
    {"GL_ZERO", 0x0000},
    {"GL_ONE", 0x0001},
    {"GL_SRC_COLOR", 0x0300},
    {"GL_ONE_MINUS_SRC_COLOR", 0x0301},
    {"GL_DST_COLOR", 0x0306},
    {"GL_ONE_MINUS_DST_COLOR", 0x0307},
    {"GL_SRC_ALPHA", 0x0302},
    {"GL_ONE_MINUS_SRC_ALPHA", 0x0303},
    {"GL_DST_ALPHA", 0x0304},
    {"GL_ONE_MINUS_DST_ALPHA", 0x0305},
    {"GL_SRC_ALPHA_SATURATE", 0x0308},
};

constexpr std::uint32_t glReplace = 0x1E01;
constexpr std::pair<std::string_view, std::uint32_t> textureModes[] = {
    {"GL_REPLACE", glReplace},
    {"GL_DECAL", 0x2101},
    {"GL_MODULATE", 0x2100},
    {"GL_BLEND", 0x0BE2},
};

// N is deduced from the table argument, so a row can be added to either table without touching a
// count.
template <std::size_t N>
std::uint32_t lookUp(const std::pair<std::string_view, std::uint32_t> (&table)[N], const QString& name,
                     std::uint32_t fallback)
{
    // The bytes stay in a named local because key only points into them. The comparison is exact,
    // case included: "gl_one" matches no row and yields the fallback.
    const QByteArray latin = name.toLatin1();
    const std::string_view key(latin.constData(), static_cast<std::size_t>(latin.size()));
    for (const auto& [text, value] : table)
        if (text == key)
            return value;
    return fallback;
}

}  // namespace

std::uint32_t BlendingMode(const QString& name)
{
    return lookUp(blendingFactors, name, 0);
}

std::uint32_t TextureMode(const QString& name)
{
    return lookUp(textureModes, name, glReplace);
}

}  // namespace tp
