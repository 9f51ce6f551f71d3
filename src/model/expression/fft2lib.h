#pragma once
// Two-dimensional Fourier functions of the per-pixel expression language (mag, phase, ifft,
// conv) and a small library of complex images (cimage). Transforms run on FFTW plans that are
// made once per size and precision and reused by every later call, from any thread.
//
// Results are centred: the zero frequency of a spectrum, and the origin of an inverse transform,
// sit at (height/2, width/2), where the pixel coordinates x and y are 0. A convolution is moved
// back by the same amount, so a kernel centred there leaves the image in place. Any image size is
// transformed exactly; for square powers of two this is the classic quadrant swap.

#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <vector>

namespace tp {

// Per-pixel forms over one width x height image (n = width x height). On a failure to allocate
// they log it and leave out as it was.
void vmag(float* out, const float* image, quint32 n, int width, int height);
void vphase(float* out, const float* image, quint32 n, int width, int height);
void vifft(float* out, const float* magnitude, const float* phase, quint32 n, int width, int height);
void vconvol(float* out, const float* a, const float* b, quint32 n, int width, int height);

// A complex image: two planes of width x height floats, row by row, holding real and imaginary
// parts (form 0) or magnitude and phase (form 1).
struct cimage {
    int width = 0;
    int height = 0;
    quint8 form = 1;
    std::vector<float> first;   // real part or magnitude
    std::vector<float> second;  // imaginary part or phase
};

extern const char* const civm_name[5];

// Each dimension is rounded up to a power of two; the form is magnitude/phase. The planes are
// always zero-filled here (clear is kept for callers that ask for it).
std::unique_ptr<cimage> ci_alloc(int width, int height, bool clear);
std::unique_ptr<cimage> ci_clone(const cimage& record);
void ci_mp(cimage& record);
void ci_ri(cimage& record);
void swap4(cimage& record);
// Transform in place with e^(+2 pi i direction jk/N) along rows and columns, not normalised:
// direction > 0 swaps the quadrants before, direction < 0 after; 0 does nothing.
void ci_fft(cimage& record, int direction);

// Arrays of width x height floats in and out.
void magnitude(const float* in, float* out, int width, int height);
void phase(const float* in, float* out, int width, int height);
void ifft(const float* magnitude, const float* phase, float* out, int width, int height);
void conv(const float* a, const float* b, float* out, int width, int height);

void Cstats(const cimage& record, float& min, float& max, float& mean);
void Cnormal(cimage& record);

std::unique_ptr<cimage> ci_logpolar(const cimage& record, int radii, int angles, float angleScale);
using CoordinateMapping = void (*)(float* x, float* y);
std::unique_ptr<cimage> ci_transform(const cimage& record, int width, int height, float scale,
                                     float step, CoordinateMapping mapping);

// The magnitude spectrum of a width x width image placed in the middle of a zero power-of-two square.
void fouriermag(float* out, const float* image, quint32 n, int width);

// An array of complex floats in FFTW's layout (real and imaginary parts interleaved), aligned for
// its vector code; data is null when the memory could not be had.
struct ComplexFloats {
    explicit ComplexFloats(size_t count);
    ~ComplexFloats();
    ComplexFloats(const ComplexFloats&) = delete;
    ComplexFloats& operator=(const ComplexFloats&) = delete;
    float (*data)[2];
};

// Transforms a width x height image held in image.data in place, unnormalised, with
// e^(sign 2 pi i jk/N) along rows and columns (sign -1 forward, +1 inverse), on the plan made once
// for that size. False when no plan could be made.
bool transformInPlace(ComplexFloats& image, int width, int height, int sign);

// A real width x height image and its half spectrum (height rows of width/2 + 1 complex values, the
// rest being their conjugates), aligned for FFTW; either pointer is null when its memory could not
// be had. Transforms of real images this way cost about half of the complex ones.
struct RealImageSpectrum {
    RealImageSpectrum(int width, int height);
    ~RealImageSpectrum();
    RealImageSpectrum(const RealImageSpectrum&) = delete;
    RealImageSpectrum& operator=(const RealImageSpectrum&) = delete;
    bool allocated() const { return image && spectrum; }
    int spectrumWidth() const { return width / 2 + 1; }

    const int width;
    const int height;
    float* image;
    float (*spectrum)[2];
};

// image -> spectrum, unnormalised, e^(-2 pi i jk/N); the image is kept. False when no plan could be
// made.
bool forwardRealTransform(RealImageSpectrum& record);
// spectrum -> image, unnormalised, e^(+2 pi i jk/N); the spectrum is overwritten. False when no
// plan could be made.
bool inverseRealTransform(RealImageSpectrum& record);

// fread in chunks of max(2048 / itemSize, 1) items, stopping at the first short read.
size_t big_fread(void* buffer, size_t itemSize, size_t count, std::FILE* file);

}  // namespace tp
