/*
 * Turns images held as floats, bytes or a QImage into OpenGL textures and returns their names, 0
 * standing for a refused or failed request. Contrast images take one of two routes: on the
 * rectangle target the floats are uploaded as they are, otherwise a recipe built from the
 * arguments and the shared presentationState is converted to 32-bit texels and uploaded. Byte,
 * indexed and bitmap images skip the recipe. A GL context must be current, since even the filter
 * and pixel-store settings go straight to GL. Textures made on the rectangle target are unbound
 * again before returning, while the 2D ones stay bound. The last functions choose the texture
 * target once and count which textures are resident in texture memory.
 */
#include "presentation/textures/TextureMaking.h"

#include "model/files/Log.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/gl/glCheck_p.h"
#include "presentation/textures/HighPrecisionEncodings.h"
#include "presentation/textures/TexelConversion.h"

#include <QImage>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace tp {
namespace {

constexpr int kSiteMakeTexture = 17;

// A new texture bound on its target with its wrap, filter and environment mode.
GLuint newTexture(GLenum target, GLint wrap, GLenum environmentMode)
{
    // The texture stays bound on return, because the upload that follows acts on whatever is bound
    // to the target. The environment mode is state of the texture unit and not of the texture
    // object, so it holds for later drawing until something sets it again.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    const auto filter = GLfloat(presentationState.display.TextureMapping);
    glTexParameterf(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameterf(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(environmentMode));
    return texture;
}

// Rows of the client buffer are tightly packed unless told otherwise.
void uploadPacked(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                  GLenum type, const void* data)
{
    // GL's default alignment of 4 would read a 5-byte luminance row as 8 bytes and skew the image.
    // Row length 0 makes GL take the row length from width, undoing any value left by another
    // upload. glTexImage2D has read the data by the time it returns, so callers may free their
    // buffers at once.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
}

// A float grey plane on the rectangle target, its values unchanged.
GLuint uploadFloatGreyRectangle(const float* image, unsigned width, unsigned height, GLenum environmentMode)
{
    const GLenum target = GLenum(kTextureRectangleTarget);
    const GLuint texture = newTexture(target, GL_CLAMP_TO_EDGE, environmentMode);
    glTexParameterf(target, GL_TEXTURE_PRIORITY, 0.0f);
    uploadPacked(target, GL_RGBA, GLsizei(width), GLsizei(height), GL_LUMINANCE, GL_FLOAT, image);
    glBindTexture(target, 0);
    return texture;
}

// Fills in only the parts that come from the display state. The caller must still set the contrast
// type, colours, texture mode and alpha before the recipe is checked or converted.
TexelRecipe recipeFromPresentationState()
{
    TexelRecipe recipe;
    recipe.chromaticMode = presentationState.display.ChromaticMode;
    recipe.gamma = textureGammaValues();
    return recipe;
}

// Each line gives the gain first and then the gamma, as they stand in the display state at the
// time of the call.
void logBitsSharpGamma()
{
    const DisplayState& state = presentationState.display;
    appLog(QStringLiteral("\tBits# Gamma Correction on Texture:"));
    appLog(QString::asprintf("\t\tRed Gamma Correction:\t%f, %f", state.redCorrectedGainValue,
                             state.redCorrectedGammaValue));
    appLog(QString::asprintf("\t\tGreen Gamma Correction:\t%f, %f", state.greenCorrectedGainValue,
                             state.greenCorrectedGammaValue));
    appLog(QString::asprintf("\t\tBlue Gamma Correction:\t%f, %f", state.blueCorrectedGainValue,
                             state.blueCorrectedGammaValue));
}

// Returns true when the recipe must not be used, after logging why. The operation name in the log
// is fixed, whichever maker was called.
bool refuseRecipe(const TexelRecipe& recipe)
{
    const QString operation = QStringLiteral("MakeCCSTextureWithFullProperties");
    if (!isTexelChromaticMode(recipe.chromaticMode)) {
        logError(operation, QStringLiteral("unsupported chromatic mode %1").arg(recipe.chromaticMode));
        return true;
    }
    // The range test relies on the contrast types being consecutive numbers. The kernels'
    // withContrastType takes an unknown type for 5 instead of failing, so a bad type has to be
    // reported before conversion starts.
    if (recipe.contrastType < kContrastTypeContrast || recipe.contrastType > kContrastTypeCustom) {
        logError(operation, QStringLiteral("unsupported contrast type %1").arg(recipe.contrastType));
        return true;
    }
    return false;
}

// Uploads converted texels; Mesa has no client storage, so the buffer is released by the caller
// once this returns.
GLuint uploadTexels(const std::uint8_t* texels, unsigned rowLength, unsigned height, GLenum target,
                    GLenum environmentMode)
{
    const GLuint texture = newTexture(target, GL_REPEAT, environmentMode);
    // Scale and bias are global GL state applied to every pixel upload. They are set to 1 and 0 so
    // that the red, green and blue levels reach the texture exactly as converted; a leftover scale
    // would spoil bytes that encode high-precision values.
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    // With this packed type GL reads each texel as one 32-bit word, with blue in the top byte,
    // then green, red and alpha in the lowest. That matches the words the kernels write: on a
    // little-endian machine the bytes lie in memory as alpha, red, green, blue.
    uploadPacked(target, GL_RGBA8, GLsizei(rowLength), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8,
                 texels);
    return texture;
}

// Expects w x h bytes, one per pixel, without row padding. The caller keeps ownership of the
// buffer and may release it after the call; the texture is left bound.
GLuint uploadLuminanceBytes(const unsigned char* luminance, unsigned w, unsigned h)
{
    const GLuint texture = newTexture(GL_TEXTURE_2D, GL_REPEAT, GL_REPLACE);
    uploadPacked(GL_TEXTURE_2D, GL_RGBA, GLsizei(w), GLsizei(h), GL_LUMINANCE, GL_UNSIGNED_BYTE, luminance);
    return texture;
}

// The test is written as a negation so that NaN, which fails every comparison, gives 0 along with
// zero and negative values. Values of 255 and up are held at 255, because converting an
// out-of-range double to a byte is undefined. Fractions are dropped: 127.9 gives 127.
unsigned char byteInRange(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : static_cast<unsigned char>(value);
}

// A plain substring search, so a longer extension name that contains one of these also counts. The
// string must not be null.
bool hasRectangleExtension(const char* extensions)
{
    for (const char* name : {"GL_EXT_texture_rectangle", "GL_NV_texture_rectangle", "GL_ARB_texture_rectangle"})
        if (std::strstr(extensions, name))
            return true;
    return false;
}

}  // namespace

unsigned int MakeTextureWithFullProperties(const float* image, unsigned int width, unsigned int height,
                                           long contrastType, const float* c1, const float* c2,
                                           const float* m, int textureMode, unsigned long environmentMode,
                                           unsigned long target, float alpha)
{
    if (!image)
        return 0;
    if (presentationState.display.ChromaticMode == 11)
        logBitsSharpGamma();
    // This route leaves before a recipe is made: the contrast type, colours, texture mode and
    // alpha play no part, and neither the recipe checks nor the residency test is run.
    if (target == kTextureRectangleTarget)
        return uploadFloatGreyRectangle(image, width, height, GLenum(environmentMode));

    TexelRecipe recipe = recipeFromPresentationState();
    recipe.contrastType = contrastType;
    recipe.c1 = c1;
    recipe.c2 = c2;
    recipe.m = m;
    recipe.textureMode = textureMode;
    recipe.alpha = alpha;
    if (refuseRecipe(recipe))
        return 0;

    // The buffer size depends on the chromatic mode as well as on the image size, so the mode has
    // to pass refuseRecipe first. The nothrow form turns a failed allocation into a null pointer,
    // which is logged and answered with 0 instead of an exception.
    const std::unique_ptr<std::uint8_t[]> texels(
        new (std::nothrow) std::uint8_t[texelBufferBytes(recipe.chromaticMode, width, height)]);
    if (!texels) {
        appLog(QStringLiteral("Error in MakeCCSTextureWithFullProperties: cannot allocate image memory"));
        return 0;
    }
    // Values out of range do not stop the texture from being made. However many pixels overflow,
    // one line is logged, with the first offending value.
    const TexelConversionResult converted = convertToTexels(image, width, height, recipe, texels.get());
    if (converted.overflowCount > 0)
        appLog(QString::asprintf("Overflow for value = %f", double(converted.firstOverflowValue)));

    // The row length is counted in texels, not image pixels. The colour bits kernel writes two
    // texels per pixel, so there a 256-pixel row becomes 512 texels, and the texture is wider than
    // the image.
    const GLuint texture = uploadTexels(texels.get(), texelRowLength(recipe.chromaticMode, width), height,
                                        GLenum(target), GLenum(environmentMode));
    // Only when textures are to be kept resident is the new one drawn and tested. If it did not
    // stay in texture memory it is deleted, so the caller gets 0 and has nothing to free.
    if (presentationState.display.keeptexturesresident && !preLoadTextureReport(texture, nullptr, nullptr)) {
        appLog(QStringLiteral("Warning in MakeCCSTexture: failed to keep texture in texture memory"));
        Effect_ShowGLErrors(kSiteMakeTexture);
        glDeleteTextures(1, &texture);
        return 0;
    }
    glBindTexture(GLenum(target), texture);
    return texture;
}

unsigned int MakeCCSTextureWithFullProperties(const float* image, unsigned int width, unsigned int height,
                                              long contrastType, const float* c1, const float* c2,
                                              const float* m, int textureMode,
                                              unsigned long environmentMode, float alpha)
{
    return MakeTextureWithFullProperties(image, width, height, contrastType, c1, c2, m, textureMode,
                                         environmentMode, GL_TEXTURE_2D, alpha);
}

unsigned int MakeCCSTextureWithMode(const float* image, unsigned int width, unsigned int height,
                                    const float* c1, const float* c2, const float* m, int textureMode)
{
    return MakeTextureWithFullProperties(image, width, height, kContrastTypeContrast, c1, c2, m, textureMode,
                                         GL_REPLACE, GL_TEXTURE_2D, 1.0f);
}

unsigned int MakeCCSTexture(const float* image, unsigned int width, unsigned int height, const float* c1,
                            const float* c2, const float* m)
{
    return MakeCCSTextureWithMode(image, width, height, c1, c2, m, 2);
}

unsigned int MakeTextureFromFloatGreyImage(const float* image, unsigned int width, unsigned int height,
                                           const float* m, unsigned long environmentMode, float alpha)
{
    static constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
    return MakeTextureWithFullProperties(image, width, height, kContrastTypeLuminance, kWhite, nullptr, m, 2,
                                         environmentMode, kTextureRectangleTarget, alpha);
}

// Takes ownership of the bytes, which are freed on return once GL has its own copy.
unsigned int MakeTexture(std::unique_ptr<unsigned char[]> luminance, unsigned int w, unsigned int h)
{
    if (!luminance)
        return 0;
    return uploadLuminanceBytes(luminance.get(), w, h);
}

// The mean selects the formula. A non-zero mean gives a signed image around a grey level and
// ignores polarity; a mean of 0 gives a half-wave image.
unsigned int MakeContrastTextureWithMean(const float* image, unsigned int w, unsigned int h,
                                         float contrast, float mean, int polarity)
{
    if (!image) {
        appLog(QStringLiteral("Error in MakeContrastTexture: NULL image"));
        return 0;
    }
    const std::size_t n = std::size_t(w) * h;
    const std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[n]);
    if (!bytes) {
        appLog(QStringLiteral("Error in MakeContrastTexture: cannot allocate image memory"));
        return 0;
    }
    if (mean != 0.0f) {
        // Each byte is (contrast x value + 1) x mean x 255, cut to a whole number. With contrast
        // 0.5 and mean 0.5, the values -1, 0 and 1 give 63.75, 127.5 and 191.25, stored as 63, 127
        // and 191. Results outside 0..255 are clamped by byteInRange.
        const double scale = double(mean) * 255.0;
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = byteInRange(std::trunc((double(contrast) * image[i] + 1.0) * scale));
    } else {
        // Half-wave images: one polarity only, as positive bytes.
        const float k = 255.0f * contrast;
        // Polarity -1 keeps the negative values and flips their sign; any other polarity keeps the
        // positive ones. At contrast 1 and polarity -1, a value of -0.5 becomes 127 and 0.5
        // becomes 0.
        for (std::size_t i = 0; i < n; ++i) {
            const float x = image[i];
            const float v = polarity == -1 ? (x < 0.0f ? -k * x : 0.0f) : (x > 0.0f ? k * x : 0.0f);
            bytes[i] = byteInRange(std::trunc(v));
        }
    }
    return uploadLuminanceBytes(bytes.get(), w, h);
}

unsigned int MakeTexturef(const float* image, unsigned int w, unsigned int h)
{
    return MakeContrastTextureWithMean(image, w, h, 1.0f, 0.5f, 0);
}

unsigned int MakeContrastTexture(const float* image, unsigned int w, unsigned int h, float contrast)
{
    return MakeContrastTextureWithMean(image, w, h, contrast, 0.5f, 0);
}

unsigned int MakeIndexedTexturef(std::unique_ptr<float[]> indices, unsigned int w, unsigned int h)
{
    if (!indices)
        return 0;
    const GLuint texture = newTexture(GL_TEXTURE_2D, GL_REPEAT, GL_REPLACE);
    // GL turns the colour indices into intensities through its index-to-colour pixel maps during
    // the upload. Those maps must therefore be loaded before this call; changing them later does
    // not alter the texture.
    uploadPacked(GL_TEXTURE_2D, GL_INTENSITY8, GLsizei(w), GLsizei(h), GL_COLOR_INDEX, GL_FLOAT, indices.get());
    return texture;
}

unsigned int MakeTextureFromBitmapImageRep(const QImage* image)
{
    if (!image || image->isNull())
        return 0;
    QImage pixels;
    GLenum format;
    // Alpha is tested first, so a grey image with an alpha channel goes up as RGBA and keeps its
    // transparency. The pixel format and the GL format must be changed together, since GL reads
    // the bytes as the latter says.
    if (image->hasAlphaChannel()) {
        pixels = image->convertToFormat(QImage::Format_RGBA8888);
        format = GL_RGBA;
    } else if (image->isGrayscale()) {
        pixels = image->convertToFormat(QImage::Format_Grayscale8);
        format = GL_LUMINANCE;
    } else {
        pixels = image->convertToFormat(QImage::Format_RGB888);
        format = GL_RGB;
    }
    const QSizeF points = image->deviceIndependentSize();
    const GLenum target = GLenum(kTextureRectangleTarget);
    const GLuint texture = newTexture(target, GL_CLAMP_TO_EDGE, GL_REPLACE);
    glTexParameterf(target, GL_TEXTURE_PRIORITY, 0.0f);
    // QImage rows start on 4-byte boundaries.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL rounds the row length up to the alignment, which gives the same stride as QImage: a
    // 5-pixel RGB row is 15 bytes and is read as 16.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.width());
    glTexImage2D(target, 0, GL_RGBA, GLsizei(points.width()), GLsizei(points.height()), 0, format,
                 GL_UNSIGNED_BYTE, pixels.constBits());
    // Goes back to tightly packed rows, the setting uploadPacked uses too, so that this row length
    // does not carry over to other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(target, 0);
    return texture;
}

unsigned int MakeTextureFromFloatGreyImageOld(const float* image, unsigned int w, unsigned int h)
{
    if (!image)
        return 0;
    return uploadFloatGreyRectangle(image, w, h, GL_REPLACE);
}

// The answer is worked out on the first call and kept in presentationState, where 0 means not yet
// decided. That first call needs a current GL context, because the 2D fallback is kept just as the
// rectangle target is.
unsigned long detectTextureTarget()
{
    unsigned long& keptTextureTarget = presentationState.textures.keptTextureTarget;
    if (keptTextureTarget != 0)
        return keptTextureTarget;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString can return null, and both the search and the log line below need a real string.
    if (!extensions)
        extensions = "";
    if (hasRectangleExtension(extensions)) {
        keptTextureTarget = kTextureRectangleTarget;
        appLog(QStringLiteral("Texture Mapping:\tGL_TEXTURE_RECTANGLE_EXT"));
    } else {
        appLog(QStringLiteral("GL_EXTENSIONS:\t%1").arg(QString::fromLatin1(extensions)));
        std::fflush(nullptr);
        keptTextureTarget = GL_TEXTURE_2D;
        appLog(QStringLiteral("Texture Mapping:\tGL_TEXTURE_2D"));
    }
    return keptTextureTarget;
}

// Does one of three jobs. With both pointers given it reports the two counts and ignores the
// texture; with texture 0 it resets them; otherwise it draws the texture, adds it to one of the
// counts and returns 1 if it is resident, 0 if not.
int preLoadTextureReport(unsigned int texture, int* successes, int* failures)
{
    TextureState& counts = presentationState.textures;
    if (successes && failures) {
        *successes = counts.residentTextures;
        *failures = counts.nonResidentTextures;
        return 1;
    }
    if (texture == 0) {
        counts.residentTextures = counts.nonResidentTextures = 0;
        return 1;
    }
    // The corner is taken relative to the centre of the viewport: 1920 by 1080 gives -960 and
    // -540. The quad is one unit wide and high, enough to make GL use the texture.
    const int left = -presentationState.display.GL_VIEWPORT_params[2] / 2;
    const int bottom = -presentationState.display.GL_VIEWPORT_params[3] / 2;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Under GL_MODULATE the texture is multiplied by this colour, so the quad comes out as zero
    // whatever the texture holds.
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLclampf priority = 1.0f;
    glPrioritizeTextures(1, &texture, &priority);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(left, bottom);
    glTexCoord2i(0, 1);
    glVertex2i(left, bottom + 1);
    glTexCoord2i(1, 1);
    glVertex2i(left + 1, bottom + 1);
    glTexCoord2i(1, 0);
    glVertex2i(left + 1, bottom);
    glEnd();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    // Waits until the quad has really been drawn; before that the texture need not have been
    // brought into texture memory, and the question below could come too early.
    glFinish();
    GLboolean resident = GL_FALSE;
    // The return value decides, not the array: when all the textures asked about are resident, GL
    // returns true and leaves the array untouched.
    const bool isResident = glAreTexturesResident(1, &texture, &resident) == GL_TRUE;
    glFinish();
    if (isResident)
        ++counts.residentTextures;
    else
        ++counts.nonResidentTextures;
    return isResident ? 1 : 0;
}

int preLoadTexture(unsigned int texture)
{
    return preLoadTextureReport(texture, nullptr, nullptr);
}

}  // namespace tp
