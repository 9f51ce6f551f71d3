#pragma once
// The frame table of a dynamic composition: for every frame of one presentation, which child is
// drawn and in which polarity, and where a child's triggers are sent. The table is the sequence of
// the composition's payload (DynamicSequenceInfo): k + 1 draws child k, -(k + 1) child k with its
// contrast-reversed textures, 0 nothing; a trigger flag marks the first frame of each appearance of
// a child whose record carries trigger information.

#include "presentation/payloads/EventPayloads.h"

#include <cstdint>
#include <vector>

namespace tp {

// Dynamic modes ("DynamicMode").
namespace DynamicModes {
constexpr long None = 0;
constexpr long Fused = 1;              // the children alternate every frame
constexpr long TemporalFrequency = 2;  // cycling through the children, each for its share
constexpr long Sequential = 3;         // each child once, the sequence centred in the presentation
constexpr long ContrastReversal = 4;   // cycling, every other pass contrast-reversed
constexpr long OnOff = 5;              // cycling, every other pass blank
}  // namespace DynamicModes

// Fills table.sequence and table.triggerFlags for a presentation of frames frames: frames[i] the
// frames of one appearance of child i (a child of 0 frames is passed over), triggers[i] whether
// its record carries trigger information. Mode 3 lengthens a presentation shorter than one pass
// through the children to that pass; answers the presentation's frame count. Mode 0 and unknown
// modes leave every frame blank.
std::uint32_t fillFrameTable(DynamicSequenceInfo& table, long mode, const std::vector<std::uint32_t>& frames,
                             const std::vector<bool>& triggers, std::uint32_t presentationFrames);

// The frames of one pass through all children.
std::uint64_t passFrames(const std::vector<std::uint32_t>& frames);

}  // namespace tp
