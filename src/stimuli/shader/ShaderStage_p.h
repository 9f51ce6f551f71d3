#pragma once
// Compiling one stage of a GLSL program and reading info logs, shared by the program object and
// the demonstration exhibits, which report the same results with their own messages.

#include <QByteArray>

namespace tp {

struct CompiledStage {
    unsigned int shader = 0;  // the shader object; 0 when it did not compile (it is then deleted)
    QByteArray log;           // the compiler's info log, empty when there is none
};

// Compiles a NUL-terminated source as a stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER).
CompiledStage compileStage(unsigned int stage, const char* source);

// The info log of a program; empty when there is none.
QByteArray programInfoLog(unsigned int program);
// Whether the program linked.
bool isLinked(unsigned int program);

}  // namespace tp
