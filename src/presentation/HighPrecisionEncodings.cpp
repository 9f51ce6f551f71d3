/*
 * Encodes one uniform colour for the frame buffer, choosing the method by ChromaticMode at each
 * call. Modes 2 and 10 split a 16-bit grey over two guns, 3 and 11 keep the high byte of each
 * corrected gun, 4 and 5 go through bitStealingColor, and the others round to a step count.
 */
#include "presentation/HighPrecisionEncodings.h"

#include "presentation/PresentationState.h"

#include <array>
#include <cmath>

namespace tp {
namespace {

using GunSteps = std::array<unsigned char, 3>;  // added to red, green, blue

// Remainder r of the scaled level gives the guns that get one more step.
constexpr GunSteps tenPointEightSteps[7] = {
    {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 1, 0},
};
constexpr GunSteps ninePointSixSteps[3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}};

// Levels beyond the range keep only their low bits, as the encodings do everywhere.
float highByteOf16BitLevel(float value, float gamma, float gain)
{
    const int level = static_cast<int>(std::roundf(std::pow(value, gamma) * gain * 65535.0f));
    return static_cast<float>((level >> 8) & 255) / 255.0f;
}

}  // namespace

unsigned char bitStealingColor(float v, float out[3], int mode)
{
    if (mode != 4 && mode != 5) {
        const auto byte = static_cast<unsigned char>(std::lroundf(v * 255.0f) & 255);
        out[0] = out[1] = out[2] = static_cast<float>(byte) / 255.0f;
        return byte;
    }
    const long divisor = mode == 4 ? 7 : 3;
    // Counts in sevenths or thirds of an 8-bit step. In mode 4, v = 0.5 gives 892.5, rounded to
    // 893, so q = 127 and r = 4; green alone is raised and the bytes are 127, 128, 127.
    const long n = std::lroundf(v * static_cast<float>(255 * divisor));
    const long q = n / divisor;
    const long r = n - divisor * q;
    // A negative v can leave a negative remainder, which would index before the table, so it takes
    // the entry without steps.
    const GunSteps& steps = mode == 4 ? tenPointEightSteps[r < 0 ? 0 : r] : ninePointSixSteps[r < 0 ? 0 : r];
    unsigned char bytes[3];
    for (int gun = 0; gun < 3; ++gun) {
        bytes[gun] = static_cast<unsigned char>(q + steps[gun]);
        out[gun] = static_cast<float>(bytes[gun]) / 255.0f;
    }
    return bytes[2];
}

void bitspp_convertPixels(const float colour[4], float out[4])
{
    switch (ChromaticMode) {
    case 2:
    case 10: {
        const float grey = (colour[0] + colour[1] + colour[2]) / 3.0f;
        const int level = static_cast<int>(
            std::roundf(std::pow(grey, redCorrectedGammaValue) * redCorrectedGainValue * 65535.0f));
        // Red carries the high byte and green the low one: a grey of 0.5 with gamma and gain 1
        // gives level 32768, so the bytes are 128 and 0.
        out[0] = static_cast<float>((level >> 8) & 255) / 255.0f;
        out[1] = static_cast<float>(level & 255) / 255.0f;
        out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    case 3:
    case 11:
        out[0] = highByteOf16BitLevel(colour[0], redCorrectedGammaValue, redCorrectedGainValue);
        out[1] = highByteOf16BitLevel(colour[1], greenCorrectedGammaValue, greenCorrectedGainValue);
        out[2] = highByteOf16BitLevel(colour[2], blueCorrectedGammaValue, blueCorrectedGainValue);
        out[3] = 1.0f;
        return;
    case 4:
    case 5:
        bitStealingColor((colour[0] + colour[1] + colour[2]) / 3.0f, out, static_cast<int>(ChromaticMode));
        return;
    default: {
        const float step = ChromaticMode == 6 ? 1023.0f
                           : ChromaticMode == 7 ? 4095.0f
                           : ChromaticMode == 8 ? 16383.0f
                                                : 255.0f;
        // Alpha is rounded too, and nothing is clamped. In mode 6, 0.5 becomes 512 / 1023.
        for (int c = 0; c < 4; ++c)
            out[c] = std::roundf(step * colour[c]) / step;
        return;
    }
    }
}

}  // namespace tp
