/*
 * Makes the textures of an image stimulus and fills in its size, position and default contrast and
 * timing. The achromatic direction is computed from the display calibration and stored in the
 * image; the positive texture and, on request, the one with reversed signs are then made from that
 * stored colour.
 */
#include "presentation/textures/ImageTextures.h"

#include "model/colour/ColourSpaces.h"
#include "model/imaging/Image.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/textures/TextureMaking.h"

#include <cmath>

namespace tp {
namespace {

constexpr float kMidGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr double kEqualGuns[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};

// The achromatic direction in display RGB: LMS (1, 1, 1) at contrast 1 through the calibration.
std::array<float, 3> achromaticDirection(const PsychDisplay* display)
{
    // Without a display or a calibration matrix the identity matrix stands in.
    const double* matrix = display && display->LMStoRGB ? display->LMStoRGB->data() : kEqualGuns;
    const double lms[3] = {1.0, 1.0, 1.0};
    double rgb[3] = {0.0, 0.0, 0.0};
    // An out-of-gamut direction is logged by the conversion and drawn as it comes.
    CCS_LMStoRGB(matrix, lms, rgb, 1.0, true);
    return {float(rgb[0]), float(rgb[1]), float(rgb[2])};
}

unsigned int planeTexture(const Image& image, const float* colour, const float* background)
{
    // Checked before the casts below, where a negative size would become a huge unsigned one; the
    // caller sees texture name 0.
    if (!image.getData() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return 0;
    return MakeCCSTextureWithMode(image.getData(), unsigned(image.getWidth()), unsigned(image.getHeight()), colour,
                                  nullptr, background, 0);
}

}  // namespace

void MakeTextureStimulus(Image& image, TextureStimulus* stimulus, QPointF AtPoint, bool MakeNegative)
{
    // Loaded once, so colour and position come from the same display record.
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    image.setCCSlms({1.0f, 1.0f, 1.0f});
    // Must precede both textures, since they read the colour back from the image, which keeps it
    // after the call.
    image.setCCSrgb(achromaticDirection(display.get()));
    stimulus->textureName = planeTexture(image, image.getCCSrgb().data(), kMidGrey);
    stimulus->textureNameNeg = MakeNegative ? MakeNegativeTextureFromImage(image, kMidGrey) : 0;
    stimulus->width = unsigned(image.getWidth());
    stimulus->height = unsigned(image.getHeight());
    const QPointF position = image.getPosition();
    // The image's own position is added as it stands, and only AtPoint is converted from degrees;
    // rounding the sum puts the stimulus on whole pixels, 15.7 becoming 16.
    stimulus->xpos = std::round(float(position.x()) + DegToPix(float(AtPoint.x()), display.get()));
    stimulus->ypos = std::round(float(position.y()) + DegToPix(float(AtPoint.y()), display.get()));
    stimulus->cnt = 1.0f;
    stimulus->duration = 1.0f;
    stimulus->cntTF = 0.0f;
}

unsigned int MakeNegativeTextureFromImage(const Image& image, const float* background)
{
    const std::array<float, 3>& rgb = image.getCCSrgb();
    // Only the modulation changes sign; the background is passed on unchanged.
    const float reversed[3] = {-rgb[0], -rgb[1], -rgb[2]};
    return planeTexture(image, reversed, background);
}

}  // namespace tp
