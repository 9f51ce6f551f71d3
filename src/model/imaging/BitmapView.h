#pragma once
// An 8-bit bitmap as the grey conversion and the contrast normalisations read it: the samples of a
// pixel next to each other (1 grey, 2 grey and alpha, 3 red-green-blue, 4 red-green-blue-alpha),
// rows bytesPerRow bytes apart. A view: the pixels belong to whoever made it.

#include <cstddef>
#include <cstdint>

class QImage;

namespace tp {

struct BitmapView {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int samplesPerPixel = 0;
    std::ptrdiff_t bytesPerRow = 0;

    std::uint8_t* row(int y) const { return bits + std::ptrdiff_t(y) * bytesPerRow; }
};

// The view of an image held as 8-bit grey (1 sample), RGB888 (3) or RGBA8888 (4). Any other format
// has 0 samples per pixel, which every function over bitmaps refuses.
BitmapView bitmapView(QImage& image);

// An image read from a file in the layout of an 8-bit bitmap of the same size: grey pictures
// without alpha as 8-bit grey, others as RGB, or RGBA when they have alpha (not premultiplied).
QImage eightBitBitmap(const QImage& image);

}  // namespace tp
