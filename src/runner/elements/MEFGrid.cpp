#include "runner/elements/MEFGrid.h"

#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/numerics/SeededRandom.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace tp {

namespace {

struct GridTypeName {
    const char* text;
    long type;
};
constexpr std::array<GridTypeName, 3> gridTypeNames {{
    {"Cartesian", MEFGridType::Cartesian},
    {"Polar", MEFGridType::Polar},
    {"Cartesian Disk", MEFGridType::CartesianDisk},
}};

// The spacing of a Cartesian row; zero when a row has a single place (or none).
double gridStep(int samples, float sizePix)
{
    return samples >= 2 ? double(sizePix) / double(samples - 1) : 0.0;
}

// The coordinate of a column (or row) about the grid's centre. Measured from
// the centre, the grid is exactly symmetric, so the row scan of the disk and
// the places it counts agree to the last bit; a single place per side stands at
// the centre rather than at a corner.
double gridCoordinate(int index, int samples, double step)
{
    return (double(index) - double(samples - 1) / 2.0) * step;
}

// Fisher-Yates from the end with the given draw, in the order randomIndexList
// uses.
template <typename Draw>
void shuffleWith(int* list, int count, Draw draw)
{
    for (int k = count; k >= 2; --k) {
        const int j = int(draw() % k);
        std::swap(list[k - 1], list[j]);
    }
}

}  // namespace

long gridTypeNamed(const QString& text)
{
    for (const GridTypeName& entry : gridTypeNames)
        if (text == QLatin1String(entry.text))
            return entry.type;
    return MEFGridType::None;
}

int gridPlaceCount(long gridType, int samples, int rings)
{
    samples = std::max(samples, 0);
    switch (gridType) {
    case MEFGridType::Cartesian:
    case MEFGridType::CartesianDisk:
        return samples * samples;
    case MEFGridType::Polar:
        return samples * std::max(rings, 0);
    default:
        return 0;
    }
}

bool diskHoldsPlace(int column, int row, int samples)
{
    // Offsets from the centre in half steps, and the radius in the same unit: whole numbers, so a
    // place on the circle is found there exactly.
    const long long a = 2LL * column - (samples - 1);
    const long long b = 2LL * row - (samples - 1);
    const long long radius = samples - 1;
    return a * a + b * b <= radius * radius;
}

int cartesianDiskCount(int samples, float sizePix)
{
    if (samples <= 0)
        return 0;
    if (samples == 1)
        return 1;  // the centre
    if (gridStep(samples, sizePix) == 0.0)
        return 0;
    int count = 0;
    for (int row = 0; row < samples; ++row) {
        // Walk in from the left edge to the first column inside the disk; the row
        // holds the symmetric run of columns from there to its mirror.
        for (int column = 0; 2 * column <= samples - 1; ++column) {
            if (diskHoldsPlace(column, row, samples)) {
                count += samples - 2 * column;
                break;
            }
        }
    }
    return count;
}

unsigned gridCapacity(long gridType, int samples, int rings, float sizePix)
{
    if (gridType == MEFGridType::CartesianDisk)
        return unsigned(cartesianDiskCount(samples, sizePix));
    return unsigned(gridPlaceCount(gridType, samples, rings));
}

std::vector<GridPosition> initGridPosition(long gridType, int samples, int rings, float sizePix)
{
    std::vector<GridPosition> grid(size_t(gridPlaceCount(gridType, samples, rings)));
    const double diameter = sizePix;
    const double step = gridStep(samples, sizePix);
    for (int k = 0; k < int(grid.size()); ++k) {
        GridPosition& place = grid[size_t(k)];
        const int column = k % samples;
        const int row = k / samples;
        if (gridType == MEFGridType::Polar) {
            // Rings from the inside out; the outer one lies on the grid's edge.
            const double radius = double(row + 1) * diameter / double(2 * rings);
            const double angle = double(column) * 2.0 * std::numbers::pi / double(samples);
            place.x = float(radius * std::cos(angle));
            place.y = float(radius * std::sin(angle));
            place.valid = 1;
            continue;
        }
        if (gridType == MEFGridType::CartesianDisk && !diskHoldsPlace(column, row, samples))
            continue;  // outside the disk: no position
        place.x = float(gridCoordinate(column, samples, step));
        place.y = float(gridCoordinate(row, samples, step));
        place.valid = 1;
    }
    return grid;
}

void randomizeGridIndex(long gridType, int* indices, int count, const GridPosition* grid, int seed)
{
    int shuffled = 0;
    switch (gridType) {
    case MEFGridType::Cartesian:
    case MEFGridType::Polar:
        for (int k = 0; k < count; ++k)
            indices[k] = k;
        shuffled = count;
        break;
    case MEFGridType::CartesianDisk:
        for (int k = 0; k < count; ++k)
            if (grid[k].valid)
                indices[shuffled++] = k;
        for (int k = shuffled; k < count; ++k)
            indices[k] = -1;
        break;
    default:
        return;
    }
    if (seed == -1) {
        randomIndexList(indices, shuffled, false);
        return;
    }
    SeededRandom generator {static_cast<unsigned>(seed)};
    shuffleWith(indices, shuffled, [&generator] { return generator.next(); });
}

std::uint32_t startingLifetime(int life, long lifetimeMode)
{
    if (life < 1)
        return 0;
    switch (lifetimeMode) {
    case ElementLifetimeMode::OnOffAsync:
        return std::uint32_t(random() % (2 * life));
    case ElementLifetimeMode::FieldUpdateAsync:
    case ElementLifetimeMode::ShuffleAsync:
        return std::uint32_t(random() % life);
    case ElementLifetimeMode::OnOffSync:
        return std::uint32_t(2 * life - 1);
    default:
        return std::uint32_t(life - 1);
    }
}

std::uint32_t startingTexture(std::uint32_t nbTextures, long dynamicMode)
{
    return nbTextures < 2 || dynamicMode != 0 ? 0u : std::uint32_t(std::uint64_t(random()) % nbTextures);
}

void placeMEFSetElements(
    MEFDotsSet& set, GridPosition* grid, const int* indices, int count, int& next, const MEFPlacement& placement)
{
    const MEFElementMotion& motion = set.motion;
    // Random elements that move to another place when their life ends keep no rotation.
    const bool rotates = !(motion.distribution == 0
                           && (motion.lifetimeMode == ElementLifetimeMode::ShuffleSync
                               || motion.lifetimeMode == ElementLifetimeMode::ShuffleAsync));
    const int life = int(set.lifetime);
    const float degPerPix = placement.pixPerDegree != 0.0f ? 1.0f / placement.pixPerDegree : 0.0f;
    for (std::uint32_t i = 0; i < set.dotCount(); ++i) {
        DOTElement& element = set.dotsList[i];
        const int index = next < count ? indices[next] : -1;
        if (index < 0 || !grid[index].valid) {
            appLogf("invalid position at index %d", next);
            element.gridIndex = -1;
            continue;
        }
        element.gridIndex = index;
        element.distribution = motion.distribution;
        grid[index].element = &element;
        element.xPlace = element.x = grid[index].x;
        element.yPlace = element.y = grid[index].y;
        element.visible = 1;
        element.orientation = 0.0f;
        if (rotates)
            element.orientation = placement.rotationAt
                                      ? placement.rotationAt(element.x * degPerPix, element.y * degPerPix)
                                      : placement.rotation;
        element.baseOrientation = element.orientation;
        const bool gaussianPlace = motion.spatialJitterType == 1;
        element.x += gaussianPlace ? gaussiandist(motion.spatialJitterPix) : uniformdist(motion.spatialJitterPix);
        element.y += gaussianPlace ? gaussiandist(motion.spatialJitterPix) : uniformdist(motion.spatialJitterPix);
        if (motion.distribution == kGlassPatternDistribution)
            element.orientation += float(std::atan2(element.y, element.x) * 180.0 / std::numbers::pi);
        if (motion.orientationJitterDeg >= 0.0f)
            element.orientation += motion.orientationJitterType == 1 ? gaussiandist(motion.orientationJitterDeg)
                                                                     : uniformdist(motion.orientationJitterDeg);
        else
            element.orientation += motion.orientationJitterDeg;  // a fixed turn, no draw
        element.lifetime = startingLifetime(life, motion.lifetimeMode);
        element.frameIndex = startingTexture(placement.nbTextures, placement.dynamicMode);
        ++next;
    }
}

}  // namespace tp
