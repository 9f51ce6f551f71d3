// Packing of a plate's field and the making of a whole plate.

#include "stimuli/plates/DiskSampling.h"

#include "model/numerics/SinCosTables.h"
#include "stimuli/plates/FigureText_p.h"
#include "stimuli/plates/PlateImages_p.h"
#include "stimuli/plates/PlateKinds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>


namespace tp {
namespace {

constexpr int kSizeClasses = 4;
constexpr int kAttemptsPerDisk = 101;
constexpr float kLargestDiskFraction = 0.0625f;
constexpr float kDisksPerReferenceArea = 40.0f;
constexpr float kLargestPlate = 0x1p30f;  // pixels

// The largest disk's area for the circular field, its bounding square for the square one.
float referenceArea(float largestDiameter, int backgroundKind)
{
    if (backgroundKind == PlateBackground::Square)
        return largestDiameter * largestDiameter;
    const float half = largestDiameter / 2.0f;
    return float(std::numbers::pi * double(half) * double(half));
}

// A random candidate centre within freeRange pixels of the plate centre: on the circular field a
// whole-degree angle and a whole-pixel distance drawn uniformly (so disks crowd towards the
// centre), on the square field whole-pixel coordinates.
struct Candidate {
    float x;
    float y;
};

Candidate drawCandidate(long freeRange, int backgroundKind)
{
    if (backgroundKind == PlateBackground::Square) {
        const long side = 2 * freeRange + 1;
        const float x = float(random() % side - freeRange);
        const float y = float(random() % side - freeRange);
        return {x, y};
    }
    const long angle = random() % 360;
    const float distance = float(random() % freeRange);
    return {distance * cosLUT[angle], distance * sinLUT[angle]};
}

// The placed disks by the square cell their centre lies in, so that a candidate is compared with
// its neighbours only. A cell is at least as wide as the largest disk; a candidate is compared with
// every disk whose centre lies within the reach of any disk that could overlap it, plus a pixel, so
// it takes exactly the decision a comparison with all placed disks would take.
class PackingGrid {
public:
    PackingGrid(float plateDiameter, float largestDiameter, std::size_t capacity)
        : cell(std::max(largestDiameter, 1.0f)),
          origin(-plateDiameter / 2.0f - cell),
          side(int(std::ceil(plateDiameter / cell)) + 3),
          largestRadius(largestDiameter / 2.0f),
          head(std::size_t(side) * std::size_t(side), -1)
    {
        next.reserve(capacity);
    }

    bool isFree(const std::vector<Disk>& disks, Candidate c, float radius) const
    {
        // Most candidates are refused, most often by a disk of their own cell: it is searched first.
        const int ownColumn = cellOf(c.x), ownRow = cellOf(c.y);
        if (!isCellFree(disks, c, radius, ownColumn, ownRow))
            return false;
        const float reach = radius + largestRadius + 1.0f;
        const int column0 = cellOf(c.x - reach), column1 = cellOf(c.x + reach);
        const int row0 = cellOf(c.y - reach), row1 = cellOf(c.y + reach);
        for (int row = row0; row <= row1; ++row)
            for (int column = column0; column <= column1; ++column)
                if ((row != ownRow || column != ownColumn) && !isCellFree(disks, c, radius, column, row))
                    return false;
        return true;
    }

    void insert(Candidate c, int index)
    {
        const std::size_t at = std::size_t(cellOf(c.y) * side + cellOf(c.x));
        next.push_back(head[at]);
        head[at] = index;
    }

private:
    bool isCellFree(const std::vector<Disk>& disks, Candidate c, float radius, int column, int row) const
    {
        for (int k = head[std::size_t(row * side + column)]; k >= 0; k = next[std::size_t(k)]) {
            const Disk& placed = disks[std::size_t(k)];
            const float sum = radius + placed.radius;
            const float dx = c.x - placed.x;
            const float dy = c.y - placed.y;
            if (sum * sum > dx * dx + dy * dy)
                return false;
        }
        return true;
    }

    int cellOf(float v) const { return std::clamp(int(std::floor((v - origin) / cell)), 0, side - 1); }

    float cell;
    float origin;
    int side;
    float largestRadius;
    std::vector<int> head;  // the last disk placed in each cell, -1 for none
    std::vector<int> next;  // the disk placed before it in the same cell
};

}  // namespace

float diameterForDisk(int sizeClass, float largestDiameter)
{
    return largestDiameter / float(sizeClass + 1);
}

int nbDisksForRadius(float radius, float largestDiameter, int backgroundKind)
{
    const float area = float(std::numbers::pi * double(radius) * double(radius));
    const float count = kDisksPerReferenceArea * referenceArea(largestDiameter, backgroundKind) / area;
    // A plate without size gives 0 / 0.
    if (!(count >= 0.0f && count < float(INT_MAX)))
        return 0;
    return int(count);
}

int totalDisks(int nbClasses, float largestDiameter, int backgroundKind)
{
    int total = 0;
    for (int i = 0; i < nbClasses; ++i)
        total += nbDisksForRadius(diameterForDisk(i, largestDiameter) / 2.0f, largestDiameter, backgroundKind);
    return total;
}

void CreateDiskSampling(QSizeF plateSize, std::vector<Disk>& disks, float scale, int backgroundKind)
{
    disks.clear();
    const float plateDiameter =
        std::trunc(std::min(float(plateSize.width()), float(plateSize.height())) * scale);
    // Below 3 pixels no class has a pixel of free range; centres are drawn as whole pixels of a long.
    if (!(plateDiameter >= 1.0f && plateDiameter < kLargestPlate))
        return;
    const float largestDiameter = plateDiameter * kLargestDiskFraction;
    const int capacity = totalDisks(kSizeClasses, largestDiameter, backgroundKind);
    disks.reserve(std::size_t(capacity));
    PackingGrid grid(plateDiameter, largestDiameter, std::size_t(capacity));

    for (int i = 0; i < kSizeClasses; ++i) {
        const float diameter = diameterForDisk(i, largestDiameter);
        const float radius = diameter / 2.0f;
        const int count = nbDisksForRadius(radius, largestDiameter, backgroundKind);
        const float freeRange = std::trunc((plateDiameter - diameter) / 2.0f);
        // The radial draw takes the distance modulo the free range.
        if (!(freeRange >= 1.0f))
            continue;
        for (int k = 0; k < count; ++k)
            for (int attempt = 0; attempt < kAttemptsPerDisk; ++attempt) {
                const Candidate c = drawCandidate(long(freeRange), backgroundKind);
                if (!grid.isFree(disks, c, radius))
                    continue;
                grid.insert(c, int(disks.size()));
                disks.push_back(Disk{c.x, c.y, radius, 0, 1.0f});
                break;
            }
    }
}

QString GenerateDiskSampling(int targetKind, int backgroundKind, QSizeF plateSize, float targetSize, float scale,
                             float targetVar, float groundVar, std::vector<Disk>& disks, const QString& fontText,
                             const PlateSymbols& symbols)
{
    const float scaledTarget = targetSize * scale;
    QString text;
    QImage mask;
    if (isTextFigure(targetKind)) {
        text = drawFigureText(targetKind, symbols);
        mask = imageFromText(text, plateSize.toSize(), scaledTarget, fontText);
    } else if (targetKind == PlateTarget::Image) {
        if (const QImage* image = std::get_if<QImage>(&symbols))
            mask = scaleconvertImage(*image, scaledTarget);
    }
    CreateDiskSampling(plateSize, disks, scale, backgroundKind);
    SetDiskSamplingTarget(plateSize, disks, targetKind, mask, scaledTarget, targetVar, groundVar);
    return text;
}

}  // namespace tp
