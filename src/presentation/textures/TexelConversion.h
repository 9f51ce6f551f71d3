#pragma once
// Float stimulus images turned into the texels of a chromatic mode: plain 8-bit colour, the
// Bits++/Bits# 16-bit encodings with the texture gamma values applied, bit stealing or ordered
// dithering, after a contrast model, a background colour, half-wave variants and an alpha channel.
// Pure: no OpenGL and no process-wide state, so it is tested and measured on its own; TextureMaking
// uploads the result.
//
// Texels are four bytes in the memory order alpha, red, green, blue (GL_BGRA with
// GL_UNSIGNED_INT_8_8_8_8). In "Color Bits++" and "Color Bits#" each pixel becomes two texels side
// by side, the high bytes then the low bytes of its three 16-bit levels.

#include "presentation/textures/BitsEncoding.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tp {

// Contrast/luminance types of a float image.
enum ContrastType : long {
    kContrastTypeContrast = 1,         // m (1 + c1 x)
    kContrastTypeLuminance = 2,        // c1 x
    kContrastTypeLightDarkLuminance = 3,
    kContrastTypeLightDarkContrast = 4,
    kContrastTypeCustom = 5,           // three planes, red, green, blue
};

// Ordered-dither thresholds 1..N^2, row by row.
inline constexpr std::array<std::array<std::uint8_t, 2>, 2> dithermatrix2{{{1, 3}, {4, 2}}};
inline constexpr std::array<std::array<std::uint8_t, 4>, 4> dithermatrix4{{
    {1, 9, 3, 11}, {15, 5, 13, 7}, {4, 12, 2, 10}, {14, 8, 16, 6},
}};
inline constexpr std::array<std::array<std::uint8_t, 8>, 8> dithermatrix8{{
    {1, 33, 57, 9, 3, 35, 43, 11},
    {49, 17, 25, 41, 51, 19, 27, 59},
    {47, 31, 21, 45, 53, 29, 23, 39},
    {15, 63, 37, 5, 13, 61, 55, 7},
    {4, 52, 60, 12, 2, 50, 42, 10},
    {36, 20, 28, 44, 34, 18, 26, 58},
    {46, 30, 24, 56, 48, 32, 22, 54},
    {14, 62, 40, 8, 16, 64, 38, 6},
}};

// Everything a conversion needs besides the image: the chromatic mode with its gamma values, the
// contrast type, the three colours (c1 light or positive part, c2 dark part, m background; absent
// colours count as 0), the texture mode and the alpha level.
struct TexelRecipe {
    long chromaticMode = 0;
    BitsGamma gamma;
    long contrastType = kContrastTypeContrast;
    const float* c1 = nullptr;
    const float* c2 = nullptr;
    const float* m = nullptr;
    int textureMode = 2;
    float alpha = 1.0f;
};

enum class TexelStatus {
    Ok,
    UnsupportedChromaticMode,  // 9, or above 11
    UnsupportedContrastType,   // outside 1..5
};

struct TexelConversionResult {
    TexelStatus status = TexelStatus::Ok;
    // Contrast-type pixels beyond -1..1 in the colour Bits++/Bits# modes: converted all the same.
    long overflowCount = 0;
    float firstOverflowValue = 0.0f;
};

bool isTexelChromaticMode(long chromaticMode);
// Texels per image row: twice the width in the colour Bits++/Bits# modes.
unsigned texelRowLength(long chromaticMode, unsigned width);
// Bytes of the texel buffer of a width x height image.
std::size_t texelBufferBytes(long chromaticMode, unsigned width, unsigned height);

// True when the mode compares the grey average of the colours ("Achromatic", mono Bits++/Bits#,
// bit stealing).
bool usesGreyColours(long chromaticMode);

// Converts a width x height image (one plane, three for the Custom type, then one alpha plane read
// by texture modes 0, 3, 4, 5 and unlisted ones) into texels, which must hold texelBufferBytes.
// The caller's colours are never changed: the grey averages are taken on copies.
TexelConversionResult convertToTexels(const float* image, unsigned width, unsigned height,
                                      const TexelRecipe& recipe, std::uint8_t* texels);

}  // namespace tp
