#pragma once
// What the presentation engine needs of a compiled GLSL program to draw a stimulus through it: the
// program object and the locations of its uniforms. The stimulus subsystem compiles the programs
// (stimuli/shader/Shader.h) and implements this handle; the engine only binds the program and sets
// its uniforms.

namespace tp {

class ShaderHandle {
public:
    virtual ~ShaderHandle() = default;

    // The program object to bind with glUseProgram.
    virtual unsigned int programObject() const = 0;
    // Location of the named uniform; -1 when the program has none of that name.
    virtual long getUniformLocation(const char* name) const = 0;
};

}  // namespace tp
