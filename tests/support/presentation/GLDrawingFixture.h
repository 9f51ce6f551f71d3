#pragma once
// An OpenGL context (legacy compatibility profile) on a window that is never shown, with the stimulus
// window's drawing coordinates: origin at the centre of the viewport, y up, one unit per pixel.
// The window's back buffer is read back (Mesa's pbuffers read back empty under Xvfb).

#include "support/GLTextures.h"
#include "support/presentation/PresentationStateFields.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <QOpenGLContext>
#include <QWindow>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace tp::test {

using Rgb = std::array<int, 3>;
using Vertex = std::array<float, 2>;
using Primitive = std::vector<Vertex>;

class GLDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        surface.setSurfaceType(QSurface::OpenGLSurface);
        surface.setFormat(format);
        surface.resize(width, height);
        surface.create();
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        glViewport(0, 0, width, height);
        init2DOpenGL(0);
        ASSERT_EQ(GL_VIEWPORT_params[2], width);
        ASSERT_EQ(GL_VIEWPORT_params[3], height);
        ChromaticMode = 0;
        RenderingMode = 0;
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override
    {
        ChromaticMode = 0;
        RenderingMode = 0;
        close2DOpenGL(0);
        context.doneCurrent();
    }

    // The pixel whose lower-left corner is (x, y) in drawing coordinates.
    Rgb pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glFinish();
        glReadPixels(x + width / 2, y + height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    bool inked(int x, int y) const
    {
        const Rgb p = pixel(x, y);
        return p[0] + p[1] + p[2] > 0;
    }

    // Pixels with any ink in the rectangle [x0, x1) x [y0, y1).
    int inkIn(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += inked(x, y) ? 1 : 0;
        return count;
    }

    // The primitives the drawing produced, their vertices in drawing coordinates.
    std::vector<Primitive> feedback(const std::function<void()>& draw) const
    {
        std::vector<GLfloat> buffer(1 << 16);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint used = glRenderMode(GL_RENDER);
        std::vector<Primitive> primitives;
        for (GLint i = 0; i < used;) {
            const auto token = static_cast<GLint>(buffer[i++]);
            int count = 0;
            if (token == GL_POLYGON_TOKEN)
                count = static_cast<int>(buffer[i++]);
            else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
                count = 2;
            else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN
                     || token == GL_COPY_PIXEL_TOKEN)
                count = 1;
            else if (token == GL_PASS_THROUGH_TOKEN) {
                ++i;
                continue;
            }
            Primitive primitive;
            for (int v = 0; v < count; ++v, i += 2)
                primitive.push_back({buffer[i] - static_cast<float>(width / 2),
                                     buffer[i + 1] - static_cast<float>(height / 2)});
            primitives.push_back(primitive);
        }
        return primitives;
    }

    // Every distinct vertex of the primitives (OpenGL hands polygons and quads back as triangles).
    static std::vector<Vertex> distinctVertices(const std::vector<Primitive>& primitives)
    {
        std::vector<Vertex> vertices;
        for (const Primitive& primitive : primitives)
            for (const Vertex& v : primitive)
                if (!containsVertex(vertices, v, 1e-4f))
                    vertices.push_back(v);
        return vertices;
    }

    static bool containsVertex(const std::vector<Vertex>& vertices, Vertex v, float tolerance)
    {
        for (const Vertex& w : vertices)
            if (std::abs(w[0] - v[0]) <= tolerance && std::abs(w[1] - v[1]) <= tolerance)
                return true;
        return false;
    }

    // A texture of one grey (alpha included).
    GLuint makeTexture(GLenum target, int w, int h, unsigned char grey) const
    {
        return makeSolidTexture(target, w, h, {grey, grey, grey, grey});
    }

    QWindow surface;
    QOpenGLContext context;
    int width = 256;
    int height = 192;
};

}  // namespace tp::test
