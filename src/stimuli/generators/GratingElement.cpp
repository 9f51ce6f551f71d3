/*
 * Draws cosine or square-wave carriers, straight across the element or along its radius or angle,
 * and windows them. Both generators take the same path: a new element, the coordinate planes it
 * needs, the carrier into plane 0, then finished for squaring and envelope. The planes come from a
 * separate cache for each generator and thread, and a pointer from a cache holds only until that
 * cache is asked for another size.
 */
#include "stimuli/generators/GratingElement.h"

#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/PlaneMath_p.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace tp {

namespace {

const char* const kGratingElement = "GratingElement";
const char* const kRadialAngularElement = "RadialAngularElement";
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// thread_local gives each thread its own planes, so no lock is needed, and they stay allocated
// between calls.
CoordinatePlaneCache& gratingPlanes()
{
    thread_local CoordinatePlaneCache cache;
    return cache;
}

CoordinatePlaneCache& radialAngularPlanes()
{
    thread_local CoordinatePlaneCache cache;
    return cache;
}

// The carrier is in plane 0: squared when asked for, then windowed.
ElementBuffer finished(ElementBuffer element, const float* radiusPlane, int carrierWave, const EnvelopeSpec& envelope)
{
    // Squaring comes before the envelope; done afterwards it would act on the window's soft edge
    // too.
    if (carrierWave == SquareWave)
        planemath::squareWave(element.plane(0), element.planeSize());
    applyEnvelope(element, radiusPlane, envelope);
    return element;
}

// plane[k] = cos(scale * source[k] + offset)
void cosineOf(float* __restrict plane, const float* __restrict source, std::size_t count, float scale, float offset)
{
    for (std::size_t k = 0; k < count; ++k)
        plane[k] = planemath::vcos(scale * source[k] + offset);
}

}  // namespace

ElementBuffer GratingElement(int w, int h, float frequency, float orientation, float phase, float envelopeRadius,
                             float envelopeSigma, float envelopeOrientation, float envelopeAspectRatio,
                             int carrierWave, int envelopeType, int envelopeShape)
{
    ElementBuffer element = newElement(kGratingElement, w, h);
    if (!element)
        return {};
    const float* radiusPlane = nullptr;
    // The plane is fetched only when there is an envelope, so a full field leaves the cache alone
    // and passes null on to applyEnvelope.
    if (envelopeType != FullFieldEnvelope && !(radiusPlane = gratingPlanes().radius(w, h))) {
        logAllocationFailure(kGratingElement);
        return {};
    }

    // The carrier varies along this direction: orientation 0 gives c near 0 and s = 1, hence
    // horizontal bars, and orientation 90 gives c = -1 and vertical ones.
    const float direction = float((double(orientation) + 90.0) * kRadiansPerDegree);
    const float s = std::sin(direction);
    const float c = std::cos(direction);
    // frequency is in cycles per pixel, so 0.05 repeats every 20 pixels.
    const float k = float(double(frequency) * 2.0 * std::numbers::pi);
    const float p = float(double(phase) * kRadiansPerDegree);
    for (int j = 0; j < h; ++j) {
        const float ys = float(j - centreIndex(h)) * s;
        float* __restrict row = element.plane(0) + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i)
            row[i] = planemath::vcos((float(i - centreIndex(w)) * c + ys) * k + p);
    }
    return finished(std::move(element), radiusPlane, carrierWave,
                    {envelopeRadius, envelopeSigma, envelopeOrientation, envelopeAspectRatio, envelopeType,
                     envelopeShape});
}

ElementBuffer RadialAngularElement(int w, int h, float frequency, float phase, float envelopeRadius,
                                   float envelopeSigma, float envelopeOrientation, float envelopeAspectRatio,
                                   int carrierWave, int envelopeType, int envelopeShape, int radial)
{
    ElementBuffer element = newElement(kRadialAngularElement, w, h);
    if (!element)
        return {};
    const bool angular = radial == 0;
    // Only a whole number of cycles per turn meets itself where the angle jumps from pi to -pi.
    // 3.4 becomes 3, and 0.4 becomes 0, a uniform carrier.
    if (angular)
        frequency = std::round(frequency);
    CoordinatePlaneCache& planes = radialAngularPlanes();
    const float* radiusPlane = nullptr;
    const float* anglePlane = nullptr;
    // A radial element gives the angle plane's memory back, so alternating radial and angular
    // elements makes that plane anew each time.
    if (!angular)
        planes.releaseAngle();
    // An angular carrier under a full field needs the angles alone; every other case needs the
    // radius, as carrier or for the envelope. The two planes are stored separately, so fetching
    // the angles leaves radiusPlane valid.
    if ((!(angular && envelopeType == FullFieldEnvelope) && !(radiusPlane = planes.radius(w, h)))
        || (angular && !(anglePlane = planes.angle(w, h)))) {
        logAllocationFailure(kRadialAngularElement);
        return {};
    }

    const float p = float(double(phase) * kRadiansPerDegree);
    // One turn of the angle already spans 2 pi, so cycles per turn serve as the scale unchanged;
    // the radial frequency is per pixel and needs the factor 2 pi.
    if (angular)
        cosineOf(element.plane(0), anglePlane, element.planeSize(), frequency, p);
    else
        cosineOf(element.plane(0), radiusPlane, element.planeSize(), float(double(frequency) * 2.0 * std::numbers::pi),
                 p);
    return finished(std::move(element), radiusPlane, carrierWave,
                    {envelopeRadius, envelopeSigma, envelopeOrientation, envelopeAspectRatio, envelopeType,
                     envelopeShape});
}

namespace detail {
const CoordinatePlaneCache& gratingElementPlanes() { return gratingPlanes(); }
const CoordinatePlaneCache& radialAngularElementPlanes() { return radialAngularPlanes(); }
}

}  // namespace tp
