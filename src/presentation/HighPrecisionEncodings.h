#pragma once
// Uniform colours in the frame-buffer encoding of the current chromatic mode.

namespace tp {

// The frame-buffer colour of a uniform RGBA colour (0..1) in the current chromatic mode. In the
// bit-stealing modes out[3] is not written.
void bitspp_convertPixels(const float colour[4], float out[4]);

// A grey level spread over the three guns by the bit-stealing table of the mode (4 or 5), each gun
// written as byte / 255; other modes write the 8-bit level to all three. Returns the blue byte.
unsigned char bitStealingColor(float v, float out[3], int mode);

}  // namespace tp
