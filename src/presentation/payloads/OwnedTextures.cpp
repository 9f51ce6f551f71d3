// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "presentation/payloads/OwnedTextures_p.h"

#include "presentation/gl/CurrentContextScope.h"

#include <QOpenGLContext>

#include <algorithm>

namespace tp {

std::shared_ptr<const OwnedTextures> OwnedTextures::adopt(std::vector<std::uint32_t> names)
{
    // Zeros go before the emptiness test: {7, 0} is kept as {7}, while {0, 0} gives null.
    std::erase(names, 0u);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (names.empty() || !context)
        return nullptr;
    // The constructor is private, out of std::make_shared's reach.
    return std::shared_ptr<const OwnedTextures>(new OwnedTextures(std::move(names), context));
}

OwnedTextures::OwnedTextures(std::vector<std::uint32_t> names, QOpenGLContext* madeIn)
    : textureNames(std::move(names)), context(madeIn)
{
}

OwnedTextures::~OwnedTextures()
{
    // The QPointer reads null once the context has been destroyed.
    deleteTexturesInContext(textureNames, context);
}

}  // namespace tp
