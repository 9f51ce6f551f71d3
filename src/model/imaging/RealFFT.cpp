#include "model/imaging/RealFFT.h"

#include "model/expression/fft2lib.h"
#include "model/files/Log.h"

#include <bit>
#include <limits>
#include <new>

namespace tp {

std::unique_ptr<float[]> realFFT(const float* samples, int count, int* length)
{
    if (count < 1 || !samples) {
        *length = 0;
        appLog(QStringLiteral("Error in realFFT: FFT_Setup failed to allocate enough memory for the real FFT."));
        return nullptr;
    }
    const std::size_t half = std::bit_floor(unsigned(count));
    const std::size_t total = 2 * half;  // the smallest power of two above count
    // A length past what the answer can name is past what memory holds anyway.
    const bool nameable = total <= std::size_t(std::numeric_limits<int>::max());
    *length = nameable ? int(total) : 0;
    std::unique_ptr<float[]> spectrum(nameable ? new (std::nothrow) float[total] : nullptr);
    ComplexFloats transform(nameable ? half : 0);
    if (!spectrum || !transform.data) {
        appLog(QStringLiteral("Error in realFFT: malloc failed to allocate memory for the real FFT."));
        return nullptr;
    }
    for (std::size_t m = 0; m < half; ++m) {
        transform.data[m][0] = samples[m];
        transform.data[m][1] = 0.0f;
    }
    // One row of M points on the cached plans of the image transforms.
    if (!transformInPlace(transform, int(half), 1, -1)) {
        appLog(QStringLiteral("Error in realFFT: FFT_Setup failed to allocate enough memory for the real FFT."));
        return nullptr;
    }
    // Each coefficient divided by 2M = N.
    const float scale = 1.0f / float(total);
    // The packed layout of a real transform of the interleaved sequence: its half-length term,
    // which equals the zero-frequency one, takes the second slot of pair 0.
    spectrum[0] = transform.data[0][0] * scale;
    spectrum[1] = spectrum[0];
    for (std::size_t k = 1; k < half; ++k) {
        spectrum[2 * k] = transform.data[k][0] * scale;
        spectrum[2 * k + 1] = transform.data[k][1] * scale;
    }
    return spectrum;
}

}  // namespace tp
