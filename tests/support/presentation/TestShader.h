#pragma once
// A GLSL program for drawing tests: colours each fragment from its uniforms, so that read-backs show
// what reached the program: red 0.5 + _cnt / 200, green "time", blue the parameter "level".

#include "presentation/drawing/ShaderHandle.h"

#include <epoxy/gl.h>

namespace tp::test {

class TestShader : public ShaderHandle {
public:
    TestShader()
    {
        const char* vertex = "void main() { gl_Position = ftransform(); }";
        const char* fragment =
            "uniform float _cnt; uniform float time; uniform float level;"
            "void main() { gl_FragColor = vec4(0.5 + _cnt / 200.0, time, level, 1.0); }";
        program = glCreateProgram();
        for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            ok = ok && compiled;
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ok = ok && linked;
    }
    ~TestShader() override { glDeleteProgram(program); }

    unsigned int programObject() const override { return program; }
    long getUniformLocation(const char* name) const override { return glGetUniformLocation(program, name); }

    bool ok = true;

private:
    GLuint program = 0;
};

}  // namespace tp::test
