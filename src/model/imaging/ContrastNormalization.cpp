/*
 * Measures the grey levels of a bitmap and rescales them through a table of 256 entries, so that a
 * mode's arithmetic runs once per possible level instead of once per pixel. GreyConversion has to
 * come first: it makes the picture grey and yields the statistics that mappingOf() puts into a
 * LevelMapping. The in-place functions turn that mapping into a table of bytes, the float function
 * into a table of luminances. Both look up a pixel's first sample alone, so a picture still in
 * colour would be normalised by its first channel.
 */
#include "model/imaging/ContrastNormalization.h"

#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace tp {
namespace {

struct NamedMode {
    const char* name;
    long mode;
};

constexpr NamedMode kNormalizations[] = {
    {"RMS", Normalization::RMS},
    {"Michelson", Normalization::Michelson},
    {"Weber", Normalization::Weber},
    {"Weber (Dark)", Normalization::WeberDark},
    {"Weber (Light)", Normalization::WeberLight},
};

// Rows per piece of parallel work.
constexpr std::size_t kRowGrain = 16;

bool supported(const BitmapView& bitmap)
{
    return bitmap.samplesPerPixel >= 1 && bitmap.samplesPerPixel <= 4;
}

void refuse(const char* operation, const BitmapView& bitmap)
{
    appLog(QStringLiteral("Not supported samplesPerPixel in %1: %2")
               .arg(QLatin1String(operation))
               .arg(bitmap.samplesPerPixel));
}

// Runs body(y) for every row, the rows spread over the cores.
template <typename Body> void forEachRow(const BitmapView& bitmap, Body&& body)
{
    // A negative height is held to 0, as it would otherwise turn into an enormous unsigned row
    // count.
    parallelFor(parallelThreadCount(), std::size_t(std::max(0, bitmap.height)), kRowGrain,
                [&](std::size_t begin, std::size_t end, unsigned) {
                    for (std::size_t y = begin; y < end; ++y)
                        body(int(y));
                });
}

// The normalised level of a grey level v, in a unit of levels: 255 for grey levels, 1 for
// luminances (the statistics and background then given in the same unit).
struct LevelMapping {
    long mode = Normalization::None;
    float mean = 0.0f, sd = 0.0f, lo = 0.0f, hi = 0.0f;
    float c = 1.0f;
    float background = 0.0f;
    float unit = 255.0f;

    float operator()(float v) const
    {
        switch (mode) {
        case Normalization::RMS: {
            // A uniform picture has no deviation to scale.
            const float deviation = sd != 0.0f ? (v - mean) / sd : 0.0f;
            // With mean 100, deviation 20, c 0.5 and unit 255, level 120 lies one deviation up and
            // gives (0.125 + 1) * 127.5 = 143.4.
            return (deviation * c / 4.0f + 1.0f) * (unit / 2.0f);
        }
        case Normalization::Michelson: {
            const float mid = (lo + hi) / 2.0f;
            const float half = (hi - lo) / 2.0f;
            // With lo 50, hi 150 and c 0.2, mid is 100 and the factor 0.4, so the ends move to 80
            // and 120, and (120 - 80) / (120 + 80) is the asked 0.2.
            return half != 0.0f ? (v - mid) * (c * mid / half) + mid : mid;
        }
        // With background 100 and c 0.5, level 60 becomes 80, while 180 is first cut to 100 and
        // stays there.
        case Normalization::WeberDark: return (std::min(v, background) - background) * c + background;
        case Normalization::WeberLight: return (std::max(v, background) - background) * c + background;
        case Normalization::Weber: return (v - background) * c + background;
        default: return v;
        }
    }
};

// The new sample of every grey level, held to 0..255 and truncated (a level that is not a number
// becomes 0).
std::array<std::uint8_t, 256> levelTable(const LevelMapping& mapping)
{
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const float level = mapping(float(v));
        // The level is bounded before the cast, because converting a float outside the byte's
        // range is undefined. A NaN fails the first comparison and so takes the 0 branch.
        table[std::size_t(v)] = level > 0.0f ? std::uint8_t(level < 255.0f ? level : 255.0f) : 0;
    }
    return table;
}

// Writes each pixel's new grey level where its grey level is kept: the grey sample, or red, green
// and blue.
void applyInPlace(const BitmapView& bitmap, const std::array<std::uint8_t, 256>& table)
{
    const int spp = bitmap.samplesPerPixel;
    forEachRow(bitmap, [&](int y) {
        std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < bitmap.width; ++x, p += spp) {
            const std::uint8_t level = table[p[0]];
            p[0] = level;
            // With two samples p[1] is alpha, so the level is spread only from three samples up;
            // the fourth is left alone.
            if (spp >= 3)
                p[1] = p[2] = level;
        }
    });
}

void normalizeInPlace(const char* operation, const BitmapView& bitmap, const LevelMapping& mapping)
{
    if (!supported(bitmap)) {
        refuse(operation, bitmap);
        return;
    }
    applyInPlace(bitmap, levelTable(mapping));
}

LevelMapping mappingOf(long mode, const ImageStats& stats, float c, float background, float unit)
{
    // The statistics come in grey levels and are brought to the mapping's unit here; the
    // background is passed on unscaled, so the caller must already give it in that unit.
    const float scale = unit / 255.0f;
    return LevelMapping{mode, stats.mean * scale, stats.sd * scale, stats.min * scale, stats.max * scale, c,
                        background, unit};
}

}  // namespace

long normalizationNamed(const QString& text)
{
    // The whole text must match, case included: "rms" gives None.
    for (const NamedMode& entry : kNormalizations)
        if (text == QLatin1String(entry.name))
            return entry.mode;
    return Normalization::None;
}

ImageStats GreyConversion(const BitmapView& bitmap)
{
    // The inverted minimum and maximum are what a caller gets back for an unsupported layout and
    // for a bitmap without pixels.
    ImageStats stats{0.0f, 0.0f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    if (!supported(bitmap)) {
        refuse("GreyConversion", bitmap);
        return stats;
    }
    struct Partial {
        // A white pixel adds 65025 to the squares, so a 32-bit sum would overflow after some 66
        // thousand of them.
        std::uint64_t sum = 0, squares = 0;
        int lo = 255, hi = 0;
    };
    // Integer sums are exact, so the statistics do not depend on how the rows were shared out.
    std::vector<Partial> partials(parallelThreadCount());
    const int spp = bitmap.samplesPerPixel;
    parallelFor(unsigned(partials.size()), std::size_t(std::max(0, bitmap.height)), kRowGrain,
                [&](std::size_t begin, std::size_t end, unsigned worker) {
                    // Each worker adds to its own entry, which spares a lock as long as the
                    // worker's number stays below the count of partials.
                    Partial& part = partials[worker];
                    for (std::size_t y = begin; y < end; ++y) {
                        std::uint8_t* p = bitmap.row(int(y));
                        for (int x = 0; x < bitmap.width; ++x, p += spp) {
                            int g = p[0];
                            if (spp >= 3) {
                                // Integer division rounds down: samples 10, 20 and 33 give 21.
                                g = (p[0] + p[1] + p[2]) / 3;
                                p[0] = p[1] = p[2] = std::uint8_t(g);
                            }
                            part.sum += unsigned(g);
                            part.squares += unsigned(g * g);
                            part.lo = std::min(part.lo, g);
                            part.hi = std::max(part.hi, g);
                        }
                    }
                });
    // Multiplied as doubles, since the product of two large int sides could overflow.
    const double count = double(bitmap.width) * double(bitmap.height);
    if (count <= 0.0)
        return stats;
    Partial total;
    for (const Partial& part : partials) {
        total.sum += part.sum;
        total.squares += part.squares;
        total.lo = std::min(total.lo, part.lo);
        total.hi = std::max(total.hi, part.hi);
    }
    const double mean = double(total.sum) / count;
    stats.mean = float(mean);
    // The deviation is the root of the mean square less the squared mean: for one pixel of 0 and
    // one of 200 that is sqrt(20000 - 10000) = 100. For a nearly uniform picture rounding could
    // make the difference slightly negative, and the root would be NaN without the lower bound.
    stats.sd = float(std::sqrt(std::max(0.0, double(total.squares) / count - mean * mean)));
    stats.min = float(total.lo);
    stats.max = float(total.hi);
    return stats;
}

void RMSNormalization(const BitmapView& bitmap, const ImageStats& stats, float c)
{
    // The background argument is a filler, as the RMS formula does not read it.
    normalizeInPlace("RMSNormalization", bitmap, mappingOf(Normalization::RMS, stats, c, 0.0f, 255.0f));
}

void MichelsonNormalization(const BitmapView& bitmap, const ImageStats& stats, float c)
{
    normalizeInPlace("MichelsonNormalization", bitmap, mappingOf(Normalization::Michelson, stats, c, 0.0f, 255.0f));
}

void WeberNormalization(const BitmapView& bitmap, const ImageStats& stats, float c, float background, long mode)
{
    // Any mode but dark and light is plain Weber.
    if (mode != Normalization::WeberDark && mode != Normalization::WeberLight)
        mode = Normalization::Weber;
    normalizeInPlace("WeberNormalization", bitmap, mappingOf(mode, stats, c, background, 255.0f));
}

void ContrastNormalizationFloat(const BitmapView& bitmap, const ImageStats& stats, float c, float background,
                                long mode, float* out)
{
    const std::size_t width = std::size_t(std::max(0, bitmap.width));
    if (!supported(bitmap)) {
        // The output is filled even for a refused layout, so the caller does not read
        // uninitialised floats.
        std::fill(out, out + width * std::size_t(std::max(0, bitmap.height)), 0.0f);
        return;
    }
    // The mode goes through as given, unlike in WeberNormalization: an unknown one reaches the
    // mapping's default and keeps the levels.
    const LevelMapping mapping = mappingOf(mode, stats, c, background, 1.0f);
    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const float level = mapping(float(v) / 255.0f);
        // NaN is tested apart because std::clamp would let it through.
        table[std::size_t(v)] = std::isnan(level) ? 1.0f : std::clamp(level, 0.0f, 1.0f);
    }
    const int spp = bitmap.samplesPerPixel;
    forEachRow(bitmap, [&](int y) {
        const std::uint8_t* p = bitmap.row(y);
        // Output rows are packed width floats apart, without the padding that bytesPerRow may
        // include.
        float* target = out + std::size_t(y) * width;
        for (std::size_t x = 0; x < width; ++x, p += spp)
            target[x] = table[*p];
    });
}

std::unique_ptr<float[]> ContrastNormalizationFloat(const BitmapView& bitmap, const ImageStats& stats, float c,
                                                    float background, long mode)
{
    const std::size_t count = std::size_t(std::max(0, bitmap.width)) * std::size_t(std::max(0, bitmap.height));
    // At least one float is requested, so that an empty bitmap still yields a non-null pointer and
    // null can stand for failed memory alone.
    std::unique_ptr<float[]> image(new (std::nothrow) float[std::max<std::size_t>(count, 1)]);
    if (!image)
        return nullptr;
    ContrastNormalizationFloat(bitmap, stats, c, background, mode, image.get());
    return image;
}

}  // namespace tp
