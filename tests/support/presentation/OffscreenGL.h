#pragma once
// The offscreen compatibility context drawing into a framebuffer object of a fixed size with the
// program's two-dimensional coordinates (origin at the centre, y up), so a test can draw and read
// pixels back.

// epoxy first: it must come before any other OpenGL header, Qt's included.
#include <epoxy/gl.h>

#include "presentation/gl/OffscreenGLContext.h"
#include "presentation/gl/PresentationState.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tp::test {

class OffscreenGL : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 96;

    void SetUp() override
    {
        context = std::make_unique<OffscreenGLContext>();
        ASSERT_TRUE(context->isCurrent());

        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        init2DOpenGL(0);
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown() override
    {
        if (!context || !context->isCurrent())
            return;
        close2DOpenGL(0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
        context.reset();
    }

    // RGB bytes of one frame-buffer row (row 0 at the bottom).
    std::vector<std::array<std::uint8_t, 3>> readRow(int row, int count = kWidth)
    {
        std::vector<std::array<std::uint8_t, 3>> pixels(static_cast<std::size_t>(count));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glFinish();
        glReadPixels(0, row, count, 1, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::unique_ptr<OffscreenGLContext> context;
    GLuint framebuffer = 0;
    GLuint colour = 0;
};

}  // namespace tp::test
