#pragma once
// The preview pictures of an editor shown in its image view: the picture is made (and written as
// TIFF when a path is given) by the model's preview functions, then put into the label.

#include <QImage>
#include <QString>

class QLabel;

namespace tp {

// As the model's functions of the same name; the picture goes into imageView when given and is
// returned when returnImage is set, else a null image.
QImage createChromaticPreviewWithOverlay(const float* image, int mode, const float* rgb1, const float* rgb2,
                                         const float* background, int w, int h, QLabel* imageView,
                                         const QString& filePath, int overlaySize, bool returnImage);
QImage createChromaticPreview(const float* image, int mode, const float* rgb1, const float* rgb2,
                              const float* background, int w, int h, QLabel* imageView, const QString& filePath,
                              bool returnImage);
void createAchromaticContrastPreview(const float* image, float contrast, int w, int h, QLabel* imageView,
                                     const QString& filePath);

}  // namespace tp
