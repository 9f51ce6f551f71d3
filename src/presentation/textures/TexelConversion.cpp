#include "presentation/textures/TexelConversion.h"

#include "model/numerics/ParallelWork.h"
#include "presentation/textures/TexelKernels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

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

// roundf (halves away from zero) without a library call. Exact for every float; values of 2^23 and
// beyond are integers already.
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

// The alpha rule of the texels: the texture mode, its level byte and the alpha plane. The half-wave
// modes count as mode 2 with alpha 1.0.
texels::Alpha alphaRule(const TexelRecipe& recipe, const float* plane)
{
    texels::Alpha alpha;
    alpha.mode = recipe.textureMode;
    const bool halfWave = recipe.textureMode == -1 || recipe.textureMode == 1;
    alpha.level = halfWave ? 255.0f : float(levelInRange(truncate(recipe.alpha * 255.0f), 255.0f));
    alpha.plane = plane;
    return alpha;
}

// Pixels per piece of parallel work: enough to outweigh handing the piece to a thread.
constexpr std::size_t kPiecePixels = 16384;

// Runs convert(first pixel, pixel count, piece index) over pieces of the image on all cores.
template <class Convert> void inPieces(std::size_t n, Convert&& convert)
{
    const std::size_t pieces = (n + kPiecePixels - 1) / kPiecePixels;
    parallelFor(parallelThreadCount(), pieces, 1, [&](std::size_t first, std::size_t last, unsigned) {
        for (std::size_t piece = first; piece < last; ++piece) {
            const std::size_t from = piece * kPiecePixels;
            convert(from, std::min(kPiecePixels, n - from), piece);
        }
    });
}

// The image planes a gun reads from pixel from on: its own for the Custom type, else the one plane.
texels::Planes planesFrom(const float* image, std::size_t n, bool custom, std::size_t from)
{
    texels::Planes planes;
    for (int gun = 0; gun < 3; ++gun)
        planes.gun[gun] = image + (custom ? std::size_t(gun) * n : 0) + from;
    return planes;
}

texels::Gun gunOf(const Colours& c, int gun)
{
    return {c.m[gun], c.k1[gun], c.k2[gun]};
}

std::uint32_t* words(std::uint8_t* texels)
{
    return reinterpret_cast<std::uint32_t*>(texels);
}

// ---- modes 0 "RGB" and 1 "Achromatic" ------------------------------------------------------------

void convertEightBit(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                     const float* alphaPlane, std::uint8_t* texels)
{
    const bool custom = recipe.contrastType == kContrastTypeCustom;
    const texels::Gun guns[3] = {gunOf(c, 0), gunOf(c, 1), gunOf(c, 2)};
    inPieces(n, [&](std::size_t from, std::size_t count, std::size_t) {
        texels::eightBit(recipe.contrastType, recipe.textureMode, planesFrom(image, n, custom, from), guns,
                         alphaRule(recipe, alphaPlane + from), count, words(texels) + from);
    });
}

// ---- modes 2 "Mono Bits++", 10 "Mono Bits#", 3 "Color Bits++", 11 "Color Bits#", 4 and 5 ------------

void convertMonoBits(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                     std::uint8_t* texels)
{
    const bool custom = recipe.contrastType == kContrastTypeCustom;
    inPieces(n, [&](std::size_t from, std::size_t count, std::size_t) {
        texels::monoBits(recipe.contrastType, planesFrom(image, n, custom, from), custom, gunOf(c, 0),
                         recipe.gamma.gamma[0], recipe.gamma.gain[0], count, words(texels) + from);
    });
}

void convertBitStealing(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                        const float* alphaPlane, std::uint8_t* texels)
{
    const bool custom = recipe.contrastType == kContrastTypeCustom;
    const int mode = int(recipe.chromaticMode);
    inPieces(n, [&](std::size_t from, std::size_t count, std::size_t) {
        float L[kPiecePixels];
        texels::luminance(recipe.contrastType, recipe.textureMode, true, planesFrom(image, n, custom, from), custom,
                          gunOf(c, 0), count, L);
        for (std::size_t i = 0; i < count; ++i)
            bitStealingConversion(L[i], texels + 4 * (from + i), mode);
        texels::applyAlpha(alphaRule(recipe, alphaPlane + from), count, words(texels) + from);
    });
}

void convertColourBits(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                       TexelConversionResult& result, std::uint8_t* texels)
{
    const bool custom = recipe.contrastType == kContrastTypeCustom;
    texels::ColourBitsGun guns[3];
    for (int gun = 0; gun < 3; ++gun)
        guns[gun] = {gunOf(c, gun), recipe.gamma.gamma[gun], recipe.gamma.gain[gun]};
    std::vector<texels::Overflow> overflows((n + kPiecePixels - 1) / kPiecePixels);
    inPieces(n, [&](std::size_t from, std::size_t count, std::size_t piece) {
        overflows[piece] = texels::colourBits(recipe.contrastType, planesFrom(image, n, custom, from), guns, count,
                                              words(texels) + 2 * from);
    });
    for (const texels::Overflow& overflow : overflows) {
        if (overflow.count > 0 && result.overflowCount == 0)
            result.firstOverflowValue = overflow.first;
        result.overflowCount += overflow.count;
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

// One block's sum of one plane, element by element in row order, and whether it holds the
// background marker (which makes the sum -2).
float blockSum(const float* plane, unsigned width, unsigned top, unsigned left, unsigned rows, unsigned cols)
{
    float S = 0.0f;
    bool background = false;
    for (unsigned r = 0; r < rows; ++r) {
        const float* row = plane + std::size_t(top + r) * width + left;
        for (unsigned j = 0; j < cols; ++j) {
            S += row[j];
            background |= row[j] == -2.0f;
        }
    }
    return background ? -2.0f : S;
}

// Converts the blocks of one band of rows. Blocks at the right and bottom edges may be partial:
// they cover only the pixels inside the image and average over those.
template <long Type>
void ditherBand(const float* image, unsigned width, unsigned height, unsigned top, const TexelRecipe& recipe,
                const Colours& c, const DitherPlan& plan, std::uint8_t* texels)
{
    const std::size_t n = std::size_t(width) * height;
    const unsigned N = unsigned(plan.size);
    const unsigned rows = std::min(N, height - top);
    for (unsigned left = 0; left < width; left += N) {
        const unsigned cols = std::min(N, width - left);
        const float D = float(rows * cols);
        unsigned h[3], f[3];
        float S = 0.0f;
        for (int gun = 0; gun < 3; ++gun) {
            // One plane serves all three guns unless the type has a plane per gun.
            if (gun == 0 || Type == kContrastTypeCustom)
                S = blockSum(image + (Type == kContrastTypeCustom ? std::size_t(gun) * n : 0), width, top, left,
                             rows, cols);
            const unsigned v = levelInRange(
                ditherLevel<Type>(recipe.textureMode, S, D, 65535.0f * c.m[gun], c.k1[gun], c.k2[gun]), 65535.0f);
            h[gun] = v >> 8;
            f[gun] = (v & 255) >> plan.shift;
        }
        for (unsigned r = 0; r < rows; ++r) {
            const std::uint8_t* thresholds = plan.matrix + r * N;
            std::uint8_t* texel = texels + 4 * (std::size_t(top + r) * width + left);
            for (unsigned j = 0; j < cols; ++j)
                for (int gun = 0; gun < 3; ++gun) {
                    // Full level stays at 255 where one more step would leave the byte.
                    const unsigned value = h[gun] + (f[gun] >= thresholds[j] ? 1u : 0u);
                    texel[4 * j + 1 + gun] = std::uint8_t(std::min(value, 255u));
                }
        }
    }
}

// The contrast type as a template argument, so each dithering loop is compiled without the switch.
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

template <long Type>
void convertDithered(const float* image, unsigned width, unsigned height, const TexelRecipe& recipe,
                     const Colours& c, const float* alphaPlane, std::uint8_t* texels)
{
    const DitherPlan plan = ditherPlan(recipe.chromaticMode);
    const unsigned N = unsigned(plan.size);
    const std::size_t bands = (std::size_t(height) + N - 1) / N;
    const std::size_t bandsPerPiece = std::max<std::size_t>(1, kPiecePixels / (std::size_t(width) * N + 1));
    parallelFor(parallelThreadCount(), bands, bandsPerPiece, [&](std::size_t first, std::size_t last, unsigned) {
        for (std::size_t band = first; band < last; ++band) {
            const unsigned top = unsigned(band) * N;
            ditherBand<Type>(image, width, height, top, recipe, c, plan, texels);
            const std::size_t from = std::size_t(top) * width;
            const std::size_t count = std::size_t(std::min(N, height - top)) * width;
            texels::applyAlpha(alphaRule(recipe, alphaPlane + from), count, words(texels) + from);
        }
    });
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
    if (recipe.contrastType < kContrastTypeContrast || recipe.contrastType > kContrastTypeCustom) {
        result.status = TexelStatus::UnsupportedContrastType;
        return result;
    }
    switch (recipe.chromaticMode) {
    case 0:
    case 1: convertEightBit(image, n, recipe, colours, alphaPlane, texels); break;
    case 2:
    case 10: convertMonoBits(image, n, recipe, colours, texels); break;
    case 3:
    case 11: convertColourBits(image, n, recipe, colours, result, texels); break;
    case 4:
    case 5: convertBitStealing(image, n, recipe, colours, alphaPlane, texels); break;
    default:
        withContrastType(recipe.contrastType, [&](auto type) {
            convertDithered<decltype(type)::value>(image, width, height, recipe, colours, alphaPlane, texels);
        });
        break;
    }
    return result;
}

}  // namespace tp
