#pragma once
// Byte gamma tables loaded into a display: contrast scaling about mid-grey, a Gaussian contrast
// envelope over time and a fade out and in. They act on the whole display through the process-wide
// display list and stay until another table or the saved colour settings replace them.

#include <array>
#include <cstdint>

namespace tp {

// A gamma byte table about mid-grey: entry k + 128 = trunc(contrast x k + 128) for k = -128..127,
// held to 0..255. Contrast 1 gives the identity, 0 a uniform 128.
using GammaByteTable = std::array<std::uint8_t, 256>;
GammaByteTable gammaByteTable(float contrast);

// Loads the table about mid-grey for each gun's contrast into display displayIndex of the display
// list (nothing for an index outside it), then flushes OpenGL.
void LoadCLUTGAMMA(int displayIndex, const float contrast[3]);

// Animates the table with a Gaussian contrast envelope exp(-(t - duration/2)^2 / (2 sigma^2)),
// updated at most once per step, for the duration; with sigma 0 the contrast is loaded once. Ends
// on a uniform mid-grey table.
void WaitLUTCycling(int displayIndex, double step, const float contrast[3], double duration, double sigma);

// Fades the main display's transfer formula out and back in, in 100 steps each, then restores the
// colour settings the display had before this process changed them.
void FadeInFadeOut();

}  // namespace tp
