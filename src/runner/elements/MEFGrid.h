#pragma once
// The grid of a multi-element field: its places (Cartesian, polar rings, or the
// Cartesian places inscribed in a disk), its capacity and the shuffled order in
// which elements take its places.

#include "presentation/payloads/ElementSets.h"

#include <functional>
#include <vector>

namespace tp {

namespace MEFGridType {
constexpr long None = 0;
constexpr long Cartesian = 1;
constexpr long Polar = 2;
constexpr long CartesianDisk = 3;
}  // namespace MEFGridType

// The grid type of a "GridType" text; None for any other text.
long gridTypeNamed(const QString& text);

// Every place of the grid, usable or not: samples x samples for the Cartesian
// kinds, samples x rings for the polar one, none otherwise.
int gridPlaceCount(long gridType, int samples, int rings);

// Whether the place of a disk grid at the given column and row lies in the disk inscribed in its
// square, a place on the circle counting as inside. It is decided on the lattice itself, so every
// size of the grid, in pixels or in degrees, has the same places: rounding in either unit would
// otherwise put the places on the circle in or out by the size alone.
bool diskHoldsPlace(int column, int row, int samples);

// The usable places of a disk grid of the given diameter in pixels, counted row
// by row from the outline inwards as the field's initialiser does; it equals
// the valid places initGridPosition makes.
int cartesianDiskCount(int samples, float sizePix);

// The number of elements the grid can hold: its usable places.
unsigned gridCapacity(long gridType, int samples, int rings, float sizePix);

// The places of the grid about its centre, in pixels. One sample per side puts
// the single place at the centre; no sample gives no place.
std::vector<GridPosition> initGridPosition(long gridType, int samples, int rings, float sizePix);

// Fills indices (one entry per place) with a shuffled order of the grid's
// places: all of them for the Cartesian and polar grids; for the disk grid its
// valid places first, shuffled, then -1 for the rest. A seed other than -1
// shuffles with a generator of its own seeded with it, so a fixed seed gives
// the same order at every presentation and leaves the run's generator
// untouched.
void randomizeGridIndex(long gridType, int* indices, int count, const GridPosition* grid, int seed);

// The first counter of an element's life of the given frames (none below one frame) by the set's
// lifetime mode: the asynchronous modes start at a random phase, the synchronous ones together.
std::uint32_t startingLifetime(int life, long lifetimeMode);
// The first texture of an element of a set of nbTextures textures: a random one for the
// asynchronous dynamic mode (0), else the first.
std::uint32_t startingTexture(std::uint32_t nbTextures, long dynamicMode);

// What places the elements of one set: its texture count (0 or 1: every element shows the first),
// its dynamic mode (0: each element starts at a random texture) and its rotation, either constant
// or, when rotationAt is set, evaluated for each element at its place in degrees about the centre.
struct MEFPlacement {
    float rotation = 0.0f;
    std::function<float(float xDeg, float yDeg)> rotationAt;
    float pixPerDegree = 1.0f;
    std::uint32_t nbTextures = 0;
    long dynamicMode = 0;
};

// Places the set's elements at the grid places the shuffled order gives from entry next on, and
// starts their orientation, jitter, lifetime and texture. An entry of -1 or an invalid place leaves
// its element unplaced (gridIndex -1) and is not consumed; next ends past the last entry used.
void placeMEFSetElements(
    MEFDotsSet& set, GridPosition* grid, const int* indices, int count, int& next, const MEFPlacement& placement);

}  // namespace tp
