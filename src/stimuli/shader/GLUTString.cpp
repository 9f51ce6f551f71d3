/*
 * Draws overlay text with OpenGL's fixed-function matrices and raster position. Each draw reads
 * the view size, position, colour and font held at that moment, sets up a projection of one unit
 * per pixel, and puts the caller's matrices back afterwards.
 */
#include "stimuli/shader/GLUTString.h"

#include "presentation/gl/GlutInit.h"

#include <epoxy/gl.h>

#include <GL/freeglut.h>

namespace tp {

GLUTString::GLUTString(QSizeF viewSize, QPointF coordinates) : font(GLUT_BITMAP_9_BY_15)
{
    setViewSize(viewSize);
    setDrawCoordinates(coordinates);
}

void GLUTString::drawString(const QString& text) const
{
    // The temporary UTF-8 array lives until the call returns, so the pointer stays valid. A
    // character outside ASCII takes several bytes and so several glyphs.
    drawUTF8StringUsingGLUT(text.toUtf8().constData());
}

void GLUTString::drawUTF8StringUsingGLUT(const char* text) const
{
    // freeglut ends the process when its font is used before it is initialised.
    if (!text || !initGlut())
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, width, 0.0, height, -10.0, 10.0);
    // Over a lit 3-D model the text keeps its colour and stays in front.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // The raster position captures the current colour, so the colour has to be set before
    // glRasterPos2i.
    glColor3f(red, green, blue);
    glRasterPos2i(drawX, drawY);
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    // Each matrix stack is popped under its own mode; glPopAttrib then brings back the caller's
    // matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void GLUTString::setDrawCoordinates(QPointF coordinates)
{
    drawX = static_cast<int>(coordinates.x());
    drawY = static_cast<int>(coordinates.y());
}

void GLUTString::setViewSize(QSizeF viewSize)
{
    width = static_cast<int>(viewSize.width());
    height = static_cast<int>(viewSize.height());
}

void GLUTString::setGLUTFontColor(const std::array<float, 3>& rgb)
{
    red = rgb[0];
    green = rgb[1];
    blue = rgb[2];
}

}  // namespace tp
