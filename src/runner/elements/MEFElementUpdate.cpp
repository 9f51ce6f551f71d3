/*
 * Advances multi-element sets by one frame in two passes. The first counts lifetimes down, renews
 * elements whose count has run out and steps their texture indices; a reshuffled element is left
 * holding only its jitter offset and is queued. The second runs once all sets are counted down,
 * draws grid places for the queue and adds them to the offsets. The sets share one queue, grid and
 * pool, so an element may take a place that another set's element held.
 */
#include "runner/elements/MEFElementUpdate.h"

#include "model/numerics/NumericHelpers.h"
#include "presentation/payloads/TimeVaryingTexture.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace tp {
namespace {

constexpr long kGaussianJitter = 1;
constexpr float kMEFDegreesPerRadian = float(180.0 / std::numbers::pi);

// Sync and async modes renew alike here; what sets them apart is the first lifetime, which
// startingLifetime draws at random for the async ones.
bool isOnOff(long mode)
{
    return mode == ElementLifetimeMode::OnOffAsync || mode == ElementLifetimeMode::OnOffSync;
}

bool isFieldUpdate(long mode)
{
    return mode == ElementLifetimeMode::FieldUpdateAsync || mode == ElementLifetimeMode::FieldUpdateSync;
}

bool isShuffle(long mode)
{
    return mode == ElementLifetimeMode::ShuffleSync || mode == ElementLifetimeMode::ShuffleAsync;
}

}  // namespace

std::uint32_t texturesOf(const MEFDotsSet& set)
{
    // The set's own count wins; a result of 0 leaves the frame index still.
    if (set.element.nbTextures != 0)
        return set.element.nbTextures;
    const GenericEvent& child = set.element.genericEvent;
    if (child.timing != PayloadTiming::TimeVarying)
        return 0;
    const TimeVaryingTexture* frames = payloadOf<TimeVaryingTexture>(child);
    return frames ? frames->nbframes : 0;
}

float positionJitter(float jitter, long type)
{
    return type == kGaussianJitter ? gaussiandist(jitter) : uniformdist(jitter);
}

float orientationJitter(float jitter, long type)
{
    if (jitter < 0.0f)
        return jitter;
    return type == kGaussianJitter ? gaussiandist(jitter) : uniformdist(jitter);
}

void updateMEFDotsList(DOTElement* elements, std::uint32_t count, int lifetimeFrames, std::uint32_t nbTextures,
                       const MEFElementMotion& motion, DOTElement** relocate, int* relocated)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        DOTElement& element = elements[i];
        if (lifetimeFrames > 0) {
            if (element.lifetime != 0) {
                --element.lifetime;
            } else if (isOnOff(motion.lifetimeMode)) {
                // One cycle spans two phases: a lifetime of 3 restarts at 5 and comes round every
                // 6 calls.
                element.lifetime = std::uint32_t(2 * lifetimeFrames - 1);
            } else if (isFieldUpdate(motion.lifetimeMode)) {
                // The renewing call is itself a frame, hence the minus one: a lifetime of 3 runs
                // 2, 1, 0 and renews every third call.
                element.lifetime = std::uint32_t(lifetimeFrames - 1);
                element.x = element.xPlace + positionJitter(motion.spatialJitterPix, motion.spatialJitterType);
                element.y = element.yPlace + positionJitter(motion.spatialJitterPix, motion.spatialJitterType);
                // Starting from the base keeps turns from adding up: base 10 with jitter -45 gives
                // -35 at each renewal.
                element.orientation = element.baseOrientation
                                      + orientationJitter(motion.orientationJitterDeg, motion.orientationJitterType);
                // The angle comes from the jittered position, so x and y must be set first.
                if (motion.distribution == kGlassPatternDistribution)
                    element.orientation += std::atan2(element.y, element.x) * kMEFDegreesPerRadian;
            } else if (isShuffle(motion.lifetimeMode)) {
                if (relocate)
                    relocate[(*relocated)++] = &element;
                element.lifetime = std::uint32_t(lifetimeFrames - 1);
                // Only the offset for now; the place is added once it is known.
                element.x = positionJitter(motion.spatialJitterPix, motion.spatialJitterType);
                element.y = positionJitter(motion.spatialJitterPix, motion.spatialJitterType);
                element.orientation = element.baseOrientation
                                      + orientationJitter(motion.orientationJitterDeg, motion.orientationJitterType);
                if (!relocate) {
                    // Nowhere to move: the element stays on its place.
                    element.x += element.xPlace;
                    element.y += element.yPlace;
                }
            }
        }
        // The test also keeps the modulo from dividing by zero.
        if (nbTextures > 1)
            element.frameIndex = (element.frameIndex + 1) % nbTextures;
    }
}

void updateMEFDotSets(MEFDotsSet* sets, std::uint32_t count, float, DOTElement** relocate, GridPosition* grid,
                      int gridPositions, int* pool)
{
    // Without all of these, reshuffled elements are re-jittered on their own places and none is
    // queued.
    const bool canMove = relocate && grid && pool && gridPositions > 0;
    int moving = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        MEFDotsSet& set = sets[i];
        updateMEFDotsList(set.dotsList.data(), std::uint32_t(set.dotsList.size()), int(set.lifetime), texturesOf(set),
                          set.motion, canMove ? relocate : nullptr, &moving);
    }
    if (moving == 0)
        return;

    // The free places in place order, then the places of the movers in their order.
    int size = 0;
    for (int index = 0; index < gridPositions; ++index)
        if (grid[index].valid && !grid[index].element)
            pool[size++] = index;
    // The size test keeps the pool within its one int per place. A mover may draw its own old
    // place again.
    for (int i = 0; i < moving && size < gridPositions; ++i)
        if (relocate[i]->gridIndex >= 0 && relocate[i]->gridIndex < gridPositions)
            pool[size++] = relocate[i]->gridIndex;
    for (int i = 0; i < moving; ++i) {
        DOTElement& element = *relocate[i];
        if (size == 0) {
            element.x += element.xPlace;
            element.y += element.yPlace;
            continue;
        }
        const int pick = int(random() % size);
        const int chosen = pool[pick];
        // Swapping the drawn place to the end and shrinking the pool keeps that entry from being
        // drawn twice.
        std::swap(pool[pick], pool[size - 1]);
        --size;
        // Freed only if still held, since an earlier mover may have taken it.
        if (element.gridIndex >= 0 && element.gridIndex < gridPositions && grid[element.gridIndex].element == &element)
            grid[element.gridIndex].element = nullptr;
        GridPosition& place = grid[chosen];
        // An earlier mover took this element's place: it is itself a mover and gets another.
        if (place.element && place.element != &element)
            place.element->gridIndex = -1;
        place.element = &element;
        element.gridIndex = chosen;
        element.xPlace = place.x;
        element.yPlace = place.y;
        element.x += element.xPlace;
        element.y += element.yPlace;
        // Needs the final position about the grid's centre: an element at (0, 10) turns by 90
        // degrees.
        if (element.distribution == kGlassPatternDistribution)
            element.orientation += std::atan2(element.y, element.x) * kMEFDegreesPerRadian;
    }
}

}  // namespace tp
