/*
 * Computes hard-edge and Gaussian windows, into a caller's array, as an element of their own, or
 * multiplied onto a carrier. The entry points gather the parameters in an EnvelopeSpec, and
 * fillEnvelope picks one formula by type, shape, radius and aspect ratio and runs it over the
 * pixels. Formulas that depend on distance alone read the radius plane, which must have the
 * element's size; the others derive turned coordinates for each pixel and ignore it.
 */
#include "stimuli/generators/EnvelopeElement.h"

#include "model/files/Log.h"
#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/PlaneMath_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace tp {

namespace {

const char* const kMaskElement = "MaskElement";

// How fillEnvelope joins the two one-dimensional Gaussians of a square envelope; circular and
// hard-edge envelopes ignore it.
enum class SquareGaussian { Product, Mean };

// dst[k] = f(r) for every pixel k, r read from the radius plane.
template <typename F> void byRadius(float* __restrict dst, const float* __restrict radius, std::size_t count, F f)
{
    // Both pointers are __restrict, so an envelope must not be written over the radius plane it is
    // read from.
    for (std::size_t k = 0; k < count; ++k)
        dst[k] = f(radius[k]);
}

// dst = f(u, v) for every pixel, (u, v) the centred coordinates turned by the envelope's
// orientation: u = x cos + y sin, v = x sin - y cos.
template <typename F> void byRotated(float* __restrict dst, int w, int h, float c, float s, F f)
{
    for (int j = 0; j < h; ++j) {
        const float y = float(j - centreIndex(h));
        float* __restrict row = dst + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i) {
            const float x = float(i - centreIndex(w));
            // At orientation 90, c is about 0 and s is 1, so u = y and v = x: the radius is then
            // measured down the rows and the aspect ratio stretches the columns.
            row[i] = f(x * c + y * s, x * s - y * c);
        }
    }
}

using planemath::gaussianOfSquare;
using planemath::scaledSquare;

void fillEnvelope(float* dst, const float* radiusPlane, int w, int h, const EnvelopeSpec& e, SquareGaussian square)
{
    const std::size_t count = std::size_t(w) * std::size_t(h);
    const float theta = float(double(e.orientation) * std::numbers::pi / 180.0);
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float R = e.radius;
    const float aR = e.aspectRatio * R;
    const bool unitAspect = e.aspectRatio == 1.0f;
    const bool circular = e.shape == CircularShape;
    // 1/S and 1/(a^2 S) with S = 2 sigma^2; infinite for sigma 0.
    const double S = 2.0 * double(e.sigma) * double(e.sigma);
    // Worked out in double and narrowed once: sigma 10 gives S = 200 and inverseS = 0.005, and an
    // aspect ratio of 2 makes inverseSa 0.00125.
    const float inverseS = float(1.0 / S);
    const float inverseSa = float(1.0 / (S * double(e.aspectRatio) * double(e.aspectRatio)));
    // (|u|/R)^2 + (|v|/(aR))^2: 1 on the ellipse of the radius.
    const auto ellipse = [R, aR](float u, float v) {
        const float p = std::fabs(u) / R;
        const float q = std::fabs(v) / aR;
        return p * p + q * q;
    };

    if (e.type == HardEdgeEnvelope) {
        // Turning a circle changes nothing, so the radius plane is enough here. The test is
        // strict: with R = 5 the pixel at (3, 4) is outside, whereas the ellipse below counts its
        // boundary as inside.
        if (circular && unitAspect)
            byRadius(dst, radiusPlane, count, [R](float r) { return r < R ? 1.0f : 0.0f; });
        else if (circular)
            byRotated(dst, w, h, c, s, [&](float u, float v) { return ellipse(u, v) - 1.0f <= 0.0f ? 1.0f : 0.0f; });
        else
            byRotated(dst, w, h, c, s,
                      [R, aR](float u, float v) { return (std::fabs(u) < R) & (std::fabs(v) < aR) ? 1.0f : 0.0f; });
        return;
    }
    // dst is left as it was, so the caller sees whatever the array held before, which is zeros for
    // a new element.
    if (e.type != GaussianEnvelope)
        return;

    // The square Gaussian does not use the radius; sigma alone sets its extent along u, and sigma
    // times the aspect ratio along v.
    if (!circular) {
        if (square == SquareGaussian::Product)
            byRotated(dst, w, h, c, s, [=](float u, float v) {
                // exp(-a) exp(-b) = exp(-(a + b)), so one exponential gives the product.
                return planemath::vexpNegative(-(scaledSquare(u * u, inverseS) + scaledSquare(v * v, inverseSa)));
            });
        else
            byRotated(dst, w, h, c, s, [=](float u, float v) {
                // Far out along either axis one term stays 1 while the other vanishes, so the mean
                // levels off at 0.5 there instead of falling to 0.
                return (gaussianOfSquare(u * u, inverseS) + gaussianOfSquare(v * v, inverseSa)) * 0.5f;
            });
    } else if (R == 0.0f && unitAspect) {
        byRadius(dst, radiusPlane, count, [=](float r) { return gaussianOfSquare(r * r, inverseS); });
    } else if (R == 0.0f) {
        // Radius 0 is kept away from the last branch because ellipse divides by R.
        byRotated(dst, w, h, c, s, [=](float u, float v) {
            return gaussianOfSquare(u * u, inverseS) * gaussianOfSquare(v * v, inverseSa);
        });
    } else if (unitAspect) {
        // Flat inside the radius, a Gaussian skirt outside it.
        byRadius(dst, radiusPlane, count, [=](float r) {
            // With R = 10 and sigma 5, r = 15 gives d = 5 and exp(-25 / 50), about 0.61.
            const float d = r - R;
            return d < 0.0f ? 1.0f : gaussianOfSquare(d * d, inverseS);
        });
    } else {
        // Flat inside the ellipse; outside, a Gaussian of the distance from it along the ray from
        // the centre.
        byRotated(dst, w, h, c, s, [&, inverseS](float u, float v) {
            // sqrt(q) tells how many times farther out the pixel lies than the ellipse on the same
            // ray, so d / sqrt(q) is the distance to the ellipse. With R = 10, aspect ratio 2 and
            // the pixel u = 0, v = 30: q = 1.5^2 = 2.25, d = 30 and beyond = 30 - 20 = 10. At the
            // centre beyond is 0 / 0, but q = 0 selects the flat value 1.
            const float q = ellipse(u, v);
            const float d = std::sqrt(u * u + v * v);
            const float beyond = d - d / std::sqrt(q);
            return q - 1.0f < 0.0f ? 1.0f : gaussianOfSquare(beyond * beyond, inverseS);
        });
    }
}

EnvelopeSpec specOf(float radius, float sigma, float orientation, float aspectRatio, int type, int shape)
{
    return EnvelopeSpec{radius, sigma, orientation, aspectRatio, type, shape};
}

}  // namespace

float* EnvelopeElement(float* destination, const float* radiusPlane, int w, int h, float radius, float sigma,
                       float orientation, float aspectRatio, int type, int shape)
{
    if (!checkElementSize("EnvelopeElement", w, h))
        return nullptr;
    // The radius plane is required even for the shapes that do not read it.
    if (!destination || !radiusPlane) {
        logError(QStringLiteral("EnvelopeElement"), QStringLiteral("missing destination or radius plane"));
        return nullptr;
    }
    fillEnvelope(destination, radiusPlane, w, h, specOf(radius, sigma, orientation, aspectRatio, type, shape),
                 SquareGaussian::Product);
    return destination;
}

void OldEnvelopeElement(float* destination, const float* radiusPlane, int w, int h, float radius, float sigma,
                        float orientation, float aspectRatio, int type, int shape)
{
    // The size is tested first, so a bad one is logged; a missing array alone returns without a
    // message.
    if (!checkElementSize("OldEnvelopeElement", w, h) || !destination || !radiusPlane)
        return;
    fillEnvelope(destination, radiusPlane, w, h, specOf(radius, sigma, orientation, aspectRatio, type, shape),
                 SquareGaussian::Mean);
}

ElementBuffer MaskElement(int w, int h, float radius, float sigma, float orientation, float aspectRatio,
                          int /*unusedCode*/, int type, int shape)
{
    ElementBuffer element = newElement(kMaskElement, w, h);
    if (!element)
        return {};
    const std::unique_ptr<float[]> radiusPlane = makeRadiusPlane(w, h);
    if (!radiusPlane) {
        logAllocationFailure(kMaskElement);
        return {};
    }
    fillEnvelope(element.plane(0), radiusPlane.get(), w, h,
                 specOf(radius, sigma, orientation, aspectRatio, type, shape), SquareGaussian::Product);
    std::fill_n(element.plane(1), element.planeSize(), 1.0f);
    return element;
}

void applyEnvelope(ElementBuffer& element, const float* radiusPlane, const EnvelopeSpec& envelope)
{
    float* window = element.plane(1);
    // Returning before radiusPlane is touched is what allows it to be null for a full field.
    if (envelope.type == FullFieldEnvelope) {
        std::fill_n(window, element.planeSize(), 1.0f);
        return;
    }
    // With a type code that fillEnvelope does not handle, the window of a new element stays zero
    // and the product blanks the carrier as well.
    fillEnvelope(window, radiusPlane, element.width(), element.height(), envelope, SquareGaussian::Product);
    planemath::multiply(element.plane(0), window, element.planeSize());
}

}  // namespace tp
