/*
 * Checks the pair of calls that sets up and takes down pixel-based 2D drawing. init2DOpenGL takes
 * its size from the current viewport, so the tests set that first, then look at the projection,
 * the enabled states and the pixels drawn. close2DOpenGL must follow with the same capability, to
 * switch it off and take both matrix stacks back to their earlier depth.
 */
#include <epoxy/gl.h>

#include "presentation/gl/PresentationState.h"

#include "model/files/Log.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "support/presentation/PresentationStateFields.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

class Init2DOpenGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests may use GL without
        // checking again.
        if (!gl.isCurrent())
            GTEST_SKIP() << "no OpenGL context";
    }

    GLint depth(GLenum stack)
    {
        GLint value = 0;
        glGetIntegerv(stack, &value);
        return value;
    }

    OffscreenGLContext gl;
};

// A colour frame buffer of the given size, bound while it lives.
class FrameBuffer {
public:
    FrameBuffer(int width, int height)
    {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        // init2DOpenGL reads the viewport, so it has to match the buffer for the drawing
        // coordinates to fit it.
        glViewport(0, 0, width, height);
    }
    ~FrameBuffer()
    {
        // The default frame buffer is bound again before the names are deleted, so nothing stays
        // bound to this one.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &fbo);
    }

private:
    GLuint fbo = 0;
    GLuint colour = 0;
};

}  // namespace

TEST_F(Init2DOpenGLTest, AnOddViewportIsHalvedTowardZero)
{
    glViewport(0, 0, 1025, 600);
    LogCapture log;
    init2DOpenGL(0);
    EXPECT_EQ(log.lines(), QStringList{"GL_VIEWPORT_params = [0 0 1025 600]"});
    EXPECT_EQ(GL_VIEWPORT_params[2], 1025);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // 1025 / 2 gives 512, so the projection spans 1024 units and its scale is 2 / 1024; an exact
    // half would give 2 / 1025.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1024.0f);  // left -512, right 512
    EXPECT_FLOAT_EQ(projection[12], 0.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 600.0f);
    close2DOpenGL(0);
}

TEST_F(Init2DOpenGLTest, DrawingCoordinatesArePixelsFromTheCentreWithYUp)
{
    FrameBuffer target(64, 48);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending and the depth test are switched on beforehand so that finding them off later proves
    // that init2DOpenGL did it.
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // The depths are noted now because only the change matters: one more on each stack while
    // drawing, the same again after closing.
    const GLint projectionDepth = depth(GL_PROJECTION_STACK_DEPTH);
    const GLint modelviewDepth = depth(GL_MODELVIEW_STACK_DEPTH);

    LogCapture log;
    init2DOpenGL(GL_SCISSOR_TEST);
    // The scissor box covers the whole target, so the enabled test cuts off neither point.
    glScissor(0, 0, 64, 48);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), projectionDepth + 1);
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), modelviewDepth + 1);

    glBegin(GL_POINTS);
    glColor3f(1, 0, 0);
    // The origin lies at window position (32, 24), so (0.5, 0.5) is the middle of pixel (32, 24),
    // and (-31.5, 23.5) is at (0.5, 47.5), the middle of pixel (0, 47).
    glVertex2f(0.5f, 0.5f);     // just above and right of the centre
    glColor3f(0, 1, 0);
    glVertex2f(-31.5f, 23.5f);  // the top-left pixel
    glEnd();
    glFinish();

    GLubyte centre[4] = {}, topLeft[4] = {}, bottomLeft[4] = {};
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glReadPixels(0, 47, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, topLeft);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottomLeft);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(topLeft[1], 255);
    // With y pointing down, the green point would have landed here.
    EXPECT_EQ(bottomLeft[0] + bottomLeft[1], 0);

    close2DOpenGL(GL_SCISSOR_TEST);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
