#pragma once
// A line of overlay text drawn over an OpenGL view with a GLUT bitmap font (the 9 x 15 font unless
// changed), in window pixels from the view's bottom-left corner, white unless changed.

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>

namespace tp {

class GLUTString {
public:
    // The view's size and the text's raster position, both truncated to whole pixels.
    GLUTString(QSizeF viewSize, QPointF coordinates);

    // Draws the UTF-8 form of the text.
    void drawString(const QString& text) const;
    // Draws each byte of a NUL-terminated string at the raster position, in the font's colour,
    // over whatever the view shows; every matrix and state it changes is restored. Nothing is drawn
    // without an X display (initGlut).
    void drawUTF8StringUsingGLUT(const char* text) const;

    void setDrawCoordinates(QPointF coordinates);
    void setViewSize(QSizeF viewSize);
    void setGLUTFontColor(const std::array<float, 3>& rgb);
    // A GLUT bitmap font (GLUT_BITMAP_...).
    void setGLUTFont(void* glutFont) { font = glutFont; }

private:
    void* font;
    int width = 0;
    int height = 0;
    int drawX = 0;
    int drawY = 0;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

}  // namespace tp
