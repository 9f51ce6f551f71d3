/*
 * Turns sampled shapes into placed, turned and possibly hidden elements. Sets that mix and have
 * the same coordinates are first grouped, and each group of several sets gets one random order of
 * samples that its members share out in slices. A first pass then gives the elements their places,
 * and a second orients and jitters them and tests them for overlap. The second pass depends on set
 * order, because an element yields only to visible ones handled before it, and on the first pass,
 * because the local direction looks ahead to the next element.
 */
#include "runner/elements/SSSPlacement.h"

#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/MEFGrid.h"

#include <cmath>
#include <numbers>

namespace tp {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Coordinates are the same when they are the same stored text, or the same constant.
bool sameCoordinate(const TaggedValue& first, const TaggedValue& second)
{
    // Different tags never match, so an unsigned 1 and a float 1.0 count as different coordinates.
    if (first.TAG != second.TAG)
        return false;
    if (first.TAG >= 0)
        return true;
    return first.TAG == TaggedValueTag::UnsignedConstant ? first.value.UINT == second.value.UINT
                                                         : first.value.FLOAT == second.value.FLOAT;
}

bool sameShape(const SSSSetShape& first, const SSSSetShape& second)
{
    return sameCoordinate(first.xpos, second.xpos) && sameCoordinate(first.ypos, second.ypos);
}

// The places of the elements of one set left shown so far, packed: the overlap test reads every
// one of them for every later element.
struct ShownPlace {
    float x;
    float y;
};
using ShownPlaces = std::vector<ShownPlace>;

// True when one of the shown places lies closer to the element than reach pixels.
bool coversAny(const DOTElement& element, const ShownPlaces& shown, float reach)
{
    // Squared distances avoid a square root. The limit is exclusive: with reach 10, an offset of 6
    // and 8 gives 100, not below 100, so the element stays; a reach of 0 covers nothing.
    const float limit = reach * reach;
    for (const ShownPlace& place : shown) {
        const float dx = element.x - place.x;
        const float dy = element.y - place.y;
        if (dx * dx + dy * dy < limit)
            return true;
    }
    return false;
}

// First pass: the sample each element takes, its place on the shape, its life and texture.
void sampleSet(MEFDotsSet& set, const SSSSetShape& shape, const int* order, std::uint32_t offset,
               const PsychDisplay* display)
{
    const int life = int(set.lifetime);
    for (std::uint32_t k = 0; k < set.dotCount(); ++k) {
        DOTElement& element = set.dotsList[k];
        // In a mixed group the samples run over the whole group, so a set of 20 beside one of 30
        // draws its indices from the shared order of 50; otherwise element k takes sample k.
        const int i = order ? order[offset + k] : int(k);
        const float xv = shape.xAt ? shape.xAt(i) : shape.xposvalue;
        const float yv = shape.yAt ? shape.yAt(i) : shape.yposvalue;
        float x = 0.0f;
        float y = 0.0f;
        if (shape.coordinates == SSSCoordinates::Cartesian) {
            x = DegToPix(xv, display);
            y = DegToPix(yv, display);
        } else if (shape.coordinates == SSSCoordinates::Polar) {
            const float radius = DegToPix(xv, display);
            // The angle is in degrees and the radius already in pixels: radius 3 at 180 degrees
            // lands 3 degrees to the left, at negative x.
            const double angle = double(yv) / kDegreesPerRadian;
            x = float(radius * std::cos(angle));
            y = float(radius * std::sin(angle));
        }
        // xPlace and yPlace keep the place on the shape, while x and y are moved by the jitter in
        // the second pass.
        element.xPlace = element.x = x;
        element.yPlace = element.y = y;
        element.lifetime = startingLifetime(life, set.motion.lifetimeMode);
        element.frameIndex = startingTexture(shape.nbTextures, shape.dynamicMode);
    }
}

// Second pass for one set: rotation, jitters, then hidden when it overlaps a visible element of
// an earlier set or an earlier visible element of its own; shown[setIndex] collects the set's
// visible places. Returns the elements hidden.
std::uint32_t orientAndHide(MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t setIndex,
                            std::vector<ShownPlaces>& shown, const PsychDisplay* display)
{
    MEFDotsSet& set = sets[setIndex];
    const SSSSetShape& shape = shapes[setIndex];
    const MEFElementMotion& motion = set.motion;
    const std::uint32_t count = set.dotCount();
    DOTElement* elements = set.dotsList.data();
    std::uint32_t hidden = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        DOTElement& element = elements[k];
        // The expression receives the element's place in degrees, read before its own jitter is
        // added.
        const float rotation = shape.rotationAt
                                   ? shape.rotationAt(PixToDeg(element.x, display), PixToDeg(element.y, display),
                                                      sssShapeDirection(elements, count, k), int(k))
                                   : shape.rotation;
        element.orientation = element.baseOrientation = rotation;
        element.x += positionJitter(motion.spatialJitterPix, motion.spatialJitterType);
        element.y += positionJitter(motion.spatialJitterPix, motion.spatialJitterType);
        element.orientation += orientationJitter(motion.orientationJitterDeg, motion.orientationJitterType);
        element.visible = 1;
        // Only shown places are compared, so a hidden element hides nothing itself, and earlier
        // sets take precedence over later ones.
        for (std::size_t j = 0; j < setIndex && element.visible; ++j)
            if (coversAny(element, shown[j], shape.overlap + shapes[j].overlap))
                element.visible = 0;
        // A zero overlap could not hide anything here, so the scan over the set's own elements is
        // skipped.
        const float within = 2.0f * shape.overlap;
        if (element.visible && within != 0.0f && coversAny(element, shown[setIndex], within))
            element.visible = 0;
        if (element.visible)
            shown[setIndex].push_back({element.x, element.y});
        else
            ++hidden;
    }
    return hidden;
}

}  // namespace

SSSMixing sssMixingGroups(const MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t count)
{
    SSSMixing mixing;
    mixing.leader.resize(count);
    mixing.offset.assign(count, 0);
    mixing.total.assign(count, 0);
    for (std::size_t setIndex = 0; setIndex < count; ++setIndex) {
        std::size_t leader = setIndex;
        // A set that mixes joins the first group of mixing sets with the same coordinates; the
        // others sample their shape on their own.
        if (shapes[setIndex].distribution == SSSDistribution::AnalyticalWithMixing)
            for (std::size_t j = 0; j < setIndex; ++j) {
                // The comparison is with the leader of set j, so a joining set always points
                // straight at its group's first set, never at a chain.
                const std::size_t candidate = mixing.leader[j];
                if (shapes[candidate].distribution == SSSDistribution::AnalyticalWithMixing
                    && sameShape(shapes[candidate], shapes[setIndex])) {
                    leader = candidate;
                    break;
                }
            }
        mixing.leader[setIndex] = leader;
        // The running total before adding this set is where its slice begins: mixing counts 30, 20
        // and 10 give offsets 0, 30 and 50 and a total of 60, kept at the leader only.
        mixing.offset[setIndex] = mixing.total[leader];
        mixing.total[leader] += sets[setIndex].dotCount();
    }
    return mixing;
}

std::vector<std::vector<int>> sssGroupOrders(const MEFDotsSet* sets, const SSSMixing& mixing)
{
    std::vector<std::vector<int>> orders(mixing.leader.size());
    for (std::size_t i = 0; i < mixing.leader.size(); ++i) {
        // Only leaders of groups with elements from other sets get an order; an empty one tells
        // placeSSSElements to sample in sequence.
        if (mixing.leader[i] != i || mixing.total[i] == sets[i].dotCount())
            continue;
        orders[i].resize(mixing.total[i]);
        randomIndexList(orders[i].data(), int(mixing.total[i]), true);
    }
    return orders;
}

float sssShapeDirection(const DOTElement* elements, std::uint32_t count, std::uint32_t k)
{
    // One element has no segment to follow, and count - 2 below would wrap around in unsigned
    // arithmetic.
    if (count < 2)
        return 0.0f;
    auto direction = [elements](std::uint32_t from, std::uint32_t to) {
        return std::atan2(double(elements[to].y) - double(elements[from].y),
                          double(elements[to].x) - double(elements[from].x));
    };
    // An inner element uses the segments on either side of it. The first and last both use the
    // first and last segments, which suits a closed shape.
    const bool inner = k > 0 && k < count - 1;
    const double a1 = inner ? direction(k - 1, k) : direction(0, 1);
    const double a2 = inner ? direction(k, k + 1) : direction(count - 2, count - 1);
    // The turn is wrapped to at most half a circle before halving, so the mean follows the shorter
    // way: 170 and -170 degrees give 180, not 0. The result itself is not wrapped: 170 and -100
    // give 215.
    return float((a1 + std::remainder(a2 - a1, 2.0 * std::numbers::pi) / 2.0) * kDegreesPerRadian);
}

std::uint32_t placeSSSElements(MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t count,
                               const PsychDisplay* display)
{
    const SSSMixing mixing = sssMixingGroups(sets, shapes, count);
    const std::vector<std::vector<int>> orders = sssGroupOrders(sets, mixing);
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The order is stored at the leader, so members look it up there and read it from their
        // own offset.
        const std::vector<int>& order = orders[mixing.leader[i]];
        const bool shared = shapes[i].distribution == SSSDistribution::AnalyticalWithMixing && !order.empty();
        sampleSet(sets[i], shapes[i], shared ? order.data() : nullptr, mixing.offset[i], display);
        total += sets[i].dotCount();
    }
    std::vector<ShownPlaces> shown(count);
    for (std::size_t i = 0; i < count; ++i)
        shown[i].reserve(sets[i].dotCount());
    std::uint32_t hidden = 0;
    for (std::size_t i = 0; i < count; ++i)
        hidden += orientAndHide(sets, shapes, i, shown, display);
    appLogf("SSS Elements Shown: %d/%d", int(total - hidden), int(total));
    return total - hidden;
}

}  // namespace tp
