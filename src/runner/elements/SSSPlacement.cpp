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
bool sameCoordinate(const TaggedValue& a, const TaggedValue& b)
{
    if (a.TAG != b.TAG)
        return false;
    if (a.TAG >= 0)
        return true;
    return a.TAG == TaggedValueTag::UnsignedConstant ? a.value.UINT == b.value.UINT : a.value.FLOAT == b.value.FLOAT;
}

bool sameShape(const SSSSetShape& a, const SSSSetShape& b)
{
    return sameCoordinate(a.xpos, b.xpos) && sameCoordinate(a.ypos, b.ypos);
}

// The places of the elements of one set left shown so far, packed: the overlap test reads every
// one of them for every later element.
struct ShownPlace {
    float x;
    float y;
};
using ShownPlaces = std::vector<ShownPlace>;

// True when one of the shown places lies closer to e than reach pixels.
bool coversAny(const DOTElement& e, const ShownPlaces& shown, float reach)
{
    const float limit = reach * reach;
    for (const ShownPlace& p : shown) {
        const float dx = e.x - p.x;
        const float dy = e.y - p.y;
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
        DOTElement& e = set.dotsList[k];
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
            const double angle = double(yv) / kDegreesPerRadian;
            x = float(radius * std::cos(angle));
            y = float(radius * std::sin(angle));
        }
        e.xPlace = e.x = x;
        e.yPlace = e.y = y;
        e.lifetime = startingLifetime(life, set.motion.lifetimeMode);
        e.frameIndex = startingTexture(shape.nbTextures, shape.dynamicMode);
    }
}

// Second pass for one set: rotation, jitters, then hidden when it overlaps a visible element of
// an earlier set or an earlier visible element of its own; shown[s] collects the set's visible
// places. Returns the elements hidden.
std::uint32_t orientAndHide(MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t s, std::vector<ShownPlaces>& shown,
                            const PsychDisplay* display)
{
    MEFDotsSet& set = sets[s];
    const SSSSetShape& shape = shapes[s];
    const MEFElementMotion& m = set.motion;
    const std::uint32_t n = set.dotCount();
    DOTElement* elements = set.dotsList.data();
    std::uint32_t hidden = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        DOTElement& e = elements[k];
        const float o = shape.rotationAt ? shape.rotationAt(PixToDeg(e.x, display), PixToDeg(e.y, display),
                                                             sssShapeDirection(elements, n, k), int(k))
                                         : shape.rotation;
        e.orientation = e.baseOrientation = o;
        e.x += positionJitter(m.spatialJitterPix, m.spatialJitterType);
        e.y += positionJitter(m.spatialJitterPix, m.spatialJitterType);
        e.orientation += orientationJitter(m.orientationJitterDeg, m.orientationJitterType);
        e.visible = 1;
        for (std::size_t j = 0; j < s && e.visible; ++j)
            if (coversAny(e, shown[j], shape.overlap + shapes[j].overlap))
                e.visible = 0;
        const float within = 2.0f * shape.overlap;
        if (e.visible && within != 0.0f && coversAny(e, shown[s], within))
            e.visible = 0;
        if (e.visible)
            shown[s].push_back({e.x, e.y});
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
    for (std::size_t s = 0; s < count; ++s) {
        std::size_t leader = s;
        // A set that mixes joins the first group of mixing sets with the same coordinates; the
        // others sample their shape on their own.
        if (shapes[s].distribution == SSSDistribution::AnalyticalWithMixing)
            for (std::size_t j = 0; j < s; ++j) {
                const std::size_t g = mixing.leader[j];
                if (shapes[g].distribution == SSSDistribution::AnalyticalWithMixing && sameShape(shapes[g], shapes[s])) {
                    leader = g;
                    break;
                }
            }
        mixing.leader[s] = leader;
        mixing.offset[s] = mixing.total[leader];
        mixing.total[leader] += sets[s].dotCount();
    }
    return mixing;
}

std::vector<std::vector<int>> sssGroupOrders(const MEFDotsSet* sets, const SSSMixing& mixing)
{
    std::vector<std::vector<int>> orders(mixing.leader.size());
    for (std::size_t s = 0; s < mixing.leader.size(); ++s) {
        if (mixing.leader[s] != s || mixing.total[s] == sets[s].dotCount())
            continue;
        orders[s].resize(mixing.total[s]);
        randomIndexList(orders[s].data(), int(mixing.total[s]), true);
    }
    return orders;
}

float sssShapeDirection(const DOTElement* e, std::uint32_t count, std::uint32_t k)
{
    if (count < 2)
        return 0.0f;
    auto direction = [e](std::uint32_t from, std::uint32_t to) {
        return std::atan2(double(e[to].y) - double(e[from].y), double(e[to].x) - double(e[from].x));
    };
    const bool inner = k > 0 && k < count - 1;
    const double a1 = inner ? direction(k - 1, k) : direction(0, 1);
    const double a2 = inner ? direction(k, k + 1) : direction(count - 2, count - 1);
    return float((a1 + std::remainder(a2 - a1, 2.0 * std::numbers::pi) / 2.0) * kDegreesPerRadian);
}

std::uint32_t placeSSSElements(MEFDotsSet* sets, const SSSSetShape* shapes, std::size_t count,
                               const PsychDisplay* display)
{
    const SSSMixing mixing = sssMixingGroups(sets, shapes, count);
    const std::vector<std::vector<int>> orders = sssGroupOrders(sets, mixing);
    std::uint32_t total = 0;
    for (std::size_t s = 0; s < count; ++s) {
        const std::vector<int>& order = orders[mixing.leader[s]];
        const bool shared = shapes[s].distribution == SSSDistribution::AnalyticalWithMixing && !order.empty();
        sampleSet(sets[s], shapes[s], shared ? order.data() : nullptr, mixing.offset[s], display);
        total += sets[s].dotCount();
    }
    std::vector<ShownPlaces> shown(count);
    for (std::size_t s = 0; s < count; ++s)
        shown[s].reserve(sets[s].dotCount());
    std::uint32_t hidden = 0;
    for (std::size_t s = 0; s < count; ++s)
        hidden += orientAndHide(sets, shapes, s, shown, display);
    appLogf("SSS Elements Shown: %d/%d", int(total - hidden), int(total));
    return total - hidden;
}

}  // namespace tp
