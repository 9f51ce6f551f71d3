#pragma once
// Float stimulus images made into OpenGL textures whose texels already carry the frame-buffer
// values of the window's chromatic mode (see TexelConversion), plus the simpler makers of 8-bit,
// contrast, colour-index, bitmap and float grey textures and the texture services of the stimulus
// window. Every maker runs on the thread that owns the current OpenGL context, returns a new
// texture name that belongs to the caller (0 on failure) and keeps no texel buffer after the upload.

#include <memory>

class QImage;

namespace tp {

// GL_TEXTURE_RECTANGLE_EXT (the ARB and NV names share the value).
inline constexpr unsigned long kTextureRectangleTarget = 0x84F5;

// The heart of the texture makers. Image: width x height floats per plane (three planes for the
// Custom type 5), then one alpha plane read by texture modes 0, 3, 4, 5. Colours: c1, c2 and the
// background m, three floats each (absent ones count as 0); they are never changed. Reads the
// chromatic mode, the texture gamma values, TextureMapping and keeptexturesresident of the
// presentation state. The rectangle target uploads the first plane as float grey without
// conversion. The texture is left bound for GL_TEXTURE_2D, unbound for the rectangle target.
unsigned int MakeTextureWithFullProperties(const float* image, unsigned int width, unsigned int height,
                                           long contrastType, const float* c1, const float* c2,
                                           const float* m, int textureMode, unsigned long environmentMode,
                                           unsigned long target, float alpha);

// GL_TEXTURE_2D.
unsigned int MakeCCSTextureWithFullProperties(const float* image, unsigned int width, unsigned int height,
                                              long contrastType, const float* c1, const float* c2,
                                              const float* m, int textureMode,
                                              unsigned long environmentMode, float alpha);
// Contrast type 1, GL_REPLACE, GL_TEXTURE_2D, alpha 1.
unsigned int MakeCCSTextureWithMode(const float* image, unsigned int width, unsigned int height,
                                    const float* c1, const float* c2, const float* m, int textureMode);
// As MakeCCSTextureWithMode with texture mode 2.
unsigned int MakeCCSTexture(const float* image, unsigned int width, unsigned int height, const float* c1,
                            const float* c2, const float* m);
// Luminance type 2 with c1 = (1, 1, 1) on the rectangle target.
unsigned int MakeTextureFromFloatGreyImage(const float* image, unsigned int width, unsigned int height,
                                           const float* m, unsigned long environmentMode, float alpha);

// 8-bit luminance, w x h; the buffer is released after the upload.
unsigned int MakeTexture(std::unique_ptr<unsigned char[]> luminance, unsigned int w, unsigned int h);
// An 8-bit luminance texture of a float contrast image: (contrast x + 1) x mean x 255, or with
// mean 0 the half-wave of the polarity (-1 the negative values, else the positive ones) scaled by
// 255 contrast. Bytes are held to 0..255. The image stays with the caller.
unsigned int MakeContrastTextureWithMean(const float* image, unsigned int w, unsigned int h,
                                         float contrast, float mean, int polarity);
unsigned int MakeTexturef(const float* image, unsigned int w, unsigned int h);
unsigned int MakeContrastTexture(const float* image, unsigned int w, unsigned int h, float contrast);
// Float colour indices into an intensity texture; the buffer is released after the upload.
unsigned int MakeIndexedTexturef(std::unique_ptr<float[]> indices, unsigned int w, unsigned int h);
// A bitmap image on the rectangle target, with as many components as the image has samples
// (RGBA, RGB or grey); its size in points. The image stays with the caller.
unsigned int MakeTextureFromBitmapImageRep(const QImage* image);
// The first plane of a float grey image on the rectangle target, without conversion.
unsigned int MakeTextureFromFloatGreyImageOld(const float* image, unsigned int w, unsigned int h);

// The texture target of image textures, decided once per process from the extension string: the
// rectangle target when a rectangle-texture extension is offered, else GL_TEXTURE_2D.
unsigned long detectTextureTarget();

// With both counters given: stores the residency counts and answers 1. Texture 0: resets the
// counts and answers 1. Otherwise draws the texture on one pixel at the lower-left corner so the
// driver uploads it, waits for the pipeline, counts and answers whether it is resident.
int preLoadTextureReport(unsigned int texture, int* successes, int* failures);
int preLoadTexture(unsigned int texture);

}  // namespace tp
