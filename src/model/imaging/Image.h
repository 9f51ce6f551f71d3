#pragma once
// The float picture into which several visual stimuli are laid to make one stimulus: the static
// composition of the runner combines its children's pictures into one, each at its place with its
// operation, strength and contrast, and makes the texture of the result (presentation/textures/
// ImageTextures.h).
//
// A picture holds two planes of width x height floats, one after the other, each row-major with
// rows in order of increasing y: plane 1 the signed contrast value of each pixel (0 is the
// background), plane 2 its envelope (mask). Every float picture handed to an Image has that layout
// for its own size. Positions are pixels of the plane in which the pictures are combined; a
// picture's position is its centre.
//
// A picture may instead hold a bitmap (initImageWithImageRep): it then has the bitmap's size and no
// float planes, and combinations leave it as it is. A picture whose memory could not be had keeps
// the size it was asked for but has no pixels: every later operation takes it as empty.
//
// One thread at a time; nothing is locked.

#include <QPointF>

#include <array>
#include <cstddef>
#include <memory>

class QImage;

namespace tp {

// Composing operations (a child's "Operation"): v the picture's value, s the source's, k strength
// x contrast. Any other code lays the source (the picture may grow) but changes no value.
namespace CombineOperation {
constexpr long Add = 1;            // v + k s
constexpr long Multiply = 2;       // v k s
constexpr long MultiplyBlend = 3;  // v k s where k s is not 0, else v
constexpr long MultiplyAdd = 4;    // v + k s v
}  // namespace CombineOperation

// The smallest power of two not below a pixel extent; 0 for an extent of 0 or less (no picture
// has such a side).
int powerOfTwoSide(int extent);

class Image {
public:
    // What the picture holds.
    enum Coding : long { Empty = 0, FloatBuffer = 2, Bitmap = 3 };

    // An empty picture: 0 x 0, no buffer, position (0, 0), colours 0, contrast 0.
    Image();
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Makes the picture width x height at the position with the contrast (1 and (0, 0) unless
    // given): both planes copied from the source, or zeros without one. Answers the buffer; null,
    // after an error line in the application log, when memory cannot be had (the size, position and
    // contrast are set all the same). A buffer of the same size is reused.
    float* initImage(const float* source, int Width, int withHeight);
    float* initImage(const float* source, int Width, int withHeight, float withContrast);
    float* initImage(const float* source, int Width, int withHeight, float withContrast, QPointF atPosition);
    // Resets the picture, then holds a copy of the bitmap (coding Bitmap, the bitmap's size, no float
    // buffer); a null bitmap leaves the picture empty.
    void initImageWithImageRep(const QImage& imageRep);
    // Frees the buffer and the bitmap; size, position and coding 0. Contrast and colours are kept.
    void resetImage();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    long getCoding() const { return coding; }
    float* getData() { return data.get(); }
    const float* getData() const { return data.get(); }
    // The held bitmap; null unless the coding is Bitmap.
    const QImage* getImageRep() const { return imageRep.get(); }
    QPointF getPosition() const { return {double(xpos), double(ypos)}; }
    float getContrast() const { return contrast; }
    void setContrast(float value) { contrast = value; }
    // The colour direction of the picture's texture, in cone contrast and in display RGB (set when
    // a texture is made).
    const std::array<float, 3>& getCCSlms() const { return CCSlms; }
    void setCCSlms(const std::array<float, 3>& lms) { CCSlms = lms; }
    const std::array<float, 3>& getCCSrgb() const { return CCSrgb; }
    void setCCSrgb(const std::array<float, 3>& rgb) { CCSrgb = rgb; }

    // Lays a source picture of width x height, centred at (x, y), into this one with the operation
    // (CombineOperation), k = strength x contrast; plane 2 keeps the larger of both masks for
    // operations 1 to 4. When the source does not lie inside the picture's extent (or the picture
    // has no pixels), the picture first grows, zero-filled and its content kept, to the square whose
    // side is the smallest power of two covering both, centred on their common box. Source pixels
    // that fall outside the picture are not laid. Answers the buffer; null for no source or a
    // bitmap picture, and null, with an error line and the picture unchanged, when the grown picture
    // cannot get memory.
    float* CombineWith(const float* source, int withWidth, int withHeight, int atLocationX, int atLocationY,
                       long withOperation, float withStrength, float withContrast);

private:
    // The box of the picture and a source, pixels of the combining plane.
    struct Box {
        float left, right, bottom, top;
    };
    Box unionWith(int w, int h, int x, int y) const;
    // False, after the error line, when the grown buffer cannot be had.
    bool growTo(const Box& box, int x, int y);
    void lay(const float* source, int w, int h, int x, int y, long operation, float k);

    int width = 0;
    int height = 0;
    long coding = Empty;
    std::unique_ptr<float[]> data;
    std::size_t allocated = 0;  // floats of data
    std::unique_ptr<QImage> imageRep;
    float xpos = 0.0f;
    float ypos = 0.0f;
    std::array<float, 3> CCSlms{};
    std::array<float, 3> CCSrgb{};
    float contrast = 0.0f;
};

}  // namespace tp
