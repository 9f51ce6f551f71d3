/*
 * Rasterises a font's printable ASCII characters into OpenGL display lists and draws lines of text
 * with them. initFont measures the font, then paints and compiles the glyphs one by one; a list
 * only loads a texture, so writeStringAsTexture binds one and draws a quad for it. The
 * printf-style functions format into a fixed buffer, sum the advances and pass a centred line to
 * the writers. DrawFontTextQuartz and DrawFontTextBitmap go through them, while DrawFontText has
 * TextRenderedTexture paint the whole line instead.
 */
#include "presentation/text/NSGLFont_p.h"

#include "model/files/Log.h"
#include "presentation/gl/DrawingSteps_p.h"
#include "presentation/gl/GlutInit.h"
#include "presentation/gl/glCheck_p.h"
#include "presentation/text/PlatformFont.h"
#include "presentation/text/TextRenderedTexture.h"

#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace tp {
namespace {

enum Site : int {
    siteDrawFontText = 5,
    siteDrawFontTextQuartz = 6,
    siteDrawFontTextBitmap = 7,
};

constexpr int maximumLineLength = 255;

// Codes 32 to 126 pass; 127 (32 + 95) is the first refused above them. The parameter is unsigned
// so that a byte such as 0xE9 compares as 233 and not as a negative char.
bool isGlyphCharacter(unsigned char c)
{
    return c >= NSGLFont::firstCharacter && c < NSGLFont::firstCharacter + NSGLFont::glyphCount;
}

// A formatted line of at most 255 characters, without allocating.
struct FormattedLine {
    char text[maximumLineLength + 1] = {};
    int length = 0;
};

FormattedLine formatLine(const char* format, va_list arguments)
{
    FormattedLine line;
    const int written = std::vsnprintf(line.text, sizeof line.text, format, arguments);
    // vsnprintf returns the length the whole text needed, not what it stored: a 300-character
    // result returns 300 while the buffer holds 255 and the terminator. Clamping keeps later loops
    // inside the buffer; a negative return, an encoding error, becomes an empty line.
    line.length = written < 0 ? 0 : (written > maximumLineLength ? maximumLineLength : written);
    return line;
}

// Total advance and mean glyph height of a line of the font's characters.
struct LineExtent {
    unsigned int width = 0;
    float meanHeight = 0.0f;
};

LineExtent extentOf(const NSGLFont& font, const FormattedLine& line)
{
    LineExtent extent;
    unsigned int heights = 0;
    int counted = 0;
    for (int i = 0; i < line.length; ++i) {
        const auto c = static_cast<unsigned char>(line.text[i]);
        if (!isGlyphCharacter(c))
            continue;
        extent.width += font.getx_offset(c - NSGLFont::firstCharacter);
        heights += font.get_height(c - NSGLFont::firstCharacter);
        ++counted;
    }
    // A line without glyph characters would divide by zero, so its mean height is 0.
    extent.meanHeight = counted ? static_cast<float>(heights) / static_cast<float>(counted) : 0.0f;
    return extent;
}

int printLine(const NSGLFont* font, const FormattedLine& line)
{
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    const LineExtent extent = extentOf(*font, line);
    glBitmap(0, 0, 0.0f, 0.0f, -static_cast<float>(extent.width) / 2.0f, -extent.meanHeight / 2.0f, nullptr);
    font->writeString(QString::fromUtf8(line.text, line.length));
    if (lighting)
        glEnable(GL_LIGHTING);
    return static_cast<int>(extent.width);
}

int printLineAsTexture(const NSGLFont* font, float x, float y, float orientation, const FormattedLine& line)
{
    const LineExtent extent = extentOf(*font, line);
    const auto width = static_cast<float>(extent.width);
    // The pen marks glyph centres, so it starts half a mean advance inside the left edge. Four
    // glyphs of 10 centred on x = 100 give 100 - 20 + 5 = 85, and the quads run from 80 to 120. An
    // empty line keeps x, as the length is a divisor.
    const float start = line.length ? x - width / 2 + width / (2.0f * static_cast<float>(line.length)) : x;
    font->writeStringAsTexture(QString::fromLatin1(line.text, line.length), start, y, orientation);
    return static_cast<int>(extent.width);
}

// Runs before the drawers touch any GL state, so a refusal leaves nothing to undo. An empty but
// non-null text passes. A null background refuses even in DrawFontText and DrawFontTextBitmap,
// which make no other use of it.
bool refusesFontTextArguments(const QString& text, const NSGLFont* font, const float* colour,
                              const float* background)
{
    if (text.isNull()) {
        appLog(QStringLiteral("Error in DrawFontText: text is nil!"));
        return true;
    }
    if (!font) {
        appLog(QStringLiteral("Error in DrawFontText: font is nil!"));
        return true;
    }
    if (!colour) {
        appLog(QStringLiteral("Error in DrawFontText: color is NULL!"));
        return true;
    }
    if (!background) {
        appLog(QStringLiteral("Warning in DrawFontText: Background color undefined!"));
        return true;
    }
    return false;
}

// Enables the rectangle target and blending, saves the matrix and starts from identity matrices.
void beginFontText(unsigned long src, unsigned long dst)
{
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    pushIdentityMatrices();
    glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    glEnable(GL_BLEND);
}

// Switches both capabilities off whatever their state was before beginFontText.
void endFontText()
{
    popModelviewMatrix();
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glDisable(GL_BLEND);
}

}  // namespace

std::unique_ptr<NSGLFont> NSGLFont::initFont(const QString& name, int size)
{
    const std::optional<QFont> platform = platformFont(name, size);
    if (!platform)
        return nullptr;
    std::unique_ptr<NSGLFont> glFont(new NSGLFont);
    glFont->font = *platform;
    glFont->fontName = name;
    glFont->fontSize = static_cast<float>(size);
    const QFontMetricsF metrics(glFont->font);
    glFont->max_width = static_cast<unsigned int>(std::lround(metrics.maxWidth()));
    // Has to be set before the glyph loop, because makeGlyph uses max_height as the height of each
    // glyph.
    glFont->max_height = static_cast<unsigned int>(std::lround(metrics.lineSpacing()));
    glFont->base = glGenLists(glyphCount);
    // Glyph rows are stored without padding. At the default alignment of 4, a glyph 7 pixels wide
    // would be read as 8 bytes per row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < glyphCount; ++i) {
        glFont->makeGlyph(i);
        glFont->compileGlyphList(i);
    }
    return glFont;
}

NSGLFont::~NSGLFont()
{
    if (base != 0)
        glDeleteLists(base, glyphCount);
}

void NSGLFont::makeGlyph(int i)
{
    const char character = static_cast<char>(firstCharacter + i);
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(QString(QChar::fromLatin1(character)));
    height[i] = max_height;
    // The fraction is dropped, so an advance of 7.8 gives 7 columns; a negative advance gives 0.
    width[i] = static_cast<unsigned int>(advance > 0.0 ? advance : 0.0);
    data[i].assign(static_cast<std::size_t>(width[i]) * height[i], 0);
    QImage context(static_cast<int>(width[i]), static_cast<int>(height[i]), QImage::Format_Grayscale8);
    // A QImage is null when a dimension is 0 or its memory cannot be had. x_offset then stays 0,
    // so the character adds no width in extentOf.
    if (context.isNull()) {
        appLog(QStringLiteral("NSGLFont init ERROR: Didn't create CGContext[%1]").arg(i));
        appLog(QStringLiteral("Problem with Char Code = %1").arg(static_cast<int>(character)));
        appLog(QStringLiteral("CGBitmapContextCreate(%1,%2,%3,%4,%5,%6,%7)")
                   .arg(reinterpret_cast<quintptr>(data[i].data()), 0, 16)
                   .arg(width[i])
                   .arg(height[i])
                   .arg(8)
                   .arg(width[i])
                   .arg(0, 0, 16)
                   .arg(0));
        return;
    }
    context.fill(0);
    x_offset[i] = width[i];
    drawLetter(character, context, 0, fontName, static_cast<int>(fontSize));
    // The bitmap keeps the rows packed, without the image's line padding.
    for (unsigned int row = 0; row < height[i]; ++row)
        std::copy_n(context.constScanLine(static_cast<int>(row)), width[i], data[i].begin() + row * width[i]);
}

// Draws with the object's own font; the name and size arguments have no effect. Using the descent
// as baseline leaves room below it for letters such as g.
void NSGLFont::drawLetter(char character, QImage& context, int x, const QString&, int) const
{
    const QFontMetricsF metrics(font);
    renderTextBottomUp(context, font, QString(QChar::fromLatin1(character)), x, metrics.descent());
}

void NSGLFont::compileGlyphList(int i) const
{
    // Pixel storage is not recorded in a list: the glyph is unpacked now, with alignment 1.
    glNewList(base + static_cast<GLuint>(i), GL_COMPILE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The list takes its own copy of the pixels while it is compiled, so later changes to data, as
    // in convertBitmap, do not reach it. Intensity puts the grey value into colour and alpha
    // alike.
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_INTENSITY, static_cast<GLsizei>(width[i]),
                 static_cast<GLsizei>(height[i]), 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, data[i].data());
    glEndList();
}

void NSGLFont::writeString(const QString& s) const
{
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    const QByteArray bytes = s.toLatin1();
    glPushAttrib(GL_LIST_BIT);
    // glCallLists adds each byte to the list base, so subtracting 32 maps a character to its list:
    // with base 1, 'A' (65) calls 1 - 32 + 65 = 34, which is base + 33. The unsigned subtraction
    // may wrap, and the addition wraps it back.
    glListBase(base - firstCharacter);
    glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.constData());
    glPopAttrib();
    if (texturing)
        glEnable(GL_TEXTURE_2D);
}

void NSGLFont::writeStringAsTexture(const QString& s, float x, float y, float orientation) const
{
    float pen = x;
    for (const QChar c : s) {
        const char16_t code = c.unicode();
        if (code > 0xFF || !isGlyphCharacter(static_cast<unsigned char>(code)))
            continue;  // no glyph: outside the printable ASCII range
        const int i = code - firstCharacter;
        const auto w = static_cast<float>(width[i]);
        const auto h = static_cast<float>(height[i]);
        glPushMatrix();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
        // The list uploads into whichever rectangle texture is bound, so the bind has to come
        // first.
        glCallList(base + static_cast<GLuint>(i));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        orientAndScaleAbout(pen, y, orientation, 1.0f);
        glBegin(GL_QUADS);
        // Rectangle textures are addressed in texels, so coordinates run to w and h rather than to
        // 1. Glyph rows are stored bottom first, hence t = 0 at the lower y.
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(pen - w / 2, y - h / 2);
        glTexCoord2f(w, 0.0f);
        glVertex2f(pen + w / 2, y - h / 2);
        glTexCoord2f(w, h);
        glVertex2f(pen + w / 2, y + h / 2);
        glTexCoord2f(0.0f, h);
        glVertex2f(pen - w / 2, y + h / 2);
        glEnd();
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        glDeleteTextures(1, &texture);
        glPopMatrix();
        pen += w;
    }
}

void NSGLFont::convertBitmap(int i)
{
    const unsigned int w = width.at(static_cast<std::size_t>(i));
    const unsigned int h = height[i];
    // Rows are packed back to back, so each row starts on a byte only if the width is a multiple
    // of 8. Other widths are logged and the glyph stays grey.
    if (w % 8 != 0) {
        appLog(QStringLiteral("Invalid width: w=%1").arg(w));
        return;
    }
    // Filled separately because grey still refers to data[i] during the loop. Pixel 10 sets 0x80
    // >> 2 = 0x20 in byte 1, and a 16 x 2 glyph shrinks from 32 bytes to 4. Any non-zero grey sets
    // its bit, so soft edges become solid.
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(w / 8) * h, 0);
    const std::vector<std::uint8_t>& grey = data[i];
    for (std::size_t pixel = 0; pixel < grey.size(); ++pixel)
        if (grey[pixel] != 0)
            packed[pixel / 8] |= static_cast<std::uint8_t>(0x80u >> (pixel % 8));
    data[i] = std::move(packed);
}

int glPrint(const NSGLFont* font, const char* format, ...)
{
    if (!format || !font)
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const FormattedLine line = formatLine(format, arguments);
    va_end(arguments);
    return printLine(font, line);
}

int glPrintAsTexture(const NSGLFont* font, float x, float y, float orientation, const char* format, ...)
{
    if (!format || !font)
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const FormattedLine line = formatLine(format, arguments);
    va_end(arguments);
    return printLineAsTexture(font, x, y, orientation, line);
}

void DrawFontText(const QString& text, const NSGLFont* font, const float* colour, float x, float y,
                  float orientation, unsigned long src, unsigned long dst, const float* background, float)
{
    if (refusesFontTextArguments(text, font, colour, background))
        return;
    beginFontText(src, dst);
    orientAndScaleAbout(x, y, orientation, 1.0f);
    glColor4fv(colour);
    int width = 0;
    int height = 0;
    // With draw set to 1 the call deletes its own texture, so there is no name to keep. The line
    // is rasterised anew on each call.
    TextRenderedTexture(text, font->getFontName(), static_cast<int>(font->getFontSize()), &width, &height, 1, x,
                        y, colour);
    endFontText();
    Effect_ShowGLErrors(siteDrawFontText);
}

void DrawFontTextQuartz(const QString& text, const NSGLFont* font, const float* colour, float x, float y,
                        float orientation, unsigned long src, unsigned long dst, const float* background,
                        float contrast)
{
    if (refusesFontTextArguments(text, font, colour, background))
        return;
    beginFontText(src, dst);
    orientAndScaleAbout(x, y, orientation, 1.0f);
    glColor4fv(colour);
    const QByteArray ascii = text.toLatin1();
    // The orientation is 0 because the matrix already turns the whole line about (x, y); passing
    // it again would turn each glyph a second time. The "%s" keeps percent signs in the text from
    // being read as formats.
    glPrintAsTexture(font, x, y, 0.0f, "%s", ascii.constData());
    if (contrast != 1.0f) {
        setContrastPass(background, contrast);
        glPrintAsTexture(font, x, y, 0.0f, "%s", ascii.constData());
    }
    endFontText();
    Effect_ShowGLErrors(siteDrawFontTextQuartz);
}

void DrawFontTextBitmap(const QString& text, const NSGLFont* font, const float* colour, float x, float y,
                        float orientation, unsigned long src, unsigned long dst, const float* background, float)
{
    if (refusesFontTextArguments(text, font, colour, background))
        return;
    glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    glEnable(GL_BLEND);
    pushIdentityMatrices();
    orientAndScaleAbout(x, y, orientation, 1.0f);
    glColor4fv(colour);
    // The raster position goes through the current matrices, so they must be set first; glPrint
    // then centres the line from there.
    glRasterPos3f(x, y, -1.0f);
    glBitmap(0, 0, 0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    const QByteArray ascii = text.toLatin1();
    glPrint(font, "%s", ascii.constData());
    popModelviewMatrix();
    glDisable(GL_BLEND);
    Effect_ShowGLErrors(siteDrawFontTextBitmap);
}

void renderStrokeString(void* strokeFont, const char* s)
{
    if (!strokeFont || !s || !initGlut())
        return;
    const auto* text = reinterpret_cast<const unsigned char*>(s);
    // A string 300 units long is shifted by -150. glutStrokeCharacter itself translates the matrix
    // past each character, which places the next one.
    glTranslatef(-0.5f * static_cast<float>(glutStrokeLength(strokeFont, text)), 0.0f, 0.0f);
    for (const unsigned char* c = text; *c; ++c)
        glutStrokeCharacter(strokeFont, *c);
}

}  // namespace tp
