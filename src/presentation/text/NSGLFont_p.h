#pragma once
// A font of the stimulus window's font pool: the 95 printable ASCII characters rasterised once into
// grey glyph bitmaps, each with a display list that loads the glyph into the bound rectangle texture
// (it draws nothing itself). Made and destroyed with the window's OpenGL context current.
// Also the text drawers built on the glyphs, and the stroke-font string.

#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace tp {

class NSGLFont {
public:
    static constexpr int glyphCount = 95;  // character codes 32 (space) to 126 (tilde)
    static constexpr int firstCharacter = 32;

    // The font of that name at the size (pixels), or null when there is no font of that name.
    static std::unique_ptr<NSGLFont> initFont(const QString& name, int size);
    ~NSGLFont();
    NSGLFont(const NSGLFont&) = delete;
    NSGLFont& operator=(const NSGLFont&) = delete;

    // Draws the character in white into a glyph image whose first row is the bottom of the glyph,
    // the baseline at the font's descent above it.
    void drawLetter(char character, QImage& context, int x, const QString& fontName, int size) const;

    // Loads each character's glyph in turn into the bound rectangle texture; draws nothing.
    void writeString(const QString& s) const;
    // Draws each character as a textured quad centred on a pen that starts at x and moves by the
    // glyph's width, each turned by the orientation about its own centre.
    void writeStringAsTexture(const QString& s, float x, float y, float orientation) const;
    // Packs glyph i to one bit per pixel, first pixel in the most significant bit.
    void convertBitmap(int i);

    unsigned int getx_offset(int i) const { return x_offset.at(static_cast<std::size_t>(i)); }
    unsigned int get_height(int i) const { return height.at(static_cast<std::size_t>(i)); }
    unsigned int getWidth(int i) const { return width.at(static_cast<std::size_t>(i)); }
    const std::vector<std::uint8_t>& getBitmap(int i) const { return data.at(static_cast<std::size_t>(i)); }
    QString getFontName() const { return fontName; }
    float getFontSize() const { return fontSize; }
    unsigned int getMaxHeight() const { return max_height; }
    unsigned int getMaxWidth() const { return max_width; }

private:
    NSGLFont() = default;
    void makeGlyph(int i);
    void compileGlyphList(int i) const;

    unsigned int base = 0;
    QFont font;
    QString fontName;
    float fontSize = 0.0f;
    std::array<std::vector<std::uint8_t>, glyphCount> data;
    std::array<unsigned int, glyphCount> width{};
    std::array<unsigned int, glyphCount> height{};
    unsigned int max_height = 8;
    unsigned int max_width = 8;
    std::array<unsigned int, glyphCount> x_offset{};
};

// Centres the formatted line (at most 255 characters) on the raster position and loads its glyphs
// (NSGLFont::writeString). Lighting is off meanwhile. Returns the line's total advance; 0 for a
// null format.
int glPrint(const NSGLFont* font, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Draws the formatted line as glyph textures centred on x (NSGLFont::writeStringAsTexture).
int glPrintAsTexture(const NSGLFont* font, float x, float y, float orientation, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Text drawers on a font of the pool; each refuses a null text, font, colour or background.
void DrawFontText(const QString& text, const NSGLFont* font, const float* colour, float x, float y,
                  float orientation, unsigned long src, unsigned long dst, const float* background,
                  float contrast);
void DrawFontTextQuartz(const QString& text, const NSGLFont* font, const float* colour, float x, float y,
                        float orientation, unsigned long src, unsigned long dst, const float* background,
                        float contrast);
void DrawFontTextBitmap(const QString& text, const NSGLFont* font, const float* colour, float x, float y,
                        float orientation, unsigned long src, unsigned long dst, const float* background,
                        float contrast);

// Draws a GLUT stroke-font string centred horizontally on the current origin; the centring
// translation stays in the current matrix.
void renderStrokeString(void* strokeFont, const char* s);

}  // namespace tp
