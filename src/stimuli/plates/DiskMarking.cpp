// Marking of a plate's disks: which lie on the figure, and the shade of each.

#include "stimuli/plates/DiskSampling.h"
#include "stimuli/plates/FigureText_p.h"
#include "stimuli/plates/PlateKinds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace tp {
namespace {

// The pixels of a mask, one 8-bit sample of four per pixel read: set pixels are those whose sample
// rounds to 1 (128 and above). Rows are counted from the top of the bitmap.
class MaskSamples {
public:
    MaskSamples(const QImage& mask, QImage::Format format, int sample)
        : image(mask.convertToFormat(format)), sample(sample)
    {
        findCentre();
    }

    bool contains(int column, int row) const
    {
        return column >= 0 && column < image.width() && row >= 0 && row < image.height();
    }
    bool isSet(int column, int row) const { return image.constScanLine(row)[column * 4 + sample] >= 128; }
    // The centre of the set pixels' bounding box; of the whole mask when no pixel is set.
    float centreX() const { return cx; }
    float centreY() const { return cy; }

private:
    void findCentre()
    {
        const int pw = image.width(), ph = image.height();
        int minX = pw, minY = ph, maxX = 0, maxY = 0;
        for (int row = 0; row < ph; ++row) {
            const uchar* line = image.constScanLine(row);
            for (int column = 0; column < pw; ++column) {
                if (line[column * 4 + sample] < 128)
                    continue;
                minX = std::min(minX, column);
                maxX = std::max(maxX, column);
                minY = std::min(minY, row);
                maxY = std::max(maxY, row);
            }
        }
        cx = float(minX + maxX) / 2.0f;
        cy = float(minY + maxY) / 2.0f;
    }

    QImage image;
    int sample;
    float cx = 0.0f;
    float cy = 0.0f;
};

enum class FigureShape { Text, Image, LandoltC, TumblingE, Annulus };

FigureShape shapeOf(int targetKind)
{
    if (isTextFigure(targetKind))
        return FigureShape::Text;
    switch (targetKind) {
    case PlateTarget::Image:
        return FigureShape::Image;
    case PlateTarget::LandoltC:
        return FigureShape::LandoltC;
    case PlateTarget::TumblingE:
        return FigureShape::TumblingE;
    default:
        return FigureShape::Annulus;
    }
}

// Where the figure of a plate lies.
class PlateFigure {
public:
    PlateFigure(QSizeF plateSize, int targetKind, const QImage& mask, float targetSize)
        : shape(shapeOf(targetKind)), unit(targetSize / 5.0f)
    {
        // A text figure is read by its opacity; it was drawn through a vertical flip, so rows
        // counted from the top run upwards on the plate. An image figure is its dark pixels, read by
        // its first sample, and lies upright.
        if (shape == FigureShape::Text && !mask.isNull())
            samples.emplace(mask, QImage::Format_RGBA8888_Premultiplied, 3);
        else if (shape == FigureShape::Image && !mask.isNull())
            samples.emplace(mask, QImage::Format_RGBA8888, 0);
        const double side = std::min(plateSize.width(), plateSize.height());
        const int m = side >= 0.0 && side < double(INT_MAX) ? int(side) : 0;
        annulusInner = m / 6;
        annulusOuter = m / 3;
    }

    bool contains(float x, float y) const
    {
        switch (shape) {
        case FigureShape::Text:
            return samples && onText(x, y);
        case FigureShape::Image:
            return samples && onImage(x, y);
        case FigureShape::LandoltC:
            return onLandoltC(x, y);
        case FigureShape::TumblingE:
            return onTumblingE(x, y);
        case FigureShape::Annulus:
            break;
        }
        return onAnnulus(x, y);
    }

private:
    bool onText(float x, float y) const
    {
        const int column = int(std::trunc(x + samples->centreX()));
        const int row = int(std::trunc(y + samples->centreY()));
        return samples->contains(column, row) && samples->isSet(column, row);
    }

    bool onImage(float x, float y) const
    {
        const int column = int(std::trunc(x + samples->centreX()));
        const int row = int(std::trunc(samples->centreY() - y));
        return samples->contains(column, row) && !samples->isSet(column, row);
    }

    // A ring of outer diameter 5 units and stroke 1 unit, its gap of 1 unit on the right.
    bool onLandoltC(float x, float y) const
    {
        const float r = std::sqrt(x * x + y * y);
        const bool ring = 1.5f * unit < r && r < 2.5f * unit;
        const bool gap = 1.5f * unit < x && x < 2.5f * unit && -0.5f * unit < y && y < 0.5f * unit;
        return ring && !gap;
    }

    // A letter E of 5 by 5 units: the spine on the left, three arms to the right.
    bool onTumblingE(float x, float y) const
    {
        const bool square = -2.5f * unit <= x && x <= 2.5f * unit && -2.5f * unit <= y && y <= 2.5f * unit;
        const bool slotRows = (0.5f * unit < y && y < 1.5f * unit) || (-1.5f * unit < y && y < -0.5f * unit);
        const bool slot = slotRows && -1.5f * unit < x && x < 2.5f * unit;
        return square && !slot;
    }

    // Between a sixth and a third of the plate size, whatever the scale.
    bool onAnnulus(float x, float y) const
    {
        const float r = std::sqrt(x * x + y * y);
        return float(annulusInner) < r && r < float(annulusOuter);
    }

    FigureShape shape;
    float unit;
    int annulusInner = 0;
    int annulusOuter = 0;
    std::optional<MaskSamples> samples;
};

// A factor of 1 ± variation percent, uniform in between.
float shade(float variation)
{
    const float t = 2.0f * (float(random()) * 0x1p-31f - 0.5f);
    return 1.0f + t * variation / 100.0f;
}

}  // namespace

void SetDiskSamplingTarget(QSizeF plateSize, std::span<Disk> disks, int targetKind, const QImage& mask,
                           float targetSize, float targetVar, float groundVar)
{
    const PlateFigure figure(plateSize, targetKind, mask, targetSize);
    for (Disk& disk : disks) {
        disk.target = figure.contains(disk.x, disk.y) ? 1 : 0;
        // Every disk takes its draw, also without variation.
        disk.shade = shade(disk.target ? targetVar : groundVar);
    }
}

}  // namespace tp
