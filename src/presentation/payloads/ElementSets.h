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
    // Frames lived (multi-element sets), against the set's limit; random-dot sets count down the
    // frames left before the dot is renewed, read as a signed count.
    std::uint32_t lifetime = 0;
    std::uint32_t frameIndex = 0;   // texture index in the set's arrays, sample index over time
    std::uint8_t hidden = 0;        // random-dot sets: non-zero = not drawn this frame
    std::uint8_t visible = 1;       // multi-element sets: zero = not drawn
    // Motion of a random dot, fixed for the presentation unless the motion renews it.
    float signalDirection = 0.0f;  // degrees, when the dot is a signal dot
    float randomDirection = 0.0f;  // degrees, when it is a noise dot
    float step = 0.0f;             // pixels per frame; negative for inward or anticlockwise motion
    // Placement of a multi-element element: its place (x and y are the place plus its jitter), its
    // orientation before jitter, the grid place it holds (-1 none) and its set's distribution.
    float xPlace = 0.0f;
    float yPlace = 0.0f;
    float baseOrientation = 0.0f;
    std::int32_t gridIndex = 0;
    std::int32_t distribution = 0;
};

// One place of a multi-element grid, relative to the grid centre, and the element holding it.
struct GridPosition {
    float x = 0.0f;
    float y = 0.0f;
    DOTElement* element = nullptr;
    std::uint8_t valid = 0;  // the place belongs to the grid
};

// How the elements of a multi-element set are renewed when their life phase ends.
namespace ElementLifetimeMode {
constexpr long OnOffAsync = 0;
constexpr long OnOffSync = 1;
constexpr long FieldUpdateAsync = 2;
constexpr long FieldUpdateSync = 3;
constexpr long ShuffleSync = 4;
constexpr long ShuffleAsync = 5;
}  // namespace ElementLifetimeMode

// Element distribution whose elements turn with their place's angle (a Glass pattern).
constexpr std::int32_t kGlassPatternDistribution = 3;

// What renews the elements of a multi-element set, fixed when the presentation is computed.
struct MEFElementMotion {
    long lifetimeMode = ElementLifetimeMode::OnOffAsync;
    std::int32_t distribution = 0;
    float spatialJitterPix = 0.0f;
    long spatialJitterType = 0;  // 0 uniform, 1 Gaussian
    float orientationJitterDeg = 0.0f;  // a negative value is a fixed turn
    long orientationJitterType = 0;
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

// Aperture shape and motion kind of a random-dot set; 0 is unknown for both.
namespace DotZoneShape {
constexpr long Square = 1;
constexpr long Disk = 2;
}  // namespace DotZoneShape
namespace DotMotionType {
constexpr long Uniform = 1;
constexpr long Radial = 2;
constexpr long Angular = 3;
}  // namespace DotMotionType

// What moves the dots of a random-dot set frame by frame, fixed when the presentation is computed.
// A per-frame array is empty when its parameter does not vary within the presentation.
struct RDKDotMotion {
    int lifetimeFrames = -1;      // -1: dots live for ever
    float coherenceValue = 100.0f;  // percent, 0 to 100
    float zoneSizeValue = 0.0f;     // aperture and hole, degrees
    float zoneHoleSizeValue = 0.0f;
    int halfZone = 0;  // half aperture and half hole, whole pixels
    int halfHole = 0;
    long zoneShape = 0;
    long motionType = 0;
    bool inward = false;  // radial inward or angular anticlockwise
    std::vector<float> coherence;  // percent, clamped into 0-100
    std::vector<float> speed;      // pixels per second
    std::vector<float> direction;  // degrees
    std::vector<float> nbdots;     // dots shown
};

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
    RDKDotMotion motion;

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
    MEFElementMotion motion;

    std::uint32_t dotCount() const
    {
        return nbdots < dotsList.size() ? nbdots : static_cast<std::uint32_t>(dotsList.size());
    }
};

}  // namespace tp
