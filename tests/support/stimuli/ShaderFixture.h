#pragma once
// An offscreen OpenGL context with the user default "GLSL" on, drawing stimulus programs into a
// square framebuffer object whose pixel (i, j) (row j from the bottom) sits at the stimulus
// coordinate (i - side/2, j - side/2): the pixel grid of the element generators, so that a
// program's pixels compare one for one with the processor's images.

// epoxy first: it must come before any other OpenGL header, Qt's included.
#include <epoxy/gl.h>

#include "model/services/AppServices.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "stimuli/shader/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tp::test {

struct GLSLEnabled : AppServices {
    bool isGLSLEnabled() const override { return true; }
};

// The uniforms every generated program reads, at values that show z plainly: a contrast
// stimulus about a grey of 0.5 with full contrast and no gamma correction draws 0.5 + 0.5 z.
struct TemplateUniforms {
    float contrast = 100.0f;
    std::array<float, 3> background{0.5f, 0.5f, 0.5f};
    std::array<float, 3> first{1.0f, 1.0f, 1.0f};
    std::array<float, 3> second{1.0f, 1.0f, 1.0f};
    std::array<float, 3> inverseGamma{1.0f, 1.0f, 1.0f};
    std::array<float, 3> gain{1.0f, 1.0f, 1.0f};
};

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<OffscreenGLContext>();
        ASSERT_TRUE(context->isCurrent());
        setAppServices(&glsl);
    }

    void TearDown() override
    {
        setAppServices(nullptr);
        if (framebuffer != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteRenderbuffers(1, &colour);
            glDeleteFramebuffers(1, &framebuffer);
        }
        context.reset();
    }

    // A side x side framebuffer of the internal format (GL_RGBA32F for values, GL_RGBA8 for bytes).
    void useFramebuffer(GLenum format, int framebufferSide)
    {
        side = framebufferSide;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, format, side, side);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, side, side);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void setVector(const Shader& shader, const char* name, const std::array<float, 3>& v) const
    {
        const long location = shader.getUniformLocation(name);
        if (location != -1)
            glUniform3f(GLint(location), v[0], v[1], v[2]);
    }

    // Draws the program over the whole framebuffer; set runs with the program current, to set the
    // stimulus's own uniforms.
    template <typename SetParameters>
    void draw(const Shader& shader, const TemplateUniforms& uniforms, SetParameters&& set)
    {
        glUseProgram(shader.programObject());
        const float middle = float(side / 2) + 0.5f;
        glUniform2f(GLint(shader.getUniformLocation("center")), middle, middle);
        shader.setUniform("size", float(side));
        shader.setUniform("time", 0.0f);
        shader.setUniform("scrollwheel", 0.0f);
        shader.setUniform("_cnt", uniforms.contrast);
        setVector(shader, "_rgb0", uniforms.background);
        setVector(shader, "_rgb1", uniforms.first);
        setVector(shader, "_rgb2", uniforms.second);
        setVector(shader, "_rgbInvGamma", uniforms.inverseGamma);
        setVector(shader, "_rgbGainGamma", uniforms.gain);
        set();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, side, 0.0, side, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(float(side), 0.0f);
        glVertex2f(float(side), float(side));
        glVertex2f(0.0f, float(side));
        glEnd();
        glUseProgram(0);
        glFinish();
    }
    void draw(const Shader& shader, const TemplateUniforms& uniforms = {})
    {
        draw(shader, uniforms, [] {});
    }

    // RGBA of every pixel, row by row from the bottom.
    std::vector<float> readFloats() const
    {
        std::vector<float> pixels(std::size_t(side * side * 4));
        glReadPixels(0, 0, side, side, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }
    std::vector<std::array<std::uint8_t, 4>> readBytes() const
    {
        std::vector<std::array<std::uint8_t, 4>> pixels(std::size_t(side * side));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // z and za of a contrast program drawn with the default uniforms (red = 0.5 + 0.5 z).
    struct Planes {
        std::vector<float> z;
        std::vector<float> za;
    };
    Planes readPlanes() const
    {
        const std::vector<float> rgba = readFloats();
        Planes planes;
        for (std::size_t k = 0; k < rgba.size(); k += 4) {
            planes.z.push_back(2.0f * rgba[k] - 1.0f);
            planes.za.push_back(rgba[k + 3]);
        }
        return planes;
    }

    std::unique_ptr<OffscreenGLContext> context;
    GLSLEnabled glsl;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    int side = 0;
};

}  // namespace tp::test
