#pragma once
// The element sets of random-dot, multi-element and sampled-shape stimuli, as the drawing reads
// them. The runner's dot-list code fills and moves the elements every frame; the sets belong to the
// interval that made them (see the payloads in presentation/payloads/EventPayloads.h).

#include "model/parameters/PresentationRecords.h"

#include <cstdint>
#include <vector>

namespace tp {

// One dot of a random-dot set, or one element of a multi-element or sampled-shape set.
struct DOTElement {
    float x = 0.0f;  // pixels relative to the set centre, before the set's scaling
    float y = 0.0f;
    float orientation = 0.0f;       // degrees (multi-element sets)
    std::uint32_t lifetime = 0;     // frames lived (multi-element sets), against the set's limit
    std::uint32_t frameIndex = 0;   // texture index in the set's arrays, sample index over time
    std::uint8_t hidden = 0;        // random-dot sets: non-zero = not drawn this frame
    std::uint8_t visible = 1;       // multi-element sets: zero = not drawn
};

// What every element of a set looks like. Texture arrays are indexed by an element's frame index;
// with nbTextures 1 the first texture serves every element. An empty array stands for none.
struct ElementDefinition {
    std::uint32_t nbTextures = 0;
    std::vector<std::uint32_t> textureName1;    // positive half of each signed texture
    std::vector<std::uint32_t> textureName2;    // negative half
    std::vector<std::uint32_t> textureNameMax;  // upper clamp
    std::vector<std::uint32_t> textureNameMin;  // lower clamp
    std::vector<std::uint32_t> textureName;     // plain textures
    std::vector<std::uint32_t> textureWidth;    // size of each texture, pixels (random dots)
    std::vector<std::uint32_t> textureHeight;
    std::uint32_t width = 0;   // size of the single texture; 0 x 0 = drawn from genericEvent
    std::uint32_t height = 0;
    long modtype = 0;          // lighting mode
    GenericEvent genericEvent; // template of untextured elements (a shape or an image event)
};

// How a random-dot set is shown for each eye.
namespace DotStereoMode {
constexpr int BothEyes = 0;
constexpr int LeftEye = 1;
constexpr int RightEye = 2;
constexpr int BothWithDisparity = 3;
}  // namespace DotStereoMode

// Zone-coordinate mode of a random-dot set that follows the mouse.
constexpr int kZoneFollowsMouse = 3;

class RDKDotsSet {
public:
    ElementDefinition element;
    float alpha = 1.0f;
    float orientation = 0.0f;  // degrees
    float scaling = 1.0f;
    int zoneCoordinates = 0;
    int stereoMode = DotStereoMode::BothEyes;
    std::vector<DOTElement> dotsList;  // sized once; nbdots of them are in use
    std::uint32_t nbdots = 0;
    float x = 0.0f;  // centre, pixels
    float y = 0.0f;
    float disparity = 0.0f;

    std::uint32_t dotCount() const
    {
        return nbdots < dotsList.size() ? nbdots : static_cast<std::uint32_t>(dotsList.size());
    }
};

class MEFDotsSet {
public:
    ElementDefinition element;
    float alpha = 1.0f;
    float orientation = 0.0f;
    float scaling = 1.0f;
    std::vector<DOTElement> dotsList;
    std::uint32_t nbdots = 0;
    float lifetime = -1.0f;  // limit in frames, read as an int; -1 = no limit
    float x = 0.0f;
    float y = 0.0f;
    float disparity = 0.0f;

    std::uint32_t dotCount() const
    {
        return nbdots < dotsList.size() ? nbdots : static_cast<std::uint32_t>(dotsList.size());
    }
};

}  // namespace tp
