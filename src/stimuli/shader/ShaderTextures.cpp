/*
 * Prepares image and frame buffer contents for use as OpenGL textures, with sizes rounded up to
 * powers of two where needed.
 */
#include "stimuli/shader/ShaderTextures.h"

#include <epoxy/gl.h>

#include <QImageReader>

namespace tp {

unsigned int NextHighestPowerOf2(unsigned int n)
{
    // Decrementing first keeps exact powers: 8 becomes 7 and returns 8, while 5 becomes 4, fills
    // to 7 and also returns 8.
    --n;
    for (unsigned int shift : {1u, 2u, 4u, 8u, 16u})
        n |= n >> shift;
    return n + 1;
}

QImage LoadImage(const QString& path, bool flip)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (flip && !image.isNull())
        image = image.mirrored(false, true);
    return image;
}

void CopyFramebufferToTexture(unsigned int texture)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // An 800 x 600 viewport gives a 1024 x 1024 copy, starting at the viewport's lower-left
    // corner.
    const auto width = static_cast<GLsizei>(NextHighestPowerOf2(static_cast<unsigned int>(viewport[2])));
    const auto height = static_cast<GLsizei>(NextHighestPowerOf2(static_cast<unsigned int>(viewport[3])));
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, viewport[0], viewport[1], width, height, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace tp
