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
constexpr float kDegreesPerRadian = float(180.0 / std::numbers::pi);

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

void updateMEFDotsList(DOTElement* elements, std::uint32_t count, int L, std::uint32_t K, const MEFElementMotion& m,
                       DOTElement** relocate, int* relocated)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        DOTElement& e = elements[i];
        if (L > 0) {
            if (e.lifetime != 0) {
                --e.lifetime;
            } else if (isOnOff(m.lifetimeMode)) {
                e.lifetime = std::uint32_t(2 * L - 1);
            } else if (isFieldUpdate(m.lifetimeMode)) {
                e.lifetime = std::uint32_t(L - 1);
                e.x = e.xPlace + positionJitter(m.spatialJitterPix, m.spatialJitterType);
                e.y = e.yPlace + positionJitter(m.spatialJitterPix, m.spatialJitterType);
                e.orientation = e.baseOrientation + orientationJitter(m.orientationJitterDeg, m.orientationJitterType);
                if (m.distribution == kGlassPatternDistribution)
                    e.orientation += std::atan2(e.y, e.x) * kDegreesPerRadian;
            } else if (isShuffle(m.lifetimeMode)) {
                if (relocate)
                    relocate[(*relocated)++] = &e;
                e.lifetime = std::uint32_t(L - 1);
                e.x = positionJitter(m.spatialJitterPix, m.spatialJitterType);
                e.y = positionJitter(m.spatialJitterPix, m.spatialJitterType);
                e.orientation = e.baseOrientation + orientationJitter(m.orientationJitterDeg, m.orientationJitterType);
                if (!relocate) {
                    // Nowhere to move: the element stays on its place.
                    e.x += e.xPlace;
                    e.y += e.yPlace;
                }
            }
        }
        if (K > 1)
            e.frameIndex = (e.frameIndex + 1) % K;
    }
}

void updateMEFDotSets(MEFDotsSet* sets, std::uint32_t count, float, DOTElement** relocate, GridPosition* grid,
                      int gridPositions, int* pool)
{
    const bool canMove = relocate && grid && pool && gridPositions > 0;
    int moving = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        MEFDotsSet& set = sets[n];
        updateMEFDotsList(set.dotsList.data(), std::uint32_t(set.dotsList.size()), int(set.lifetime), texturesOf(set),
                          set.motion, canMove ? relocate : nullptr, &moving);
    }
    if (moving == 0)
        return;

    // The free places in place order, then the places of the movers in their order.
    int size = 0;
    for (int p = 0; p < gridPositions; ++p)
        if (grid[p].valid && !grid[p].element)
            pool[size++] = p;
    for (int i = 0; i < moving && size < gridPositions; ++i)
        if (relocate[i]->gridIndex >= 0 && relocate[i]->gridIndex < gridPositions)
            pool[size++] = relocate[i]->gridIndex;
    for (int i = 0; i < moving; ++i) {
        DOTElement& e = *relocate[i];
        if (size == 0) {
            e.x += e.xPlace;
            e.y += e.yPlace;
            continue;
        }
        const int r = int(random() % size);
        const int chosen = pool[r];
        std::swap(pool[r], pool[size - 1]);
        --size;
        if (e.gridIndex >= 0 && e.gridIndex < gridPositions && grid[e.gridIndex].element == &e)
            grid[e.gridIndex].element = nullptr;
        GridPosition& place = grid[chosen];
        // An earlier mover took this element's place: it is itself a mover and gets another.
        if (place.element && place.element != &e)
            place.element->gridIndex = -1;
        place.element = &e;
        e.gridIndex = chosen;
        e.xPlace = place.x;
        e.yPlace = place.y;
        e.x += e.xPlace;
        e.y += e.yPlace;
        if (e.distribution == kGlassPatternDistribution)
            e.orientation += std::atan2(e.y, e.x) * kDegreesPerRadian;
    }
}

}  // namespace tp
