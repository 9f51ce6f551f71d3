/*
 * Makes a preview picture with the model's functions, shows it in a label and hands it back only
 * on request. Both chromatic functions pass through the overlay one, and they share with the
 * achromatic one the helper that fills the label.
 */
#include "widgets/views/PreviewImageView.h"

#include "model/colour/PreviewImages.h"

#include <QLabel>
#include <QPixmap>

namespace tp {

namespace {

QImage show(const QImage& picture, QLabel* imageView, bool returnImage)
{
    // A null picture leaves the label showing what it showed before.
    if (imageView && !picture.isNull())
        imageView->setPixmap(QPixmap::fromImage(picture));
    return returnImage ? picture : QImage();
}

}  // namespace

QImage createChromaticPreviewWithOverlay(const float* image, int mode, const float* rgb1, const float* rgb2,
                                         const float* background, int w, int h, QLabel* imageView,
                                         const QString& filePath, int overlaySize, bool returnImage)
{
    // The argument list without a label and return flag selects the model's overload, so this is
    // not a call to itself.
    return show(createChromaticPreviewWithOverlay(image, mode, rgb1, rgb2, background, w, h, filePath, overlaySize),
                imageView, returnImage);
}

QImage createChromaticPreview(const float* image, int mode, const float* rgb1, const float* rgb2,
                              const float* background, int w, int h, QLabel* imageView, const QString& filePath,
                              bool returnImage)
{
    // The plain preview is the overlay one with an overlay size of 0.
    return createChromaticPreviewWithOverlay(image, mode, rgb1, rgb2, background, w, h, imageView, filePath, 0,
                                             returnImage);
}

void createAchromaticContrastPreview(const float* image, float contrast, int w, int h, QLabel* imageView,
                                     const QString& filePath)
{
    show(createAchromaticContrastPreview(image, contrast, w, h, filePath), imageView, false);
}

}  // namespace tp
