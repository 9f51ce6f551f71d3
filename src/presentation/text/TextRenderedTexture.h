#pragma once
// One line of text rasterised once into a rectangle texture: white, smoothed glyphs on black
// (GL_INTENSITY), as wide as the line's advance and as high as its ascent plus descent, texel row 0
// at the bottom of the box. Drawn with GL_MODULATE, the drawing colour tints the text and its
// coverage becomes the alpha. Needs the stimulus window's OpenGL context current.

#include "model/parameters/PresentationRecords.h"

#include <QFont>
#include <QString>

class QImage;

namespace tp {

// The text style of a line: font and colour.
struct TextStyle {
    QFont font;
    GLColor colour{1.0f, 1.0f, 1.0f, 1.0f};
};

// Sets the font of that name at the size (pixels, one per point) and the colour; 0 on success,
// non-zero when the system has no font of that name.
int getATSUStyleAttributes(TextStyle& style, const QString& fontName, int size, const float* colour);

// Texture mode (draw 0): the new texture's name, owned by the caller, with the box size written to
// widthOut and heightOut. Draw mode: the line drawn centred on (x, y) in the colour with a one-pixel
// white frame, the texture deleted, result 0. Gives 0 without a texture, the out values untouched,
// for a null text, a text of no or more than 255 characters, or a text the font cannot show.
unsigned int TextRenderedTexture(const QString& text, const QString& fontName, int size, int* widthOut,
                                 int* heightOut, signed char draw, float x, float y, const float* colour);

// Draws text in white on a grey-8 image whose first row is the bottom of the drawing, the baseline
// `baseline` rows above that bottom row, starting at x.
bool renderTextBottomUp(QImage& image, const QFont& font, const QString& text, qreal x, qreal baseline);

}  // namespace tp
