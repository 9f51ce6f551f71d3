/*
 * Builds a noise field in plane 0 and windows it by an envelope, in a fixed order: allocate, draw,
 * filter to pink if asked, then apply the envelope. The filter transforms the entire plane, so a
 * window applied before it would be filtered along with the noise. A failed step returns a null
 * buffer.
 */
#include "stimuli/generators/NoiseElement_p.h"

#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/PinkNoise.h"

#include <cstddef>
#include <cstdlib>

namespace tp {

namespace {

const char* const kNoiseElement = "NoiseElement";

float binaryDraw() { return float(2 * (random() % 2) - 1); }

using Draw = float (*)();

Draw drawFor(int noiseType)
{
    switch (noiseType) {
    case BinaryNoise:
        return binaryDraw;
    case UniformNoise:
        return nuniformdist;
    default:
        return ngaussiandist;
    }
}

void drawNoise(float* plane, int w, int h, int noiseType, int noiseDimension)
{
    // Chosen once per field, so that the loops below do not repeat the switch for every sample.
    const Draw draw = drawFor(noiseType);
    if (noiseDimension == OneDimensionalNoise) {
        // Columns run outermost so that one draw serves a column: a 4 x 3 field takes 4 draws here
        // and 12 in the two-dimensional case.
        for (int i = 0; i < w; ++i) {
            const float value = draw();
            for (int j = 0; j < h; ++j)
                plane[std::size_t(j) * std::size_t(w) + std::size_t(i)] = value;
        }
    } else if (noiseDimension == TwoDimensionalNoise) {
        const std::size_t count = std::size_t(w) * std::size_t(h);
        for (std::size_t k = 0; k < count; ++k)
            plane[k] = draw();
    }
}

}  // namespace

ElementBuffer NoiseElement(int w, int h, int noiseType, int noiseDimension, int noiseColour, int /*unusedCode*/,
                           float envelopeRadius, float envelopeSigma, float envelopeOrientation,
                           float envelopeAspectRatio, int envelopeType, int envelopeShape)
{
    ElementBuffer element = newElement(kNoiseElement, w, h);
    if (!element)
        return {};
    std::unique_ptr<float[]> radiusPlane;
    // Made before the first draw, so that a failure here leaves the random() sequence where it
    // was; a full field needs no radii.
    if (envelopeType != FullFieldEnvelope && !(radiusPlane = makeRadiusPlane(w, h))) {
        logAllocationFailure(kNoiseElement);
        return {};
    }

    drawNoise(element.plane(0), w, h, noiseType, noiseDimension);
    // The pink filter works on squares only; a non-square element would be read past its end.
    if (noiseColour != WhiteNoiseColour && (w != h || generatePinkNoise(element.plane(0), w) != 0)) {
        logError(QString::fromLatin1(kNoiseElement), QStringLiteral("colored noise could not be generated!"));
        return {};
    }
    applyEnvelope(element, radiusPlane.get(),
                  {envelopeRadius, envelopeSigma, envelopeOrientation, envelopeAspectRatio, envelopeType,
                   envelopeShape});
    return element;
}

}  // namespace tp
