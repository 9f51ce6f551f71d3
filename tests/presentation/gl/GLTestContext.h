/*
 * Tests construct the object, ask isCurrent whether the setup worked, and make their OpenGL calls
 * until the destructor releases the context.
 */
#pragma once
// A compatibility-profile OpenGL context on an offscreen surface, current while the object lives.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace tp::test {

class GLTestContext {
public:
    GLTestContext()
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        // Each step needs the one before it, so the chain stops at the first failure and leaves
        // current false.
        current = surface.isValid() && context.create() && context.makeCurrent(&surface);
    }
    ~GLTestContext()
    {
        if (current)
            context.doneCurrent();
    }
    bool isCurrent() const { return current; }
    QOpenGLContext& glContext() { return context; }

private:
    // Declared before the context, so it is destroyed after it.
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool current = false;
};

}  // namespace tp::test
