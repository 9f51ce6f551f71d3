#pragma once
// The placement of a sampled-shape set's elements: each element type samples a shape written as
// expressions of the sample index, its elements turn by a rotation that may read their place and
// the local direction of the shape, and an element too close to a visible earlier one is hidden.
//
// Types whose coordinates are the same texts can be mixed: they then share the samples of one
// shape, dealt out among them in a random order so that together they take every sample once.
// The order and every jitter draw from the run's generator, which is never seeded here.

#include "presentation/payloads/ElementSets.h"
#include "runner/intervals/TaggedValue_p.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tp {

struct PsychDisplay;

namespace SSSDistribution {
constexpr int Analytical = 1;
constexpr int AnalyticalWithMixing = 2;
}  // namespace SSSDistribution

namespace SSSCoordinates {
constexpr long None = 0;  // every element at the centre
constexpr long Cartesian = 1;
constexpr long Polar = 2;  // radius and angle in degrees
}  // namespace SSSCoordinates

// What places and turns the elements of one set at a presentation, besides its MEFDotsSet.
struct SSSSetShape {
    int distribution = SSSDistribution::Analytical;
    long coordinates = SSSCoordinates::None;
    float overlap = 0.0f;  // pixels
    // The two coordinates as stored: sets mix only when both are the same.
    TaggedValue xpos, ypos;
    // The per-trial values (degrees) of the coordinates that are not per-element.
    float xposvalue = 0.0f;
    float yposvalue = 0.0f;
    // The per-element coordinates (degrees) at sample i, and the per-element rotation (degrees) of
    // an element at x, y (degrees about the centre) where the shape's direction is k (degrees),
    // element number i; empty where the set has none (the coordinate's value, the set's rotation).
    std::function<float(int i)> xAt;
    std::function<float(int i)> yAt;
    std::function<float(float x, float y, float k, int i)> rotationAt;
    float rotation = 0.0f;  // degrees
    std::uint32_t nbTextures = 0;  // textures an element cycles through
    long dynamicMode = 0;          // 0: each element starts at a random texture
};

// Groups of sets that share one shape: the set that leads each set's group and the first sample
// of the set within its group; the leaders hold the group's total of elements.
struct SSSMixing {
    std::vector<std::size_t> leader;
    std::vector<std::uint32_t> offset;
    std::vector<std::uint32_t> total;  // by leader
};
SSSMixing sssMixingGroups(const MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t count);

// The sample index order of every group whose samples are shared by more than one set (a random
// order of 0 .. total - 1); empty for the other sets.
std::vector<std::vector<int>> sssGroupOrders(const MEFDotsSet* sets, const SSSMixing& mixing);

// The direction in degrees of a sampled shape at element k of count: the mean of the directions
// of the segments before and after it, or of the closing segments (0 to 1 and count-2 to
// count-1) for the first and last elements. The mean is taken the short way round, so a shape
// whose direction passes 180 degrees still points along itself. A single element has none: 0.
float sssShapeDirection(const DOTElement* elements, std::uint32_t count, std::uint32_t k);

// Places every element of every set on its shape and starts its life and texture (first pass),
// then turns, jitters and hides them in set order (second pass). Returns the elements left
// visible; the console gets "SSS Elements Shown: %d/%d".
std::uint32_t placeSSSElements(MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t count,
                               const PsychDisplay* display);

}  // namespace tp
