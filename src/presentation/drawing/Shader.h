#pragma once
// A compiled GLSL program with named uniforms, as the drawing of contrast stimuli uses it. The
// stimulus subsystem compiles the programs and implements this handle; the presentation engine only
// binds the program and sets its uniforms.

namespace tp {

class Shader {
public:
    virtual ~Shader() = default;

    // The program object to bind with glUseProgram.
    virtual unsigned int programObject() const = 0;
    // Location of the named uniform; -1 when the program has none of that name.
    virtual long getUniformLocation(const char* name) const = 0;
};

}  // namespace tp
