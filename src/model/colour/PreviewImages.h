#pragma once
// Turns a computed float stimulus image into the 8-bit picture an editor shows, optionally writing
// it as a TIFF file. The input is consecutive planes of w x h floats, each stored with its bottom row
// first; the picture is written top row first.

#include <QImage>
#include <QString>

namespace tp {

// Colour modes are the contrast/luminance types (1 contrast, 2 luminance, 3 light/dark luminance,
// 4 light/dark contrast, 5 custom RGB + opacity planes). rgb1/rgb2 are the light (or only) and dark
// colours, background RGBA 0-1. With a file path the picture goes there as TIFF ("~" expanded,
// written atomically); a non-zero overlaySize then outlines a centred black square of that side on
// the returned picture only (widgets/PreviewImageView shows it in a label).
QImage createChromaticPreviewWithOverlay(const float* image, int mode, const float* rgb1, const float* rgb2,
                                         const float* background, int w, int h, const QString& filePath,
                                         int overlaySize);
QImage createChromaticPreview(const float* image, int mode, const float* rgb1, const float* rgb2,
                              const float* background, int w, int h, const QString& filePath);
// A grey picture of round(127 (contrast v + 1)) per value, in storage order.
QImage createAchromaticContrastPreview(const float* image, float contrast, int w, int h,
                                       const QString& filePath);

// The RGBA bytes of the chromatic picture (4 w h, top row first); every byte is limited to 0-255.
QImage chromaticPreviewBitmap(const float* image, int mode, const float* rgb1, const float* rgb2,
                              const float* background, int w, int h);

}  // namespace tp
