#include "model/imaging/ImageSpectrum.h"

#include "model/expression/fft2lib.h"
#include "model/files/Log.h"
#include "model/imaging/Image.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>

namespace tp {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPhaseScale = 40.58451f;  // 255 / 2 pi

// FFTW plans are kept per side; square power-of-two sides keep them few and fast.
int transformSide(int width, int height)
{
    return powerOfTwoSide(std::max(width, height));
}

// FFTW leaves the constant term in the first element; the pictures show it in the middle.
std::size_t swappedIndex(int row, int column, int side)
{
    const int half = side / 2;
    return std::size_t((row + half) % side) * std::size_t(side) + std::size_t((column + half) % side);
}

// In place and scaled so that the values do not grow with the plane's size; false after a log line
// when FFTW makes no plan.
bool transformScaled(ComplexFloats& buffer, int side, const char* operation)
{
    if (!transformInPlace(buffer, side, side, -1)) {
        logError(QString::fromLatin1(operation), QStringLiteral("FFT_Setup failed to allocate enough memory for the FFT."));
        return false;
    }
    const float scale = 1.0f / (float(side) * float(side));
    const std::size_t count = std::size_t(side) * std::size_t(side);
    for (std::size_t i = 0; i < count; ++i) {
        buffer.data[i][0] *= scale;
        buffer.data[i][1] *= scale;
    }
    return true;
}

// A colour pixel is measured against the background colour, so that a stimulus on a plain
// background shows its own spectrum and not the background's.
struct GreyReader {
    int samples;
    float red, green, blue;  // 255 x the background

    float operator()(const std::uint8_t* pixel) const
    {
        if (samples <= 2)
            return float(pixel[0]);
        return ((float(pixel[0]) - red) + (float(pixel[1]) - green) + (float(pixel[2]) - blue)) / 3.0f;
    }
    // The level that pads the square beyond the picture.
    float background() const { return samples <= 2 ? (red + green + blue) / 3.0f : 0.0f; }
};

// Padding first, then the picture's rows over the top-left corner: one pass over each pixel.
void loadBitmap(RealImageSpectrum& plane, const BitmapView& picture, const GreyReader& grey)
{
    const int side = plane.width;
    std::fill(plane.image, plane.image + std::size_t(side) * std::size_t(side), grey.background());
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* pixel = picture.row(y);
        float* out = plane.image + std::size_t(y) * std::size_t(side);
        for (int x = 0; x < picture.width; ++x, pixel += picture.samplesPerPixel)
            out[x] = grey(pixel);
    }
}

// The real-to-complex plan keeps columns 0 to side / 2 only; every other element is the conjugate
// of a kept one, whose measure mirrored() turns into its own. Each kept element is measured once,
// and put() receives the values in the order the picture shows them.
template <typename Value, typename Measure, typename Mirror, typename Put>
bool forEachCentredOfHalf(const RealImageSpectrum& plane, Measure measure, Mirror mirrored, Put put)
{
    const int side = plane.width, columns = plane.spectrumWidth(), half = side / 2;
    const std::size_t count = std::size_t(side) * std::size_t(columns);
    std::unique_ptr<Value[]> values(new (std::nothrow) Value[count]);
    if (!values)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = measure(plane.spectrum[i]);
    for (int row = 0; row < side; ++row) {
        const int r = (row + half) % side;
        const Value* direct = values.get() + std::size_t(r) * std::size_t(columns);
        const Value* opposite = values.get() + std::size_t((side - r) % side) * std::size_t(columns);
        for (int column = 0; column < side; ++column) {
            const int c = (column + half) % side;
            put(row, column, c < columns ? direct[c] : mirrored(opposite[side - c]));
        }
    }
    return true;
}

std::uint8_t roundedLevel(float value)
{
    if (!(value > 0.0f))
        return 0;
    return std::uint8_t(std::min(std::round(value), 255.0f));
}

// On a log scale. The mean brightness alone would dwarf every other frequency and leave the picture
// black, so the brightest element is dropped before the grey levels are spread.
bool writeAmplitude(const RealImageSpectrum& plane, QImage& out)
{
    const int side = plane.width;
    const std::size_t count = std::size_t(side) * std::size_t(side);
    std::unique_ptr<float[]> values(new (std::nothrow) float[count]);
    if (!values)
        return false;
    const float scale = 1.0f / (float(side) * float(side));
    float* value = values.get();
    const bool measured = forEachCentredOfHalf<float>(
        plane, [scale](const float* f) { return std::log(std::sqrt(f[0] * f[0] + f[1] * f[1]) * scale + 1.0f); },
        [](float v) { return v; },
        [&](int row, int column, float v) { value[std::size_t(row) * std::size_t(side) + std::size_t(column)] = v; });
    if (!measured)
        return false;
    const std::size_t peak = std::size_t(std::max_element(value, value + count) - value);
    value[peak] = 0.0f;
    const float largest = *std::max_element(value, value + count);
    // Nothing left to spread (a uniform picture): black, rather than a division by zero.
    const float toLevel = largest > 0.0f ? 255.0f / largest : 0.0f;
    for (int row = 0; row < side; ++row) {
        std::uint8_t* line = out.scanLine(row);
        const float* from = value + std::size_t(row) * std::size_t(side);
        for (int column = 0; column < side; ++column)
            line[column] = roundedLevel(from[column] * toLevel);
    }
    return true;
}

// Mirrored elements are conjugates, so their phase changes sign.
bool writePhase(const RealImageSpectrum& plane, QImage& out)
{
    std::uint8_t* lines = out.bits();
    const auto stride = std::size_t(out.bytesPerLine());
    return forEachCentredOfHalf<float>(
        plane, [](const float* f) { return std::atan2(f[1], f[0]); }, [](float phase) { return -phase; },
        [&](int row, int column, float phase) {
            lines[std::size_t(row) * stride + std::size_t(column)] = spectrumPhaseLevel(phase);
        });
}

bool supportedLayout(const BitmapView& picture)
{
    return picture.bits && picture.width > 0 && picture.height > 0 && picture.samplesPerPixel >= 1 &&
           picture.samplesPerPixel <= 4 && picture.bytesPerRow >= std::ptrdiff_t(picture.width) * picture.samplesPerPixel;
}

}  // namespace

std::uint8_t spectrumPhaseLevel(float phase)
{
    return roundedLevel((phase + kPi) * kPhaseScale);
}

int ImageFFT(const float* picture, int width, int height, std::unique_ptr<float[]>* real,
             std::unique_ptr<float[]>* imaginary, int* outWidth, int* outHeight)
{
    real->reset();
    imaginary->reset();
    const int side = picture ? transformSide(width, height) : 0;
    if (side == 0 || width <= 0 || height <= 0) {
        logError(QStringLiteral("ImageFFT"), QStringLiteral("no picture to transform"));
        return -1;
    }
    const std::size_t count = std::size_t(side) * std::size_t(side);
    ComplexFloats buffer(count);
    std::unique_ptr<float[]> re(new (std::nothrow) float[count]);
    std::unique_ptr<float[]> im(new (std::nothrow) float[count]);
    if (!buffer.data || !re || !im) {
        logError(QStringLiteral("ImageFFT"), QStringLiteral("malloc failed to allocate memory for the 2D FFT."));
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i)
        buffer.data[i][0] = buffer.data[i][1] = 0.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer.data[std::size_t(y) * std::size_t(side) + std::size_t(x)][0] =
                picture[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    if (!transformScaled(buffer, side, "ImageFFT"))
        return -1;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const float* f = buffer.data[swappedIndex(row, column, side)];
            const std::size_t at = std::size_t(row) * std::size_t(side) + std::size_t(column);
            re[at] = f[0];
            im[at] = f[1];
        }
    *real = std::move(re);
    *imaginary = std::move(im);
    *outWidth = side;
    *outHeight = side;
    return 0;
}

QImage FFTPreview(const BitmapView& picture, unsigned mode, const std::array<float, 3>& background)
{
    if ((mode != SpectrumMode::Amplitude && mode != SpectrumMode::Phase) || !supportedLayout(picture))
        return {};
    const int side = transformSide(picture.width, picture.height);
    RealImageSpectrum plane(side, side);
    QImage out(side, side, QImage::Format_Grayscale8);
    if (!plane.allocated() || out.isNull()) {
        logError(QStringLiteral("FFTPreview"), QStringLiteral("malloc failed to allocate memory for the 2D FFT."));
        return {};
    }
    const GreyReader grey{picture.samplesPerPixel, 255.0f * background[0], 255.0f * background[1],
                          255.0f * background[2]};
    loadBitmap(plane, picture, grey);
    if (!forwardRealTransform(plane)) {
        logError(QStringLiteral("FFTPreview"), QStringLiteral("FFT_Setup failed to allocate enough memory for the FFT."));
        return {};
    }
    const bool written = mode == SpectrumMode::Phase ? writePhase(plane, out) : writeAmplitude(plane, out);
    if (!written) {
        logError(QStringLiteral("FFTPreview"), QStringLiteral("malloc failed to allocate memory for the 2D FFT."));
        return {};
    }
    return out;
}

QImage FFTPreview(const QImage& picture, unsigned mode, const std::array<float, 3>& background)
{
    QImage bitmap = eightBitBitmap(picture);
    if (bitmap.isNull())
        return {};
    return FFTPreview(bitmapView(bitmap), mode, background);
}

}  // namespace tp
