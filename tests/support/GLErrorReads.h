#pragma once
// Counts the glGetError calls our code makes (through libepoxy's dispatch) while alive. Made with a
// context current and no error pending: the first call resolves the dispatch.

#include <epoxy/gl.h>

namespace tp::test {

class GLErrorReads {
public:
    GLErrorReads()
    {
        glGetError();
        previous = epoxy_glGetError;
        active = this;
        epoxy_glGetError = &counted;
    }
    ~GLErrorReads()
    {
        epoxy_glGetError = previous;
        active = nullptr;
    }
    GLErrorReads(const GLErrorReads&) = delete;
    GLErrorReads& operator=(const GLErrorReads&) = delete;

    int count() const { return calls; }
    void reset() { calls = 0; }

private:
    static GLenum EPOXY_CALLSPEC counted()
    {
        ++active->calls;
        return active->previous();
    }

    inline static GLErrorReads* active = nullptr;
    GLenum(EPOXY_CALLSPEC* previous)() = nullptr;
    int calls = 0;
};

}  // namespace tp::test
