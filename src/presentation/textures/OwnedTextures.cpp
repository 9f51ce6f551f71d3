// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "presentation/textures/OwnedTextures.h"

#include <QOpenGLContext>

#include <algorithm>

namespace tp {

std::shared_ptr<const OwnedTextures> OwnedTextures::adopt(std::vector<std::uint32_t> names)
{
    // Name 0 stands for no texture, so failed creations drop out here, and a list of zeros alone
    // gives null.
    std::erase(names, 0u);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (names.empty() || !context)
        return nullptr;
    return std::shared_ptr<const OwnedTextures>(new OwnedTextures(std::move(names), context));
}

OwnedTextures::OwnedTextures(std::vector<std::uint32_t> names, QOpenGLContext* madeIn)
    : textureNames(std::move(names)), context(madeIn)
{
}

OwnedTextures::~OwnedTextures()
{
    if (!context)
        return;
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    if (previous == context) {
        glDeleteTextures(GLsizei(textureNames.size()), textureNames.data());
        return;
    }
    // The caller's surface is noted before the switch, because making the owning context current
    // displaces the caller's; it is put back after the deletion.
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    QSurface* surface = context->surface();
    // A texture name has meaning only in its own context and those sharing with it, so a failed
    // switch must not reach the delete.
    if (!surface || !context->makeCurrent(surface))
        return;
    glDeleteTextures(GLsizei(textureNames.size()), textureNames.data());
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    else
        context->doneCurrent();
}

}  // namespace tp
