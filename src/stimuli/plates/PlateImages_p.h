#pragma once
// The pictures a plate is made from: its text figure rendered as a mask, its image figure loaded
// and scaled, and small helpers over 8-bit ARGB bitmaps.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace tp {

// A new size.width() x size.height() picture, transparent, with text drawn in black at its centre
// in the font named by fontText ("name size": the size is fontSize pixels, the text's own size is
// not used) or, when none is given or installed, in the application's default font. The text is
// drawn through a vertical flip: the picture's rows, counted from the top, run upwards on the plate.
// A null picture for an empty size.
QImage imageFromText(const QString& text, QSize size, float fontSize, const QString& fontText);

// A new copy of image scaled smoothly to height pixels, keeping its aspect ratio; null when the
// image is null or the scaled size is empty.
QImage scaleconvertImage(const QImage& image, float height);

// The image an image figure names: the path as stored ("($TESSAPHORINEMEDIA)" for the program's
// media, "~" for the home folder), symbolic links resolved; null when it cannot be read.
QImage loadPlateImage(const QString& path);

// An 8-bit ARGB bitmap, premultiplied, the size of an image, over a zeroed buffer of width x height
// x 4 bytes of its own; image() draws into the buffer (32-bit words 0xAARRGGBB).
class ARGBBitmap {
public:
    ARGBBitmap(std::unique_ptr<uchar[]> buffer, int width, int height);
    QImage& image() { return bitmap; }
    // Hands the buffer over, in the byte order alpha, red, green, blue; the bitmap is left empty.
    std::unique_ptr<uchar[]> takeData();

private:
    std::unique_ptr<uchar[]> data;
    QImage bitmap;
};

// A bitmap the size of image; none, after "Memory not allocated!" or "Context not created!" on the
// application log, when the buffer cannot be allocated or the image has no pixels.
std::optional<ARGBBitmap> createARGBBitmapContextFromImage(const QImage& image);
// The image drawn into such a bitmap, its bytes in the order alpha, red, green, blue, row after
// row; null when the bitmap cannot be made.
std::unique_ptr<uchar[]> getDataFromImage(const QImage& image);
// The colour of pixel (floor x, floor y) of such bytes, width pixels a row, each component its
// byte / 255. The caller keeps the pixel inside the data.
QColor getPixelColorFromData(const uchar* data, int width, float x, float y);

}  // namespace tp
