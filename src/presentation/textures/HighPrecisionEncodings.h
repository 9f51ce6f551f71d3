#pragma once
// Uniform colours in the frame-buffer encoding of the current chromatic mode, and the texture gamma
// values of the presentation state as the Bits++/Bits# encodings take them. The encodings
// themselves, bit stealing (bitStealingColor, bitStealingConversion) included, are in BitsEncoding.

#include "presentation/textures/BitsEncoding.h"

namespace tp {

// The frame-buffer colour of a uniform RGBA colour (0..1) in the current chromatic mode, with the
// texture gamma values. In the bit-stealing modes out[3] is not written.
void bitspp_convertPixels(const float colour[4], float out[4]);

// The six texture gamma values of the presentation state, per gun.
BitsGamma textureGammaValues();

}  // namespace tp
