/*
 * Turns one line of text into an intensity rectangle texture, which is either handed to the caller
 * or drawn once and deleted. TextRenderedTexture resolves the font, checks that it can show the
 * text, measures the line, paints it into a grey image and uploads that. renderTextBottomUp does
 * the painting and also serves NSGLFont's glyphs, so both share its row order, bottom row first.
 */
#include "presentation/text/TextRenderedTexture.h"

#include "model/files/Log.h"
#include "presentation/text/PlatformFont.h"

#include <epoxy/gl.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>

namespace tp {
namespace {

// Counted in UTF-16 units, so a character outside the basic plane counts as two.
constexpr qsizetype maximumLength = 255;
constexpr int noSuchFont = -1;

// The 8-bit base encoding that text in a font of these writing systems would be converted from.
struct BaseEncoding {
    QFontDatabase::WritingSystem system;
    int code;
};
// Order matters: the first system the font supports wins, so a font with both Simplified Chinese
// and Japanese gives 25.
constexpr BaseEncoding baseEncodings[] = {
    {QFontDatabase::SimplifiedChinese, 25},
    {QFontDatabase::TraditionalChinese, 2},
    {QFontDatabase::Japanese, 1},
};
constexpr int romanEncoding = 0;

int baseEncodingOf(const QFont& font)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(QFontInfo(font).family());
    for (const BaseEncoding& base : baseEncodings)
        if (systems.contains(base.system))
            return base.code;
    return romanEncoding;
}

// A text is refused when the font has no glyph for one of its characters.
bool fontHoldsText(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    // Going through UCS-4 tests a surrogate pair as one character. Spaces are exempt, since a font
    // may lack a glyph for some of them and nothing visible is lost.
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && !metrics.inFontUcs4(c))
            return false;
    return true;
}

GLuint makeIntensityTexture(const QImage& image, int width, int height)
{
    GLuint texture = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // QImage pads each line to 4 bytes, so a 30-pixel line takes 32. At one byte per pixel,
    // bytesPerLine is also the row length in pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerLine()));
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_INTENSITY, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 image.constBits());
    // Row length is global state: left set, it would make later uploads of packed rows, such as
    // NSGLFont's glyphs, step by this image's line size.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return texture;
}

// Draws the texture as a w x h quad centred on (x, y), then a white frame around it.
void drawTextTexture(GLuint texture, double w, double h, float x, float y, const float* colour)
{
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const auto x0 = static_cast<float>(x - w / 2), x1 = static_cast<float>(x + w / 2);
    const auto y0 = static_cast<float>(y - h / 2), y1 = static_cast<float>(y + h / 2);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4fv(colour ? colour : white);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2f(x0, y0);
    // Coordinates are in texels. w and h keep the fraction that the texture size drops: for a
    // width of 103.6 the texture has 103 columns, and clamping to the edge repeats the last one.
    glTexCoord2d(w, 0);
    glVertex2f(x1, y0);
    glTexCoord2d(w, h);
    glVertex2f(x1, y1);
    glTexCoord2d(0, h);
    glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    // The replace mode and the white colour stay in force after the return, so later drawing has
    // to set its own.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4fv(white);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

}  // namespace

// Returns 0 on success. When the font is not found, style is left untouched; a null colour keeps
// the colour it already has.
int getATSUStyleAttributes(TextStyle& style, const QString& fontName, int size, const float* colour)
{
    const std::optional<QFont> font = platformFont(fontName, size);
    if (!font)
        return noSuchFont;
    style.font = *font;
    if (colour)
        style.colour = {colour[0], colour[1], colour[2], colour[3]};
    return 0;
}

bool renderTextBottomUp(QImage& image, const QFont& font, const QString& text, qreal x, qreal baseline)
{
    QPainter painter;
    if (!painter.begin(&image))
        return false;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The painter's text runs y down: flipping the whole drawing puts the bottom in the first row.
    painter.translate(0, image.height());
    painter.scale(1, -1);
    // The flip maps y to height - y. In an image 20 high with a baseline of 4, the text is drawn
    // at 16 and lands on row 4 from the bottom.
    painter.drawText(QPointF(x, image.height() - baseline), text);
    painter.end();
    return true;
}

// With draw at 0 the caller gets the texture and must delete it. Failures return 0, but so does a
// successful draw. The size outputs are written only once the image exists, so an earlier refusal
// leaves them as they were.
unsigned int TextRenderedTexture(const QString& text, const QString& fontName, int size, int* widthOut,
                                 int* heightOut, signed char draw, float x, float y, const float* colour)
{
    if (text.isNull())
        return 0;
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    TextStyle style;
    const bool fontFound = getATSUStyleAttributes(style, fontName, size, white) == 0;
    // The glyph check is skipped when no font was found; the log then describes the default font
    // in style.
    if (!fontFound || !fontHoldsText(style.font, text)) {
        const int base = baseEncodingOf(style.font);
        appLog(QStringLiteral("Lossy conversion: mostCompatibleStringEncoding for '%1' is %2 ('%3'), "
                              "textEncodingBase: %4")
                   .arg(fontName)
                   .arg(base)
                   .arg(text)
                   .arg(base));
        return 0;
    }
    if (text.size() < 1 || text.size() > maximumLength)
        return 0;

    // The box of the line: its advance, from the ascent above the baseline to the descent below.
    const QFontMetricsF metrics(style.font);
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.ascent() + metrics.descent();
    // Truncated, so 103.6 x 18.9 becomes 103 x 18. A line narrower than one pixel gives 0 and ends
    // at the null image check.
    const int textureWidth = static_cast<int>(width);
    const int textureHeight = static_cast<int>(height);

    QImage image(textureWidth, textureHeight, QImage::Format_Grayscale8);
    if (image.isNull()) {
        appLog(QStringLiteral("Error in TextRenderedTexture: cannot allocate image memeory"));
        return 0;
    }
    // A new QImage has undefined pixels, and the painter only touches those under the text.
    image.fill(0);
    if (widthOut)
        *widthOut = textureWidth;
    if (heightOut)
        *heightOut = textureHeight;
    if (!renderTextBottomUp(image, style.font, text, 0.0, std::trunc(metrics.descent()))) {
        appLog(QStringLiteral("Failed to allocate CG Bimap Context."));
        return 0;
    }

    const GLuint texture = makeIntensityTexture(image, textureWidth, textureHeight);
    if (!draw)
        return texture;
    drawTextTexture(texture, width, height, x, y, colour);
    glDeleteTextures(1, &texture);
    return 0;
}

}  // namespace tp
