/*
 * Builds a complete AIFF file in memory from mono float samples. The image is sized and allocated
 * once, its header fields are written at fixed offsets, and the samples follow, converted to
 * 32-bit integers and placed on one or two channels by the layout. Multi-byte integers go through
 * putBigEndian, while the sampling rate has its own 80-bit encoder.
 */
#include "stimuli/sounds/AiffSound.h"

#include <cmath>
#include <limits>
#include <new>

namespace tp {
namespace {

struct NamedLayout {
    const char* title;
    ChannelLayout layout;
};

constexpr NamedLayout kChannelLayouts[] = {
    {"Stereo", {2, true, true}},
    {"Left", {2, true, false}},
    {"Right", {2, false, true}},
};

// The sum of 12 bytes for the FORM header, 8 + 18 for COMM, and 8 + 8 for the start of SSND; the
// samples begin at this offset.
constexpr std::size_t kHeaderBytes = 54;
constexpr int kExponentBias = 16383;

// Fills from the last byte backwards, so the result doesn't depend on the host's byte order; bits
// of value above the given width are dropped.
void putBigEndian(char* at, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = char(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

ChannelLayout channelLayoutNamed(const QString& title)
{
    for (const NamedLayout& entry : kChannelLayouts)
        if (title == QLatin1String(entry.title))
            return entry.layout;
    return ChannelLayout{};
}

std::array<std::uint8_t, 10> extendedSampleRate(double rate)
{
    std::array<std::uint8_t, 10> bytes{};
    // Written as a negated comparison so that NaN is caught along with zero and negative rates.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return bytes;
    int exponent = 0;
    const double fraction = std::frexp(rate, &exponent);  // rate = fraction 2^exponent, fraction in [0.5, 1)
    // The mantissa holds the fraction with its leading bit as the integer bit.
    const auto mantissa = std::uint64_t(std::ldexp(fraction, 64));
    // frexp's fraction starts at 0.5 but the format's mantissa at 1, hence the exponent less one.
    // 44100 is 0.673 x 2^16, so biased is 15 + 16383 = 0x400E and the bytes are 40 0E AC 44, then
    // zeros.
    const int biased = exponent - 1 + kExponentBias;
    bytes[0] = std::uint8_t((biased >> 8) & 0x7F);
    bytes[1] = std::uint8_t(biased & 0xFF);
    for (int i = 0; i < 8; ++i)
        bytes[std::size_t(2 + i)] = std::uint8_t(mantissa >> (56 - 8 * i));
    return bytes;
}

std::int32_t aiffSample(float v)
{
    if (std::isnan(v))
        return 0;
    const double scaled = std::trunc(double(v) * 2147483648.0);
    // The limits are tested before the cast, because converting an out-of-range double to an
    // integer is undefined.
    if (scaled >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(scaled);
}

QByteArray aiffSoundData(const float* samples, unsigned frames, const ChannelLayout& layout, unsigned rate,
                         QString* error)
{
    // Computed in 64 bits so the product can't wrap before the size test; two channels allow at
    // most 536870905 frames.
    const std::uint64_t dataBytes = std::uint64_t(frames) * std::uint64_t(layout.channels) * 4u;
    if (dataBytes + kHeaderBytes > std::numeric_limits<std::uint32_t>::max()) {
        *error = QStringLiteral("a sound of %1 frames is too long for a sound file").arg(frames);
        return {};
    }
    QByteArray data;
    try {
        data.resize(qsizetype(dataBytes + kHeaderBytes));
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("failed to allocate data!");
        return {};
    }
    char* at = data.data();
    const auto tag = [&](const char* text, std::size_t offset) { std::copy_n(text, 4, at + offset); };
    tag("FORM", 0);
    // A chunk size leaves out its own 8-byte tag and size field: 54 - 8 = 46 bytes besides the
    // samples.
    putBigEndian(at + 4, dataBytes + 46, 4);
    tag("AIFF", 8);
    tag("COMM", 12);
    putBigEndian(at + 16, 18, 4);
    putBigEndian(at + 20, std::uint64_t(layout.channels), 2);
    putBigEndian(at + 22, frames, 4);
    putBigEndian(at + 26, 32, 2);
    const std::array<std::uint8_t, 10> extended = extendedSampleRate(double(rate));
    std::copy(extended.begin(), extended.end(), reinterpret_cast<std::uint8_t*>(at + 28));
    tag("SSND", 38);
    // The extra 8 bytes are the offset and block size fields, both written as zero below.
    putBigEndian(at + 42, dataBytes + 8, 4);
    putBigEndian(at + 46, 0, 4);
    putBigEndian(at + 50, 0, 4);

    char* sample = at + kHeaderBytes;
    const auto put = [&](std::int32_t value) {
        putBigEndian(sample, std::uint32_t(value), 4);
        sample += 4;
    };
    for (unsigned i = 0; i < frames; ++i) {
        const std::int32_t value = aiffSample(samples[i]);
        if (layout.channels == 1) {
            put(value);
            continue;
        }
        put(layout.left ? value : 0);
        put(layout.right ? value : 0);
    }
    return data;
}

}  // namespace tp
