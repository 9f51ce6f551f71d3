/*
 * Sets the fixed-function matrix, blending and colour state that drawing code shares. The steps
 * work in pairs: pushed matrices need a later pop, and enabled blending a later reset.
 */
#include "presentation/gl/DrawingSteps_p.h"

#include <epoxy/gl.h>

namespace tp {

void pushIdentityMatrices()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    // The texture matrix is replaced without being saved; only the model-view matrix comes back on
    // the pop.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void popModelviewMatrix()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void orientAndScaleAbout(float x, float y, float orientation, float scaling)
{
    if (orientation == 0.0f && scaling == 1.0f)
        return;
    // OpenGL applies these to a vertex in reverse: move (x, y) to the origin, rotate, scale, move
    // back.
    glTranslatef(x, y, 0.0f);
    if (scaling != 1.0f)
        glScalef(scaling, scaling, 1.0f);
    if (orientation != 0.0f)
        glRotatef(orientation, 0.0f, 0.0f, 1.0f);
    glTranslatef(-x, -y, 0.0f);
}

void setBlending(unsigned long eq, unsigned long src, unsigned long dst)
{
    if (eq == 0)
        return;
    glEnable(GL_BLEND);
    glBlendEquation(static_cast<GLenum>(eq));
    glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
}

void resetBlending()
{
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
}

void setContrastPass(const float* background, float contrast)
{
    // Contrast 0.25 over background 0.5 adds 0.375 to a quarter of what is drawn.
    const double rest = 1.0 - static_cast<double>(contrast);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glColor4f(static_cast<float>(background[0] * rest), static_cast<float>(background[1] * rest),
              static_cast<float>(background[2] * rest), contrast);
}

}  // namespace tp
