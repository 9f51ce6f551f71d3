#pragma once
// The pure side of the high-precision encodings: the Bits++ and Bits# control lines as rows of RGB
// bytes, bit stealing and the quantisation of uniform colours per chromatic mode. Nothing here
// touches OpenGL or the process-wide state, so every table can be checked byte for byte;
// HighPrecisionDrawing puts the results on the screen.
//
// Levels are rounded with halves away from zero and held inside their range: a level above the
// range gives the highest value, a negative one 0, never the low bits of a wrapped integer.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tp {

// One entry of a 256-entry Bits++/Bits# colour table, each component nominally 0..1.
struct bitsTRIVAL {
    double red;
    double green;
    double blue;
};

using RGBBytes = std::array<std::uint8_t, 3>;

// The 8-pixel headers by which the video processor recognises its lines.
inline constexpr std::array<RGBBytes, 8> kCLUTLineHeader{{
    {36, 106, 133}, {63, 136, 163}, {8, 19, 138}, {211, 25, 46},
    {3, 115, 164}, {112, 68, 9}, {56, 41, 49}, {34, 159, 208},
}};
inline constexpr std::array<RGBBytes, 8> kDigitalOutputHeader{{
    {69, 33, 56}, {40, 230, 208}, {19, 190, 102}, {119, 84, 207},
    {52, 12, 192}, {233, 108, 172}, {41, 201, 80}, {183, 124, 221},
}};

inline constexpr int kCLUTLinePixels = 524;  // header, 4 black pixels, 256 (high, low) pairs
inline constexpr int kRawLinePixels = 256;
inline constexpr int kControlLineBufferPixels = 524;
inline constexpr int kMaxDigitalOutputSlots = (kControlLineBufferPixels - 13) / 2;  // 255

// One control line: RGB bytes, three per pixel, as glDrawPixels takes them with GL_RGB.
using ControlLine = std::array<std::uint8_t, kControlLineBufferPixels * 3>;

// A colour component as a 16-bit level: round(c x 65535), held to 0..65535 (NaN gives 0).
std::uint16_t bitsLevel(double component);

// The CLUT line: header, pixels 8-11 black, then per entry i the high bytes at 12 + 2i and the low
// bytes at 13 + 2i. Fills all kCLUTLinePixels pixels.
void encodeCLUTLine(const bitsTRIVAL table[256], ControlLine& line);
// The raw line: pixel i = trunc(component x 255) of entry i, held to 0..255.
void encodeRawLine(const bitsTRIVAL table[256], ControlLine& line);

// The digital-output line of one frame: the number of 100-microsecond slots is 10000 div rate,
// bounded to the kMaxDigitalOutputSlots the line can hold; a rate of 0 or below counts as 60 Hz.
// The first round(duration x 10000) slots carry the data word. Returns the pixels to draw, 13 + 2n.
int encodeDigitalOutputLine(std::uint16_t mask, std::uint16_t data, float duration, int rate,
                            ControlLine& line);
// The slot count of a frame at this refresh rate, as encodeDigitalOutputLine uses it.
int digitalOutputSlots(int rate);

// Bit stealing of a grey level v (nominally 0..1) in mode 4 ("Mono 10.8 bits Bit-Stealing", 1785
// steps) or 5 ("Mono 9.6 bits Bit-Stealing", 765 steps); other modes give the 8-bit grey in all
// three guns.
RGBBytes bitStealingBytes(float v, int mode);
// Writes red, green, blue into bytes 1, 2, 3 of a 4-byte texel (alpha first); byte 0 is left
// alone. Returns the red byte.
std::uint8_t bitStealingConversion(float v, std::uint8_t* pixel, int mode);
// The same bytes as three floats byte / 255. Returns the blue byte.
std::uint8_t bitStealingColor(float v, float out[3], int mode);

// The quantisation step of a uniform colour: 1023, 4095, 16383 for the 2x2, 4x4, 8x8 dithering
// modes (6, 7, 8), 255 for every other mode.
float ditherQuantisationStep(long chromaticMode);

// The texture gamma values of the Bits++/Bits# encodings, per gun red, green, blue.
struct BitsGamma {
    float gamma[3] = {1.0f, 1.0f, 1.0f};
    float gain[3] = {1.0f, 1.0f, 1.0f};
};

// L^gamma; exactly L for a gamma of 1.
float gammaCorrected(float luminance, float gamma);
// A gun level as the Bits++/Bits# modes encode it: round(L^gamma x gain x 65535), held to 16 bits.
std::uint16_t bitsGunLevel(float luminance, float gamma, float gain);

// A gun level as the Color Bits++/Bits# texels encode it: floor(L^gamma x gain x 65535 + 0.5), held to
// 16 bits.
std::uint16_t colourBitsGunLevel(float luminance, float gamma, float gain);

// The frame-buffer colour of a uniform RGBA colour (0..1) in a chromatic mode. In the bit-stealing
// modes out[3] is not written.
void convertUniformColour(const float colour[4], float out[4], long chromaticMode,
                          const BitsGamma& gamma);

// The red-green colour-index palette: entry i = (0.5 - d/255, 0.5 + d/255, 0.5) with d = i - 127.5.
struct PaletteEntry {
    float red;
    float green;
    float blue;
};
std::array<PaletteEntry, 256> redGreenPalette();

}  // namespace tp
