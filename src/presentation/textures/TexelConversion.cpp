#include "presentation/textures/TexelConversion.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tp {
namespace {

// The three colours as the conversion reads them: absent ones are 0, and the grey modes use the
// average of each colour in all three guns.
struct Colours {
    float m[3] = {0, 0, 0};
    float k1[3] = {0, 0, 0};
    float k2[3] = {0, 0, 0};
};

void copyColour(const float* from, float to[3], bool grey)
{
    if (!from)
        return;
    if (grey) {
        const float average = (from[0] + from[1] + from[2]) / 3.0f;
        to[0] = to[1] = to[2] = average;
    } else {
        std::copy(from, from + 3, to);
    }
}

Colours resolveColours(const TexelRecipe& recipe)
{
    const bool grey = usesGreyColours(recipe.chromaticMode);
    Colours colours;
    copyColour(recipe.m, colours.m, grey);
    copyColour(recipe.c1, colours.k1, grey);
    copyColour(recipe.c2, colours.k2, grey);
    return colours;
}

// roundf (halves away from zero) without a library call: the per-pixel loops round three or four
// values per pixel. Exact for every float; values of 2^23 and beyond are integers already.
inline float roundHalfAway(float x)
{
    if (!(std::fabs(x) < 8388608.0f))
        return x;
    float t = float(int(x));
    if (std::fabs(x - t) >= 0.5f)
        t += x > 0.0f ? 1.0f : -1.0f;
    return t;
}

inline float truncate(float x)
{
    return std::fabs(x) < 8388608.0f ? float(int(x)) : x;
}

// A rounded level held to 0..top; NaN gives 0.
inline unsigned levelInRange(float rounded, float top)
{
    if (!(rounded > 0.0f))
        return 0;
    return rounded >= top ? unsigned(top) : unsigned(rounded);
}
inline std::uint8_t byteOf(float rounded) { return std::uint8_t(levelInRange(rounded, 255.0f)); }

// ---- alpha ----------------------------------------------------------------------------------

// The alpha byte of each texel, from the texture mode, the alpha level and the alpha plane.
class AlphaRule {
public:
    AlphaRule(const TexelRecipe& recipe, const float* alphaPlane)
        : mode(recipe.textureMode), level(byteOf(truncate(recipe.alpha * 255.0f))), plane(alphaPlane)
    {
        if (mode == -1 || mode == 1)
            level = 255;  // the half-wave modes count as mode 2 with alpha 1.0
    }

    std::uint8_t operator()(std::size_t i) const
    {
        switch (mode) {
        case -1:
        case 1:
        case 2: return level;
        case 0: return plane[i] * 255.0f >= 1.0f ? level : 0;
        case 4: return byteOf(truncate(plane[i] * 255.0f));
        case 5: return byteOf(truncate(-plane[i] * 255.0f));
        default: return byteOf(truncate(float(level) * plane[i]));
        }
    }

private:
    int mode;
    std::uint8_t level;
    const float* plane;
};

// ---- contrast types as template arguments, so each loop is compiled without the type switch ----

template <long Type>
using TypeTag = std::integral_constant<long, Type>;

template <class Body>
bool withContrastType(long type, Body&& body)
{
    switch (type) {
    case 1: body(TypeTag<1>{}); return true;
    case 2: body(TypeTag<2>{}); return true;
    case 3: body(TypeTag<3>{}); return true;
    case 4: body(TypeTag<4>{}); return true;
    case 5: body(TypeTag<5>{}); return true;
    default: return false;
    }
}

// The image value of a pixel for a gun: the gun's own plane for the Custom type.
template <long Type>
inline float valueAt(const float* image, std::size_t n, std::size_t i, int gun)
{
    if constexpr (Type == kContrastTypeCustom)
        return image[std::size_t(gun) * n + i];
    else
        return image[i];
}

template <long Type>
inline float planeAverage(const float* image, std::size_t n, std::size_t i)
{
    if constexpr (Type == kContrastTypeCustom)
        return (image[i] + image[n + i] + image[2 * n + i]) / 3.0f;
    else
        return image[i];
}

// ---- modes 0 "RGB" and 1 "Achromatic" ------------------------------------------------------------

template <long Type>
inline float eightBitLevel(int textureMode, float x, float M, float k1, float k2)
{
    if constexpr (Type == 1) {
        if (textureMode == -1 || textureMode == 1) {
            const float v = roundHalfAway(M * k1 * x);
            if (textureMode == -1)
                return v < 0.0f ? -v : 0.0f;
            return v > 0.0f ? v : 0.0f;
        }
        return roundHalfAway(M * k1 * x + M);
    } else if constexpr (Type == 2) {
        return x == -2.0f ? roundHalfAway(M) : roundHalfAway(255.0f * k1 * x);
    } else if constexpr (Type == 3) {
        if (x == 0.0f)
            return roundHalfAway(M);
        return x > 0.0f ? roundHalfAway(255.0f * k1 * x) : roundHalfAway(-255.0f * k2 * x);
    } else if constexpr (Type == 4) {
        if (textureMode == -1)
            return x < 0.0f ? roundHalfAway(M * k2 * x) : 0.0f;
        if (textureMode == 1)
            return x > 0.0f ? roundHalfAway(M * k1 * x) : 0.0f;
        return x > 0.0f ? roundHalfAway(M * k1 * x + M) : roundHalfAway(M - M * k2 * x);
    } else {
        return x == -2.0f ? roundHalfAway(M) : roundHalfAway(255.0f * x);
    }
}

template <long Type>
void convertEightBit(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                     const AlphaRule& alpha, std::uint8_t* texels)
{
    const float M[3] = {255.0f * c.m[0], 255.0f * c.m[1], 255.0f * c.m[2]};
    const int tm = recipe.textureMode;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* texel = texels + 4 * i;
        texel[0] = alpha(i);
        for (int gun = 0; gun < 3; ++gun)
            texel[1 + gun] = byteOf(
                eightBitLevel<Type>(tm, valueAt<Type>(image, n, i, gun), M[gun], c.k1[gun], c.k2[gun]));
    }
}

// ---- modes 2 "Mono Bits++", 10 "Mono Bits#", 3 "Color Bits++", 11 "Color Bits#", 4 and 5 ------------

// The luminance of one pixel (of one gun in the colour modes); a is the image value, the plane
// average for the Custom type in the grey modes. Only bit stealing has half waves.
template <long Type>
inline float bitsLuminance(int textureMode, bool halfWaves, float a, float m, float k1, float k2)
{
    if constexpr (Type == 1) {
        const float v = k1 * m * a;
        if (halfWaves && textureMode == -1)
            return v < 0.0f ? -v : 0.0f;
        if (halfWaves && textureMode == 1)
            return v > 0.0f ? v : 0.0f;
        return m + v;
    } else if constexpr (Type == 2) {
        return a == 0.0f ? m : k1 * a;
    } else if constexpr (Type == 3) {
        if (a == 0.0f)
            return m;
        return a > 0.0f ? k1 * a : -k2 * a;
    } else if constexpr (Type == 4) {
        if (halfWaves && textureMode == -1) {
            const float v = m * k2 * a;
            return v > 0.0f ? v : 0.0f;
        }
        if (halfWaves && textureMode == 1) {
            const float v = k1 * m * a;
            return v > 0.0f ? v : 0.0f;
        }
        return a > 0.0f ? m + k1 * m * a : m - m * k2 * a;
    } else {
        return a == 0.0f ? m : a;
    }
}

template <long Type>
void convertMonoBits(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                     std::uint8_t* texels)
{
    const float gamma = recipe.gamma.gamma[0];
    const float gain = recipe.gamma.gain[0];
    for (std::size_t i = 0; i < n; ++i) {
        const float L = bitsLuminance<Type>(0, false, planeAverage<Type>(image, n, i), c.m[0], c.k1[0],
                                            c.k2[0]);
        const std::uint16_t level = bitsGunLevel(L, gamma, gain);
        std::uint8_t* texel = texels + 4 * i;
        texel[0] = 255;
        texel[1] = std::uint8_t(level >> 8);
        texel[2] = std::uint8_t(level & 255);
        texel[3] = 0;
    }
}

template <long Type>
void convertBitStealing(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                        const AlphaRule& alpha, std::uint8_t* texels)
{
    const int mode = int(recipe.chromaticMode);
    for (std::size_t i = 0; i < n; ++i) {
        const float L = bitsLuminance<Type>(recipe.textureMode, true, planeAverage<Type>(image, n, i),
                                            c.m[0], c.k1[0], c.k2[0]);
        std::uint8_t* texel = texels + 4 * i;
        bitStealingConversion(L, texel, mode);
        texel[0] = alpha(i);
    }
}

inline std::uint16_t colourBitsLevel(float L, float gamma, float gain)
{
    return std::uint16_t(levelInRange(std::floor(gammaCorrected(L, gamma) * gain * 65535.0f + 0.5f), 65535.0f));
}

template <long Type>
void convertColourBits(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                       TexelConversionResult& result, std::uint8_t* texels)
{
    const BitsGamma& g = recipe.gamma;
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (Type == kContrastTypeContrast) {
            const float x = image[i];
            if (std::fabs(x) > 1.0f && result.overflowCount++ == 0)
                result.firstOverflowValue = x;
        }
        std::uint8_t* high = texels + 8 * i;
        std::uint8_t* low = high + 4;
        high[0] = low[0] = 255;
        for (int gun = 0; gun < 3; ++gun) {
            const float L = bitsLuminance<Type>(0, false, valueAt<Type>(image, n, i, gun), c.m[gun],
                                                c.k1[gun], c.k2[gun]);
            const std::uint16_t level = colourBitsLevel(L, g.gamma[gun], g.gain[gun]);
            high[1 + gun] = std::uint8_t(level >> 8);
            low[1 + gun] = std::uint8_t(level & 255);
        }
    }
}

// ---- modes 6, 7, 8: ordered dithering to 10, 12 and 14 bits ---------------------------------------

struct DitherPlan {
    int size;               // N
    int shift;              // a byte shifted right keeps its top 2, 4 or 6 bits
    const std::uint8_t* matrix;  // N x N thresholds, row by row
};

DitherPlan ditherPlan(long chromaticMode)
{
    switch (chromaticMode) {
    case 6: return {2, 6, &dithermatrix2[0][0]};
    case 7: return {4, 4, &dithermatrix4[0][0]};
    default: return {8, 2, &dithermatrix8[0][0]};
    }
}

// The 16-bit level of a block with sum S over D pixels; A = 65535 m of the gun.
template <long Type>
inline float ditherLevel(int textureMode, float S, float D, float A, float k1, float k2)
{
    if constexpr (Type == 1) {
        const float q = A * k1 * S / D;
        if (textureMode == -1)
            return q < 0.0f ? roundHalfAway(-q) : 0.0f;
        if (textureMode == 1)
            return q > 0.0f ? roundHalfAway(q) : 0.0f;
        return roundHalfAway(A + q);
    } else if constexpr (Type == 2) {
        return S == -2.0f ? roundHalfAway(A) : roundHalfAway(65535.0f * k1 * S / D);
    } else if constexpr (Type == 3) {
        if (S == 0.0f)
            return roundHalfAway(A);
        return S > 0.0f ? roundHalfAway(65535.0f * k1 * S / D) : roundHalfAway(-65535.0f * k2 * S / D);
    } else if constexpr (Type == 4) {
        if (textureMode == -1)
            return S < 0.0f ? roundHalfAway(A * k2 * S / D) : 0.0f;
        if (textureMode == 1)
            return S > 0.0f ? roundHalfAway(A * k1 * S / D) : 0.0f;
        return S > 0.0f ? roundHalfAway(A + A * k1 * S / D) : roundHalfAway(A - A * k2 * S / D);
    } else {
        return S == -2.0f ? roundHalfAway(A) : roundHalfAway(65535.0f * S / D);
    }
}

// Blocks at the right and bottom edges may be partial: they cover only the pixels inside the
// image and average over those.
template <long Type>
void convertDithered(const float* image, unsigned width, unsigned height, const TexelRecipe& recipe,
                     const Colours& c, const AlphaRule& alpha, std::uint8_t* texels)
{
    const std::size_t n = std::size_t(width) * height;
    const DitherPlan plan = ditherPlan(recipe.chromaticMode);
    const unsigned N = unsigned(plan.size);
    for (unsigned top = 0; top < height; top += N) {
        const unsigned rows = std::min(N, height - top);
        for (unsigned left = 0; left < width; left += N) {
            const unsigned cols = std::min(N, width - left);
            const float D = float(rows * cols);
            for (int gun = 0; gun < 3; ++gun) {
                const float* plane = Type == kContrastTypeCustom ? image + std::size_t(gun) * n : image;
                float S = 0.0f;
                bool background = false;
                for (unsigned r = 0; r < rows; ++r) {
                    const float* row = plane + std::size_t(top + r) * width + left;
                    for (unsigned j = 0; j < cols; ++j) {
                        S += row[j];
                        background |= row[j] == -2.0f;
                    }
                }
                if (background)
                    S = -2.0f;
                const unsigned v = levelInRange(
                    ditherLevel<Type>(recipe.textureMode, S, D, 65535.0f * c.m[gun], c.k1[gun], c.k2[gun]),
                    65535.0f);
                const unsigned h = v >> 8;
                const unsigned f = (v & 255) >> plan.shift;
                for (unsigned r = 0; r < rows; ++r) {
                    const std::uint8_t* thresholds = plan.matrix + r * N;
                    std::uint8_t* texel = texels + 4 * (std::size_t(top + r) * width + left);
                    for (unsigned j = 0; j < cols; ++j) {
                        // Full level stays at 255 where one more step would leave the byte.
                        const unsigned value = h + (f >= thresholds[j] ? 1u : 0u);
                        texel[4 * j + 1 + gun] = std::uint8_t(std::min(value, 255u));
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        texels[4 * i] = alpha(i);
}

}  // namespace

bool isTexelChromaticMode(long chromaticMode)
{
    return chromaticMode >= 0 && chromaticMode <= 11 && chromaticMode != 9;
}

unsigned texelRowLength(long chromaticMode, unsigned width)
{
    return chromaticMode == 3 || chromaticMode == 11 ? 2 * width : width;
}

std::size_t texelBufferBytes(long chromaticMode, unsigned width, unsigned height)
{
    return std::size_t(texelRowLength(chromaticMode, width)) * height * 4;
}

bool usesGreyColours(long chromaticMode)
{
    return chromaticMode == 1 || chromaticMode == 2 || chromaticMode == 4 || chromaticMode == 5
           || chromaticMode == 10;
}

TexelConversionResult convertToTexels(const float* image, unsigned width, unsigned height,
                                      const TexelRecipe& recipe, std::uint8_t* texels)
{
    TexelConversionResult result;
    if (!isTexelChromaticMode(recipe.chromaticMode)) {
        result.status = TexelStatus::UnsupportedChromaticMode;
        return result;
    }
    const std::size_t n = std::size_t(width) * height;
    const Colours colours = resolveColours(recipe);
    const float* alphaPlane = image + (recipe.contrastType == kContrastTypeCustom ? 3 * n : n);
    const AlphaRule alpha(recipe, alphaPlane);
    const bool known = withContrastType(recipe.contrastType, [&](auto type) {
        constexpr long T = decltype(type)::value;
        switch (recipe.chromaticMode) {
        case 0:
        case 1: convertEightBit<T>(image, n, recipe, colours, alpha, texels); break;
        case 2:
        case 10: convertMonoBits<T>(image, n, recipe, colours, texels); break;
        case 3:
        case 11: convertColourBits<T>(image, n, recipe, colours, result, texels); break;
        case 4:
        case 5: convertBitStealing<T>(image, n, recipe, colours, alpha, texels); break;
        default: convertDithered<T>(image, width, height, recipe, colours, alpha, texels); break;
        }
    });
    if (!known)
        result.status = TexelStatus::UnsupportedContrastType;
    return result;
}

}  // namespace tp
