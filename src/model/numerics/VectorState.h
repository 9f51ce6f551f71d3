#pragma once
// Some library code leaves the upper halves of the 256-bit vector registers in use without
// clearing them (Qt's seeded string hashing, behind every QHash or QSet of strings, is one). On
// many Intel processors every later SSE instruction then pays a state-transition penalty until the
// state is cleared: a cosine loop over an image ran 40 times slower here. The entry points of
// per-pixel, per-fit and per-frame work call this first; it costs one instruction, and nothing on
// a processor without AVX.

namespace tp {

void clearUpperVectorState();

}  // namespace tp
