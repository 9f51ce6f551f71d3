/*
 * Turns colours and tables into the exact bytes or frame-buffer floats of the high-precision
 * display modes. The line encoders clear a caller-supplied buffer, then place a header where the
 * format has one, then the payload, through putPixel. Uniform colours enter at
 * convertUniformColour, which picks by mode between 16-bit gun levels split into bytes, bit
 * stealing and plain quantisation. The functions share no mutable state, so they can be called in
 * any order; scalar levels are range-checked before they are narrowed to integers.
 */
#include "presentation/textures/BitsEncoding.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

// Increments of (red, green, blue) for the remainder of the scaled grey level.
constexpr RGBBytes kTenPointEightSteps[7] = {
    {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 1, 0},
};
// Indexed by the remainder 0..2, as the seven-entry table is by 0..6; the divisors in
// bitStealingBytes must match these lengths.
constexpr RGBBytes kNinePointSixSteps[3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}};

// round(scaled) held to 0..top; NaN gives 0.
long roundedInRange(float scaled, long top)
{
    // The negated test also catches NaN, which fails every comparison; lroundf has no defined
    // result for NaN or for values too large for a long, so both bounds come first.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float>(top))
        return top;
    return std::lroundf(scaled);
}

void putPixel(ControlLine& line, int pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    line[3 * pixel] = r;
    line[3 * pixel + 1] = g;
    line[3 * pixel + 2] = b;
}

template <std::size_t N>
void putHeader(ControlLine& line, const std::array<RGBBytes, N>& header)
{
    for (std::size_t i = 0; i < N; ++i)
        putPixel(line, int(i), header[i][0], header[i][1], header[i][2]);
}

std::uint8_t rawByte(double component)
{
    // Truncates where bitsLevel rounds: 0.5 gives 127.5 and so byte 127.
    const double scaled = component * 255.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<std::uint8_t>(scaled);
}

}  // namespace

std::uint16_t bitsLevel(double component)
{
    // Adding 0.5 before floor rounds halves up: 0.5 gives 32767.5, then level 32768, sent as high
    // byte 128 and low byte 0.
    const double scaled = std::floor(component * 65535.0 + 0.5);
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 65535.0 ? 65535 : static_cast<std::uint16_t>(scaled);
}

void encodeCLUTLine(const bitsTRIVAL table[256], ControlLine& line)
{
    // Clearing first is what makes the pixels between header and table black. The last entry, 255,
    // ends at pixel 523, the buffer's last.
    line.fill(0);
    putHeader(line, kCLUTLineHeader);
    for (int i = 0; i < 256; ++i) {
        const std::uint16_t r = bitsLevel(table[i].red);
        const std::uint16_t g = bitsLevel(table[i].green);
        const std::uint16_t b = bitsLevel(table[i].blue);
        putPixel(line, 12 + 2 * i, std::uint8_t(r >> 8), std::uint8_t(g >> 8), std::uint8_t(b >> 8));
        putPixel(line, 13 + 2 * i, std::uint8_t(r & 255), std::uint8_t(g & 255), std::uint8_t(b & 255));
    }
}

void encodeRawLine(const bitsTRIVAL table[256], ControlLine& line)
{
    line.fill(0);
    for (int i = 0; i < 256; ++i)
        putPixel(line, i, rawByte(table[i].red), rawByte(table[i].green), rawByte(table[i].blue));
}

int digitalOutputSlots(int rate)
{
    // A frame of 1/rate seconds holds 10000/rate slots of 100 microseconds; the line's buffer holds
    // at most 255 of them (rates of 40 Hz and above fit whole).
    const int hz = rate > 0 ? rate : 60;
    return std::min(10000 / hz, kMaxDigitalOutputSlots);
}

int encodeDigitalOutputLine(std::uint16_t mask, std::uint16_t data, float duration, int rate,
                            ControlLine& line)
{
    const int n = digitalOutputSlots(rate);
    // Capped at n, so a long duration fills the frame's slots and no more. At 60 Hz, 0.001 s gives
    // 10 carrying slots out of 166, and 345 pixels to draw.
    const long m = roundedInRange(duration * 10000.0f, n);
    line.fill(0);
    putHeader(line, kDigitalOutputHeader);
    putPixel(line, 8, 0, 0, std::uint8_t(n + 1));
    putPixel(line, 9, 6, 0, 2);
    putPixel(line, 11, 7, std::uint8_t(mask >> 8), std::uint8_t(mask & 255));
    for (int i = 0; i < n; ++i) {
        const bool carries = i < m;
        // Slots past the duration are still written, with their address and a zero word; the pixel
        // between two slots stays black.
        putPixel(line, 13 + 2 * i, std::uint8_t(i + 8), carries ? std::uint8_t(data >> 8) : 0,
                 carries ? std::uint8_t(data & 255) : 0);
    }
    return 13 + 2 * n;
}

RGBBytes bitStealingBytes(float v, int mode)
{
    if (mode != 4 && mode != 5) {
        const auto grey = static_cast<std::uint8_t>(roundedInRange(v * 255.0f, 255));
        return {grey, grey, grey};
    }
    const long divisor = mode == 4 ? 7 : 3;
    // The level is counted in sub-steps of one grey byte, then split into whole bytes and a
    // remainder. In mode 4, v = 0.5 gives 892.5, rounded to 893 = 7 x 127 + 4, and step 4 raises
    // green alone: (127, 128, 127).
    const long n = roundedInRange(v * static_cast<float>(255 * divisor), 255 * divisor);
    const long q = n / divisor;
    const long r = n - divisor * q;
    const RGBBytes& steps = mode == 4 ? kTenPointEightSteps[r] : kNinePointSixSteps[r];
    // q = 255 only at the top level, where r is 0: no gun passes 255.
    return {std::uint8_t(q + steps[0]), std::uint8_t(q + steps[1]), std::uint8_t(q + steps[2])};
}

std::uint8_t bitStealingConversion(float v, std::uint8_t* pixel, int mode)
{
    const RGBBytes bytes = bitStealingBytes(v, mode);
    pixel[1] = bytes[0];
    pixel[2] = bytes[1];
    pixel[3] = bytes[2];
    return bytes[0];
}

std::uint8_t bitStealingColor(float v, float out[3], int mode)
{
    const RGBBytes bytes = bitStealingBytes(v, mode);
    for (int gun = 0; gun < 3; ++gun)
        out[gun] = static_cast<float>(bytes[gun]) / 255.0f;
    return bytes[2];
}

// These are the highest codes of 10, 12, 14 and 8 bits, so a component of 1 comes out of the
// rounding as exactly 1.
float ditherQuantisationStep(long chromaticMode)
{
    switch (chromaticMode) {
    case 6: return 1023.0f;
    case 7: return 4095.0f;
    case 8: return 16383.0f;
    default: return 255.0f;
    }
}

float gammaCorrected(float luminance, float gamma)
{
    // Uncalibrated displays keep gamma 1: the power is the costly part of a Bits++ texel.
    return gamma == 1.0f ? luminance : std::pow(luminance, gamma);
}

std::uint16_t bitsGunLevel(float luminance, float gamma, float gain)
{
    return static_cast<std::uint16_t>(roundedInRange(gammaCorrected(luminance, gamma) * gain * 65535.0f, 65535));
}

std::uint16_t colourBitsGunLevel(float luminance, float gamma, float gain)
{
    const float level = std::floor(gammaCorrected(luminance, gamma) * gain * 65535.0f + 0.5f);
    if (!(level > 0.0f))
        return 0;
    return level >= 65535.0f ? 65535 : static_cast<std::uint16_t>(level);
}

void convertUniformColour(const float colour[4], float out[4], long chromaticMode,
                          const BitsGamma& gamma)
{
    switch (chromaticMode) {
    case 2:
    case 10: {
        // The three guns are averaged and only the red gun's gamma and gain apply. Grey 0.5 with
        // both at 1 gives level 32768, hence red 128/255 and green 0; dividing by 255 lets an
        // 8-bit buffer recover each byte.
        const float grey = (colour[0] + colour[1] + colour[2]) / 3.0f;
        const std::uint16_t level = bitsGunLevel(grey, gamma.gamma[0], gamma.gain[0]);
        out[0] = static_cast<float>(level >> 8) / 255.0f;
        out[1] = static_cast<float>(level & 255) / 255.0f;
        out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    case 3:
    case 11:
        // The frame buffer carries only the high bytes of a uniform colour.
        for (int gun = 0; gun < 3; ++gun)
            out[gun] = static_cast<float>(bitsGunLevel(colour[gun], gamma.gamma[gun], gamma.gain[gun]) >> 8)
                       / 255.0f;
        out[3] = 1.0f;
        return;
    case 4:
    case 5:
        bitStealingColor((colour[0] + colour[1] + colour[2]) / 3.0f, out, int(chromaticMode));
        return;
    default: {
        // No gamma and no clamping here, and alpha is quantised like the guns. In mode 6, 0.5
        // becomes 512/1023.
        const float step = ditherQuantisationStep(chromaticMode);
        for (int c = 0; c < 4; ++c)
            out[c] = std::roundf(step * colour[c]) / step;
        return;
    }
    }
}

std::array<PaletteEntry, 256> redGreenPalette()
{
    std::array<PaletteEntry, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // Centring on 127.5 makes the ends exact opposites: entry 0 is (1, 0, 0.5) and entry 255
        // is (0, 1, 0.5), while red and green add up to 1 throughout.
        const float d = static_cast<float>(i) - 127.5f;
        palette[i] = {0.5f - d / 255.0f, 0.5f + d / 255.0f, 0.5f};
    }
    return palette;
}

}  // namespace tp
