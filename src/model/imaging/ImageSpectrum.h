#pragma once
// The Fourier spectrum of a picture, as the custom-stimulus editor shows it in place of its preview:
// the amplitude (log scale) or the phase of the picture's two-dimensional transform, frequency 0 in
// the middle, as a grey picture.
//
// A picture that is not a power-of-two square is read into the top-left corner of the smallest
// power-of-two square covering it, the rest taken as 0 (ImageFFT) or as the background (FFTPreview);
// nothing is read outside the picture's rows. The transforms run on FFTW plans made once per size
// and kept for the process, so a second spectrum of the same size makes no plan.

#include "model/imaging/BitmapView.h"

#include <array>
#include <cstdint>
#include <memory>

class QImage;

namespace tp {

// Spectrum kinds of FFTPreview.
namespace SpectrumMode {
constexpr unsigned Amplitude = 0;
constexpr unsigned Phase = 1;
}  // namespace SpectrumMode

// The forward transform of a width x height float picture (rows of width floats, one after the
// other), on the side N x N (N the smallest power of two covering both sides), divided by N x N and
// with its quadrants swapped so that frequency 0 lies at row N/2, column N/2. The real and
// imaginary planes (N x N floats each) are new buffers for the caller; outWidth and outHeight get N.
// Answers 0, or -1 after an error line in the application log when the picture has no pixels or the
// memory or the plan cannot be had (the planes are then null).
int ImageFFT(const float* picture, int width, int height, std::unique_ptr<float[]>* real,
             std::unique_ptr<float[]>* imaginary, int* outWidth, int* outHeight);

// The spectrum picture of a bitmap: N x N, one 8-bit grey sample per pixel. Grey values are the
// sample for 1 and 2 samples per pixel (the second is alpha), and for 3 and 4 the mean of
// red - 255 background red, green - 255 background green and blue - 255 background blue, so that
// the background (RGB, 0 to 1) reads as 0. Amplitude: ln(1 + |F|), its largest value (normally the
// mean at the centre) taken as 0, scaled so that the next largest is 255. Phase: see
// spectrumPhaseLevel. A null picture, an unsupported layout, a mode other than the two or a failed
// transform gives a null picture.
QImage FFTPreview(const BitmapView& picture, unsigned mode, const std::array<float, 3>& background);
// The same for an image, read as its 8-bit bitmap (eightBitBitmap).
QImage FFTPreview(const QImage& picture, unsigned mode, const std::array<float, 3>& background);

// The grey level of a phase (radians, -pi to pi): (phase + pi) x 255 / (2 pi), rounded half away
// from zero; -pi gives 0, 0 gives 128.
std::uint8_t spectrumPhaseLevel(float phase);

}  // namespace tp
