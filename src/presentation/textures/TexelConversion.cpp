#include "presentation/textures/TexelConversion.h"

#include "model/numerics/ParallelWork.h"
#include "model/numerics/VectorState.h"
#include "presentation/textures/GammaLevels.h"
#include "presentation/textures/TexelKernels_p.h"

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

// The table of a gun's levels, made for an image large enough to repay it (some milliseconds of work
// on all cores) and then kept for every image.
const GammaLevelTable* levelTableFor(std::size_t n, float gamma, float gain)
{
    constexpr std::size_t kPixelsWorthATable = 256 * 256;
    if (gamma == 1.0f)
        return nullptr;
    return colourBitsLevelTable(gamma, gain, n >= kPixelsWorthATable);
}

void convertColourBits(const float* image, std::size_t n, const TexelRecipe& recipe, const Colours& c,
                       TexelConversionResult& result, std::uint8_t* texels)
{
    const bool custom = recipe.contrastType == kContrastTypeCustom;
    texels::ColourBitsGun guns[3];
    for (int gun = 0; gun < 3; ++gun) {
        guns[gun] = {gunOf(c, gun), recipe.gamma.gamma[gun], recipe.gamma.gain[gun], {}};
        if (const GammaLevelTable* table = levelTableFor(n, guns[gun].gamma, guns[gun].gain))
            guns[gun].steps = table->view();
    }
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

// The sums of the blocks of one band of one plane, each element by element in row order, -2 for a
// block holding the background marker. The blocks are summed side by side, so their additions
// overlap instead of waiting on each other.
void blockSums(const float* plane, unsigned width, unsigned top, unsigned rows, unsigned N, float* sums,
               unsigned char* background)
{
    const unsigned blocks = (width + N - 1) / N;
    std::fill_n(sums, blocks, 0.0f);
    std::fill_n(background, blocks, 0);
    const unsigned whole = width / N;  // blocks of N columns; a last partial one follows
    for (unsigned r = 0; r < rows; ++r) {
        const float* row = plane + std::size_t(top + r) * width;
        for (unsigned j = 0; j < N; ++j) {
            for (unsigned k = 0; k < whole; ++k) {
                const float v = row[k * N + j];
                sums[k] += v;
                background[k] |= v == -2.0f;
            }
            if (whole < blocks && whole * N + j < width) {
                const float v = row[whole * N + j];
                sums[whole] += v;
                background[whole] |= v == -2.0f;
            }
        }
    }
    for (unsigned k = 0; k < blocks; ++k)
        if (background[k])
            sums[k] = -2.0f;
}

// Scratch of one thread's bands: per column the block's sums, its background flag, and the words of
// its high bytes and fractions.
struct DitherScratch {
    std::vector<float> sums;
    std::vector<unsigned char> background;
    std::vector<std::uint32_t> base, fraction;
    DitherScratch(std::size_t blocks, std::size_t width) : sums(blocks), background(blocks), base(width), fraction(width) {}
};

// The threshold of each column in each row of a band, one per colour byte (the alpha byte's 1 is
// never reached by its fraction 0).
std::vector<std::uint32_t> ditherThresholds(const DitherPlan& plan, unsigned width)
{
    const unsigned N = unsigned(plan.size);
    std::vector<std::uint32_t> thresholds(std::size_t(N) * width);
    for (unsigned r = 0; r < N; ++r)
        for (unsigned j = 0; j < width; ++j) {
            const std::uint32_t t = plan.matrix[r * N + j % N];
            thresholds[std::size_t(r) * width + j] = 1u | t << 8 | t << 16 | t << 24;
        }
    return thresholds;
}

// Converts the blocks of one band of rows. Blocks at the right and bottom edges may be partial:
// they cover only the pixels inside the image and average over those.
template <long Type>
void ditherBand(const float* image, unsigned width, unsigned height, unsigned top, const TexelRecipe& recipe,
                const Colours& c, const DitherPlan& plan, const std::uint32_t* thresholds, DitherScratch& scratch,
                std::uint8_t* texels)
{
    const std::size_t n = std::size_t(width) * height;
    const unsigned N = unsigned(plan.size);
    const unsigned rows = std::min(N, height - top);
    const unsigned blocks = (width + N - 1) / N;
    std::fill(scratch.base.begin(), scratch.base.end(), 0u);
    std::fill(scratch.fraction.begin(), scratch.fraction.end(), 0u);
    for (int gun = 0; gun < 3; ++gun) {
        // One plane serves all three guns unless the type has a plane per gun.
        if (gun == 0 || Type == kContrastTypeCustom)
            blockSums(image + (Type == kContrastTypeCustom ? std::size_t(gun) * n : 0), width, top, rows, N,
                      scratch.sums.data(), scratch.background.data());
        for (unsigned k = 0; k < blocks; ++k) {
            const unsigned cols = std::min(N, width - k * N);
            const float D = float(rows * cols);
            const unsigned v = levelInRange(ditherLevel<Type>(recipe.textureMode, scratch.sums[k], D,
                                                              65535.0f * c.m[gun], c.k1[gun], c.k2[gun]),
                                            65535.0f);
            const unsigned shift = 8 * unsigned(gun + 1);
            for (unsigned j = k * N; j < k * N + cols; ++j) {
                scratch.base[j] |= (v >> 8) << shift;
                scratch.fraction[j] |= ((v & 255) >> plan.shift) << shift;
            }
        }
    }
    for (unsigned r = 0; r < rows; ++r)
        texels::ditherWords(scratch.base.data(), scratch.fraction.data(), thresholds + std::size_t(r) * width, width,
                            words(texels) + std::size_t(top + r) * width);
}

template <long Type>
void convertDithered(const float* image, unsigned width, unsigned height, const TexelRecipe& recipe,
                     const Colours& c, const float* alphaPlane, std::uint8_t* texels)
{
    const DitherPlan plan = ditherPlan(recipe.chromaticMode);
    const unsigned N = unsigned(plan.size);
    const std::size_t bands = (std::size_t(height) + N - 1) / N;
    const std::size_t bandsPerPiece = std::max<std::size_t>(1, kPiecePixels / (std::size_t(width) * N + 1));
    const std::size_t blocks = (std::size_t(width) + N - 1) / N;
    const std::vector<std::uint32_t> thresholds = ditherThresholds(plan, width);
    parallelFor(parallelThreadCount(), bands, bandsPerPiece, [&](std::size_t first, std::size_t last, unsigned) {
        DitherScratch scratch(blocks, width);
        for (std::size_t band = first; band < last; ++band) {
            const unsigned top = unsigned(band) * N;
            ditherBand<Type>(image, width, height, top, recipe, c, plan, thresholds.data(), scratch, texels);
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
    clearUpperVectorState();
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
        texels::withContrastType(recipe.contrastType, [&](auto type) {
            convertDithered<decltype(type)::value>(image, width, height, recipe, colours, alphaPlane, texels);
        });
        break;
    }
    return result;
}

}  // namespace tp
