/*
 * Makes float or byte images of a Gaussian blob or a Gabor patch. The public functions turn sigma
 * and wavelength into factors once and give makeImage a formula for one pixel; makeImage checks
 * the size, allocates, and calls the formula with the column and the squared centred radius, which
 * spares a square root. The caller owns the array.
 */
#include "stimuli/generators/GaborElement_p.h"

#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/PlaneMath_p.h"

#include <cstddef>
#include <new>
#include <numbers>

namespace tp {

namespace {

// An image of w x h values, value(i, r^2) for column i and squared radius r^2.
template <typename T, typename F> std::unique_ptr<T[]> makeImage(const char* operation, int w, int h, F value)
{
    if (!checkElementSize(operation, w, h))
        return nullptr;
    std::unique_ptr<T[]> image(new (std::nothrow) T[std::size_t(w) * std::size_t(h)]);
    if (!image) {
        logAllocationFailure(operation);
        return nullptr;
    }
    for (int j = 0; j < h; ++j) {
        const float y = float(j - centreIndex(h));
        T* __restrict row = image.get() + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i) {
            const float x = float(i - centreIndex(w));
            row[i] = value(i, x * x + y * y);
        }
    }
    return image;
}

float inverseTwoSigmaSquared(float sigma) { return float(1.0 / (2.0 * double(sigma) * double(sigma))); }

// Radians per column: a wavelength of 8 gives pi / 4, so column 8 completes the first cycle.
float cyclesToRadians(float wavelength) { return float(2.0 * std::numbers::pi / double(wavelength)); }

// floor for the non-negative values these images hold.
quint8 toByte(float value) { return quint8(int(value)); }

}  // namespace

std::unique_ptr<float[]> GaussianElementf(int w, int h, float sigma)
{
    const float inverse = inverseTwoSigmaSquared(sigma);
    return makeImage<float>("GaussianElementf", w, h, [=](int, float r2) {
        // Half height falls at r = sigma sqrt(2 ln 2), about 1.177 sigma, so sigma 10 gives a disc
        // of radius 11.8 pixels.
        return planemath::gaussianOfSquare(r2, inverse) > 0.5f ? 1.0f : 0.0f;
    });
}

std::unique_ptr<quint8[]> GaussianElement(int w, int h, float sigma)
{
    const float inverse = inverseTwoSigmaSquared(sigma);
    return makeImage<quint8>("GaussianElement", w, h, [=](int, float r2) {
        return toByte(planemath::gaussianOfSquare(r2, inverse) * 255.0f);
    });
}

std::unique_ptr<float[]> GaborElementf(int w, int h, float wavelength, float sigma)
{
    const float inverse = inverseTwoSigmaSquared(sigma);
    const float k = cyclesToRadians(wavelength);
    return makeImage<float>("GaborElementf", w, h, [=](int i, float r2) {
        // The cosine starts at the left edge, so its peak need not meet the blob's: with w = 10
        // and wavelength 4, centre column 5 has cos(2.5 pi) = 0 and the value 0.5.
        return (planemath::gaussianOfSquare(r2, inverse) * planemath::vcos(float(i) * k) + 1.0f) * 0.5f;
    });
}

std::unique_ptr<quint8[]> GaborElement(int w, int h, float wavelength, float sigma)
{
    const float inverse = inverseTwoSigmaSquared(sigma);
    const float k = cyclesToRadians(wavelength);
    return makeImage<quint8>("GaborElement", w, h, [=](int i, float r2) {
        // The factor 0.25 limits the bytes to 95 (0.375 x 255) through 159 (0.625 x 255), which
        // toByte can convert without clamping.
        return toByte(
            (planemath::gaussianOfSquare(r2, inverse) * 0.25f * planemath::vcos(float(i) * k) + 1.0f) * 0.5f * 255.0f);
    });
}

}  // namespace tp
