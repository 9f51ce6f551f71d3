#pragma once
// The pictures of the composed-stimuli editor, made on the processor: the preview of one child at a
// scale (a float picture for gratings, checkerboards and expressions; a bitmap for shapes, image
// lists and text lists), the composition of the children's float pictures with their operations and
// strengths into one picture, as the static composed interval of a run makes it, and the grey
// picture shown of a float picture. Main thread only (text pictures use QPainter).

#include "model/values/PropertyList.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace tp {

class Image;

// The picture of one child and how it is combined into the composition.
struct ComposedPart {
    const Image* image = nullptr;  // none: the child counts as an empty picture at the centre
    long operation = 0;            // CombineOperation code; 0 lays nothing
    float strength = 1.0f;         // a fraction
};

namespace composed {

// The operation titles, in the order of the editor's pop-up; index i has the combine code i + 1.
inline const char* const kOperationTitles[] = {"Add", "Multiply", "Multiply-Blend", "Multiply-Add"};
QStringList operationTitles();
// The combine code of an operation title; 0 for any other text.
long operationCode(const QString& title);
// The index of an operation title in the pop-up; 0 for any other text.
int operationIndex(const QString& title);

// The size of the editor's previews when none is asked for.
constexpr int kPreviewSize = 128;
// Logged when a static row's child gives no picture.
constexpr const char* kStaticFailure = "theImage is nil: event may not be supported in StaticComposing!!!";

// The preview of a child from its properties, size x size pixels at 10^scale preview pixels per
// display pixel, over the background colour text; none for a kind without a preview (a composed
// child, other multimedia, unknown visual kinds) or when the generator makes nothing.
std::unique_ptr<Image> previewImageWithProperties(const Dictionary& properties, float scale, int size,
                                                  const QString& backgroundColour);

// The composition of the parts, in order, into a square float picture whose side is the power of
// two covering their boxes, centred at (0, 0), contrast 1. Bitmap parts widen the box only. Each
// combination is logged.
std::unique_ptr<Image> CreateComposedImage(const std::vector<ComposedPart>& parts);

// The grey level of a float value after the contrast factor: round((v + 1) x 127), limited to 0-255.
inline unsigned char greyLevel(float value)
{
    const float level = (value + 1.0f) * 127.0f + 0.5f;
    if (!(level > 0.0f))
        return 0;
    if (level >= 255.0f)
        return 255;
    return static_cast<unsigned char>(level);
}

// The picture shown of an Image: null for an empty one, its bitmap when it holds one, else an 8-bit
// grey picture of its first plane at contrast sign x the image's contrast, its top row (the
// largest y) first.
QImage NSImageFromImage(const Image& image, int sign = 1);

// The picture shown where a child has no preview: a warning triangle.
const QImage& cautionImage();

}  // namespace composed
}  // namespace tp
