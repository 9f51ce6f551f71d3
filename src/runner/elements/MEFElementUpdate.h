#pragma once
// The per-frame renewal of multi-element sets: element lifetimes count down and, when a life phase
// ends, the element blinks (on-off), is re-jittered about its place (field update) or moves to a
// random free grid place (reshuffle). Time-varying element textures advance one per frame. Nothing
// here allocates: the reshuffle works in a pool made with the grid.

#include "presentation/payloads/ElementSets.h"

#include <cstdint>

namespace tp {

// The jitters of a renewal, as the placement draws them: a position offset (Gaussian or uniform by
// type), and an orientation offset (a negative jitter is a fixed turn, without a draw).
float positionJitter(float jitter, long type);
float orientationJitter(float jitter, long type);

// The textures an element's texture index runs through: the set's, or, for a child drawn from its
// own record, the frames of that record when it has per-frame textures.
std::uint32_t texturesOf(const MEFDotsSet& set);

// Advances the elements of one set by one frame; the elements that must move are appended to
// relocate, whose count *relocated grows.
void updateMEFDotsList(DOTElement* elements, std::uint32_t count, int lifetimeFrames, std::uint32_t nbTextures,
                       const MEFElementMotion& motion, DOTElement** relocate, int* relocated);

// The per-frame update of the sets of one multi-element record, then the moves of the elements
// whose places were reshuffled over the free places of the grid (pool: one int per place).
void updateMEFDotSets(MEFDotsSet* sets, std::uint32_t count, float time, DOTElement** relocate, GridPosition* grid,
                      int gridPositions, int* pool);

}  // namespace tp
