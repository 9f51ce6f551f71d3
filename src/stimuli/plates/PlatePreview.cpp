/*
 * Paints a dot plate into an image on the processor. createIshiharaStimulusPreview evaluates the
 * properties, clears the picture to the background, lets GenerateDiskSampling fill a list of
 * disks, and passes that list to DrawDiskSampling, which takes each brush from diskColour.
 * PreviewInputs is built first because it is handed the colour arrays and flags that the later
 * steps use.
 */
#include "stimuli/plates/PlatePreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/numerics/PsychDisplay.h"
#include "model/values/ValueStrings.h"
#include "stimuli/plates/DiskSampling.h"
#include "stimuli/plates/PlateImages_p.h"
#include "stimuli/plates/PlateKinds.h"
#include "stimuli/previews/PreviewInputs.h"

#include <QPainter>

#include <algorithm>

namespace tp {
namespace {

// Shading and modulation can push a component outside 0 to 1, so each is clipped on its own: (1.2,
// 0.5, -0.1) becomes (1, 0.5, 0).
QColor clampedColour(float red, float green, float blue)
{
    return QColor::fromRgbF(std::clamp(red, 0.0f, 1.0f), std::clamp(green, 0.0f, 1.0f), std::clamp(blue, 0.0f, 1.0f));
}

QColor diskColour(const Disk& disk, const float* background, const float* colour, long colourType)
{
    switch (colourType) {
    case LightDarkLuminanceType:
        return clampedColour(disk.shade * colour[0], disk.shade * colour[1], disk.shade * colour[2]);
    case LightDarkContrastType:
        // A colour of 0 leaves the background as it is and -1 gives black; 0.5 over a background
        // of 0.5 gives 0.75.
        return clampedColour((colour[0] + 1.0f) * background[0], (colour[1] + 1.0f) * background[1],
                             (colour[2] + 1.0f) * background[2]);
    default:
        return clampedColour(background[0], background[1], background[2]);
    }
}

// Holds the text for a Custom target or the picture for an Image target; it stays empty for the
// other kinds and when the image does not load.
PlateSymbols figureSource(int targetKind, const Dictionary& properties)
{
    if (targetKind == PlateTarget::Custom)
        return properties.stringValue(QStringLiteral("CustomSymbols"));
    if (targetKind == PlateTarget::Image) {
        const QImage image = loadPlateImage(properties.stringValue(QStringLiteral("ImagePath")));
        if (!image.isNull())
            return image;
    }
    return {};
}

}  // namespace

void DrawDiskSampling(QPainter& painter, QSizeF plateSize, std::span<const Disk> disks, const float* background,
                      const float* targetColour, const float* groundColour, long colourType)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double cx = plateSize.width() / 2.0, cy = plateSize.height() / 2.0;
    for (const Disk& disk : disks) {
        painter.setBrush(diskColour(disk, background, disk.target ? targetColour : groundColour, colourType));
        const double r = disk.radius;
        // Disk positions are offsets from the plate's centre. On a plate 200 wide, a disk at x =
        // -30 with radius 5 starts at 100 - 30 - 5 = 65 and is 10 wide.
        painter.drawEllipse(QRectF(cx + disk.x - r, cy + disk.y - r, 2.0 * r, 2.0 * r));
    }
}

QImage createIshiharaStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                     float* targetColour, float* groundColour, long* colourType,
                                     const RGBAColor& background)
{
    PreviewInputs inputs(properties, flags, targetColour, groundColour, colourType);
    float backgroundColour[4];
    getRGBAGLfloatfromString(setStringfromColor(background), backgroundColour);
    const PlateKinds kinds = readPlateKinds(properties);
    const float ground = DegToPix(inputs.value("GroundSize"), thePsychDisplay) * scale;
    const float target = DegToPix(inputs.value("TargetSize"), thePsychDisplay) * scale;

    QImage picture = size > 0 ? QImage(size, size, QImage::Format_RGBA8888) : QImage();
    // Covers a size of zero or less as well as a failed allocation, and must come before the
    // painter, which cannot draw on a null image.
    if (picture.isNull()) {
        inputs.flag(PreviewNotGenerated);
        return picture;
    }
    picture.fill(clampedColour(backgroundColour[0], backgroundColour[1], backgroundColour[2]));

    std::vector<Disk> disks;
    const QSizeF plateSize(size, size);
    // Both lengths carry the scale, so it cancels in the ratio: a target of 150 over a ground of
    // 300 in a 400 pixel picture gives 200.
    GenerateDiskSampling(kinds.target, kinds.background, plateSize, float(size) * target / ground, scale,
                         inputs.value("TargetVar"), inputs.value("GroundVar"), disks,
                         properties.stringValue(QStringLiteral("TargetFont")), figureSource(kinds.target, properties));
    QPainter painter(&picture);
    // Together these map y to size - y, putting y = 0 at the bottom edge. In the opposite order y
    // would map to -(y + size), outside the picture.
    painter.translate(0.0, size);
    painter.scale(1.0, -1.0);
    DrawDiskSampling(painter, plateSize, disks, backgroundColour, targetColour, groundColour, inputs.colourKind());
    return picture;
}

}  // namespace tp
