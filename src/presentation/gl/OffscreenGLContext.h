#pragma once
// A compatibility-profile OpenGL context on an offscreen surface, current while the object lives;
// whatever context was current before is current again afterwards. Needs a QGuiApplication.

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QSurface;
class QSurfaceFormat;

namespace tp {

class OffscreenGLContext {
public:
    OffscreenGLContext();
    // A context of the given format instead of the default compatibility profile.
    explicit OffscreenGLContext(const QSurfaceFormat& format);
    ~OffscreenGLContext();
    OffscreenGLContext(const OffscreenGLContext&) = delete;
    OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

    bool isCurrent() const { return current; }
    QOpenGLContext* context() const { return glContext.get(); }

private:
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> glContext;
    bool current = false;
};

}  // namespace tp
