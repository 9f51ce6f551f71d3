#include "stimuli/generators/PinkNoise.h"

#include "model/expression/fft2lib.h"
#include "model/files/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace tp {

namespace {

const char* const kGeneratePinkNoise = "generatePinkNoise";
const char* const kGeneratePinkNoiseOld = "generatePinkNoiseOld";
// Sides beyond this are refused: the square's memory would be out of reach.
constexpr int kLargestSide = 1 << 15;

int powerOfTwoAtLeast(int n)
{
    int side = 1;
    while (side < n)
        side <<= 1;
    return side;
}

void refuse(const char* operation, int size)
{
    logError(QString::fromLatin1(operation), QStringLiteral("invalid size %1").arg(size));
}

// An N x N complex plane for the transform; logs and answers false when it cannot be had.
bool allocated(const ComplexFloats& plane, const char* operation)
{
    if (plane.data)
        return true;
    logError(QString::fromLatin1(operation), QStringLiteral("malloc failed to allocate memory for the 2D FFT."));
    return false;
}

// Multiplies coefficient (p, q) of an N x N spectrum by 1/sqrt(fp^2 + fq^2), fp and fq the signed
// frequencies (p for p < N/2, p - N above), and the zero frequency by 0.
void weightByInverseFrequency(ComplexFloats& plane, int side)
{
    for (int p = 0; p < side; ++p) {
        const float fp = float(p < side / 2 ? p : p - side);
        float* row = plane.data[std::size_t(p) * std::size_t(side)];
        for (int q = 0; q < side; ++q) {
            const float fq = float(q < side / 2 ? q : q - side);
            const float f2 = fp * fp + fq * fq;
            const float weight = f2 > 0.0f ? 1.0f / std::sqrt(f2) : 0.0f;
            row[2 * q] *= weight;
            row[2 * q + 1] *= weight;
        }
    }
}

// The same weighting on the half spectrum of a real image: columns q = 0 .. N/2, whose frequency is
// q itself (at N/2 the sign does not change the weight).
void weightHalfSpectrumByInverseFrequency(RealImageSpectrum& plane)
{
    const int side = plane.height;
    const int columns = plane.spectrumWidth();
    for (int p = 0; p < side; ++p) {
        const float fp = float(p < side / 2 ? p : p - side);
        float(*row)[2] = plane.spectrum + std::size_t(p) * std::size_t(columns);
        for (int q = 0; q < columns; ++q) {
            const float fq = float(q);
            const float f2 = fp * fp + fq * fq;
            const float weight = f2 > 0.0f ? 1.0f / std::sqrt(f2) : 0.0f;
            row[q][0] *= weight;
            row[q][1] *= weight;
        }
    }
}

// Forward transform, 1/f weighting, inverse transform, and the 1/N^2 that makes the round trip
// unity. Logs and answers false when no transform can be made.
bool pinkFilter(ComplexFloats& plane, int side, const char* operation)
{
    if (!transformInPlace(plane, side, side, -1)) {
        logError(QString::fromLatin1(operation),
                 QStringLiteral("FFT_Setup failed to allocate enough memory for the FFT."));
        return false;
    }
    weightByInverseFrequency(plane, side);
    transformInPlace(plane, side, side, +1);
    const std::size_t count = std::size_t(side) * std::size_t(side) * 2;
    const float scale = float(1.0 / (double(side) * double(side)));
    float* values = plane.data[0];
    for (std::size_t k = 0; k < count; ++k)
        values[k] *= scale;
    return true;
}

}  // namespace

int generatePinkNoise(float* buffer, int n)
{
    if (!buffer || n <= 0 || n > kLargestSide) {
        refuse(kGeneratePinkNoise, n);
        return -1;
    }
    const int side = powerOfTwoAtLeast(n);
    // The image is real and so is its filtered form: half of the spectrum carries it all.
    RealImageSpectrum plane(side, side);
    if (!plane.allocated()) {
        logError(QString::fromLatin1(kGeneratePinkNoise), QStringLiteral("malloc failed to allocate memory for the 2D FFT."));
        return -1;
    }

    // The image repeated periodically over the square.
    for (int i = 0; i < side; ++i) {
        const float* source = buffer + std::size_t(i % n) * std::size_t(n);
        float* row = plane.image + std::size_t(i) * std::size_t(side);
        if (n == side) {
            std::copy(source, source + n, row);
            continue;
        }
        for (int j = 0; j < side; ++j)
            row[j] = source[j % n];
    }
    if (!forwardRealTransform(plane)) {
        logError(QString::fromLatin1(kGeneratePinkNoise),
                 QStringLiteral("FFT_Setup failed to allocate enough memory for the FFT."));
        return -1;
    }
    weightHalfSpectrumByInverseFrequency(plane);
    inverseRealTransform(plane);

    // The round trip's factor side^2 is left in: the division by the largest magnitude removes it.
    float maximum = std::numeric_limits<float>::min();
    float minimum = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        const float* row = plane.image + std::size_t(i) * std::size_t(side);
        float* target = buffer + std::size_t(i) * std::size_t(n);
        for (int j = 0; j < n; ++j) {
            const float value = row[j];
            maximum = std::max(maximum, value);
            minimum = std::min(minimum, value);
            target[j] = value;
        }
    }
    // Division rather than a reciprocal, so that the largest magnitude becomes exactly 1.
    const float divisor = std::max(std::fabs(maximum), std::fabs(minimum));
    const std::size_t count = std::size_t(n) * std::size_t(n);
    for (std::size_t k = 0; k < count; ++k)
        buffer[k] /= divisor;
    return 0;
}

int generatePinkNoiseOld(float* buffer, int count)
{
    if (!buffer || count < 0) {
        refuse(kGeneratePinkNoiseOld, count);
        return -1;
    }
    int power = 0;
    int side = 1;
    while (qint64(side) * side < count) {
        side <<= 1;
        ++power;
    }
    const std::size_t total = std::size_t(side) * std::size_t(side);
    appLog(QStringLiteral("2D real FFT of length log2 ( %1 x %1 ) = ( %2 x %2 ) size = %3")
               .arg(side)
               .arg(power)
               .arg(count));
    ComplexFloats plane(total);
    if (!allocated(plane, kGeneratePinkNoiseOld))
        return -1;
    for (std::size_t k = 0; k < total; ++k) {
        plane.data[k][0] = float(random());
        plane.data[k][1] = 0.0f;
    }
    if (!pinkFilter(plane, side, kGeneratePinkNoiseOld))
        return -1;
    // Only the samples asked for: the buffer holds count values, not the whole square.
    for (int k = 0; k < count; ++k)
        buffer[k] = plane.data[k][0];
    return 0;
}

}  // namespace tp
