#pragma once
// The high-precision encodings on the screen: the Bits++/Bits# control lines written into the top
// rows of the frame buffer and the blue stereo-synchronisation line. Everything runs on the thread
// that owns the stimulus window's OpenGL context and draws into its current buffer.

#include "presentation/textures/BitsEncoding.h"

namespace tp {

// The CLUT line of a 256-entry table, from raster position (-x, y - 1): with the viewport's half
// width and height, the top row from its left edge.
void bitsFLL_Draw(const bitsTRIVAL table[256], long x, long y);
// The raw line: 256 pixels of the table's components x 255, no header.
void bitsRAW_Draw(const bitsTRIVAL table[256], long x, long y);
// The digital-output line of one frame when enable is non-zero: the data word in the first
// duration x 10000 slots of 100 microseconds. The two signed chars and two floats are not carried
// by the line. A rate of 0 counts as 60 Hz, and slots beyond the line's 255 are not sent.
void bitsIO_Draw(long x, long y, unsigned short enable, signed char, signed char, float, float,
                 unsigned short mask, unsigned short data, float duration, int rate);

// In "Mono Bits++" and "Mono Bits#" only: the CLUT line at the top row from an identity table
// (identity non-zero) or an all-white one.
void bitspp_drawDefaultFFL(signed char identity);
// A pure blue line along the bottom row of the viewport.
void stereosync_DrawBlueLine();

}  // namespace tp
