#pragma once
// The per-pixel loops of the texel conversion (TexelConversion.h), compiled once per instruction set
// and chosen at run time. Each works on a run of pixels and writes whole texels as 32-bit words,
// alpha in the low byte (the memory order alpha, red, green, blue on a little-endian machine).
// Every level is the one the scalar formulas give, bit for bit: the float operations keep their
// order, and a gamma power computed in double precision falls back to powf wherever the level
// could depend on the last bit of the power.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tp::texels {

// Calls body with the contrast type (1 to 5; anything else counts as 5) as a compile-time constant,
// so each per-pixel loop is compiled without the type's switch.
template <class Body> void withContrastType(long type, Body&& body)
{
    switch (type) {
    case 1: return body(std::integral_constant<long, 1>{});
    case 2: return body(std::integral_constant<long, 2>{});
    case 3: return body(std::integral_constant<long, 3>{});
    case 4: return body(std::integral_constant<long, 4>{});
    default: return body(std::integral_constant<long, 5>{});
    }
}

// One gun's colours: background m, light (or positive) part k1, dark part k2.
struct Gun {
    float m = 0.0f;
    float k1 = 0.0f;
    float k2 = 0.0f;
};

// The alpha byte of each texel: the texture mode, the alpha level byte and the alpha plane.
struct Alpha {
    int mode = 2;
    float level = 255.0f;
    const float* plane = nullptr;
};

// The pixels' image values: three planes (the Custom type) or one plane read by every gun.
struct Planes {
    const float* gun[3] = {nullptr, nullptr, nullptr};
};

// "RGB" and "Achromatic": an 8-bit level per gun and the alpha byte.
void eightBit(long type, int textureMode, const Planes& planes, const Gun guns[3], const Alpha& alpha,
              std::size_t n, std::uint32_t* texels);

// The luminance the Bits++/Bits# and bit-stealing modes encode, of one gun; with average, of the
// mean of the three planes (the grey modes with the Custom type). Half waves apply to bit stealing
// only.
void luminance(long type, int textureMode, bool halfWaves, const Planes& planes, bool average, const Gun& gun,
               std::size_t n, float* out);

// "Mono Bits++"/"Mono Bits#": round(L^gamma x gain x 65535) split into the red and green bytes.
void monoBits(long type, const Planes& planes, bool average, const Gun& gun, float gamma, float gain,
              std::size_t n, std::uint32_t* texels);

// A gun's levels read from a table of the luminances at which they step (GammaLevels.h). A
// luminance's bit pattern is first held to below..last (the pattern before the first step, the last
// step), beyond which the level stays. Per segment of 2^segmentBits patterns the table holds the
// first of the segment's runs and the run length's power of two (bits 27 up, at most 15); per run
// the level at its start (high 16 bits) and 0x10000 less the low 15 bits of the pattern where the
// level steps up within the run (low 16 bits; kNoStep: nowhere), so that adding a pattern's low 15
// bits carries into the level from the step on.
//
// Where every step lies within kWindowSegments segments, those segments' words are also held in
// a window, from the segment of below on (the rest zero): the window is read from registers, where
// the full list of segments would take a gather.
constexpr std::uint32_t kNoStep = 0x8000;
constexpr std::uint32_t kWindowSegments = 32;
struct LevelSteps {
    const std::uint32_t* segments = nullptr;  // null: no table, the power is computed
    const std::uint32_t* runs = nullptr;
    const std::uint32_t* window = nullptr;  // null: the steps are spread over more segments
    std::uint32_t below = 0;
    std::uint32_t last = 0;
    int segmentBits = 0;
};

struct ColourBitsGun {
    Gun colour;
    float gamma = 1.0f;
    float gain = 1.0f;
    LevelSteps steps;
};
// Pixels of the Contrast type beyond -1..1 in a run: how many, and the first one's value.
struct Overflow {
    long count = 0;
    float first = 0.0f;
};
// "Color Bits++"/"Color Bits#": per pixel two texels, the high then the low bytes of the three
// 16-bit levels floor(L^gamma x gain x 65535 + 0.5).
Overflow colourBits(long type, const Planes& planes, const ColourBitsGun guns[3], std::size_t n,
                    std::uint32_t* texels);

// Ordered dithering: per byte of each texel word, min(base + (fraction >= threshold ? 1 : 0), 255).
void ditherWords(const std::uint32_t* base, const std::uint32_t* fraction, const std::uint32_t* thresholds,
                 std::size_t n, std::uint32_t* texels);

// Replaces the alpha byte of each texel.
void applyAlpha(const Alpha& alpha, std::size_t n, std::uint32_t* texels);

}  // namespace tp::texels
