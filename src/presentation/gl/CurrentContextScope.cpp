// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "presentation/gl/CurrentContextScope.h"

#include <QOpenGLContext>

#include <algorithm>

namespace tp {

CurrentContextScope::CurrentContextScope(QOpenGLContext* wanted) : context(wanted)
{
    if (!context)
        return;
    previous = QOpenGLContext::currentContext();
    previousSurface = previous ? previous->surface() : nullptr;
    // Already current: switched stays false, so the destructor leaves the context as it is.
    if (previous == context) {
        current = true;
        return;
    }
    // Short-circuits when the context has no surface to be made current on.
    switched = context->surface() && context->makeCurrent(context->surface());
    current = switched;
}

CurrentContextScope::~CurrentContextScope()
{
    if (!switched)
        return;
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    else
        context->doneCurrent();
}

void deleteTexturesInContext(std::vector<unsigned>& names, const QPointer<QOpenGLContext>& context)
{
    // Zeros go first, so a list of nothing but zeros causes no context switch.
    std::erase(names, 0u);
    if (!names.empty() && context) {
        const CurrentContextScope scope(context);
        if (scope.isCurrent())
            glDeleteTextures(GLsizei(names.size()), names.data());
    }
    // Forgotten even when nothing could be deleted, so a second call does nothing.
    names.clear();
}

}  // namespace tp
