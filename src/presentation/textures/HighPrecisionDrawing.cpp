/*
 * Puts the encoded control lines and the blue sync line into the current OpenGL buffer. Each Bits
 * function encodes into a local buffer and hands it to drawLine, which sets the raster position
 * and copies one row of pixels.
 */
#include "presentation/textures/HighPrecisionDrawing.h"

#include "presentation/gl/PresentationState_p.h"

#include <epoxy/gl.h>

namespace tp {
namespace {

void drawLine(const ControlLine& line, int pixels, long x, long y)
{
    // The row is drawn upwards from the raster position, hence y - 1: for a height of 1080, y is
    // 540 and the row covers 539 to 540.
    glRasterPos2i(GLint(-x), GLint(y - 1));
    // Both unpack settings stay in force in the context after the call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(pixels, 1, GL_RGB, GL_UNSIGNED_BYTE, line.data());
}

}  // namespace

void bitsFLL_Draw(const bitsTRIVAL table[256], long x, long y)
{
    ControlLine line;
    encodeCLUTLine(table, line);
    drawLine(line, kCLUTLinePixels, x, y);
}

void bitsRAW_Draw(const bitsTRIVAL table[256], long x, long y)
{
    ControlLine line;
    encodeRawLine(table, line);
    drawLine(line, kRawLinePixels, x, y);
}

void bitsIO_Draw(long x, long y, unsigned short enable, signed char, signed char, float, float,
                 unsigned short mask, unsigned short data, float duration, int rate)
{
    if (enable == 0)
        return;
    ControlLine line;
    const int pixels = encodeDigitalOutputLine(mask, data, duration, rate, line);
    drawLine(line, pixels, x, y);
}

void bitspp_drawDefaultFFL(signed char identity)
{
    const DisplayState& state = presentationState.display;
    if (state.ChromaticMode != 2 && state.ChromaticMode != 10)
        return;
    bitsTRIVAL table[256];
    for (int i = 0; i < 256; ++i) {
        // An identity entry i becomes level 257 x i, with equal high and low bytes: 128 gives
        // 0x8080.
        const double level = identity ? i / 255.0 : 1.0;
        table[i] = {level, level, level};
    }
    bitsFLL_Draw(table, state.GL_VIEWPORT_params[2] / 2, state.GL_VIEWPORT_params[3] / 2);
}

void stereosync_DrawBlueLine()
{
    const int* viewport = presentationState.display.GL_VIEWPORT_params;
    const int halfWidth = viewport[2] / 2;
    // The half pixel runs the line through the pixel centres of the bottom row: -539.5 for a
    // height of 1080.
    const float row = float(-viewport[3] / 2) + 0.5f;
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(float(-viewport[2] / 2), row);
    glVertex2f(float(halfWidth), row);
    glEnd();
}

}  // namespace tp
