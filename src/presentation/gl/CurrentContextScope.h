#pragma once
// What an event made in the stimulus window's OpenGL context (textures, movie frames) is released
// with that context current, whichever context is current when the event goes. A context that is
// already gone took its objects with it.

#include <QPointer>

#include <vector>

class QOpenGLContext;
class QSurface;

namespace tp {

// Makes a context current for the life of the object, and afterwards makes current again what was
// current before (or nothing).
class CurrentContextScope {
public:
    explicit CurrentContextScope(QOpenGLContext* context);
    ~CurrentContextScope();
    CurrentContextScope(const CurrentContextScope&) = delete;
    CurrentContextScope& operator=(const CurrentContextScope&) = delete;

    // False when the context is gone or could not be made current.
    bool isCurrent() const { return current; }

private:
    QOpenGLContext* context = nullptr;
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    bool switched = false;
    bool current = false;
};

// Deletes the named textures (0 names none) in the context they were made in; the names are cleared.
void deleteTexturesInContext(std::vector<unsigned>& names, const QPointer<QOpenGLContext>& context);

}  // namespace tp
