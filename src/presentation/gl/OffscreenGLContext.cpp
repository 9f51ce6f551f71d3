// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "presentation/gl/OffscreenGLContext.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace tp {

namespace {

QSurfaceFormat compatibilityFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    return format;
}

}  // namespace

OffscreenGLContext::OffscreenGLContext() : OffscreenGLContext(compatibilityFormat()) {}

OffscreenGLContext::OffscreenGLContext(const QSurfaceFormat& format)
{
    // Noted before makeCurrent replaces them; they are plain pointers, so that context and its
    // surface must outlive this object.
    previous = QOpenGLContext::currentContext();
    previousSurface = previous ? previous->surface() : nullptr;
    // Without an application object nothing is created: isCurrent() stays false and context()
    // null.
    if (!qGuiApp)
        return;
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    glContext = std::make_unique<QOpenGLContext>();
    glContext->setFormat(format);
    // The steps depend on one another; when one fails, current stays false although context() is
    // no longer null.
    if (surface->isValid() && glContext->create())
        current = glContext->makeCurrent(surface.get());
}

OffscreenGLContext::~OffscreenGLContext()
{
    // Released here, while surface and glContext still exist, since members are destroyed after
    // this body.
    if (current)
        glContext->doneCurrent();
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
}

}  // namespace tp
