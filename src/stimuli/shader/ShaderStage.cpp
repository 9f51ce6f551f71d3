/*
 * Compiles single shader stages and reads compile and link results back from OpenGL. One template
 * fetches the logs of shaders and programs alike, taking the matching pair of query functions as
 * arguments.
 */
#include "stimuli/shader/ShaderStage_p.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace tp {

namespace {

template <typename LengthOf, typename LogOf> QByteArray infoLog(GLuint object, LengthOf lengthOf, LogOf logOf)
{
    GLint length = 0;
    lengthOf(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL, so 1 also means an empty log.
    if (length <= 1)
        return {};
    std::vector<char> log(static_cast<std::size_t>(length));
    GLsizei written = 0;
    logOf(object, length, &written, log.data());
    // The written count leaves out the NUL; the clamp keeps it within the buffer.
    return QByteArray(log.data(), std::clamp<GLsizei>(written, 0, length));
}

}  // namespace

CompiledStage compileStage(unsigned int stage, const char* source)
{
    CompiledStage compiled;
    compiled.shader = glCreateShader(stage);
    glShaderSource(compiled.shader, 1, &source, nullptr);
    glCompileShader(compiled.shader);
    // Read before the status check, because a failed shader is deleted there and its log goes with
    // it.
    compiled.log = infoLog(compiled.shader, glGetShaderiv, glGetShaderInfoLog);
    GLint status = GL_FALSE;
    glGetShaderiv(compiled.shader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        glDeleteShader(compiled.shader);
        compiled.shader = 0;
    }
    return compiled;
}

QByteArray programInfoLog(unsigned int program)
{
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

bool isLinked(unsigned int program)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status != GL_FALSE;
}

}  // namespace tp
